#include "search_a/fallback.h"

namespace search_a {

// The fallback search is not built yet: it finds nothing.
int fallback_search() { return 9; }

}  // namespace search_a

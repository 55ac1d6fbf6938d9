#pragma once
// The fallback search: a two-sided search on a cleared arena that thread A
// runs when the incremental solve (and the companion) gave up.

#include <cstdint>

namespace search_a {

// 8 solved (the solution text holds the moves), 9 no solution found,
// 10 stop flag or deadline; other values are reported as they are.
int fallback_search();

}  // namespace search_a

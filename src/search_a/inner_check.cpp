#include "search_a/inner_check.h"

namespace search_a {

int32_t one_axis_reach[board::MAX_CELLS];
int32_t check_seen_sides[board::MAX_CELLS];
int32_t check_box_count;

// Not built yet: the interface only.
int inner_check() { return 9; }
int store_check(int) { return 9; }
int push_reach_guarded(int, int, int, int) { return 0; }
int splits_area(int) { return 0; }
int goal_reach_test(const uint8_t*, int) { return 0; }
void mark_one_axis_reach() {}

}  // namespace search_a

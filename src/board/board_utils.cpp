#include "board/board_utils.h"

#include "board/board.h"

namespace board {

int distance_fill(const int32_t*, int32_t*, int) { return 0; }
int reach_fill(const int32_t*, int32_t*, int start) { return start; }
void label_area_b(int32_t*, int, int32_t) {}
int check_frozen_box(int32_t*, int) { return 0; }
int box_push_reach(int32_t*, int32_t*, int, int, int32_t*, int32_t*) { return 0; }
int box_push_reach_b(int32_t*, int, int, int32_t*, int32_t*) { return 0; }
int box_pull_reach(int32_t*, int32_t*, int, int, int32_t*, int32_t*) { return 0; }
int box_pull_reach_count(int32_t*, int32_t*, int, int) { return 0; }
int matching_feasible(int32_t (*)[64], int, int) { return 1; }
int boxes_goals_matchable(const int32_t*, int) { return 1; }

}  // namespace board

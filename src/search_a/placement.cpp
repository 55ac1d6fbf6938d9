#include "search_a/placement.h"

namespace search_a {

uint64_t pbox_set[board::MAX_BOXES];
int32_t parked_map[board::MAX_CELLS];
int32_t place_matrix[board::MAX_BOXES][64];
int32_t place_matrix_saved[board::MAX_BOXES][64];
int32_t final_matrix[board::MAX_BOXES][64];
int32_t place_player;
PlacementNode* place_current;
int32_t place_node_count;
int32_t reach_flags[board::MAX_CELLS];

// Not built yet: the interface only.
int placement_search() { return 9; }
void placement_reset() {}
int store_placement(int, int) { return 9; }
int expand_goal_box(int) { return 9; }
int retire_test(int, int) { return 0; }
int park_test(int, int) { return 0; }

}  // namespace search_a

/*
 * Gives the forward search's working tables one zero-initialised definition each at namespace
 * scope; inside IncrementalSolve's methods the same unqualified names mean its own members, not
 * these.
 */
#include "search_a/forward_state.h"

namespace search_a {

int32_t fwd_map[board::MAX_CELLS];
int32_t fwd_box_squares[board::MAX_BOXES];
int32_t fwd_box_count = 0;
int32_t fwd_player = 0;
uint64_t fwd_goal_mask[board::MAX_CELLS];
int32_t fwd_square_class[board::MAX_CELLS];
int32_t fwd_matrix[board::MAX_BOXES][64];
int32_t fwd_matrix_saved[board::MAX_BOXES][64];
int32_t fwd_plan_kind = 0;
int32_t fwd_target_count = 0;
int32_t fwd_target_squares[board::MAX_BOXES];
int32_t fwd_target_sides[board::MAX_BOXES];
int32_t fwd_target_boxes[board::MAX_BOXES][board::MAX_BOXES];

}  // namespace search_a

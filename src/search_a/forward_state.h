#pragma once
// Working state of the forward macro-push search: the board and box list of
// the node being expanded, and the copies of the analysis tables it searches
// with. The forward search writes them; the forward store and the forward
// cluster test read them. Its other state is declared with the search itself.

#include <cstdint>

#include "board/board.h"

namespace search_a {

extern int32_t fwd_map[board::MAX_CELLS];          // walls 8, 2 under the boxes of the node at hand
extern int32_t fwd_box_squares[board::MAX_BOXES];  // box squares of the node at hand
extern int32_t fwd_box_count;                      // number of boxes
extern int32_t fwd_player;                         // normalized player square at the start
extern uint64_t fwd_goal_mask[board::MAX_CELLS];   // copy of square_goal_mask; 0 marks a dead square
extern int32_t fwd_square_class[board::MAX_CELLS]; // copy of square_class

// Box-goal matrix of the node at hand: row i, column k is 1 while box i can
// still reach goal k; the saved rows are those unpacked from the node.
extern int32_t fwd_matrix[board::MAX_BOXES][64];
extern int32_t fwd_matrix_saved[board::MAX_BOXES][64];

// The plan the search works towards, copied when it is set up, so that a
// re-plan during a commit does not disturb the running search.
extern int32_t fwd_plan_kind;
extern int32_t fwd_target_count;
extern int32_t fwd_target_squares[board::MAX_BOXES];
extern int32_t fwd_target_sides[board::MAX_BOXES];
extern int32_t fwd_target_boxes[board::MAX_BOXES][board::MAX_BOXES];

}  // namespace search_a

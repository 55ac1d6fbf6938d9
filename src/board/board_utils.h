#pragma once
// Board utilities: fills, distances, the freeze test of a box, push and pull
// reach of one box and the box-goal matching test. All work on caller boards
// (8 wall, 2 box, 0 free) and caller tables; nothing is allocated and no
// shared working state is kept, so both search threads may call them at once.

#include <cstdint>

namespace board {

// Breadth-first distance + 1 from start over 0-squares; returns squares reached.
int distance_fill(const int32_t* board, int32_t* dist, int start);
// Marks with 1 the area of start over 0-squares not yet marked; returns its smallest square.
int reach_fill(const int32_t* board, int32_t* mark, int start);
// reach_fill on search_map_b writing `label`; non-zero labels stop the fill.
void label_area_b(int32_t* label, int start, int32_t label_value);
// 0 movable, 1 frozen with a box of its group off a goal, 2 frozen all on goals.
int check_frozen_box(int32_t* board, int s);
// Squares one box can be pushed to; see the reach operations. Lists need 4 * cell_count entries.
int box_push_reach(int32_t* board, int32_t* sides, int s, int q, int32_t* squares,
                   int32_t* links);
int box_push_reach_b(int32_t* sides, int s, int q, int32_t* squares, int32_t* links);
int box_pull_reach(int32_t* board, int32_t* sides, int s, int q, int32_t* squares,
                   int32_t* links);
// 1 when the push list (pull with `pull`) of the box on s, the player's area
// marked 1 in `reach` (other squares anything else), has an entry after its
// start: some side of s that
// the player reaches has a free square opposite (push) or beyond it (pull).
// The same answer as the list's count being above 1, without building it.
int box_first_move(const int32_t* board, const int32_t* reach, int s, int pull);
int box_pull_reach_count(int32_t* board, int32_t* sides, int s, int q);
// 1 when no obstruction to a complete pairing was found; prune clears unusable entries.
int matching_feasible(int32_t (*matrix)[64], int k, int prune);
// Matrix of box_squares_b[i] by goal bit j of goal_mask; count at most 32.
int boxes_goals_matchable(const int32_t* goal_mask, int count);

}  // namespace board

#pragma once
// Board utilities: fills, distances, the freeze test of a box, push and pull
// reach of one box and the box-goal matching test. All work on caller boards
// (8 wall, 2 box, 0 free) and caller tables; nothing is allocated and no
// shared working state is kept, so both search threads may call them at once.

#include <cstdint>

#include "board/board.h"

namespace board {

// Each operation that depends on the level's geometry or goals takes the
// level's Grid as its first operand.

// Breadth-first distance + 1 from start over 0-squares; returns squares reached.
int distance_fill(const Grid& g, const int32_t* board, int32_t* dist, int start);
// Marks with 1 the area of start over 0-squares not yet marked; returns its smallest square.
int reach_fill(const Grid& g, const int32_t* board, int32_t* mark, int start);
// reach_fill writing `label_value` into `label`; non-zero labels stop the fill.
void label_area(const Grid& g, const int32_t* board, int32_t* label, int start, int32_t label_value);
// 0 movable, 1 frozen with a box of its group off a goal, 2 frozen all on goals.
int check_frozen_box(const Grid& g, int32_t* board, int s);
// Squares one box can be pushed to; see the reach operations. Lists need 4 * cell_count entries.
int box_push_reach(const Grid& g, int32_t* board, int32_t* sides, int s, int q, int32_t* squares,
                   int32_t* links);
// box_push_reach without the start square's sides recorded in `sides`, so that
// the box may be listed again on its start square (thread B's variant).
int box_push_reach_unrecorded(const Grid& g, int32_t* board, int32_t* sides, int s, int q,
                              int32_t* squares, int32_t* links);
int box_pull_reach(const Grid& g, int32_t* board, int32_t* sides, int s, int q, int32_t* squares,
                   int32_t* links);
// 1 when the push list (pull with `pull`) of the box on s, the player's area
// marked 1 in `reach` (other squares anything else), has an entry after its
// start: some side of s that
// the player reaches has a free square opposite (push) or beyond it (pull).
// The same answer as the list's count being above 1, without building it.
int box_first_move(const Grid& g, const int32_t* board, const int32_t* reach, int s, int pull);
int box_pull_reach_count(const Grid& g, int32_t* board, int32_t* sides, int s, int q);
// 1 when no obstruction to a complete pairing was found; prune clears unusable entries.
int matching_feasible(int32_t (*matrix)[64], int k, int prune);
// matching_feasible(matrix, k, 0) of the matrix whose row i is rows[i] as
// bits (bit j set where matrix[i][j] is non-zero): no matrix to read.
int matching_feasible_rows(const uint64_t* rows, int k);
// The same with the columns given too (cols[j] bit i set where rows[i] bit j
// is, i, j < k; no row has a bit at or past k): a caller that changes one
// row between tests keeps them.
int matching_feasible_lines(const uint64_t* rows, const uint64_t* cols, int k);
// cols (as above) of rows[0 .. k - 1] (no bit at or past k), made anew.
inline void matching_columns(const uint64_t* rows, uint64_t* cols, int k) {
    for (int j = 0; j < k; ++j) {
        uint64_t col = 0;
        for (int i = 0; i < k; ++i) col |= ((rows[i] >> j) & 1u) << i;
        cols[j] = col;
    }
}
// Puts `row` in place of rows[i] and keeps cols (as above) in step.
inline void matching_set_row(uint64_t* rows, uint64_t* cols, int i, uint64_t row) {
    for (uint64_t d = rows[i] ^ row; d != 0; d &= d - 1) cols[__builtin_ctzll(d)] ^= uint64_t{1} << i;
    rows[i] = row;
}
// Matrix of boxes[i] by goal bit j of goal_mask[boxes[i]]; count at most 32.
int boxes_goals_matchable(const int32_t* goal_mask, const int32_t* boxes, int count);

}  // namespace board

#pragma once
// Search C's lower bound: the fewest pushes that bring every box to a goal of
// its own when each box moves alone. Two parts: the push distances of a lone
// box to every goal, found once per level by pulling a box away from each goal
// over the walls alone, and a minimum-cost perfect assignment of boxes to goals
// over those distances (the Hungarian method, exact). A position whose boxes
// cannot all be assigned goals they can reach is dead: its bound is infinite.

#include <cstdint>

#include "board/board.h"

namespace search_c {

// Push distance of a square from which a goal cannot be reached.
constexpr uint16_t NO_DISTANCE = 0xffff;
// The cost of an impossible box-goal pair in the assignment: larger than any
// sum of real distances (at most 64 boxes of at most 4 * 2500 pushes each).
constexpr int32_t ASSIGN_INFINITY = 1 << 20;

// Push distances of one level over its walls. Written by compute_push_distances.
struct PushDistances {
    int32_t goal_count;                                    // goals (= boxes) in play
    uint16_t to_goal[board::MAX_BOXES][board::MAX_CELLS];  // [goal][square]: fewest pushes; NO_DISTANCE none
    uint16_t nearest[board::MAX_CELLS];                    // fewest over all goals; NO_DISTANCE: a dead square
    // [goal][square][side]: fewest pushes with the player on that side of the box.
    uint16_t side_to_goal[board::MAX_BOXES][board::MAX_CELLS][4];

    // Working tables of the pull search: per (square, side of the player) its
    // distance, the queue of states and the stamps of the player's fills.
    uint16_t state_distance[board::MAX_CELLS][4];
    int32_t queue[4 * board::MAX_CELLS];
    int32_t fill_stamp[board::MAX_CELLS];
    int32_t fill_queue[board::MAX_CELLS];
    int32_t stamp;
};

// Fills `pd` for the goals `goals[0 .. count - 1]` on `walls` (MAP_WALL or
// MAP_FREE on every square; every free square lies inside the grid's border).
// A box on square s with the player on side d of it needs state_distance
// pushes at least; to_goal keeps the smallest over the sides, since the player
// may walk to any side before the box is first pushed.
// False (the tables incomplete) when run::must_stop_at_deadline() said stop,
// which is asked once per goal: on the largest levels one goal takes a few
// milliseconds.
bool compute_push_distances(PushDistances& pd, const board::Grid& g, const int32_t* walls, const int32_t* goals,
                            int count);

// A minimum-cost perfect assignment of n rows (boxes) to n columns (goals),
// kept with its dual potentials so that a change of one row's costs is
// answered by one augmenting path (O(n^2)) instead of a new solve (O(n^3)).
// Rows and columns are numbered from 1; column 0 is the method's spare.
struct Assignment {
    int32_t n;                                           // rows = columns
    int32_t cost[board::MAX_BOXES + 1][board::MAX_BOXES + 1];  // [row][column], 1-based
    int32_t u[board::MAX_BOXES + 1];                     // row potentials
    int32_t v[board::MAX_BOXES + 1];                     // column potentials
    int32_t row_of[board::MAX_BOXES + 1];                // [column]: its row; 0 none
    // Working tables of one augmentation: per column the column before it on
    // the shortest path and its distance; the columns not yet reached, and
    // those reached in order.
    int32_t way[board::MAX_BOXES + 1];
    int32_t min_slack[board::MAX_BOXES + 1];
    int32_t open[board::MAX_BOXES];
    int32_t reached[board::MAX_BOXES + 1];
    int32_t pending[board::MAX_BOXES];  // rows the start of a solve left unmatched
    uint8_t taken[board::MAX_BOXES + 1];  // [row]: matched before the tight columns are taken (assign_from's hints)
};

// Solves the assignment of `a.cost` from nothing; returns its total cost
// (ASSIGN_INFINITY or more when some row can be given only impossible columns).
int32_t assign_all(Assignment& a);
// The same from the column potentials a.v holds (any values) and, for each
// column j, a row hint[j] (0: none) it is paired with first where their edge
// is tight: from the potentials and pairs of a similar matrix solved before,
// few rows are left for augmenting paths. The total is the same as
// assign_all's, whatever the start (the optimum's cost is unique).
int32_t assign_from(Assignment& a, const int32_t* hint);
// With `a` solved and row i's costs since replaced, finds the new optimum:
// row i gives up its column and takes part again through one augmenting path.
int32_t reassign_row(Assignment& a, int i);
// For a solved assignment of n rows (column potentials v[1..n], optimum
// `total`) whose row paired with `column` changes its costs from old_row to
// new_row (both [1..n]): when that column is still one of the row's least
// reduced costs, the old pairs stay optimal (the row's potential drops to
// it, every other potential holds) and the new optimum is returned; -1 when
// it is not, and one augmenting path must find it (reassign_row).
int32_t kept_column_total(const int32_t* v, int n, int column, const int32_t* old_row, const int32_t* new_row,
                          int32_t total);
// The cost of the current assignment.
int32_t assignment_total(const Assignment& a);

}  // namespace search_c

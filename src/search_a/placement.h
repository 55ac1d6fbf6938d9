#pragma once
// The placement search: thread A's planner. From the solved position it pulls
// goal-boxes away from the goals, best-first, until every goal-box is either
// retired (it could come from enough start boxes), or stands on a start-box
// square it can be matched with; the chain of pulls is then read into a plan
// (plan.h). Goal-box i is the box standing on goal_squares[i] when solved.
//
// The working state below describes the node being expanded; successors are
// made by changing it in place, storing, and changing it back. pbox_square,
// pbox_state and place_map are in placement_state.h (the inner check borrows
// them).

#include <cstdint>

#include "board/board.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"
#include "search_a/placement_state.h"

namespace search_a {

// --- Working state (placement search; the plan extraction replays on it) ---
extern uint64_t
    pbox_set[board::MAX_BOXES];  // start boxes goal-box i may match (square_box_mask bits)
extern int32_t parked_map[board::MAX_CELLS];        // 2 under parked goal-boxes
extern int32_t place_matrix[board::MAX_BOXES][64];  // unpacked pbox_set; one row changed for a test
extern int32_t place_matrix_saved[board::MAX_BOXES][64];  // the rows as unpacked, to restore from
extern int32_t final_matrix[board::MAX_BOXES][64];        // matrix of the last goal test
extern int32_t place_player;                              // normalized player square
extern PlacementNode* place_current;                      // node being expanded; null for roots
extern int32_t place_node_count;               // nodes stored since the search (or check) started
extern int32_t reach_flags[board::MAX_CELLS];  // reach result of the last pull_reach

// Runs the placement search on the current analysis: PlanFound (the plan
// tables are written; a strict run that yields no target answers Exhausted
// instead), Exhausted the open list ran empty, Limit the node limit or a
// chain longer than the step list, Stopped, or CompanionSolved when a
// companion step between two nodes solved the level (no plan is made).
PlacementResult placement_search();
// The solved position as the working state, the player on forced_start_square
// when that is set.
void placement_reset();
// Stores the working position reached by moving goal-box m (-1: a root) with
// the player at s: GoOn stored or known, Limit node limit, PlanFound stored
// and passes the goal test (place_found points at it).
PlacementResult store_placement(int m, int s);
// Stores every successor of goal-box i: GoOn, or the first store result that is not.
PlacementResult expand_goal_box(int i);
// 1 when goal-box i on h (lifted, reach in reach_flags / reach_queue) was
// retired in the working state, else 0.
int retire_test(int i, int h);
// The parking square for goal-box i, or 0; with park = 1 the box is parked.
int park_test(int i, int park);

}  // namespace search_a

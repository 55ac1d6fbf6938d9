#pragma once
// The inner check: a small best-first forward search run on the position in
// which a box has just been committed to its target. It asks whether the
// remaining boxes can each be pushed onto a goal or set free (pushed to at
// least three squares where it does not cut its surroundings in two); a free
// box leaves the board. It borrows the placement search's working arrays and
// the first CHECK_TABLE_SLOTS slots of the placement store; its nodes stay
// there afterwards so that a failed commit can thin the forward search's open
// list with them.
//
// Box i of a check node is box i of the analysed position (box_squares order);
// its states are CBOX_UNMOVED, CBOX_MOVED, CBOX_FREE, CBOX_MOVED_AGAIN.

#include <cstdint>

#include "board/board.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"
#include "search_a/placement_state.h"

namespace search_a {

extern int32_t
    one_axis_reach[board::MAX_CELLS];  // 1 where a box from a goal arrives along one axis only
extern int32_t check_seen_sides[board::MAX_CELLS];  // sides already reached in push_reach_guarded

// Reached every box can reach a goal or be freed, Exhausted open list empty,
// Limit CHECK_NODE_LIMIT nodes stored, Stopped, or CompanionSolved when a
// companion step between two nodes solved the level.
CheckResult inner_check();
// Stores the working position with the player at p: GoOn stored or known,
// Reached the relaxed goal is reached, Limit node limit.
CheckResult store_check(int p);
// The push reach of box k on h with the player at p into reach_queue, pruned
// by freeze and cluster tests; 1 when the box counts as free.
int push_reach_guarded(int k, int h, int p, int full);
// 1 when a box on square a cuts its eight neighbours on place_map into two or
// more free arcs.
int splits_area(int a);
// matching_feasible on the reach of every box to the goals, with the unmoved
// boxes (by `states`) as walls.
int goal_reach_test(const uint8_t* states, int p);
// Builds one_axis_reach for the current analysis.
void mark_one_axis_reach();

// --- Reading the check's nodes (after a failed check) ---
// Boxes in each check node (box_count of the analysed position).
extern int32_t check_box_count;
// The node in check slot `slot` (< CHECK_TABLE_SLOTS), or null when the slot
// is empty. A node's boxes are box_square[0..check_box_count) with box_state;
// the ones in state CBOX_FREE are off the board.
inline const PlacementNode* check_node(uint32_t slot) {
    const PlacementNode* n = check_table() + slot;
    return n->player != 0 ? n : nullptr;
}

}  // namespace search_a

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

// Words of each of the inner check's memos (IncrementalSolve::walk_memo,
// test_memo and freeing_memo), 4 MB each: two large pages.
constexpr int WALK_MEMO_WORDS = 1 << 19;

// The node in check slot `slot` (< CHECK_TABLE_SLOTS) of `arena`, or null
// when the slot is empty. A node's boxes are box_square[0..check_box_count)
// with box_state; the ones in state CBOX_FREE are off the board.
inline const PlacementNode* check_node(const ArenaA& arena, uint32_t slot) {
    const PlacementNode* n = arena.check_table() + slot;
    return n->player != 0 ? n : nullptr;
}

}  // namespace search_a

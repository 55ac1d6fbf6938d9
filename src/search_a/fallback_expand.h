#pragma once
// The fallback search's expansion steps and pruning: the companion's scheme of
// carrying every box but the one moved last to every square it reaches, with
// the heat ranks recomputed before every expansion, no matching test while a
// box moves, and on the forward side the test for boxes frozen on goals and
// the fallback's cluster test (which also examines unions of closed areas).

#include <cstdint>

#include "search_a/outcomes.h"

namespace search_a {

// The moves of box i from the node on bidir_board / bidir_boxes whose player's
// region is `region`: GoOn, or the first insert result other than GoOn.
BidirResult fallback_backward_moves(const int32_t* region, int i);
BidirResult fallback_forward_moves(const int32_t* region, int i);

// For a box just pushed onto t (2 on bidir_board) with the player's normalized
// square h: 1 when the push is dropped (the box freezes off a goal, or it
// freezes on a goal off open floor and the other boxes can then no longer all
// reach different goals), else 0.
int frozen_goal_check(int t, int h);

}  // namespace search_a

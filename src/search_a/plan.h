#pragma once
// The plan that the placement search leaves for the forward search: the step
// list read off the winning chain of pulls, the targets (goal squares a box
// can fill as the very first forward step, with the sides the player can
// reach there and the start boxes allowed to go there) or, when there is no
// target, the squares a strict second placement run must keep free. Also the
// map of squares the placement search never parks a box on.
//
// A step is one stored pull: its to-square is the box's square in the parent
// node (where the matching forward move ends), its from-square the square in
// the child node (where that forward move starts). Entry 0 is the last pull
// of the chain, which is the first move in forward order.

#include <cstdint>

#include "board/board.h"

namespace search_a {

constexpr int MAX_PLAN_STEPS = 1000;  // longest chain a plan is read from
constexpr int MAX_TARGETS = 64;

// Plan kinds.
constexpr int32_t PLAN_NONE = 0;      // no target; reserved_squares computed (unless strict)
constexpr int32_t PLAN_TARGETS = 1;   // a target list
constexpr int32_t PLAN_FALLBACK = 2;  // the strict run's single fallback target





}  // namespace search_a

#pragma once
// The box states of the placement search and of the inner check, which
// borrows the placement search's working state (pbox_square, pbox_state,
// place_map: members of IncrementalSolve) while it runs.

#include <cstdint>

#include "board/board.h"

namespace search_a {

// States of a placement goal-box.
constexpr uint8_t GBOX_AT_GOAL = 0;
constexpr uint8_t GBOX_PULLED = 1;
constexpr uint8_t GBOX_PARKED = 2;
constexpr uint8_t GBOX_RETIRED = 3;
constexpr uint8_t GBOX_REPULLED = 4;
// States of an inner check box.
constexpr uint8_t CBOX_UNMOVED = 0;
constexpr uint8_t CBOX_MOVED = 1;
constexpr uint8_t CBOX_FREE = 2;
constexpr uint8_t CBOX_MOVED_AGAIN = 4;


}  // namespace search_a

#pragma once
// Working state of the placement search, which the inner check borrows while
// it runs: the boxes of the node being expanded, their states and the board.
// The placement search and the inner check write them; the inner check's
// cluster test reads them. Their other state is declared with the searches.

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

extern int16_t pbox_square[board::MAX_BOXES];  // square of each box (0: retired goal-box)
extern uint8_t pbox_state[board::MAX_BOXES];   // state of each box
extern int32_t place_map[board::MAX_CELLS];    // walls 8, 2 under boxes that stand on the board

}  // namespace search_a

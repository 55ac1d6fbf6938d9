#pragma once
// Square classes of the searches' board, computed by analyse_level.

#include "board/board.h"

namespace analysis {

// Every square := SQUARE_OPEN, then SQUARE_GATE for each free square of
// search_map whose box would split the free area around it. Expects a board
// without boxes.
void mark_gates(board::Level& level);

// Straight corridors one square wide: squares where a box never rests become
// SQUARE_TUNNEL, the others SQUARE_GATE. Expects the boxes on search_map.
void mark_tunnels(board::Level& level);

}  // namespace analysis

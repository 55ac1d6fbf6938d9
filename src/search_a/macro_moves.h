#pragma once
// The macro move list of the incremental solve: every forward search's path,
// one box move per entry, recorded in order. Each move is handed to the
// solution builder as it is recorded, so the solution text grows with the
// solve; the companion search reads the list to follow the solve's progress.

#include <cstdint>

#include "board/solution.h"

namespace search_a {

constexpr int32_t MAX_MACRO_MOVES = 1000;

// The list of one incremental solve; the companion and the fallback read it.
struct MacroMoves {
    // Moves recorded since the incremental solve began, stored and overflowing alike.
    int32_t macro_move_count = 0;
    int16_t move_from[MAX_MACRO_MOVES];    // square the moved box left
    int16_t move_to[MAX_MACRO_MOVES];      // square where it came to rest
    int16_t move_player[MAX_MACRO_MOVES];  // normalized player square after the move
    uint8_t move_end[MAX_MACRO_MOVES];     // 1 on the last move of a forward search's path
    int32_t move_list_overflow = 0;        // 1 once a move found the list full
    // The builder each recorded move goes to: thread A's, set by its owner.
    board::SolutionBuilder* solution = nullptr;
    // Empties the list (count and overflow flag).
    void reset_macro_moves();
};

}  // namespace search_a

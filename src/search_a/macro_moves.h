#pragma once
// The macro move list of the incremental solve: every forward search's path,
// one box move per entry, recorded in order. Each move is handed to the
// solution builder as it is recorded, so the solution text grows with the
// solve; the companion search reads the list to follow the solve's progress.

#include <cstdint>

namespace search_a {

constexpr int32_t MAX_MACRO_MOVES = 1000;

// Moves recorded since the incremental solve began, stored and overflowing alike.
extern int32_t macro_move_count;
extern int16_t move_from[MAX_MACRO_MOVES];    // square the moved box left
extern int16_t move_to[MAX_MACRO_MOVES];      // square where it came to rest
extern int16_t move_player[MAX_MACRO_MOVES];  // normalized player square after the move
extern uint8_t move_end[MAX_MACRO_MOVES];     // 1 on the last move of a forward search's path
extern int32_t move_list_overflow;            // 1 once a move found the list full

// Empties the list (count and overflow flag).
void reset_macro_moves();

// Records the path from the forward search's root to fwd_found: every box move
// goes to the solution builder and, while there is room, into the list.
void record_path();

// 1 when the position after the whole list, player region included, equals
// the position at the end of an earlier forward search's path; else 0. Always
// 0 once the list overflowed.
int repetition_check();

}  // namespace search_a

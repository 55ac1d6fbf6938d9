#pragma once
// Solution builder: turns box moves into walk and push letters on a trace
// board, and the replay check that plays a finished text on the parsed level.

#include <cstdint>

#include "board/board.h"

namespace board {

// Large enough for any solution the searches can produce; a text that would
// overflow is flagged and never reported as solved.
constexpr int MAX_SOLUTION_LEN = 1000000;
// Queue of move_box's search; bounded and checked.
constexpr int MOVE_QUEUE_SIZE = 40000;

extern char solution_text[MAX_SOLUTION_LEN + 1];
extern int32_t solution_length;
extern int32_t solution_overflow;  // 1 once a letter had to be dropped
extern int32_t trace_map[MAX_CELLS];
extern int32_t trace_player_square;

void reset_solution_builder();
void walk_player(int destination, int source);
// Carries the box on `from` to `to`; 1 on success, 0 (nothing appended) when impossible.
int move_box(int to, int player_ref, int from);
int replay_check();

}  // namespace board

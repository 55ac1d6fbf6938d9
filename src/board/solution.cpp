#include "board/solution.h"

namespace board {

char solution_text[MAX_SOLUTION_LEN + 1];
int32_t solution_length = 0;
int32_t solution_overflow = 0;
int32_t trace_map[MAX_CELLS];
int32_t trace_player_square = 0;

void reset_solution_builder() {
    solution_text[0] = 0;
    solution_length = 0;
    solution_overflow = 0;
}
void walk_player(int, int) {}
int move_box(int, int, int) { return 0; }
int replay_check() { return 0; }

}  // namespace board

#pragma once
// Level solve orchestration: prepares the board, runs both search threads,
// watches them and the clock, and turns the winner's result into a checked
// solution text.

#include <cstdint>

#include "search_b/thread_b.h"

namespace driver {

extern int32_t level_result;  // final status of the level, 4 to 11
extern int64_t elapsed_s;     // whole seconds spent on the level
extern char level_winner;     // 'a', 'b' or 0
extern int64_t level_milliseconds;
extern search_b::MethodB level_method_b;
extern int64_t level_nodes_a;
extern int64_t level_nodes_b;

// The two search thread bodies. Tests put stand-ins here to drive the watch
// loop and the result mapping; the program never changes them.
extern void (*thread_a_body)();
extern void (*thread_b_body)();

// Dead-end floor squares of obstacle_map become walls.
void dead_end_fill();
// Everything the solve does before the threads start: dead-end fill, analysis,
// thread B's copies, solution builder reset and the final regions. Returns the
// analysis result (1 when the threads may run).
int prepare_level();
// Level result for the two threads' final statuses, before the replay check.
int result_from_statuses(int a, int b);
// Solves the current level (parse_status must be set) and returns level_result.
int solve_level();

}  // namespace driver

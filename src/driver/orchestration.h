#pragma once
// Level solve orchestration: prepares the board, runs both search threads,
// watches them and the clock, and turns the winner's result into a checked
// solution text.

#include <cstdint>

#include "board/solution.h"
#include "search_b/thread_b.h"

namespace driver {

extern int32_t level_result;  // final status of the level, 4 to 11
extern int64_t elapsed_s;     // whole seconds spent on the level
extern char level_winner;     // 'a', 'b', an extra search's letter, or 0
extern int64_t level_milliseconds;
extern search_b::MethodB level_method_b;
extern int64_t level_nodes_a;
extern int64_t level_nodes_b;
extern int64_t level_nodes_extra;  // nodes of the extra searches that ran on the level
// The accepted solution of the level, when level_result is 8: the text of the
// winning thread's builder. Null otherwise.
extern const board::SolutionBuilder* level_solution;

// The two search thread bodies. Tests put stand-ins here to drive the watch
// loop and the result mapping; the program never changes them.
extern void (*thread_a_body)();
extern void (*thread_b_body)();

// The process's thread-B object, set up for every level by prepare_level and
// read by the driver after the join (method, nodes, box moves). Made on first
// use, on arena B once the arenas are mapped (anew when they were mapped
// again), and kept from level to level.
search_b::ThreadB& thread_b();
// Thread A's body as the program runs it: the process's thread A on the current level.
void thread_a_main();
// Thread B's body as the program runs it: thread_b().run_thread_b().
void thread_b_main();

// Dead-end floor squares of the level's obstacle_map become walls.
void dead_end_fill(board::Level& level);
// Everything the solve does to the current level (driver::level()) before the
// threads start: dead-end fill, analysis, solution builder reset, the final
// regions and thread B's set-up (its copies of the level). Returns the
// analysis result (1 when the threads may run).
int prepare_level();
// The same preparation of any level but thread B's set-up (a level of an
// extra search's own); the analysis result.
int prepare_level_tables(board::Level& level);
// Level result for the two threads' final statuses, before the replay check.
int result_from_statuses(int a, int b);
// Solves the current level (parse_status must be set) and returns level_result.
int solve_level();

}  // namespace driver

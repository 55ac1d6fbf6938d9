#pragma once
// Search thread A: its body and the incremental solve, and the words that the
// solve's parts share.

#include <cstdint>

#include "board/board.h"
#include "search_a/outcomes.h"

namespace search_a {

// Set to 1 when the static analysis proves the level unsolvable (the fallback
// search may set it too); thread A then reports 9 without further methods.
extern int32_t unsolvable_flag;
// Seconds since the level's solve started, refreshed after each method.
extern int64_t elapsed_s;

// 1 on the target squares of a kind-1 plan (kind 2 too: see thread_a.cpp).
extern int32_t target_mark[board::MAX_CELLS];
// Goals on which walls alone freeze a box: 2 when all four sides are walled or
// not open, 1 when other goals then stay locked in; 0 elsewhere. The forward
// search never pushes a box onto a marked square.
extern int32_t corner_goal_mark[board::MAX_CELLS];

// Thread entry: runs the incremental solve, then the companion alone, then the
// fallback search, and writes the final status into status_a.
void thread_a_main();

// Thread A's status for a solution text its searches have built: 8 when the
// text replays on the level and solves it, else 9.
int solved_status();

// Solved (by the cycles, the companion, or the analysis at the start),
// Stopped, GivenUp, BudgetUsed (in every restart), Failed (placement node
// limit or too many refused commits), Unsolvable (the analysis proved the
// start dead; unsolvable_flag is set).
SolveResult incremental_solve();

// Sets up the forward search for the next cycle from the analysis tables and
// the plan that the last placement search left.
void cycle_setup();

}  // namespace search_a

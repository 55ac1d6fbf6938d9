#pragma once
// The companion search: a two-sided search that thread A steps from inside
// the incremental solve's loops, a few node expansions at a time, and runs
// alone when the incremental solve gives up. These are the words and steps
// that the incremental solve's searches use to drive it.

#include <cstdint>

namespace search_a {

constexpr int32_t COMPANION_IDLE = 0;     // not started
constexpr int32_t COMPANION_RUNNING = 1;  // started; stepped between nodes
constexpr int32_t COMPANION_SOLVED = 2;   // its solution is in the solution text
constexpr int32_t COMPANION_FAILED = 3;   // gave up for good

extern int32_t companion_mode;   // one of the values above; thread A writes it
extern int32_t companion_steps;  // step pairs run per companion_advance (1, 2 or 4)

// Starts the companion (at most 20 boxes) or takes in the macro moves recorded
// since its last start; 8 when it solved the level, else 1.
int companion_start_or_resync();
// Runs companion_steps pairs of steps; 8 solved, 9 failed, 1 go on.
int companion_advance();
// One expansion step of each side; 8 solved, 9 failed, 1 go on, 0 nothing left.
int companion_step_a();
int companion_step_b();
// Writes the companion's solution into the solution text.
void companion_finish();

// The companion steps the incremental solve's searches run between two of
// their nodes: up to companion_steps pairs while the companion is running.
// When the companion solves the level its solution is written, companion_mode
// becomes COMPANION_SOLVED, the analysis' box count 0, and the answer is 8;
// a companion that fails becomes COMPANION_FAILED. Otherwise 1.
int companion_poll();

}  // namespace search_a

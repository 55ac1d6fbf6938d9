#pragma once
// Search thread A: the object that holds its three searches (the incremental
// solve, the companion stepped beside it, and the fallback), the scheduler
// that runs them in turn on a level, and its thread entry.

#include <cstdint>

#include "board/board.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/incremental_solve.h"
#include "search_a/outcomes.h"

namespace search_a {

class ThreadA {
  public:
    ThreadA();
    ThreadA(const ThreadA&) = delete;
    ThreadA& operator=(const ThreadA&) = delete;

    // Runs the incremental solve, then the companion alone (when it is still
    // running), then the fallback search, on a copy of `prepared`; returns the
    // final status: 8 solved (the text in `solution` replays), 9 no solution,
    // 10 the time limit, 3 stopped by the stop word before it.
    int solve(const board::Level& prepared);
    // Thread body: solve, then the status into run::status_a and the driver notified.
    void run(const board::Level& prepared);
    // The fallback search alone on a copy of `prepared`, from the start
    // position, as a search of its own beside the two threads (it then needs
    // an object and an arena of its own). Statuses as solve's.
    int fallback_alone(const board::Level& prepared);
    // Nodes the last fallback search stored.
    int64_t fallback_nodes() const;
    // Makes `prepared` the working level of the three searches and starts an
    // empty solution text on it, as run does first; for the tools and tests
    // that run one method alone.
    void take_level(const board::Level& prepared) {
        level = prepared;
        solution.reset(level);
    }
    // The status for the text its searches have built: 8 when it replays on
    // the level and solves it, else 9.
    int solved_status() const;

    // The arena of the node tables of all three searches.
    ArenaA arena;
    // The level as thread A rewrites it: a copy of the prepared level, taken
    // at the start of every run, that the analysis of each reduced level
    // overwrites. Declared before the searches, which hold references to it.
    board::Level level;
    analysis::ReachQueue reach;    // the queue of the reach searches of all three
    // The solution text of the level: the incremental solve appends every
    // committed move, a two-sided search that solves the level writes it anew.
    board::SolutionBuilder solution;
    IncrementalSolve incremental;  // the incremental solve; it steps the companion
    Companion companion;           // reads the incremental solve's history
    Fallback fallback;             // the last method, over the whole arena
    // 1 once a fallback search has written over arena A beyond the tables' own
    // used-slot lists; the next level then starts from a zeroed arena. Every
    // other table empties only the slots it used, so a level pays for what it
    // touched.
    int32_t arena_a_scrambled = 0;
};

// The process's thread A: arena A is mapped once, for one thread A.
ThreadA& thread_a();

}  // namespace search_a

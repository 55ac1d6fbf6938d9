#pragma once
// boxsolver's public interface: solve one level of the box-pushing puzzle
// from its text, show what the analysis makes of it, and the entry points of
// the project's programs.
//
//     #include <boxsolver/solve.h>
//
//     boxsolver::Options options;
//     options.time_limit_seconds = 10;
//     const boxsolver::Result r = boxsolver::solve(level_text, options);
//     if (r.outcome == boxsolver::Outcome::solved) use(r.solution.moves);
//
// One call at a time per process. A call runs on the process's one driver and
// its two search objects, so the calls of this header hold one lock for their
// whole run: a call made while another runs (in any thread) waits for it to
// end instead of sharing them. Calls from several threads are therefore safe,
// but they run one after the other.
//
// The header needs only the standard library (C++17 or later).

#include <cstdint>
#include <string>
#include <string_view>

namespace boxsolver {

// How a level ended. The values are the level result numbers that the
// program's statistics CSV writes (4 to 11); the two others never appear there.
enum class Outcome : int {
    no_level = 0,            // the text holds no level at all
    too_large = 4,           // wider or higher than 50 squares
    too_many_boxes = 5,      // more than 64 boxes that can still move
    invalid = 6,             // the player's area is open, or boxes and goals differ in number
    unsolvable = 7,          // proved unsolvable
    solved = 8,              // solved; the solution has been replayed on the level
    no_solution_found = 9,   // the searches gave up before the time limit
    time_limit = 10,         // the time limit ended the searches
    replay_failed = 11,      // a search reported a solution that failed its replay
    out_of_memory = 12,      // the searches' memory could not be reserved
};

// Which search's solution was taken: one of the two threads, or an extra
// search that ran on a core they left idle (only with Options::extra_searches).
enum class Winner { none, thread_a, thread_b, search_c_extra, fallback_extra, continuation_extra, turned_a_extra };

struct Options {
    // Time limit for the level in whole seconds; a value below 1 means the
    // program's default, 600.
    int time_limit_seconds = 600;
    // Extra searches on the cores the two threads leave idle, as the program
    // runs them by default (its -extras on). Off by default here: a call runs
    // the two threads alone and maps no more memory than they do.
    bool extra_searches = false;
    // Searches that may run at once; below 1: the cores the process may run on
    // (its CPU affinity), at least 2.
    int threads = 0;
};

struct Solution {
    // The moves on one line: u r d l walk, U R D L push. Empty when unsolved,
    // and for a level whose boxes all stand on goals from the start.
    std::string moves;
    int64_t move_count = 0;  // letters of `moves`
    int64_t push_count = 0;  // capitals of `moves`
};

struct Result {
    Outcome outcome = Outcome::no_level;
    Solution solution;  // filled when the outcome is `solved`
    Winner winner = Winner::none;
    int64_t nodes_a = 0;  // positions thread A searched
    int64_t nodes_b = 0;  // positions thread B searched
    int64_t nodes_extra = 0;  // positions the extra searches searched
    int64_t milliseconds = 0;  // spent on the level
};

// Solves the first level of `level_text`, found as the program finds the
// levels of a file: any text may stand before and after it, lines may end in
// LF, CR LF, CR or a vertical tab. Both search threads race on it as in the
// program. Never throws for the level's sake; see Outcome for what can happen.
Result solve(std::string_view level_text, const Options& options = Options());

// What the parser and the static analysis make of the first level of
// `level_text`, found as solve finds it: the lines that `boxsolver-inspect
// FILE 1` prints for it (parse status, size, boxes, analysis result, box and
// goal order, final player regions, thread B's method, the simplified board,
// the square classes, the tunnel marks and thread A's first plan), one item a
// line, from "level 1" to "end". Empty when the text holds no level.
std::string inspect(std::string_view level_text);

// A short English name of an outcome ("solved", "time limit", ...).
const char* outcome_name(Outcome outcome);

// The version of the library and its programs, e.g. "0.1.0".
const char* version();

// The programs' command lines: each program's main is one call of these, with
// main's arguments; the return value is the program's exit code. Everything
// they print goes to the process's standard output and error, exactly as the
// programs do. (boxsolver-bench keeps its own main beside the benchmarks: it
// drives the searches' parts one by one, which this header does not show.)
int run_solver_program(int argc, char** argv);   // boxsolver
int run_view_program(int argc, char** argv);     // boxsolver-view
int run_merge_program(int argc, char** argv);    // boxsolver-merge
int run_inspect_program(int argc, char** argv);  // boxsolver-inspect
int run_shard_program(int argc, char** argv);    // boxsolver-shard

}  // namespace boxsolver

#pragma once
// The run's progress on a terminal: one status line on standard error,
// rewritten in place while the levels are solved, and one summary line at the
// end. Nothing at all is written when standard error is not a terminal, so
// scripts and batch engines see the run exactly as before.

#include <cstdint>

namespace driver {

// Starts the status line when standard error is a terminal (or `force`, for
// tests); `level_count` is the number of levels of the file.
void progress_start(int32_t level_count, bool force = false);
// The level with this number is being solved from now on.
void progress_level_begin(int32_t number);
// The level that began last has ended with this level result; `by_extra`
// when an extra search's solution won it.
void progress_level_end(int32_t result, bool by_extra = false);
// Ends the status line: with `summary`, replaces it by the summary line; else
// only erases it (a run that stops on an error prints its own line).
void progress_finish(bool summary);

// The two lines as they are shown, for the tests.
struct ProgressCounts {
    int32_t level_count;
    int32_t current;  // number of the level being solved, 0 before the first
    int32_t solved;
    int32_t time_limit;     // result 10
    int32_t no_solution;    // result 9
    int32_t unsolvable;     // result 7
    int32_t refused;        // results 4, 5, 6
    int32_t replay_failed;  // result 11
    int32_t solved_by_extras = 0;  // of `solved`, the levels an extra search won
};
int format_status_line(const ProgressCounts& counts, int64_t level_seconds, char* out,
                       int capacity);
int format_summary_line(const ProgressCounts& counts, int64_t total_seconds, char* out,
                        int capacity);

}  // namespace driver

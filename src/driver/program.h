#pragma once
// The program's run: command line, arenas, level loop, report and statistics.

namespace driver {

constexpr int EXIT_DONE = 0;    // every level was worked through and reported
constexpr int EXIT_FAILED = 1;  // input unreadable or empty, report unwritable, an output that
                                // is the level file or the other output, out of memory
constexpr int EXIT_USAGE = 2;   // a key's value is missing or too long

// Command-line values as typed, with their capacities (NUL included).
constexpr int PATH_CAPACITY = 260;
constexpr int TIME_CAPACITY = 32;

struct CommandLine {
    char in_arg[PATH_CAPACITY];
    char out_arg[PATH_CAPACITY];
    char time_arg[TIME_CAPACITY];
    char stats_arg[PATH_CAPACITY];
};

// Reads the keys; returns 0 on success, EXIT_USAGE for a missing or over-long value.
int parse_command_line(int argc, char** argv, CommandLine* cl);
// The time limit for a typed value: 600 when it reads as 0, clamped to 32 bits.
int parse_time_limit(const char* text);

int run_program(int argc, char** argv);

}  // namespace driver

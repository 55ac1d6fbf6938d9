#pragma once
// The program's run: command line, arenas, level loop, report and statistics.

namespace driver {

struct ExtraSettings;

constexpr int EXIT_DONE = 0;    // every level was worked through and reported
constexpr int EXIT_FAILED = 1;  // input unreadable or empty, report unwritable, an output that
                                // is the level file or the other output, out of memory
constexpr int EXIT_USAGE = 2;   // a key's value is missing, too long or refused

// Command-line values as typed, with their capacities (NUL included).
constexpr int PATH_CAPACITY = 260;
constexpr int TIME_CAPACITY = 32;

struct CommandLine {
    char in_arg[PATH_CAPACITY];
    char out_arg[PATH_CAPACITY];
    char time_arg[TIME_CAPACITY];
    char stats_arg[PATH_CAPACITY];
    char threads_arg[TIME_CAPACITY];  // empty: the cores the process may run on
    char memory_arg[TIME_CAPACITY];   // empty: three quarters of the machine's memory
    char extras_arg[TIME_CAPACITY];   // empty: on
    bool threads_given, memory_given, extras_given;  // the key was typed (an empty value is refused)
};

// The extra-search settings of a command line, or false with one line on
// standard error naming the key and the value it refuses: a -threads or
// -memory that is not a whole positive number, an -extras other than on or off.
bool read_extra_settings(const CommandLine& cl, ExtraSettings* settings);

// Reads the keys; returns 0 on success, EXIT_USAGE for a missing or over-long value.
int parse_command_line(int argc, char** argv, CommandLine* cl);
// The time limit for a typed value: 600 when it reads as 0, clamped to 32 bits.
int parse_time_limit(const char* text);

int run_program(int argc, char** argv);

}  // namespace driver

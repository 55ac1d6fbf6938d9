#include "driver/program.h"

#include <unistd.h>

#include <cinttypes>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/parser.h"
#include "board/solution.h"
#include "driver/extra_searches.h"
#include "driver/file_io.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program_help.h"
#include "driver/progress.h"
#include "driver/report.h"
#include "driver/stats.h"
#include "run/control.h"

namespace driver {

namespace {

// Copies a key's value; a value that does not fit is refused, never cut: a cut
// path could name another file.
bool copy_value(char* dest, size_t capacity, const char* value) {
    size_t n = strlen(value);
    if (n >= capacity) return false;
    memcpy(dest, value, n + 1);
    return true;
}

const char* const VALUE_KEYS[] = {"-in", "-out", "-time", "-stats", "-threads", "-memory", "-extras", nullptr};
const char* const KEY_LINES[] = {
    "-in LEVELS      the level file to solve (required)",
    "-out REPORT     the report file, created afresh (required)",
    "-time SECONDS   time limit per level in whole seconds (default 600)",
    "-stats CSV      also write one line of statistics per level to CSV (default: none)",
    "-threads N      searches that may run at once (default: the cores it may run on, at least 2)",
    "-memory MB      memory all searches may map, in MiB (default: 3/4 of the machine's)",
    "-extras on|off  off: only the two search threads, no extra search (default: on)",
    "-h, --help      print this help and exit",
    "--version       print the version line and exit",
    nullptr};
const ProgramHelp HELP = {
    "boxsolver",
    "boxsolver -in LEVELS -out REPORT [-time SECONDS] [-stats CSV] [-threads N] [-memory MB] [-extras on|off]",
    KEY_LINES};

void print_usage() {
    fprintf(stderr, "usage: %s\n", HELP.usage);
}

// The number of levels of the loaded file, for the progress line.
int32_t count_levels() {
    int32_t count = 0;
    for (int64_t pos = find_next_level(0); pos != -1; pos = find_next_level(pos + 1)) ++count;
    return count;
}

// Ends the run on an error: the status line goes, the error line stays.
int fail(const char* what, const char* path) {
    progress_finish(false);
    fprintf(stderr, "boxsolver: %s %s\n", what, path);
    run::free_arenas();
    return EXIT_FAILED;
}

// The error line for an output that is the same file as another of the run.
bool refuse_clash(const char* key, const char* path, const char* other_key,
                  const char* other_path) {
    fprintf(stderr, "boxsolver: %s %s is the same file as %s %s\n", key, path, other_key,
            other_path);
    return false;
}

// Refuses a report or statistics file that is the level file, or that is the
// other output: writing it would wipe the file it shares. True when the files
// are distinct; else one line on standard error names both paths.
bool outputs_are_distinct(const CommandLine& cl) {
    if (same_existing_file(cl.out_arg, cl.in_arg))
        return refuse_clash("-out", cl.out_arg, "-in", cl.in_arg);
    if (cl.stats_arg[0] == 0) return true;
    if (same_existing_file(cl.stats_arg, cl.in_arg))
        return refuse_clash("-stats", cl.stats_arg, "-in", cl.in_arg);
    if (same_file_or_path(cl.stats_arg, cl.out_arg))
        return refuse_clash("-stats", cl.stats_arg, "-out", cl.out_arg);
    return true;
}

}  // namespace

int parse_command_line(int argc, char** argv, CommandLine* cl) {
    cl->in_arg[0] = cl->out_arg[0] = cl->time_arg[0] = cl->stats_arg[0] = 0;
    cl->threads_arg[0] = cl->memory_arg[0] = cl->extras_arg[0] = 0;
    cl->threads_given = cl->memory_given = cl->extras_given = false;
    bool stats_given = false;
    // The last argument is never a key; a value is itself tested as a key next.
    for (int i = 1; i + 1 < argc; ++i) {
        const char* key = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (strcmp(key, "-in") == 0) {
            ok = copy_value(cl->in_arg, sizeof cl->in_arg, value);
        } else if (strcmp(key, "-out") == 0) {
            ok = copy_value(cl->out_arg, sizeof cl->out_arg, value);
        } else if (strcmp(key, "-time") == 0) {
            ok = copy_value(cl->time_arg, sizeof cl->time_arg, value);
        } else if (strcmp(key, "-stats") == 0) {
            ok = copy_value(cl->stats_arg, sizeof cl->stats_arg, value);
            stats_given = true;
        } else if (strcmp(key, "-threads") == 0) {
            ok = copy_value(cl->threads_arg, sizeof cl->threads_arg, value);
            cl->threads_given = true;
        } else if (strcmp(key, "-memory") == 0) {
            ok = copy_value(cl->memory_arg, sizeof cl->memory_arg, value);
            cl->memory_given = true;
        } else if (strcmp(key, "-extras") == 0) {
            ok = copy_value(cl->extras_arg, sizeof cl->extras_arg, value);
            cl->extras_given = true;
        }
        if (!ok) return EXIT_USAGE;
    }
    if (cl->in_arg[0] == 0 || cl->out_arg[0] == 0) return EXIT_USAGE;
    if (stats_given && cl->stats_arg[0] == 0) return EXIT_USAGE;
    return 0;
}

int parse_time_limit(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Saturate well beyond the 32-bit range; the clamp below does the rest.
        if (value < (int64_t{1} << 40)) value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return value == 0 ? 600 : static_cast<int>(value);
}

namespace {

// A whole positive number written in digits alone, saturated at INT32_MAX
// (more cores or MiB than any machine has mean "no limit"), or -1.
int64_t positive_number(const char* text) {
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = std::min<int64_t>(value * 10 + (*p - '0'), INT32_MAX);
    }
    return value > 0 ? value : -1;
}

bool refuse_value(const char* key, const char* value) {
    fprintf(stderr, "boxsolver: %s %s is not %s\n", key, value,
            strcmp(key, "-extras") == 0 ? "on or off" : "a whole positive number");
    return false;
}

}  // namespace

bool read_extra_settings(const CommandLine& cl, ExtraSettings* settings) {
    settings->enabled = true;
    if (cl.extras_given) {
        if (strcmp(cl.extras_arg, "off") == 0) settings->enabled = false;
        else if (strcmp(cl.extras_arg, "on") != 0) return refuse_value("-extras", cl.extras_arg);
    }
    settings->threads = default_threads();
    if (cl.threads_given) {
        const int64_t n = positive_number(cl.threads_arg);
        if (n < 0) return refuse_value("-threads", cl.threads_arg);
        settings->threads = static_cast<int32_t>(n);
    }
    settings->memory_mb = default_memory_mb();
    if (cl.memory_given) {
        const int64_t n = positive_number(cl.memory_arg);
        if (n < 0) return refuse_value("-memory", cl.memory_arg);
        settings->memory_mb = n;
    }
    return true;
}

int run_program(int argc, char** argv) {
    static CommandLine cl;
    if (const int request = help_request(argc, argv, VALUE_KEYS)) return print_help(request, HELP);
    if (parse_command_line(argc, argv, &cl) != 0) {
        print_usage();
        return EXIT_USAGE;
    }
    run::time_limit_s = parse_time_limit(cl.time_arg);
    ExtraSettings settings;
    if (!read_extra_settings(cl, &settings)) return EXIT_USAGE;
    // The extras are the program's: whatever runs in this process after it
    // (a library call, a test) finds them off again, their memory given back.
    struct ExtrasForTheRun {
        explicit ExtrasForTheRun(const ExtraSettings& s) { extra_settings = s; }
        ~ExtrasForTheRun() {
            extra_settings = ExtraSettings();
            release_extras();
        }
    } extras_for_the_run(settings);
    // Before anything is written, even the out-of-memory report.
    if (!outputs_are_distinct(cl)) return EXIT_FAILED;

    if (!run::allocate_arenas()) {
        report_out_of_memory(cl.out_arg);
        fprintf(stderr, "boxsolver: out of memory\n");
        return EXIT_FAILED;
    }
    if (!load_input_file(cl.in_arg)) {
        fprintf(stderr, "boxsolver: cannot read %s\n", cl.in_arg);
        run::free_arenas();
        return EXIT_FAILED;
    }
    if (!open_first_level()) {
        fprintf(stderr, "boxsolver: no level in %s\n", cl.in_arg);
        run::free_arenas();
        return EXIT_FAILED;
    }
    // The report and the statistics are created before the first level, so
    // that no level is solved with nowhere to write its result.
    if (!report_create(cl.out_arg, cl.in_arg, cl.time_arg, run::time_limit_s)) {
        fprintf(stderr, "boxsolver: cannot write %s\n", cl.out_arg);
        run::free_arenas();
        return EXIT_FAILED;
    }
    if (cl.stats_arg[0] != 0 && !stats_create(cl.stats_arg)) {
        fprintf(stderr, "boxsolver: cannot write %s\n", cl.stats_arg);
        run::free_arenas();
        return EXIT_FAILED;
    }

    progress_start(isatty(2) == 1 ? count_levels() : 0);
    for (;;) {
        progress_level_begin(level_number);
        solve_level();
        progress_level_end(level_result, level_winner != 0 && level_winner != 'a' && level_winner != 'b');
        if (!report_append_level()) return fail("cannot write", cl.out_arg);
        if (cl.stats_arg[0] != 0 && !stats_append_level())
            return fail("cannot write", cl.stats_arg);
        if (next_level_pos == -1) break;
        advance_level();
    }
    progress_finish(true);
    run::free_arenas();
    return EXIT_DONE;
}

}  // namespace driver

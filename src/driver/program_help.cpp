/*
 * Answers help and version requests before a program reads its other arguments. The request found
 * by the scan is handed to the printer, whose result serves as the exit code.
 */
#include "driver/program_help.h"

#include <cstdio>
#include <cstring>

namespace driver {

namespace {

bool is_value_key(const char* word, const char* const* value_keys) {
    for (const char* const* key = value_keys; key && *key; ++key)
        if (strcmp(word, *key) == 0) return true;
    return false;
}

}  // namespace

int help_request(int argc, char** argv, const char* const* value_keys) {
    for (int i = 1; i < argc; ++i) {
        // Only the word just before counts: in `-in -out --help`, `-out` makes `--help` a value
        // although `-out` itself follows `-in`.
        if (i > 1 && is_value_key(argv[i - 1], value_keys)) continue;
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) return HELP_USAGE;
        if (strcmp(argv[i], "--version") == 0) return HELP_VERSION;
    }
    return HELP_NONE;
}

int print_help(int request, const ProgramHelp& help) {
    if (request == HELP_VERSION) {
        printf("%s %s (%s)\n", help.name, BOXSOLVER_VERSION, BOXSOLVER_RELEASE_MONTH);
    } else {
        printf("usage: %s\n", help.usage);
        for (const char* const* line = help.key_lines; line && *line; ++line)
            printf("  %s\n", *line);
    }
    // Output is buffered, so a failed write may show only at the flush.
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}

}  // namespace driver

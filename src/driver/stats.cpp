/*
 * Writes one CSV line per level, in the field order of STATS_HEADER, which report_reader later
 * checks. stats_create stores the path and truncates the file, so it has to run before
 * stats_append_level, which takes the values from the shared variables of the current level.
 */
#include "driver/stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/solution.h"
#include "driver/file_io.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/report_reader.h"

namespace driver {

namespace {

std::string stats_path;

int write_line(const char* path, const char* line, bool truncate) {
    return write_piece(path, line, strlen(line), truncate);
}

}  // namespace

int stats_create(const char* path) {
    stats_path = path;
    return write_line(path, (std::string(STATS_HEADER) + "\n").c_str(), true);
}

int stats_append_level() {
    // The empty strings stay for a level without a solution and leave those fields blank, with
    // their commas kept. A zero level_winner likewise gives an empty winner field.
    char moves[24] = "", pushes[24] = "", winner[2] = {level_winner, 0};
    if (level_result == board::STATUS_SOLVED && level_solution != nullptr) {
        snprintf(moves, sizeof moves, "%" PRId32, level_solution->solution_length);
        snprintf(pushes, sizeof pushes, "%" PRId32, level_solution->push_count());
    }
    char line[256];
    snprintf(line, sizeof line,
             "%" PRId32 ",%" PRId32 ",%" PRId64 ",%s,%s,%" PRId64 ",%" PRId64 ",%s,%s,%" PRId64 "\n",
             level_number, level_result, level_milliseconds, winner, search_b::method_name(level_method_b),
             level_nodes_a, level_nodes_b, moves, pushes, level_nodes_extra);
    return write_line(stats_path.c_str(), line, false);
}

}  // namespace driver

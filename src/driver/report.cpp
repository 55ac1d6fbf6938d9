/*
 * Builds each part of the text report in memory and hands it to write_piece as one block.
 * report_create remembers the output path, truncates the file and writes the header;
 * report_append_level then adds one entry from the shared variables that describe the current
 * level. So report_create has to run first, and those variables must be set before each append.
 * Text passes through append_crlf on its way into a block.
 */
#include "driver/report.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/parser.h"
#include "board/solution.h"
#include "driver/file_io.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program_help.h"

namespace driver {

namespace {

std::string report_path;

// Appends text with every line feed written as CR LF: the report's line ends
// are the same on every platform.
void append_crlf(std::string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') out.push_back('\r');
        out.push_back(text[i]);
    }
}

void append_crlf(std::string& out, const char* text) { append_crlf(out, text, strlen(text)); }

int write_file(const char* path, const std::string& data, bool truncate) {
    return write_piece(path, data.data(), data.size(), truncate);
}

const char* file_title(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

int report_create(const char* out_path, const char* in_path, const char* time_arg,
                  int32_t limit) {
    report_path = out_path;
    std::string header;
    char banner[128];
    snprintf(banner, sizeof banner, "boxsolver %s, box-pushing puzzle solver (%s)\n",
             BOXSOLVER_VERSION, BOXSOLVER_RELEASE_MONTH);
    append_crlf(header, banner);
    append_crlf(header, "-----------------------------------------------------\n");
    append_crlf(header, "-in ");
    append_crlf(header, file_title(in_path));
    // An empty time_arg leaves this part out; "600" with limit 600 gives " -time 600 (600sec)",
    // the form that report_time_part finds again.
    if (time_arg[0] != 0) {
        char buf[96];
        snprintf(buf, sizeof buf, " -time %s (%" PRId32 "sec)", time_arg, limit);
        append_crlf(header, buf);
    }
    // The first line feed ends the "-in" line; the second makes the empty line that open_report
    // demands after it.
    append_crlf(header, "\n\n");
    return write_file(out_path, header, true);
}

int report_append_level() {
    std::string entry;
    char buf[64];
    snprintf(buf, sizeof buf, "Level %" PRId32 "\n", level_number);
    append_crlf(entry, buf);
    // Nothing is added after the map, so its text has to end with its own line feed or "Time"
    // would join the last row.
    append_crlf(entry, board::level_map_text, board::level_map_length);
    snprintf(buf, sizeof buf, "Time %" PRId64 "sec\n", elapsed_s);
    append_crlf(entry, buf);
    // A solved result without a solution object is written like an unsolved level: no Solution
    // line, only the closing empty line.
    if (level_result == board::STATUS_SOLVED && level_solution != nullptr) {
        append_crlf(entry, "Solution\n");
        append_crlf(entry, level_solution->solution_text, static_cast<size_t>(level_solution->solution_length));
        append_crlf(entry, "\n\n");
    } else {
        append_crlf(entry, "\n");
    }
    return write_file(report_path.c_str(), entry, false);
}

// Truncates, so entries already in the file are replaced by this one line, which open_report
// recognises.
int report_out_of_memory(const char* out_path) {
    std::string text;
    append_crlf(text, "Out of memory\n");
    return write_file(out_path, text, true);
}

}  // namespace driver

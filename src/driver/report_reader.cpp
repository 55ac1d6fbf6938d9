/*
 * Parses reports and statistics files line by line and checks their structure strictly. read_line
 * feeds both from a fixed buffer inside LineFile. A report is read by open_report, then by
 * next_report_entry until it returns something other than REPORT_ENTRY; a statistics file by
 * open_stats, then next_stats_line with the level number the caller expects. The readers keep
 * their position in the structs passed in, so calls on one struct must follow file order.
 */
#include "driver/report_reader.h"

#include <cstring>

#include "board/parser.h"

namespace driver {

namespace {

// Has to equal the second header line of report_create character for character, since open_report
// compares the whole line.
constexpr const char* HYPHENS = "-----------------------------------------------------";

}  // namespace

// Collects bytes up to the next line feed, refilling the buffer as often as needed, so a line may
// be longer than the buffer.
int read_line(LineFile& r, std::string& line) {
    line.clear();
    for (;;) {
        if (r.buffer_pos == r.buffer_length) {
            // Bytes collected without a line feed mean a cut last line, -1; none at all mean a
            // regular end, 0.
            if (r.at_end) return line.empty() ? 0 : -1;
            r.buffer_length = fread(r.buffer, 1, sizeof r.buffer, r.file);
            r.buffer_pos = 0;
            if (r.buffer_length == 0) {
                r.at_end = true;
                // fread gives 0 both at the end and on an error; only ferror tells them apart.
                if (ferror(r.file)) return -1;
            }
            continue;
        }
        const char* start = r.buffer + r.buffer_pos;
        const void* nl = memchr(start, '\n', r.buffer_length - r.buffer_pos);
        if (!nl) {
            // No line feed in the rest of the buffer: keep this part and let the next round
            // refill.
            line.append(start, r.buffer_length - r.buffer_pos);
            r.buffer_pos = r.buffer_length;
            continue;
        }
        const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start);
        line.append(start, n);
        r.buffer_pos += n + 1;
        // Tested on the joined line, not the buffer, so a CR LF pair split between two refills is
        // still removed whole.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only whole lines count, so after a failed read the number is still that of the last
        // complete line.
        ++r.line_number;
        return 1;
    }
}

void close_file(LineFile& in) {
    if (in.file) fclose(in.file);
    // Clearing the pointer makes a second close_file on the same struct do nothing.
    in.file = nullptr;
}

namespace {

// The constant false lets open_report set the error and return in one statement.
bool fail(ReportReader& r, const std::string& why) {
    r.error = r.in.path + ": " + why;
    return false;
}

// "Level N" with N a plain decimal number; -1 otherwise.
int64_t level_line_number(const std::string& line) {
    // At most 24 characters leave 18 digits after "Level ", so n stays below 10^18 and cannot
    // overflow int64_t.
    if (line.compare(0, 6, "Level ") != 0 || line.size() == 6 || line.size() > 24) return -1;
    int64_t n = 0;
    for (size_t i = 6; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') return -1;
        n = n * 10 + (line[i] - '0');
    }
    return n;
}

// "Time Ssec" with S a plain decimal number; the digits, or empty.
std::string time_value(const std::string& line) {
    // Nine characters is the shortest valid line, "Time 0sec". For "Time 12sec", size 10, the
    // digits are the 10 - 8 = 2 characters from index 5.
    if (line.size() < 9 || line.compare(0, 5, "Time ") != 0 ||
        line.compare(line.size() - 3, 3, "sec") != 0)
        return std::string();
    std::string digits = line.substr(5, line.size() - 8);
    for (char c : digits)
        if (c < '0' || c > '9') return std::string();
    return digits;
}

std::string level_text(int64_t n) {
    return "level " + std::to_string(n);
}

}  // namespace

bool open_report(ReportReader& r, const char* path) {
    r.in.path = path;
    r.in.file = fopen(path, "rb");
    if (!r.in.file) return fail(r, "cannot read the file");
    std::string line;
    int got = read_line(r.in, line);
    // Tested before the banner, so that this one-line report gets its own message instead of "not
    // a boxsolver report".
    if (got == 1 && line == "Out of memory")
        return fail(r, "the run that wrote this report ran out of memory; it holds no level");
    if (got != 1 || line.compare(0, 10, "boxsolver ") != 0)
        return fail(r, "not a boxsolver report (line 1 is not its banner)");
    r.banner = line;
    if (read_line(r.in, line) != 1 || line != HYPHENS)
        return fail(r, "not a boxsolver report (line 2 is not its rule)");
    if (read_line(r.in, line) != 1 || line.compare(0, 4, "-in ") != 0)
        return fail(r, "not a boxsolver report (line 3 does not name its level file)");
    r.input_line = line;
    if (read_line(r.in, line) != 1 || !line.empty())
        return fail(r, "truncated or damaged report: the header does not end in an empty line");
    return true;
}

// Reads one entry in fixed order: Level line, map rows, Time line, an optional Solution with its
// moves, an empty line. On REPORT_ERROR the entry may be half filled and must not be used.
int next_report_entry(ReportReader& r, ReportEntry& e) {
    std::string line;
    const int64_t expected = r.entries + 1;
    int got = read_line(r.in, line);
    // Only here, between two entries, is the end of the file regular; inside an entry it counts as
    // truncation.
    if (got == 0) return REPORT_END;
    const std::string where = "line " + std::to_string(r.in.line_number) + ": ";
    if (got < 0) {
        fail(r, "truncated report: the last line is cut off after " + level_text(r.entries));
        return REPORT_ERROR;
    }
    const int64_t number = level_line_number(line);
    if (number < 0) {
        fail(r, where + "expected \"Level " + std::to_string(expected) + "\"");
        return REPORT_ERROR;
    }
    if (number != expected) {
        fail(r, where + "level " + std::to_string(number) + " stands where " +
                    level_text(expected) +
                    " belongs; the report's levels are not numbered in order");
        return REPORT_ERROR;
    }
    e.number = number;
    e.map.clear();
    e.moves.clear();
    e.solved = false;
    const std::string truncated =
        "truncated report: the entry of " + level_text(number) + " ends early";
    for (;;) {
        got = read_line(r.in, line);
        if (got != 1) {
            fail(r, truncated);
            return REPORT_ERROR;
        }
        // The first line that is not a map row ends the loop and stays in `line`, where it is
        // parsed as the Time line without another read.
        if (!board::is_map_line(line.data(), line.data() + line.size())) break;
        e.map += line;
        e.map += '\n';
    }
    e.time = time_value(line);
    if (e.map.empty() || e.time.empty()) {
        fail(r, "line " + std::to_string(r.in.line_number) + ": the entry of " +
                    level_text(number) +
                    (e.map.empty() ? " has no map" : " has no Time line after its map"));
        return REPORT_ERROR;
    }
    if (read_line(r.in, line) != 1) {
        fail(r, truncated);
        return REPORT_ERROR;
    }
    if (line == "Solution") {
        e.solved = true;
        // The moves go straight into the entry; the line after them goes into `line`, so the
        // empty-line check below serves solved and unsolved entries alike.
        if (read_line(r.in, e.moves) != 1 || read_line(r.in, line) != 1) {
            fail(r, truncated);
            return REPORT_ERROR;
        }
    }
    if (!line.empty()) {
        fail(r, "line " + std::to_string(r.in.line_number) + ": the entry of " +
                    level_text(number) + " does not end in an empty line");
        return REPORT_ERROR;
    }
    // Raised only after the whole entry has passed, as the next expected number is derived from
    // it.
    ++r.entries;
    return REPORT_ENTRY;
}

void close_report(ReportReader& r) {
    close_file(r.in);
}

bool open_stats(LineFile& in, const char* path, std::string& error) {
    in.path = path;
    in.file = fopen(path, "rb");
    if (!in.file) {
        error = in.path + ": cannot read the file";
        return false;
    }
    std::string line;
    const int got = read_line(in, line);
    if (got == 1 && line == STATS_HEADER) {
        // The header decides how many fields next_stats_line demands of each line: 10 here, 9 for
        // the older header.
        in.fields = STATS_FIELDS;
    } else if (got == 1 && line == STATS_HEADER_WITHOUT_EXTRAS) {
        in.fields = STATS_FIELDS - 1;
    } else {
        error = in.path + ": not a boxsolver statistics file (line 1 is not its header)";
        return false;
    }
    return true;
}

// Checks that the next line belongs to level `number`; it does not search, so levels must be asked
// for in the file's order.
bool next_stats_line(LineFile& in, int64_t number, std::string& fields, std::string& error) {
    std::string line;
    const int got = read_line(in, line);
    const std::string level = std::to_string(number);
    if (got != 1) {
        error = in.path + ": " +
                (got == 0 ? "no line for level " + level
                          : "truncated file: the line of level " + level + " is cut off");
        return false;
    }
    int commas = 0;
    bool clean = true;
    for (char c : line) {
        // Empty fields are allowed, as for an unsolved level's moves, so fields are counted by
        // their commas: 10 fields need 9.
        if (c == ',') ++commas;
        // Only digits, lower-case names and commas: the page and a merged CSV copy it as it stands.
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'))
            clean = false;
    }
    const size_t comma = line.find(',');
    // The comma count is tested first; once it holds, `comma` is a real position and the text
    // before it is the level number.
    if (commas != in.fields - 1 || !clean || line.substr(0, comma) != level) {
        error = in.path + ": line " + std::to_string(in.line_number) +
                " is not the line of level " + level;
        return false;
    }
    fields = line.substr(comma + 1);
    // A line with 9 fields gets one ",0" and so ends with nodes_extra 0; a line with 10 is left
    // alone.
    for (int missing = in.fields; missing < STATS_FIELDS; ++missing) fields += ",0";
    return true;
}

std::string report_time_part(const std::string& input_line) {
    // Searches from the right, so a file title that itself contains " -time " does not start the
    // part too early when a real one follows.
    const size_t at = input_line.rfind(" -time ");
    if (at == std::string::npos || input_line.size() < 4 ||
        input_line.compare(input_line.size() - 4, 4, "sec)") != 0)
        return std::string();
    return input_line.substr(at);
}

}  // namespace driver

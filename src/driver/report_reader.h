#pragma once
// Reads a report as the program writes it (header, then one entry per level,
// CR LF line ends; plain LF is accepted too), one entry at a time, so that a
// report of any size is read with the memory of its largest entry. Anything
// that is not such a report stops the reading with one line saying why.

#include <cstdint>
#include <cstdio>
#include <string>

namespace driver {

struct ReportEntry {
    int64_t number;     // the entry's level number
    std::string map;    // the map lines as written, each ended by '\n'
    std::string time;   // the seconds of the Time line, as written
    bool solved;        // a Solution line is present
    std::string moves;  // the solution line (any text; empty when unsolved)
};

// A file read line by line; CR LF and LF both end a line.
struct LineFile {
    std::FILE* file = nullptr;
    std::string path;
    int64_t line_number = 0;  // of the last line read
    char buffer[1 << 16];
    size_t buffer_length = 0;
    size_t buffer_pos = 0;  // next unread byte
    bool at_end = false;
    int32_t fields = 0;  // fields of a statistics file's lines, once its header is read
};

// 1 a whole line (its line end removed), 0 the end of the file, -1 a last line
// without its line end (a cut file) or a read error.
int read_line(LineFile& in, std::string& line);

struct ReportReader {
    LineFile in;
    std::string banner;      // header line 1
    std::string input_line;  // header line 3: "-in TITLE" and the time part
    std::string error;       // why the reading stopped, when it did
    int64_t entries = 0;     // entries read so far
};

constexpr int REPORT_ENTRY = 1;   // next_report_entry filled an entry
constexpr int REPORT_END = 0;     // the report has no more entries
constexpr int REPORT_ERROR = -1;  // see reader.error

// Opens the report and reads its header; false (with reader.error) when the
// file cannot be read or is not a report. Entries must then follow in order.
bool open_report(ReportReader& reader, const char* path);
// Reads the next entry; entries are numbered 1, 2, ... without a gap.
int next_report_entry(ReportReader& reader, ReportEntry& entry);
void close_report(ReportReader& reader);

// The statistics CSV that a run writes beside its report: its header line,
// then one line per level whose first field is the level number. The winner
// is 'a' or 'b' for the two threads, an extra search's letter ('c': search C,
// 'f': the fallback extra), or empty; nodes_extra counts the extra searches' nodes.
constexpr const char* STATS_HEADER =
    "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes,nodes_extra";
constexpr int STATS_FIELDS = 10;
// The header of the files written before the extra searches, still read:
// their lines read as if nodes_extra were 0.
constexpr const char* STATS_HEADER_WITHOUT_EXTRAS =
    "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes";

// Opens a CSV and checks its header; false with `error` set.
bool open_stats(LineFile& in, const char* path, std::string& error);
// Reads the line of level `number` into `fields` (the fields after the level
// number, still joined by commas, always of the present header: a line of an
// older file gets the fields it lacks as 0); false with `error` set when the next line
// is missing, malformed or of another level.
bool next_stats_line(LineFile& in, int64_t number, std::string& fields, std::string& error);
void close_file(LineFile& in);

// The time part of header line 3 (" -time VALUE (Nsec)"), or empty.
std::string report_time_part(const std::string& input_line);

}  // namespace driver

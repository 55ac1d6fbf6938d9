/*
 * Joins the reports of a collection's shards, and on request their CSVs, into one output numbered
 * as the whole collection. run_merge turns the command line into a MergeRequest; merge_reports
 * loads every map of the collection, then walks the shards in the order given and checks each
 * entry's map against the next collection level before writing it under its new number. The output
 * goes to temporary files that are renamed only after the last check, and an earlier return
 * discards them through their destructors. Loading the collection replaces the level sequence held
 * by level_file.
 */
#include "driver/merge.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "board/parser.h"
#include "driver/level_file.h"
#include "driver/program_help.h"
#include "driver/report_reader.h"

namespace driver {

namespace {

// Expects bare line feeds: text that already holds CR LF would come out as CR CR LF. Only the
// report passes through here; the CSV keeps plain line feeds.
void append_crlf(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
}

// The result points into path, so it is valid only while that string lives unchanged. "sets/a.txt"
// gives "a.txt".
const char* file_title(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// An output written to a temporary file beside its final name and renamed
// into place only when everything succeeded.
struct OutputFile {
    std::string path;
    // Not empty exactly while there is a temporary file for the destructor to delete: a failed
    // open and a successful commit both clear it.
    std::string temp_path;
    std::FILE* file = nullptr;
    ~OutputFile() {
        if (file) fclose(file);
        if (!temp_path.empty()) unlink(temp_path.c_str());
    }
    bool open(const std::string& final_path) {
        path = final_path;
        // Staying in the final file's directory lets rename work within one file system; the
        // process id keeps two merges running at once apart.
        temp_path = final_path + ".tmp-" + std::to_string(getpid());
        file = fopen(temp_path.c_str(), "wb");
        if (!file) temp_path.clear();
        return file != nullptr;
    }
    bool put(const std::string& text) {
        return fwrite(text.data(), 1, text.size(), file) == text.size();
    }
    bool close() {
        // The bytes are forced to disk before commit renames the file, so the final name does not
        // come to stand for data still waiting to be written.
        bool ok = fflush(file) == 0 && fsync(fileno(file)) == 0;
        // fclose stands first so that it runs even after a failed flush; with ok first, && would
        // skip it and leave the stream open.
        ok = fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }
    bool commit() {
        // Replaces an existing file of that name in one step. On failure temp_path stays set, and
        // the destructor removes the temporary file.
        if (rename(temp_path.c_str(), path.c_str()) != 0) return false;
        temp_path.clear();
        return true;
    }
};

// Every level's map text of the collection, in level order.
bool collection_maps(const std::string& path, std::vector<std::string>& maps, std::string& error) {
    if (!load_input_file(path.c_str())) {
        error = path + ": cannot read the file";
        return false;
    }
    if (!open_first_level()) {
        error = path + ": no level in the file";
        return false;
    }
    for (;;) {
        // Copied before advance_level parses the next level. No level is left out, whatever its
        // parse_status, so maps[n - 1] is always level n.
        maps.emplace_back(board::level_map_text, board::level_map_length);
        if (next_level_pos == -1) break;
        advance_level();
    }
    return true;
}

const char* const VALUE_KEYS[] = {"-in", "-out", "-stats", nullptr};
const char* const KEY_LINES[] = {
    "-in COLLECTION    the level file the shards were cut from (required)",
    "-out REPORT       the merged report, numbered as the collection (required)",
    "-stats CSV        also merge the shards' CSVs, each read from beside its report (default: "
    "none)",
    "SHARD_REPORT...   the shards' reports in collection order (at least one)",
    "-h, --help        print this help and exit",
    "--version         print the version line and exit",
    nullptr};
const ProgramHelp HELP = {"boxsolver-merge",
                          "boxsolver-merge -in COLLECTION -out REPORT [-stats CSV] SHARD_REPORT...",
                          KEY_LINES};

}  // namespace

// "out/a.report.txt" gives "out/a.csv" and "out/a.log" also "out/a.csv". In "run.v2/log" the last
// dot belongs to the directory, so ".csv" is added to the whole name.
std::string shard_stats_path(const std::string& report_path) {
    const std::string suffix = ".report.txt";
    if (report_path.size() > suffix.size() &&
        report_path.compare(report_path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return report_path.substr(0, report_path.size() - suffix.size()) + ".csv";
    const size_t slash = report_path.rfind('/');
    const size_t dot = report_path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return report_path.substr(0, dot) + ".csv";
    return report_path + ".csv";
}

bool merge_reports(const MergeRequest& request, std::string& error) {
    // Must start empty: inside the entry loop a non-empty error is the sign that a check failed.
    error.clear();
    std::vector<std::string> maps;
    if (!collection_maps(request.collection, maps, error)) return false;
    const bool with_stats = !request.stats.empty();

    OutputFile report, stats;
    if (!report.open(request.out)) {
        error = request.out + ": cannot write the file";
        return false;
    }
    if (with_stats && !stats.open(request.stats)) {
        error = request.stats + ": cannot write the file";
        return false;
    }
    if (with_stats && !stats.put(std::string(STATS_HEADER) + "\n")) {
        error = request.stats + ": cannot write the file";
        return false;
    }

    int64_t level = 0;  // collection number of the last merged level
    auto reader = std::make_unique<ReportReader>();
    auto csv = std::make_unique<LineFile>();
    ReportEntry entry;
    std::string text, fields;
    for (size_t k = 0; k < request.shards.size(); ++k) {
        const std::string& shard = request.shards[k];
        *reader = ReportReader();
        if (!open_report(*reader, shard.c_str())) {
            error = reader->error;
            return false;
        }
        if (k == 0) {
            // The first shard's banner and time limit stand for the whole run.
            text.clear();
            append_crlf(
                text, reader->banner + "\n-----------------------------------------------------\n");
            // The input line is rebuilt with the collection's file name; only the time part is
            // taken over from the shard.
            append_crlf(text, std::string("-in ") + file_title(request.collection) +
                                  report_time_part(reader->input_line) + "\n\n");
            if (!report.put(text)) {
                error = request.out + ": cannot write the file";
                return false;
            }
        }
        *csv = LineFile();
        const std::string csv_path = shard_stats_path(shard);
        if (with_stats && !open_stats(*csv, csv_path.c_str(), error)) {
            close_report(*reader);
            return false;
        }
        int got;
        while ((got = next_report_entry(*reader, entry)) == REPORT_ENTRY) {
            // Counts on across shards while entry.number is the shard's own: after a first shard
            // of 3 levels, level 1 of the second becomes level 4.
            ++level;
            const std::string where = "level " + std::to_string(level) + ": " + shard + " level " +
                                      std::to_string(entry.number);
            // The range test must come first, because the next branch indexes maps with level - 1.
            // A CSV line is read only for an entry whose map matched.
            if (level > static_cast<int64_t>(maps.size())) {
                error = where + " is beyond the last level of " + request.collection + " (" +
                        std::to_string(maps.size()) + " levels)";
            } else if (entry.map != maps[static_cast<size_t>(level - 1)]) {
                error =
                    where + " is not level " + std::to_string(level) + " of " + request.collection;
            } else if (with_stats && !next_stats_line(*csv, entry.number, fields, error)) {
                error = "level " + std::to_string(level) + ": " + error;
            }
            if (!error.empty()) {
                close_report(*reader);
                close_file(*csv);
                return false;
            }
            // The map has to end with its own line end, or the time would land on its last row.
            text = "Level " + std::to_string(level) + "\n" + entry.map + "Time " + entry.time +
                   "sec\n";
            text += entry.solved ? "Solution\n" + entry.moves + "\n\n" : std::string("\n");
            std::string crlf;
            append_crlf(crlf, text);
            bool ok = report.put(crlf);
            if (ok && with_stats) ok = stats.put(std::to_string(level) + "," + fields + "\n");
            if (!ok) {
                error = "cannot write " + request.out + (with_stats ? " or " + request.stats : "");
                close_report(*reader);
                close_file(*csv);
                return false;
            }
        }
        // reader->error and reader->entries are still read below, so closing must leave them
        // intact.
        close_report(*reader);
        if (got == REPORT_ERROR) {
            error = reader->error;
            close_file(*csv);
            return false;
        }
        if (with_stats) {
            std::string extra;
            // Each entry has taken one CSV line by now, so only 0, nothing left, lets the merge go
            // on.
            const int more = read_line(*csv, extra);
            close_file(*csv);
            if (more != 0) {
                error = csv_path + ": holds more levels than " + shard + " (" +
                        std::to_string(reader->entries) + ")";
                return false;
            }
        }
    }
    // Too many entries are caught in the loop, too few here: with 5 levels and 3 merged, level 4
    // is named as the first one lacking.
    if (level < static_cast<int64_t>(maps.size())) {
        error = "level " + std::to_string(level + 1) + " of " + request.collection +
                ": no shard holds it (the shards hold " + std::to_string(level) + " of " +
                std::to_string(maps.size()) + " levels)";
        return false;
    }
    // Both files are closed before either is renamed, so a late write error shows up while the
    // final names are still untouched.
    if (!report.close() || (with_stats && !stats.close())) {
        error = "cannot write " + request.out + (with_stats ? " or " + request.stats : "");
        return false;
    }
    // The CSV is renamed first, so once the new report is in place its CSV is too.
    if ((with_stats && !stats.commit()) || !report.commit()) {
        error = "cannot write " + request.out + (with_stats ? " or " + request.stats : "");
        return false;
    }
    return true;
}

// Returns 0 after a merge, 1 when the merge failed, and 2 for a wrong command line.
int run_merge(int argc, char** argv) {
    if (const int request = help_request(argc, argv, VALUE_KEYS)) return print_help(request, HELP);
    MergeRequest request;
    bool usage_error = false;
    for (int i = 1; i < argc; ++i) {
        std::string* value = nullptr;
        if (strcmp(argv[i], "-in") == 0)
            value = &request.collection;
        else if (strcmp(argv[i], "-out") == 0)
            value = &request.out;
        else if (strcmp(argv[i], "-stats") == 0)
            value = &request.stats;
        if (value) {
            // The argument after a key is taken as its value even when it starts with a dash; only
            // a missing or empty one is refused.
            if (i + 1 >= argc || argv[i + 1][0] == 0) {
                usage_error = true;
                break;
            }
            *value = argv[++i];
        } else if (argv[i][0] == 0 || (argv[i][0] == '-' && argv[i][1] != 0)) {
            // Reached for an empty argument or an unknown key; a lone "-" passes as a shard name.
            usage_error = true;
        } else {
            // The order on the command line is the order of merging, so shards must be named in
            // collection order.
            request.shards.push_back(argv[i]);
        }
    }
    if (usage_error || request.collection.empty() || request.out.empty() ||
        request.shards.empty()) {
        fprintf(stderr, "usage: %s\n", HELP.usage);
        return 2;
    }
    std::string error;
    if (!merge_reports(request, error)) {
        fprintf(stderr, "boxsolver-merge: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace driver

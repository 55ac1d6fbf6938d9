/*
 * Turns a report into an HTML page by writing the template up to its mark, a block of
 * tab-separated data lines, and the rest of the template. run_view parses the arguments and picks
 * the page path; write_view_page then reads report and statistics in step, one level at a time.
 * Output goes to a temporary file that is renamed to the page path only after everything has been
 * checked and written, and PageWriter removes it on the other ways out.
 */
#include "driver/view_page.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/file_io.h"
#include "driver/program_help.h"
#include "driver/report_reader.h"

namespace driver {

namespace {

// The data block is plain text inside a <script type="text/plain"> element:
// every character that could end that element or confuse the line and field
// structure is written as \xHH, which the page decodes.
void append_escaped(std::string& out, const char* text, size_t length) {
    static const char HEX[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Tab and line feed fall under c < 0x20, so the separators of the block cannot occur
        // inside a field. The backslash is escaped too, which keeps a literal "\x" in the text
        // distinct from an escape.
        if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '&' || c == '\\' || c == '|') {
            out += "\\x";
            // High half first, then low half: '<' is 0x3c and becomes \x3c.
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void append_escaped(std::string& out, const std::string& text) {
    append_escaped(out, text.data(), text.size());
}

// A level's data line: number, seconds, solved flag, the map rows joined by
// '|', the moves, then the statistics fields when a CSV was given.
void append_level_line(std::string& out, const ReportEntry& e, const std::string& stats) {
    out += std::to_string(e.number);
    out += '\t';
    out += e.time;
    out += e.solved ? "\t1\t" : "\t0\t";
    // The map is stored without its last line end; rows are separated by '|'.
    size_t start = 0;
    // Relies on each row ending in a line feed, as next_report_entry stores them, so find succeeds
    // for each row. "##\n#@\n" becomes "##|#@".
    while (start < e.map.size()) {
        const size_t end = e.map.find('\n', start);
        if (start > 0) out += '|';
        append_escaped(out, e.map.data() + start, end - start);
        start = end + 1;
    }
    out += '\t';
    append_escaped(out, e.moves);
    // The statistics stay one tab field with their commas inside; without a CSV the line ends
    // after the moves.
    if (!stats.empty()) {
        out += '\t';
        append_escaped(out, stats);
    }
    out += '\n';
}

// Owns the open file and the temporary name, so that an early return closes the one and deletes
// the other. Clearing a member hands that duty back: `file` after fclose, `temp_path` after the
// rename.
struct PageWriter {
    std::FILE* file = nullptr;
    std::string temp_path;
    ~PageWriter() {
        if (file) fclose(file);
        if (!temp_path.empty()) unlink(temp_path.c_str());
    }
    bool put(const std::string& text) {
        return fwrite(text.data(), 1, text.size(), file) == text.size();
    }
};

const char* const VALUE_KEYS[] = {"-o", "-stats", nullptr};
const char* const KEY_LINES[] = {
    "REPORT       the report that boxsolver wrote (required)",
    "-o PAGE      the page to write (default: REPORT with the extension .html)",
    "-stats CSV   the run's statistics, for the winning thread and node counts (default: none)",
    "-h, --help   print this help and exit",
    "--version    print the version line and exit",
    nullptr};
const ProgramHelp HELP = {"boxsolver-view", "boxsolver-view REPORT [-o PAGE.html] [-stats CSV]",
                          KEY_LINES};

}  // namespace

std::string default_page_path(const std::string& report_path) {
    const size_t slash = report_path.rfind('/');
    const size_t dot = report_path.rfind('.');
    // The dot must lie in the last path part and not be the first character after the slash.
    // "runs/a.txt" gives "runs/a.html", "out.d/report" gives "out.d/report.html", and
    // "runs/.report" gives "runs/.report.html".
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (has_extension ? report_path.substr(0, dot) : report_path) + ".html";
}

bool write_view_page(const char* report_path, const char* stats_path, const char* page_path,
                     std::string& error) {
    const char* mark = strstr(VIEW_PAGE_TEMPLATE, VIEW_PAGE_DATA_MARK);
    if (!mark) {
        error = "the page template has no place for the data";
        return false;
    }
    // The reader and the statistics file each contain a 64 KiB buffer, so they are put on the heap
    // rather than the stack.
    auto reader = std::make_unique<ReportReader>();
    if (!open_report(*reader, report_path)) {
        error = reader->error;
        return false;
    }
    auto stats = std::make_unique<LineFile>();
    const bool with_stats = stats_path && stats_path[0] != 0;
    if (with_stats && !open_stats(*stats, stats_path, error)) {
        close_report(*reader);
        return false;
    }

    PageWriter page;
    // The same folder keeps the rename within one file system; the process number keeps two
    // simultaneous runs apart.
    page.temp_path = std::string(page_path) + ".tmp-" + std::to_string(getpid());
    page.file = fopen(page.temp_path.c_str(), "wb");
    if (!page.file) {
        // No file was opened, so the destructor must not try to delete one under this name.
        page.temp_path.clear();
        error = std::string(page_path) + ": cannot write the page";
        close_report(*reader);
        close_file(*stats);
        return false;
    }
    bool ok =
        page.put(std::string(VIEW_PAGE_TEMPLATE, static_cast<size_t>(mark - VIEW_PAGE_TEMPLATE)));
    std::string block = "#\t";
    append_escaped(block, reader->banner);
    block += '\t';
    append_escaped(block, reader->input_line);
    // The third field of the "#" line says whether the level lines carry statistics; it is empty
    // when they do not.
    block += with_stats ? "\tstats\n" : "\t\n";
    ok = ok && page.put(block);

    ReportEntry entry;
    std::string fields;
    int got;
    // `got` is set whenever the loop ends with `ok` still true, which is why the test after the
    // loop looks at `ok` first.
    while (ok && (got = next_report_entry(*reader, entry)) == REPORT_ENTRY) {
        // One CSV line is consumed per entry, so both files must list the same levels in the same
        // order.
        if (with_stats && !next_stats_line(*stats, entry.number, fields, error)) {
            close_report(*reader);
            close_file(*stats);
            return false;
        }
        block.clear();
        append_level_line(block, entry, with_stats ? fields : std::string());
        ok = page.put(block);
    }
    close_report(*reader);
    if (ok && got == REPORT_ERROR) {
        error = reader->error;
        close_file(*stats);
        return false;
    }
    if (ok && with_stats) {
        // A CSV with more lines than the report has entries belongs to another run.
        std::string extra;
        // Only a regular end of file, 0, is accepted; a further line, a cut one or a read error is
        // refused.
        if (read_line(*stats, extra) != 0) {
            error = std::string(stats_path) + ": holds more levels than the report (" +
                    std::to_string(reader->entries) + ")";
            close_file(*stats);
            return false;
        }
    }
    close_file(*stats);
    // Continues behind the mark, so the mark itself does not appear in the page.
    ok = ok && page.put(mark + strlen(VIEW_PAGE_DATA_MARK));
    // The data is flushed to the disk before the rename, so that the page's name is not given to a
    // file still waiting to be written.
    ok = ok && fflush(page.file) == 0 && fsync(fileno(page.file)) == 0;
    // fclose stands first in the condition so that it runs even when `ok` is already false;
    // clearing `file` then prevents a second close.
    ok = fclose(page.file) == 0 && ok;
    page.file = nullptr;
    if (!ok || rename(page.temp_path.c_str(), page_path) != 0) {
        error = std::string(page_path) + ": cannot write the page";
        return false;
    }
    // The temporary name no longer exists after the rename, so the destructor has nothing to
    // delete.
    page.temp_path.clear();
    return true;
}

// Returns 2 for wrong usage, 1 when the page cannot be made and 0 on success; a help or version
// request returns what print_help gives.
int run_view(int argc, char** argv) {
    if (const int request = help_request(argc, argv, VALUE_KEYS)) return print_help(request, HELP);
    const char* report = nullptr;
    std::string page, stats;
    bool usage_error = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 || strcmp(argv[i], "-stats") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == 0) {
                usage_error = true;
                break;
            }
            // The letter after the hyphen tells "-o" from "-stats". A repeated key replaces the
            // earlier value.
            std::string& value = argv[i][1] == 'o' ? page : stats;
            value = argv[++i];
        } else if (!report && argv[i][0] != 0 && (argv[i][0] != '-' || argv[i][1] == 0)) {
            // A lone "-" is taken as a report name; a second name, an empty argument or an unknown
            // key is a usage error.
            report = argv[i];
        } else {
            usage_error = true;
        }
    }
    if (usage_error || !report) {
        fprintf(stderr, "usage: %s\n", HELP.usage);
        return 2;
    }
    if (page.empty()) page = default_page_path(report);
    // Has to come before writing, because the final rename would replace the report. A report
    // named "a.html" gets "a.html" as its default page and is stopped here.
    if (same_existing_file(report, page.c_str())) {
        fprintf(stderr, "boxsolver-view: %s: the page would replace the report; name it with -o\n",
                page.c_str());
        return 1;
    }
    std::string error;
    if (!write_view_page(report, stats.c_str(), page.c_str(), error)) {
        fprintf(stderr, "boxsolver-view: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace driver

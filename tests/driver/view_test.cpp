// The solution viewer's page writer: what it puts into the page, and how it
// refuses input that is not a whole report of ours. The page in a browser is
// tested by view_browser_test.py.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/view_page.h"
#include "program_runner.h"

namespace {

using program_runner::Child;
using program_runner::file_exists;
using program_runner::read_file;
using program_runner::TempDir;
using program_runner::write_file;

const char* const VIEW = BX_BINARY_DIR "/boxsolver-view";

// A report as the program writes it: one solved level, one unsolved.
const std::string HEADER =
    "boxsolver 0.1.0, box-pushing puzzle solver (December 2026)\r\n"
    "-----------------------------------------------------\r\n"
    "-in two.txt -time 5 (5sec)\r\n\r\n";
// An entry ends with an empty line, and the refusal cases cut these strings at fixed byte offsets.
// Changing the header or an entry moves those cuts.
const std::string ENTRY_1 =
    "Level 1\r\n#####\r\n#@$.#\r\n#####\r\nTime 0sec\r\nSolution\r\nR\r\n\r\n";
const std::string ENTRY_2 = "Level 2\r\n######\r\n#@$ .#\r\n# $ .#\r\n######\r\nTime 3sec\r\n\r\n";

struct ViewRun {
    int exit_code;
    std::string err;
};

// Runs the viewer to its end and hands back its exit code and error output. The wait is checked
// with EXPECT because ASSERT cannot be used in a function that returns a value, so a timeout is
// recorded as a failure and the test goes on.
ViewRun run_view(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> command = {VIEW};
    command.insert(command.end(), args.begin(), args.end());
    Child child(command, dir.path(), "view");
    EXPECT_TRUE(child.wait(60));
    return {child.exit_code(), child.err()};
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A temporary page left behind by a failed run.
bool holds_temporary_file(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    bool found = false;
    // When the directory cannot be opened, the null entry ends the loop at once and the result is
    // false. The name is matched anywhere, not just at its start.
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strstr(e->d_name, ".tmp-")) found = true;
    if (d) closedir(d);
    return found;
}

}  // namespace

TEST(View, PageHoldsEveryLevelAndNeedsNothingFromOutside) {
    TempDir dir;
    // A hostile solution line: it must not end the data block or add a field.
    const std::string hostile =
        "Level 3\r\n#####\r\n#@$.#\r\n#####\r\nTime "
        "1sec\r\nSolution\r\nR</script><b>|\t\\x\r\n\r\n";
    write_file(dir / "report.txt", HEADER + ENTRY_1 + ENTRY_2 + hostile);
    const ViewRun run = run_view(dir, {dir / "report.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string page = read_file(dir / "report.html");  // the default name

    EXPECT_EQ(page.find("<!DOCTYPE html>"), 0u);
    // A level is one line of tab-separated fields: number, seconds, solved flag, map rows joined
    // by '|', and solution. Level 1 took 0 seconds and was solved, hence 1, 0, 1.
    EXPECT_NE(page.find("1\t0\t1\t#####|#@$.#|#####\tR\n"), std::string::npos);
    // An unsolved level has flag 0 and keeps the tab before its empty solution, so the number of
    // fields stays the same.
    EXPECT_NE(page.find("2\t3\t0\t######|#@$ .#|# $ .#|######\t\n"), std::string::npos);
    // The characters that would break the format come out as hex escapes: '<' as \x3c, '>' as
    // \x3e, '|' as \x7c, tab as \x09. The backslash becomes \x5c, so the input's own "\x" cannot
    // be read as an escape.
    EXPECT_NE(
        page.find("3\t1\t1\t#####|#@$.#|#####\tR\\x3c/script\\x3e\\x3cb\\x3e\\x7c\\x09\\x5cx\n"),
        std::string::npos);
    // One data block and one script, nothing loaded from elsewhere.
    EXPECT_EQ(count_of(page, "</script>"), 2u);
    // This is a plain text search over the whole page, so even a mention of one of these strings
    // in the page's script or styles fails the test.
    for (const char* outside : {"http:", "https:", " src=", "<link", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST(View, StatisticsGoBesideTheirLevels) {
    // A file of today and one written before the extra searches (no
    // nodes_extra column, read as 0) show alike.
    const std::string today =
        "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes,nodes_extra\n"
        "1,8,12,f,bidirectional,5,7,1,1,0\n2,10,3001,,bidirectional,900,800,,,44\n";
    const std::string older =
        "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes\n"
        "1,8,12,f,bidirectional,5,7,1,1\n2,10,3001,,bidirectional,900,800,,\n";
    for (const bool is_today : {true, false}) {
        const std::string& csv = is_today ? today : older;
        // A fresh directory for each format keeps the page of the first round from standing in for
        // that of the second.
        TempDir dir;
        write_file(dir / "report.txt", HEADER + ENTRY_1 + ENTRY_2);
        write_file(dir / "report.csv", csv);
        const ViewRun run =
            run_view(dir, {dir / "report.txt", "-stats", dir / "report.csv", "-o", dir / "page.html"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string page = read_file(dir / "page.html");
        // The statistics follow the solution as one more field, without the level column. Level 1
        // has 0 extra nodes in the new format, so both files must give the same line.
        EXPECT_NE(page.find("\tR\t8,12,f,bidirectional,5,7,1,1,0\n"), std::string::npos) << csv;
        // Level 2 tells the formats apart: 44 extra nodes against the 0 filled in for the absent
        // column. Two tabs meet because its solution is empty, and the empty winner, moves and
        // pushes stay empty instead of turning into 0.
        const char* second = is_today ? "\t\t10,3001,,bidirectional,900,800,,,44\n"
                                            : "\t\t10,3001,,bidirectional,900,800,,,0\n";
        EXPECT_NE(page.find(second), std::string::npos) << csv;
    }
}

TEST(View, ReadsReportsWithPlainLineFeeds) {
    TempDir dir;
    std::string lf = HEADER + ENTRY_1;
    // Erasing one character at the match removes the carriage return and leaves the line feed. The
    // pair is then gone, so searching again from the start comes to an end.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    write_file(dir / "report.txt", lf);
    const ViewRun run = run_view(dir, {dir / "report.txt", "-o", dir / "page.html"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(read_file(dir / "page.html").find("1\t0\t1\t#####|#@$.#|#####\tR\n"),
              std::string::npos);
}

TEST(View, RefusesWhatIsNotAWholeReportAndWritesNothing) {
    struct Case {
        const char* what;
        std::string report;
        std::string stats;  // empty: no -stats
        const char* message;
    };
    // This is the older header without nodes_extra, which the viewer accepts. The cases built on
    // it are therefore refused for their rows, not for their columns.
    const std::string csv_header =
        "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes\n";
    // The cuts are chosen by length. 80 bytes of the header end inside the line of dashes, 20
    // bytes of the second entry end after "#@$" in its second map row, and dropping two bytes from
    // the first entry takes away just its closing empty line.
    const std::vector<Case> cases = {
        {"a level file", "#####\r\n#@$.#\r\n#####\r\n", "", "not a boxsolver report"},
        {"an empty file", "", "", "not a boxsolver report"},
        {"the out-of-memory report", "Out of memory\r\n", "", "ran out of memory"},
        {"a header cut short", HEADER.substr(0, 80), "", "not a boxsolver report"},
        {"an entry cut in its map", HEADER + ENTRY_1 + ENTRY_2.substr(0, 20), "",
         "truncated report: the entry of level 2 ends early"},
        {"a solution without its empty line", HEADER + ENTRY_1.substr(0, ENTRY_1.size() - 2), "",
         "truncated report: the entry of level 1 ends early"},
        {"a last line without its line end", HEADER + ENTRY_1 + "Level 2", "",
         "truncated report: the last line is cut off"},
        {"a level number that does not follow", HEADER + ENTRY_2, "",
         "level 2 stands where level 1 belongs"},
        {"a map without its Time line", HEADER + "Level 1\r\n#####\r\n#@$.#\r\n#####\r\n\r\n", "",
         "has no Time line"},
        {"statistics of fewer levels", HEADER + ENTRY_1 + ENTRY_2,
         csv_header + "1,8,12,a,bidirectional,5,7,1,1\n", "no line for level 2"},
        {"statistics of another run", HEADER + ENTRY_1,
         csv_header + "1,8,12,a,bidirectional,5,7,1,1\n2,9,1,,none,0,0,,\n",
         "holds more levels than the report"},
        {"a file that is not statistics", HEADER + ENTRY_1, "level;result\n",
         "not a boxsolver statistics file"},
    };
    for (const Case& c : cases) {
        // The trace adds the case's name to a failure, including one raised inside run_view.
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir / "report.txt", c.report);
        // The target already exists before the run, so finding its old text afterwards shows that
        // a refusal neither emptied nor replaced it.
        write_file(dir / "page.html", "an older page");
        std::vector<std::string> args = {dir / "report.txt", "-o", dir / "page.html"};
        if (!c.stats.empty()) {
            write_file(dir / "stats.csv", c.stats);
            args.insert(args.end(), {"-stats", dir / "stats.csv"});
        }
        const ViewRun run = run_view(dir, args);
        EXPECT_EQ(run.exit_code, 1);
        // A refusal is a single line that starts with the program's name. The case's message may
        // stand anywhere in it, so the wording around it can change freely.
        EXPECT_EQ(count_of(run.err, "\n"), 1u) << run.err;
        EXPECT_EQ(run.err.find("boxsolver-view: "), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(read_file(dir / "page.html"), "an older page");
        EXPECT_FALSE(holds_temporary_file(dir.path()));
    }
}

TEST(View, MissingFilesAndBadArgumentsAreRefused) {
    TempDir dir;
    write_file(dir / "report.txt", HEADER + ENTRY_1);
    struct Case {
        std::vector<std::string> args;
        int exit_code;
    };
    // Exit code 1 stands for files that cannot be used: a missing report, a page folder that does
    // not exist, a page path equal to the report. Exit code 2 stands for a command line that is
    // wrong in itself: no report, -o without a value, an unknown option, a second report.
    const std::vector<Case> cases = {
        {{dir / "missing.txt"}, 1},
        {{dir / "report.txt", "-o", dir / "no-such-folder/page.html"}, 1},
        {{dir / "report.txt", "-o", dir / "report.txt"}, 1},  // would overwrite the report
        {{}, 2},
        {{dir / "report.txt", "-o"}, 2},
        {{dir / "report.txt", "-x"}, 2},
        {{dir / "report.txt", dir / "report.txt"}, 2},
    };
    for (const Case& c : cases) {
        const ViewRun run = run_view(dir, c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(count_of(run.err, "\n"), 1u) << run.err;
    }
    // The cases share one report, so this check after the loop covers them all, above all the one
    // that names the report as its own output.
    EXPECT_EQ(read_file(dir / "report.txt"), HEADER + ENTRY_1);
}

TEST(View, DefaultPageNameFollowsTheReport) {
    // An extension is replaced, and a name without one gets .html appended.
    EXPECT_EQ(driver::default_page_path("run/report.txt"), "run/report.html");
    EXPECT_EQ(driver::default_page_path("report"), "report.html");
    // The dot belongs to the folder, so it must not be taken for the start of an extension, which
    // would give "a.html".
    EXPECT_EQ(driver::default_page_path("a.b/report"), "a.b/report.html");
    // A dot that begins the file name is part of the name, so .html is added after it and "hidden"
    // is kept.
    EXPECT_EQ(driver::default_page_path("run/.hidden"), "run/.hidden.html");
}

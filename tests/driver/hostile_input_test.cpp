// Hostile input, end to end: the real program is run on broken, huge and
// malformed level files and command lines. For every case the exit code, the
// one line on standard error (or its absence), the report's entries and the
// level results of the statistics file are checked: never a crash, a hang or
// a lost entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "program_runner.h"

using namespace program_runner;

namespace {

constexpr unsigned result_bit(int status) {
    return 1u << status;
}
constexpr unsigned SOLVED = result_bit(8);
// An accepted level handed to the searches: whatever they manage within the limit.
constexpr unsigned SEARCHED = result_bit(8) | result_bit(9) | result_bit(10);

// A level the file holds, with the results it may get.
struct Expected {
    std::string map;
    unsigned results;
    bool refused_when_read;  // refused by the parser: its time is 0
};

// A level file put together piece by piece, recording its levels in order.
struct LevelFile {
    std::string text;
    std::vector<Expected> levels;

    LevelFile& prose(const std::string& s) {
        text += s;
        return *this;
    }
    LevelFile& level(const std::string& map, unsigned results) {
        text += map;
        levels.push_back({map, results, false});
        return *this;
    }
    LevelFile& refused(const std::string& map, int status) {
        text += map;
        levels.push_back({map, result_bit(status), true});
        return *this;
    }
};

// Small levels of every kind. The solvable ones leave a free area of at least
// five squares around the solved position, where the backward search starts.
const std::string PUSH_RIGHT = "######\n#    #\n#@$ .#\n#    #\n######\n";
const std::string PUSH_LEFT = "######\n#    #\n#.$ @#\n#    #\n######\n";
const std::string SOLVED_IN_TEXT = "######\n#@ * #\n######\n";
const std::string OPEN_LEVEL = "#####\n#@$.\n#####\n";
const std::string MORE_BOXES = "######\n#@$$.#\n######\n";
const std::string DEAD_CORNER = "#####\n#$  #\n# @.#\n#####\n";
const std::string TWO_PLAYERS = "#####\n#@$.#\n#@  #\n#####\n";  // not a level: no number
// The only box that can move stands outside the player's walled-in area (the
// box next to the player sits on a goal no box could reach, so it is frozen).
const std::string BOX_OUTSIDE = "#####*\n   #@* #$\n    #  . #\n    ####\n";

// A level of the given size: walls around, the player, one box and one goal.
std::string room(int width, int height) {
    std::string s = std::string(width, '#') + "\n";
    for (int r = 1; r < height - 1; ++r) {
        std::string row = "#" + std::string(width - 2, ' ') + "#";
        if (r == 1) row.replace(1, 3, "@$.");
        s += row + "\n";
    }
    return s + std::string(width, '#') + "\n";
}

// `frozen` boxes on goals in an alcove where none can ever move, and `live`
// boxes and as many goals spread over an open room.
std::string many_boxes(int frozen, int live) {
    const int width = 43;
    std::string s = std::string(width, '#') + "\n";
    s += "#" + std::string(frozen, '*') + std::string(width - 1 - frozen, '#') + "\n";
    s += "#" + std::string(width - 2, ' ') + "#\n";
    for (const char c : {'$', '.'}) {
        for (int left = live; left > 0; left -= 20) {
            std::string row = "#" + std::string(width - 2, ' ') + "#";
            for (int i = 0; i < 20 && i < left; ++i) row[2 + 2 * i] = c;
            s += row + "\n" + "#" + std::string(width - 2, ' ') + "#\n";
        }
    }
    s[(width + 1) * 2 + 21] = '@';
    return s + std::string(width, '#') + "\n";
}

// Bytes from a fixed-seed generator, so every run sees the same garbage.
std::string garbage(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (auto& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return s;
}

// About 10 MB: mostly text and refused levels, with 300 small levels to solve
// and blocks that are not levels in between.
LevelFile huge_file() {
    LevelFile f;
    f.text.reserve(10u << 20);
    int solvable = 0;
    for (int i = 0; f.text.size() < (10u << 20); ++i) {
        f.prose("; line " + std::to_string(i) +
                " of the text around the levels, nothing to read here\n");
        if (i % 211 == 0 && solvable < 300) {
            f.level(i % 2 ? PUSH_RIGHT : PUSH_LEFT, SOLVED);
            ++solvable;
        } else if (i % 37 == 0) {
            f.refused(OPEN_LEVEL, 6);
        } else if (i % 41 == 0) {
            f.refused(DEAD_CORNER, 7);
        } else if (i % 43 == 0) {
            f.prose(TWO_PLAYERS);
        }
    }
    return f;
}

struct Case {
    const char* name;
    LevelFile file;                 // written to levels.txt
    std::vector<std::string> args;  // IN, OUT and STATS stand for the paths
    int exit_code;                  // 0, 1 or 2
    const char* error;              // what the one stderr line holds; null: no line
    bool report;                    // a report is left
    const char* header = nullptr;   // header line 3 when it matters
    std::function<void(const TempDir&)> prepare = {};  // more files the case needs
    const char* never_written = nullptr;               // a file the run must not create
};

const std::vector<std::string> NORMAL_ARGS = {"-in",   "IN", "-out",   "OUT",
                                              "-time", "1",  "-stats", "STATS"};

std::vector<std::string> substitute(const std::vector<std::string>& args, const TempDir& dir) {
    std::vector<std::string> out = {binary()};
    for (const auto& a : args) {
        if (a == "IN")
            out.push_back(dir / "levels.txt");
        else if (a == "OUT")
            out.push_back(dir / "report.txt");
        else if (a == "STATS")
            out.push_back(dir / "stats.csv");
        else if (a.rfind("DIR/", 0) == 0)
            out.push_back(dir / a.substr(4));
        else
            out.push_back(a);
    }
    return out;
}

void run_case(const Case& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    write_file(dir / "levels.txt", c.file.text);
    if (c.prepare) c.prepare(dir);

    Child child(substitute(c.args, dir), dir.path());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait(600)) << "the run did not end";
    ASSERT_TRUE(child.exited()) << "ended by signal " << child.signal() << "\n" << child.err();
    EXPECT_EQ(child.exit_code(), c.exit_code);
    EXPECT_EQ(child.out(), "");

    const std::string err = child.err();
    if (c.error == nullptr) {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_TRUE(!err.empty() && err.find('\n') == err.size() - 1) << "not one line: " << err;
    }

    if (c.never_written) {
        EXPECT_FALSE(file_exists(dir / c.never_written));
    }
    const std::string report_path = dir / "report.txt";
    if (!c.report) {
        EXPECT_FALSE(file_exists(report_path));
        return;
    }
    const Report report = parse_report(read_file(report_path));
    ASSERT_EQ(report.problem, "");
    if (c.header) {
        EXPECT_EQ(report.header[2], c.header);
    }

    const std::vector<Expected>& levels =
        c.exit_code == 0 ? c.file.levels : std::vector<Expected>{};
    ASSERT_EQ(report.entries.size(), levels.size());
    const std::vector<StatsRow> stats = parse_stats(read_file(dir / "stats.csv"));
    if (!levels.empty()) {
        ASSERT_EQ(stats.size(), levels.size());
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const Entry& e = report.entries[i];
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(e.number, static_cast<int>(i + 1));
        EXPECT_EQ(stats[i].level, static_cast<int>(i + 1));
        EXPECT_EQ(e.map, lines_of(levels[i].map));
        EXPECT_TRUE(levels[i].results & result_bit(stats[i].result))
            << "result " << stats[i].result;
        EXPECT_EQ(e.solved, stats[i].result == 8);
        if (levels[i].refused_when_read) {
            EXPECT_EQ(e.seconds, 0);
        }
        // A level without '$' and '.' is solved as it stands: the empty solution.
        if (e.solved && levels[i].map.find_first_of("$.") == std::string::npos) {
            EXPECT_EQ(e.solution, "");
        }
    }

    const CheckerVerdict v = run_checker(report_path, dir.path());
    if (v.ran) {
        EXPECT_EQ(v.status, 0) << v.output;
    }
}

// Files holding only refused levels and levels solved in their text: no search
// runs, so any time limit ends them at once.
LevelFile quick_file() {
    LevelFile f;
    f.level(SOLVED_IN_TEXT, SOLVED).prose("\n").refused(OPEN_LEVEL, 6);
    return f;
}

TEST(HostileInput, BrokenAndUnreadableFiles) {
    const std::string nul_line("\0\0\0\n", 4);
    const std::string split_by_nul = std::string("#####\n#@$") + '\0' + ".#\n#####\n";
    std::vector<Case> cases = {
        {"empty file", LevelFile{}, NORMAL_ARGS, 1, "no level", false},
        {"directory as the level file",
         LevelFile{},
         {"-in", "DIR/adir", "-out", "OUT", "-time", "1"},
         1,
         "cannot read",
         false,
         nullptr,
         [](const TempDir& d) { mkdir((d / "adir").c_str(), 0755); }},
        {"missing level file",
         LevelFile{},
         {"-in", "DIR/none.txt", "-out", "OUT", "-time", "1"},
         1,
         "cannot read",
         false},
        {"binary garbage", LevelFile{}.prose(garbage(65536, 7)), NORMAL_ARGS, 1, "no level", false},
        {"levels inside binary garbage",
         LevelFile{}
             .prose(garbage(5000, 11) + "\n")
             .level(PUSH_RIGHT, SOLVED)
             .prose(garbage(5000, 12) + "\n")
             .level(PUSH_LEFT, SOLVED)
             .prose(garbage(100, 13)),
         NORMAL_ARGS, 0, nullptr, true},
        // A line holding a NUL is not a map line: the block around it is cut
        // into pieces that are no levels.
        {"NUL bytes",
         LevelFile{}
             .level(PUSH_RIGHT, SOLVED)
             .prose(nul_line + split_by_nul + "\n")
             .level(PUSH_LEFT, SOLVED),
         NORMAL_ARGS, 0, nullptr, true},
        {"10 MB of text and levels", huge_file(), NORMAL_ARGS, 0, nullptr, true},
    };
    for (const auto& c : cases) run_case(c);
}

TEST(HostileInput, LevelsAtAndBeyondTheLimits) {
    const std::string long_text(100000, 'x');
    std::vector<Case> cases = {
        {"lines longer than 50 characters",
         LevelFile{}
             .prose(long_text + "\n")
             .refused(room(60, 5), 4)
             .prose("\n")
             .level(PUSH_RIGHT, SOLVED),
         NORMAL_ARGS, 0, nullptr, true},
        {"51 x 51 level, then a small one",
         LevelFile{}.refused(room(51, 51), 4).prose("\n").level(PUSH_RIGHT, SOLVED), NORMAL_ARGS, 0,
         nullptr, true},
        {"50 x 50 level is accepted", LevelFile{}.level(room(50, 50), SOLVED), NORMAL_ARGS, 0,
         nullptr, true},
        {"70 boxes, 10 frozen on goals", LevelFile{}.level(many_boxes(10, 60), SEARCHED),
         NORMAL_ARGS, 0, nullptr, true},
        {"65 movable boxes", LevelFile{}.refused(many_boxes(0, 65), 5), NORMAL_ARGS, 0, nullptr,
         true},
        {"open level and more boxes than goals",
         LevelFile{}.refused(OPEN_LEVEL, 6).prose("\n").refused(MORE_BOXES, 6), NORMAL_ARGS, 0,
         nullptr, true},
        {"box dead in a corner", LevelFile{}.refused(DEAD_CORNER, 7), NORMAL_ARGS, 0, nullptr,
         true},
        {"only movable box outside the player's area",
         LevelFile{}.level(BOX_OUTSIDE, result_bit(7)).prose("\n").level(PUSH_LEFT, SOLVED),
         NORMAL_ARGS, 0, nullptr, true},
        {"level solved in its text", LevelFile{}.level(SOLVED_IN_TEXT, SOLVED), NORMAL_ARGS, 0,
         nullptr, true},
        {"a block with two players is no level",
         LevelFile{}
             .level(PUSH_RIGHT, SOLVED)
             .prose("\n" + TWO_PLAYERS + "\n")
             .level(PUSH_LEFT, SOLVED),
         NORMAL_ARGS, 0, nullptr, true},
    };
    for (const auto& c : cases) run_case(c);
}

TEST(HostileInput, TimeValues) {
    auto with_time = [](const char* value) {
        return std::vector<std::string>{"-in",   "IN",  "-out",   "OUT",
                                        "-time", value, "-stats", "STATS"};
    };
    std::vector<Case> cases = {
        {"time abc", quick_file(), with_time("abc"), 0, nullptr, true,
         "-in levels.txt -time abc (600sec)"},
        {"time -5", quick_file(), with_time("-5"), 0, nullptr, true,
         "-in levels.txt -time -5 (-5sec)"},
        {"time 0", quick_file(), with_time("0"), 0, nullptr, true,
         "-in levels.txt -time 0 (600sec)"},
        {"time beyond 32 bits", quick_file(), with_time("99999999999999"), 0, nullptr, true,
         "-in levels.txt -time 99999999999999 (2147483647sec)"},
        {"no time key",
         quick_file(),
         {"-in", "IN", "-out", "OUT", "-stats", "STATS"},
         0,
         nullptr,
         true,
         "-in levels.txt"},
        {"time value too long", quick_file(), with_time("11111111111111111111111111111111"), 2,
         "usage", false},
    };
    for (const auto& c : cases) run_case(c);
}

TEST(HostileInput, CommandLines) {
    const std::string long_name(300, 'p');
    std::vector<Case> cases = {
        {"keys in any order",
         quick_file(),
         {"-stats", "STATS", "-time", "1", "-out", "OUT", "-in", "IN"},
         0,
         nullptr,
         true,
         "-in levels.txt -time 1 (1sec)"},
        {"keys given twice: the later value wins",
         quick_file(),
         {"-in", "DIR/none.txt", "-out", "DIR/first.txt", "-time", "abc", "-in", "IN", "-out",
          "OUT", "-time", "1", "-stats", "STATS"},
         0,
         nullptr,
         true,
         "-in levels.txt -time 1 (1sec)",
         nullptr,
         "first.txt"},
        {"-in as the last argument is ignored",
         quick_file(),
         {"-out", "OUT", "-in", "IN", "-time", "1", "-stats", "STATS", "-in"},
         0,
         nullptr,
         true},
        {"-in only as the last argument",
         quick_file(),
         {"-out", "OUT", "-time", "1", "-in"},
         2,
         "usage",
         false},
        {"no arguments", quick_file(), {}, 2, "usage", false},
        {"over-long level file path",
         quick_file(),
         {"-in", "DIR/" + long_name, "-out", "OUT", "-time", "1"},
         2,
         "usage",
         false},
        {"over-long report path",
         quick_file(),
         {"-in", "IN", "-out", "DIR/" + long_name, "-time", "1"},
         2,
         "usage",
         false},
        {"the extra searches' keys at their smallest",
         quick_file(),
         {"-in", "IN", "-out", "OUT", "-time", "1", "-stats", "STATS", "-threads", "1", "-memory", "1",
          "-extras", "off"},
         0,
         nullptr,
         true},
        {"the extra searches' keys beyond any machine",
         quick_file(),
         {"-in", "IN", "-out", "OUT", "-time", "1", "-stats", "STATS", "-threads", "99999999999", "-memory",
          "99999999999999999999999", "-extras", "on"},
         0,
         nullptr,
         true},
    };
    // A value the extra searches' keys refuse ends the run before any level
    // is read: one line naming the key and the value, the usage exit code,
    // no report, no statistics.
    const std::vector<std::vector<std::string>> refused = {
        {"-threads", "0"}, {"-threads", "-2"}, {"-threads", "two"}, {"-threads", ""},
        {"-memory", "1.5"}, {"-memory", "0"},  {"-memory", "-0"}, {"-memory", "+64"},
        {"-extras", "yes"}, {"-extras", "OFF"},
    };
    std::deque<std::string> lines;  // the expected lines, kept for the cases' pointers
    for (const auto& kv : refused) {
        const std::string& line = lines.emplace_back("boxsolver: " + kv[0] + " " + kv[1] + " is not ");
        std::vector<std::string> args = NORMAL_ARGS;
        args.insert(args.end(), kv.begin(), kv.end());
        cases.push_back({"refused value", quick_file(), args, 2, nullptr, false});
        cases.back().error = line.c_str();
        cases.back().never_written = "stats.csv";
    }
    for (const auto& c : cases) run_case(c);
}

TEST(HostileInput, ReportOrStatisticsThatCannotBeWritten) {
    auto make_plain_file = [](const TempDir& d) {
        write_file(d / "somefile", "not a directory\n");
    };
    std::vector<Case> cases = {
        {"report below a regular file",
         quick_file(),
         {"-in", "IN", "-out", "DIR/somefile/report.txt", "-time", "1", "-stats", "STATS"},
         1,
         "somefile/report.txt",
         false,
         nullptr,
         make_plain_file},
        {"report on a full device",
         quick_file(),
         {"-in", "IN", "-out", "/dev/full", "-time", "1"},
         1,
         "/dev/full",
         false},
        // The report is created before the statistics; the run then stops
        // before any level is solved, leaving the header alone.
        {"statistics below a regular file",
         quick_file(),
         {"-in", "IN", "-out", "OUT", "-time", "1", "-stats", "DIR/somefile/stats.csv"},
         1,
         "somefile/stats.csv",
         true,
         nullptr,
         make_plain_file},
        {"statistics on a full device",
         quick_file(),
         {"-in", "IN", "-out", "OUT", "-time", "1", "-stats", "/dev/full"},
         1,
         "/dev/full",
         true},
    };
    for (const auto& c : cases) run_case(c);
}

}  // namespace

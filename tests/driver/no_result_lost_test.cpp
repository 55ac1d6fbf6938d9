// No result lost: the program killed with SIGKILL leaves a report whose
// entries are the file's first levels, each one whole, and the independent
// checker accepts it as it stands. Each entry is written with one write as
// soon as its level is finished, so a kill can only lose the level in hand.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_runner.h"

using namespace program_runner;

namespace {

const std::string QUICK[] = {
    "######\n#    #\n#@$ .#\n#    #\n######\n",
    "######\n#    #\n#.$ @#\n#    #\n######\n",
    "#######\n#.    #\n# $ $ #\n#  @  #\n#.    #\n#######\n",
};

// Polls the statistics file until it holds `rows` level lines or the program
// has ended; true when the rows are there while the program still runs.
bool wait_for_rows(Child& child, const std::string& stats_path, size_t rows) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (child.running() && std::chrono::steady_clock::now() < give_up) {
        if (parse_stats(read_file(stats_path)).size() >= rows) return child.running();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct KillCase {
    const char* name;
    std::string text;                 // the level file
    std::vector<std::string> levels;  // its levels in order, as far as they matter
    size_t kill_after;                // finished levels seen before the kill
    int pause_ms;                     // a pause that lets the program get deep into the next level
};

KillCase midway_through_a_hard_level() {
    KillCase c{"killed while searching a hard level", "", {}, 3, 500};
    for (const auto& q : QUICK) {
        c.text += "; a quick one\n" + q + "\n";
        c.levels.push_back(q);
    }
    // The hard levels end only by the time limit, here the default of 600 s.
    c.text += read_file(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt");
    return c;
}

KillCase among_quick_levels() {
    KillCase c{"killed while quick levels are finished one after another", "", {}, 200, 0};
    for (int i = 0; i < 3000; ++i) {
        c.text += QUICK[i % 3] + "\n";
        c.levels.push_back(QUICK[i % 3]);
    }
    return c;
}

TEST(NoResultLost, KilledRunKeepsEveryFinishedEntryWhole) {
    for (const KillCase& c : {midway_through_a_hard_level(), among_quick_levels()}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir / "levels.txt", c.text);
        Child child({binary(), "-in", dir / "levels.txt", "-out", dir / "report.txt", "-stats",
                     dir / "stats.csv"},
                    dir.path());
        ASSERT_TRUE(wait_for_rows(child, dir / "stats.csv", c.kill_after))
            << "the program ended before it could be killed\n"
            << child.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
        ASSERT_TRUE(child.running());
        child.kill_now();
        EXPECT_EQ(child.signal(), SIGKILL);

        const std::string raw = read_file(dir / "report.txt");
        const Report report = parse_report(raw);
        ASSERT_EQ(report.problem, "") << raw.substr(raw.size() > 2000 ? raw.size() - 2000 : 0);
        const std::vector<StatsRow> stats = parse_stats(read_file(dir / "stats.csv"));
        // The report entry is written before the statistics line of a level.
        ASSERT_GE(report.entries.size(), stats.size());
        ASSERT_LE(report.entries.size(), stats.size() + 1);
        ASSERT_GE(report.entries.size(), c.kill_after);
        ASSERT_LE(report.entries.size(), c.levels.size());
        for (size_t i = 0; i < report.entries.size(); ++i) {
            EXPECT_EQ(report.entries[i].number, static_cast<int>(i + 1));
            EXPECT_EQ(report.entries[i].map, lines_of(c.levels[i])) << "level " << i + 1;
            EXPECT_TRUE(report.entries[i].solved) << "level " << i + 1;
        }
        for (const StatsRow& row : stats) EXPECT_EQ(row.result, 8) << "level " << row.level;

        const CheckerVerdict v = run_checker(dir / "report.txt", dir.path());
        if (v.ran) {
            EXPECT_EQ(v.status, 0) << v.output;
        }
    }
}

}  // namespace

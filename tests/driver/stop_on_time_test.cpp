// Stop on time: with a limit of one second on levels that no search can
// finish, every level is stopped by the limit and the run ends. The time each
// level took is printed for the record; it is not asserted (speed is measured
// with benchmarks, not tests).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "program_runner.h"

using namespace program_runner;

TEST(StopOnTime, HardLevelsEndAtTheLimitAndTheRunEnds) {
    TempDir dir;
    const std::string levels = BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt";
    Child child({binary(), "-in", levels, "-out", dir / "report.txt", "-time", "1", "-stats",
                 dir / "stats.csv"},
                dir.path());
    ASSERT_TRUE(child.wait(600)) << "the run did not end";
    ASSERT_TRUE(child.exited()) << "ended by signal " << child.signal() << "\n" << child.err();
    EXPECT_EQ(child.exit_code(), 0);
    EXPECT_EQ(child.err(), "");

    const Report report = parse_report(read_file(dir / "report.txt"));
    ASSERT_EQ(report.problem, "");
    const std::vector<StatsRow> stats = parse_stats(read_file(dir / "stats.csv"));
    ASSERT_EQ(report.entries.size(), 3u);
    ASSERT_EQ(stats.size(), 3u);
    for (size_t i = 0; i < stats.size(); ++i) {
        // Every level is unsolvable, so nothing can be found. The first two are
        // searched by thread B until the limit stops it (10); the third has
        // too many boxes for thread B, so thread A alone decides: stopped by
        // the limit (10) or given up (9).
        if (i < 2) {
            EXPECT_EQ(stats[i].result, 10) << "level " << i + 1;
        } else {
            EXPECT_TRUE(stats[i].result == 10 || stats[i].result == 9)
                << "level " << i + 1 << " result " << stats[i].result;
        }
        EXPECT_FALSE(report.entries[i].solved);
        std::printf("level %zu: result %d after %lld ms with a limit of 1 s\n", i + 1,
                    stats[i].result, stats[i].milliseconds);
    }
}

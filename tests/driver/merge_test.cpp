// Joining the reports of a collection's shards back into one report.

#include "driver/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

using program_runner::Child;
using program_runner::file_exists;
using program_runner::parse_report;
using program_runner::read_file;
using program_runner::TempDir;
using program_runner::write_file;

const std::string BIN = BX_BINARY_DIR;

struct ProgramRun {
    int exit_code;
    std::string out, err;
};

ProgramRun run(const TempDir& dir, const std::vector<std::string>& command, int limit_s = 600) {
    static int count = 0;
    Child child(command, dir.path(), "run" + std::to_string(++count));
    EXPECT_TRUE(child.wait(limit_s)) << command[0];
    return {child.exit_code(), child.out(), child.err()};
}

// Cuts `levels` into `shards` shards and solves each, with its CSV beside its
// report as in the scale-out recipe; returns the shards' report paths.
std::vector<std::string> solve_shards(const TempDir& dir, const std::string& levels, int shards,
                                      const std::string& time) {
    const ProgramRun cut =
        run(dir, {BIN + "/boxsolver-shard", levels, std::to_string(shards), dir / "shard"});
    EXPECT_EQ(cut.exit_code, 0) << cut.err;
    std::vector<std::string> reports;
    for (int k = 1; k <= shards; ++k) {
        char name[32];
        snprintf(name, sizeof name, "shard-%04d", k);
        const std::string base = dir / name;
        const ProgramRun solve =
            run(dir, {BIN + "/boxsolver", "-in", base + ".txt", "-out", base + ".report.txt",
                      "-stats", base + ".csv", "-time", time});
        EXPECT_EQ(solve.exit_code, 0) << solve.err;
        reports.push_back(base + ".report.txt");
    }
    return reports;
}

// Five small levels with text between them, each solved at once.
const char* const COLLECTION =
    "Five levels\n\n#####\n#@$.#\n#   #\n#####\n\nsecond\n######\n#@$ .#\n#    #\n######\n\n"
    "#######\n#.$@  #\n#     #\n#######\n\n; four\n#####\n#. @#\n#$  #\n#   #\n#####\n\n"
    "######\n#@   #\n# $$ #\n# .. #\n######\n";

// The fields of every line of a statistics file after its header.
std::vector<std::vector<std::string>> stats_rows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    size_t start = csv.find('\n');
    while (start != std::string::npos && start + 1 < csv.size()) {
        const size_t end = csv.find('\n', start + 1);
        const std::string line = csv.substr(start + 1, end - start - 1);
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == ',')
                fields.emplace_back();
            else
                fields.back().push_back(c);
        }
        rows.push_back(fields);
        start = end;
    }
    return rows;
}

}  // namespace

TEST(Merge, ShardsOfSmallLevelsJoinIntoTheReportOfOneRun) {
    const std::string levels = BX_SOURCE_DIR "/../shared/levels/small-155.txt";
    if (!file_exists(levels))
        GTEST_SKIP() << "the shared level collections are not beside the sources";
    TempDir dir;
    // A short limit keeps the test quick; a level near it may end differently
    // in the two runs, which the comparison below allows for.
    const std::string time = "1";
    const ProgramRun whole = run(dir, {BIN + "/boxsolver", "-in", levels, "-out", dir / "whole.txt",
                                       "-stats", dir / "whole.csv", "-time", time});
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    std::vector<std::string> command = {
        BIN + "/boxsolver-merge", "-in", levels, "-out", dir / "merged.txt", "-stats",
        dir / "merged.csv"};
    const std::vector<std::string> shard_reports = solve_shards(dir, levels, 4, time);
    for (const std::string& report : shard_reports) command.push_back(report);
    const ProgramRun merge = run(dir, command);
    ASSERT_EQ(merge.exit_code, 0) << merge.err;
    EXPECT_EQ(merge.out + merge.err, "");

    const auto one = parse_report(read_file(dir / "whole.txt"));
    const auto merged = parse_report(read_file(dir / "merged.txt"));
    ASSERT_EQ(one.problem, "");
    ASSERT_EQ(merged.problem, "");
    EXPECT_EQ(merged.header, one.header);  // the same time limit, so the same header
    const auto one_stats = stats_rows(read_file(dir / "whole.csv"));
    const auto merged_stats = stats_rows(read_file(dir / "merged.csv"));
    ASSERT_EQ(one.entries.size(), 155u);
    ASSERT_EQ(merged.entries.size(), 155u);
    ASSERT_EQ(one_stats.size(), 155u);
    ASSERT_EQ(merged_stats.size(), 155u);
    // The shards' entries in order: what the merged report must say of each level.
    std::vector<program_runner::Entry> from_shards;
    for (const std::string& report : shard_reports) {
        const auto shard = parse_report(read_file(report));
        ASSERT_EQ(shard.problem, "") << report;
        from_shards.insert(from_shards.end(), shard.entries.begin(), shard.entries.end());
    }
    ASSERT_EQ(from_shards.size(), 155u);
    for (size_t i = 0; i < merged.entries.size(); ++i) {
        const auto& m = merged.entries[i];
        const auto& o = one.entries[i];
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(m.number, static_cast<int>(i + 1));
        EXPECT_EQ(merged_stats[i][0], std::to_string(i + 1));
        EXPECT_EQ(m.map, o.map);
        EXPECT_EQ(m.solved, merged_stats[i][1] == "8");
        // The merge copies each shard's finding as it stands. The whole run is
        // another run: at a limit of one second on the whole-second clock, a
        // phase of a search may be cut short in one run and not in the other,
        // and the same search then solves the level another way, so its text is
        // not compared with the merged one.
        EXPECT_EQ(m.solved, from_shards[i].solved);
        EXPECT_EQ(m.solution, from_shards[i].solution);
    }
    // The independent checker: the merged report's levels are the collection's
    // in order, and every solution solves its level.
    const std::string checker = program_runner::checker_path();
    if (file_exists(checker)) {
        const ProgramRun check =
            run(dir, {"/usr/bin/env", "python3", checker, "--quiet", dir / "merged.txt", levels});
        EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    }
}

TEST(Merge, RefusesShardsThatDoNotMakeTheCollection) {
    TempDir dir;
    write_file(dir / "five.txt", COLLECTION);
    const auto shards = solve_shards(dir, dir / "five.txt", 3, "10");  // levels 1-1, 2-3, 4-5
    ASSERT_EQ(shards.size(), 3u);
    // A shard of another collection: the same first level, a different second.
    TempDir other;
    std::string changed = COLLECTION;
    changed.replace(changed.find("#@$ .#"), 6, "# $@.#");
    write_file(other / "five.txt", changed);
    const auto foreign = solve_shards(other, other / "five.txt", 3, "10");

    struct Case {
        const char* what;
        std::vector<std::string> shards;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a shard missing", {shards[0], shards[2]}, "level 2: "},
        {"a shard missing at the end", {shards[0], shards[1]}, "level 4 of "},
        {"a shard doubled", {shards[0], shards[1], shards[1], shards[2]}, "level 4: "},
        {"shards out of order", {shards[1], shards[0], shards[2]}, "level 1: "},
        {"a shard of another collection", {shards[0], foreign[1], shards[2]}, "level 2: "},
        {"a shard beyond the collection",
         {shards[0], shards[1], shards[2], shards[2]},
         "is beyond the last level"},
        {"a shard that is no report",
         {shards[0], dir / "shard-0002.txt", shards[2]},
         "not a boxsolver report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir / "merged.txt", "an older report");
        std::vector<std::string> command = {
            BIN + "/boxsolver-merge", "-in",    dir / "five.txt",  "-out",
            dir / "merged.txt",       "-stats", dir / "merged.csv"};
        command.insert(command.end(), c.shards.begin(), c.shards.end());
        const ProgramRun merge = run(dir, command);
        EXPECT_EQ(merge.exit_code, 1);
        EXPECT_EQ(merge.out, "");
        EXPECT_EQ(merge.err.find("boxsolver-merge: "), 0u) << merge.err;
        EXPECT_EQ(std::count(merge.err.begin(), merge.err.end(), '\n'), 1) << merge.err;
        EXPECT_NE(merge.err.find(c.message), std::string::npos) << merge.err;
        EXPECT_EQ(read_file(dir / "merged.txt"), "an older report");
        EXPECT_FALSE(file_exists(dir / "merged.csv"));
    }

    // A shard whose CSV is missing: refused only when the CSVs are merged too.
    std::rename((dir / "shard-0003.csv").c_str(), (dir / "kept.csv").c_str());
    const ProgramRun without_csv =
        run(dir, {BIN + "/boxsolver-merge", "-in", dir / "five.txt", "-out", dir / "merged.txt",
                  "-stats", dir / "merged.csv", shards[0], shards[1], shards[2]});
    EXPECT_EQ(without_csv.exit_code, 1);
    EXPECT_NE(without_csv.err.find("shard-0003.csv: cannot read"), std::string::npos)
        << without_csv.err;
    const ProgramRun report_only =
        run(dir, {BIN + "/boxsolver-merge", "-in", dir / "five.txt", "-out", dir / "merged.txt",
                  shards[0], shards[1], shards[2]});
    EXPECT_EQ(report_only.exit_code, 0) << report_only.err;
    const auto merged = parse_report(read_file(dir / "merged.txt"));
    EXPECT_EQ(merged.problem, "");
    ASSERT_EQ(merged.entries.size(), 5u);
    EXPECT_EQ(merged.header[2], "-in five.txt -time 10 (10sec)");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(merged.entries[i].number, i + 1);
}

TEST(Merge, ShardStatisticsStandBesideTheirReports) {
    EXPECT_EQ(driver::shard_stats_path("run/shard-0001.report.txt"), "run/shard-0001.csv");
    EXPECT_EQ(driver::shard_stats_path("run/shard-0001.txt"), "run/shard-0001.csv");
    EXPECT_EQ(driver::shard_stats_path("run.d/report"), "run.d/report.csv");
}

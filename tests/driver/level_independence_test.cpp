// A level's result must not depend on the levels solved before it: thread A's
// tables are reused from level to level, and what one level leaves in them
// must read as empty to the next.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "../support/level_blocks.h"

using namespace program_runner;

namespace {

// The CSV line of a level without its milliseconds, which differ from run to run.
std::string without_milliseconds(const std::string& csv_line) {
    const size_t first = csv_line.find(',');
    const size_t second = csv_line.find(',', csv_line.find(',', first + 1) + 1);
    return csv_line.substr(0, csv_line.find(',', first + 1)) + csv_line.substr(second);
}

// Runs the program on `levels` and returns each level's CSV line (without the
// milliseconds and the level number) followed by its report entry's solution.
std::vector<std::string> solve(const TempDir& dir, const std::string& levels, const std::string& tag) {
    const std::string in = dir / (tag + ".txt"), out = dir / (tag + ".report.txt"),
                      stats = dir / (tag + ".csv");
    write_file(in, levels);
    // The two threads alone: an extra search stopped when thread A solves the
    // level stores as many nodes as it had time for.
    Child child({binary(), "-in", in, "-out", out, "-time", "60", "-stats", stats, "-extras", "off"},
                dir.path(), tag);
    EXPECT_TRUE(child.wait(600));
    EXPECT_EQ(child.exit_code(), 0) << child.err();
    const Report report = parse_report(read_file(out));
    EXPECT_EQ(report.problem, "");
    std::vector<std::string> csv = lines_of(read_file(stats));
    std::vector<std::string> results;
    for (size_t i = 0; i < report.entries.size() && i + 1 < csv.size(); ++i) {
        const std::string line = without_milliseconds(csv[i + 1]);
        results.push_back(line.substr(line.find(',') + 1) + " " + report.entries[i].solution);
    }
    return results;
}

}  // namespace

TEST(LevelIndependence, EachLevelSolvedAfterTheOthersAsItIsSolvedAlone) {
    // Levels of more than 26 boxes: thread B refuses them, so thread A's node
    // counts and text are the whole result, and they are deterministic.
    const std::string file = read_file(BX_SOURCE_DIR "/tests/fixtures/levels/many_boxes.txt");
    const std::vector<std::string> blocks = test_support::level_blocks(file);
    ASSERT_EQ(blocks.size(), 3u);
    TempDir dir;
    const std::vector<std::string> together = solve(dir, file, "all");
    ASSERT_EQ(together.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const std::vector<std::string> alone = solve(dir, blocks[i], "level" + std::to_string(i + 1));
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(together[i], alone[0]);
        EXPECT_EQ(together[i].rfind("8,a,none,", 0), 0u) << together[i];
    }
}

// The splitting step of the recipe for spreading a collection over machines.

#include <gtest/gtest.h>


#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"

#include "board/parser.h"
#include "driver/level_file.h"

namespace {

std::string read_file(const std::string& path) {
    // Binary mode keeps line ends as they are, which the byte comparison of the joined shards
    // relies on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The map texts of every level of a file, in order.
std::vector<std::string> level_maps(const std::string& path) {
    std::vector<std::string> maps;
    // A file that fails to load or holds no level gives an empty list, which then fails the
    // expected count for that shard.
    if (!driver::load_input_file(path.c_str()) || !driver::open_first_level()) return maps;
    for (;;) {
        // The text is copied out because the parser's globals describe only the current level.
        maps.emplace_back(board::level_map_text, board::level_map_length);
        if (driver::next_level_pos == -1) break;
        driver::advance_level();
    }
    return maps;
}

}  // namespace

TEST(Shard, ShardsHoldEveryLevelOnceInOrder) {
    // Seven levels with comments and a block that is no level between them.
    std::string text = "A collection.\n\n";
    for (int i = 0; i < 7; ++i) {
        text += "; " + std::to_string(i + 1) + "\n";
        // The two runs of spaces add up to five for every i, so all seven maps are equal and only
        // the numbered comments tell the levels apart.
        text += "#######\n#@ $ .#\n#" + std::string(static_cast<size_t>(i % 5), ' ') +
                std::string(static_cast<size_t>(5 - i % 5), ' ') + "#\n#######\n\n";
        if (i == 3) text += "####\n#@@#\n####\n\n";
    }
    const program_runner::TempDir dir;
    const std::string input = dir / "shard_input.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(input, std::ios::binary) << text;

    const std::string prefix = dir / "shard_out";
    const std::string cmd = std::string(BX_BINARY_DIR "/boxsolver-shard ") + input + " 3 " +
                            prefix + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    std::string joined;
    std::vector<std::string> from_shards;
    // The counts add up to seven, so the block after level 4 must not be counted.
    const int expected_counts[3] = {2, 2, 3};
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = prefix + "-000" + std::to_string(k) + ".txt";
        joined += read_file(shard);
        auto maps = level_maps(shard);
        EXPECT_EQ(static_cast<int>(maps.size()), expected_counts[k - 1]) << shard;
        from_shards.insert(from_shards.end(), maps.begin(), maps.end());
    }
    // Comments and the non-level block must survive too, each exactly once and in place.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(from_shards, level_maps(input));
}

// boxsolver::inspect answers, for the first level of a text, exactly what the
// inspect tool prints for level 1 of that text as a file.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boxsolver/solve.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard output of the built tool on a file's level 1.
std::string tool_output(const std::string& path) {
    const std::string command = std::string(BX_BINARY_DIR "/boxsolver-inspect ") + path + " 1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    pclose(pipe);
    return out;
}

TEST(Inspect, FirstLevelAsTheToolShowsIt) {
    // Solvable levels with and without a first plan, a level of 29 or more
    // boxes, and levels the parser refuses.
    const std::vector<std::string> files = {
        BX_SOURCE_DIR "/levels/sample.txt",
        BX_SOURCE_DIR "/tests/fixtures/levels/three_levels.txt",
        BX_SOURCE_DIR "/tests/fixtures/levels/many_boxes.txt",
        BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt",
        BX_SOURCE_DIR "/fuzz/corpus/refused.txt",
        BX_SOURCE_DIR "/fuzz/corpus/too_wide.txt",
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string text = read_file(path);
        ASSERT_FALSE(text.empty());
        const std::string expected = tool_output(path);
        ASSERT_EQ(expected.rfind("level 1\n", 0), 0u);
        EXPECT_EQ(boxsolver::inspect(text), expected);
    }
}

TEST(Inspect, NoLevelGivesNoLines) {
    EXPECT_EQ(boxsolver::inspect("No map line here.\n"), "");
    EXPECT_EQ(boxsolver::inspect(""), "");
}

}  // namespace

// The report and the statistics of a whole run of the real program.

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "program_runner.h"

namespace {

const std::string kProgram = BX_BINARY_DIR "/boxsolver";
const std::string kFixture = BX_SOURCE_DIR "/tests/fixtures/levels/report_sample.txt";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int run(const std::string& args) {
    int status = std::system((kProgram + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temp_path(const char* name) {
    // A directory per process, so that runs side by side never share a file;
    // it goes with the process, so none is left.
    static const program_runner::TempDir dir;
    return dir / name;
}

}  // namespace

TEST(Report, WholeFileByteExact) {
    const std::string report = temp_path("report_sample_out.txt");
    ASSERT_EQ(run("-time 30 -in " + kFixture + " -out " + report), 0);
    // Level 1 is solved by one walk and two pushes; level 2 holds more goals
    // than boxes (invalid); the block without a goal is no level; level 3 is solved
    // in its text (empty solution). Each takes milliseconds, but the time is
    // counted in whole clock seconds, so a level that straddles a second's
    // edge reads 1sec: both are accepted, every other byte must match.
    const std::string expected =
        "boxsolver 0.1.0, box-pushing puzzle solver (December 2026)\r\n"
        "-----------------------------------------------------\r\n"
        "-in report_sample.txt -time 30 (30sec)\r\n"
        "\r\n"
        "Level 1\r\n"
        "#######\r\n"
        "#@ $ .#\r\n"
        "#     #\r\n"
        "#######\r\n"
        "Time 0sec\r\n"
        "Solution\r\n"
        "rRR\r\n"
        "\r\n"
        "Level 2\r\n"
        "#####\r\n"
        "#@$.#\r\n"
        "#  .#\r\n"
        "#####\r\n"
        "Time 0sec\r\n"
        "\r\n"
        "Level 3\r\n"
        "    #####\r\n"
        "    #@* #\r\n"
        "    #   #\r\n"
        "    #####\r\n"
        "Time 0sec\r\n"
        "Solution\r\n"
        "\r\n"
        "\r\n";
    std::string actual = read_file(report);
    for (size_t at = actual.find("Time 1sec\r\n"); at != std::string::npos;
         at = actual.find("Time 1sec\r\n", at + 1))
        actual[at + 5] = '0';
    EXPECT_EQ(actual, expected);
}

TEST(Report, HeaderWithoutTimeKeyAndStatisticsLines) {
    const std::string report = temp_path("report_sample_out2.txt");
    const std::string stats = temp_path("report_sample_stats.csv");
    ASSERT_EQ(run("-out " + report + " -stats " + stats + " -in " + kFixture), 0);
    const std::string text = read_file(report);
    EXPECT_NE(text.find("\r\n-in report_sample.txt\r\n\r\nLevel 1\r\n"), std::string::npos);
    const std::string csv = read_file(stats);
    std::istringstream lines(csv);
    std::string header, l1, l2, l3, extra;
    std::getline(lines, header);
    std::getline(lines, l1);
    std::getline(lines, l2);
    std::getline(lines, l3);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(header, "level,result,milliseconds,winner,method_b,nodes_a,nodes_b,moves,pushes,nodes_extra");
    EXPECT_EQ(l1.substr(0, 4), "1,8,");
    // Moves and pushes, then the extra searches' nodes.
    EXPECT_NE(l1.find(",3,2,"), std::string::npos) << l1;
    EXPECT_EQ(std::count(l1.begin(), l1.end(), ','), 9) << l1;
    // Both threads solve it; whichever reports first wins.
    EXPECT_TRUE(l1.find(",a,bidirectional,") != std::string::npos ||
                l1.find(",b,bidirectional,") != std::string::npos)
        << l1;
    EXPECT_EQ(l2, "2,6,0,,none,0,0,,,0");
    // Solved in its text: no thread ran, an empty solution of 0 moves.
    EXPECT_EQ(l3.substr(0, 4), "3,8,");
    EXPECT_EQ(l3.substr(l3.size() - 6), ",0,0,0");
}

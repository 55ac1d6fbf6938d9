/*
 * Checks how the command line is read, without solving a level. The command-line tests wrap their
 * words in an Args, which lays them out as main would get them, and have the parser fill a
 * CommandLine. The typed time stays text in that step; parse_time_limit turns it into a number
 * separately.
 */
#include "driver/program.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace driver;

namespace {

// Owns the strings that argv points into, so it must outlive the parse; a copy's argv would still
// point into the original's strings.
struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        argv.push_back(const_cast<char*>("boxsolver"));
        // The pointers are taken only once words has its final content, since growing it later
        // could leave them dangling.
        for (auto& s : words) argv.push_back(s.data());
    }
    int parse(CommandLine* cl) { return parse_command_line(static_cast<int>(argv.size()), argv.data(), cl); }
};

}  // namespace

TEST(CommandLine, KeysInAnyOrderAndTheLaterValueWins) {
    CommandLine cl;
    Args a({"-time", "30", "-in", "a.txt", "-out", "r.txt", "-in", "b.txt"});
    ASSERT_EQ(a.parse(&cl), 0);
    EXPECT_STREQ(cl.in_arg, "b.txt");
    EXPECT_STREQ(cl.out_arg, "r.txt");
    EXPECT_STREQ(cl.time_arg, "30");
    EXPECT_STREQ(cl.stats_arg, "");
}

TEST(CommandLine, AValueIsTestedAsAKeyInTurn) {
    // "-in -out r.txt": -in takes "-out" as its path, then -out takes r.txt.
    CommandLine cl;
    Args a({"-in", "-out", "r.txt"});
    ASSERT_EQ(a.parse(&cl), 0);
    EXPECT_STREQ(cl.in_arg, "-out");
    EXPECT_STREQ(cl.out_arg, "r.txt");
}

TEST(CommandLine, RefusedCases) {
    // One character too many: the capacity counts the terminating zero, so PATH_CAPACITY - 1
    // characters is the longest path that fits.
    const std::string long_path(PATH_CAPACITY, 'x');
    const std::string long_time(TIME_CAPACITY, '1');
    const std::vector<std::vector<std::string>> cases = {
        {},                                          // nothing at all
        {"-in", "a.txt"},                            // no report
        {"-out", "r.txt", "-in"},                    // a key standing last is ignored
        {"-input", "a.txt", "-out", "r.txt"},        // not the key -in
        {"-in", long_path, "-out", "r.txt"},         // over-long path: refused, never cut
        {"-in", "a.txt", "-out", long_path},
        {"-in", "a.txt", "-out", "r.txt", "-time", long_time},
        {"-in", "a.txt", "-out", "r.txt", "-stats", ""},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        Args a(c);
        EXPECT_EQ(a.parse(&cl), EXIT_USAGE) << "case with " << c.size() << " words";
    }
}

TEST(CommandLine, LongestValuesThatFitAreKept) {
    const std::string path(PATH_CAPACITY - 1, 'p');
    const std::string time(TIME_CAPACITY - 1, '9');
    CommandLine cl;
    Args a({"-in", path, "-out", path, "-time", time});
    ASSERT_EQ(a.parse(&cl), 0);
    EXPECT_EQ(std::string(cl.in_arg), path);
    EXPECT_EQ(std::string(cl.time_arg), time);
}

// Zero or text without a leading number gives the default of 600, a negative number is kept, and
// one beyond the range of int is held at its nearer end.
TEST(TimeLimit, ReadingOfTypedValues) {
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"", 600},         {"0", 600},         {"abc", 600},         {"30", 30},
        {"  +7", 7},       {"12abc", 12},      {"-5", -5},           {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},          {"2147483647", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_time_limit(c.text), c.limit) << c.text;
}

// Runs the built boxsolver-inspect on a small fixture file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "program_runner.h"

namespace {

// Each test writes level text to a scratch file, runs the tool on it through the shell, and
// compares exit code, stdout and stderr with literal text. These three levels each end at a
// different stage: the first gets a full dump, the second stops at parsing, the third at analysis.
// The blocks below must change along with this text.
const char* kFixture =
    "; fixture\n"
    "\n"
    "########\n"
    "#@ $  .#\n"
    "# ######\n"
    "#  $ . #\n"
    "########\n"
    "\n"
    "; more boxes than goals\n"
    "######\n"
    "#@$.$#\n"
    "######\n"
    "\n"
    "; the boxes can only slide along the top wall\n"
    "#########\n"
    "#. $ $  #\n"
    "#       #\n"
    "#     . #\n"
    "#   @   #\n"
    "#########\n";

// Positions are zero-based (row,column) while size is width by height: the upper box of this 8x5
// level is at (1,3). The expected board omits the player and has a wall at (3,6), which is open
// floor in the fixture.
const char* kFirstBlock =
    "level 1\n"
    "parse 1\n"
    "size 8x5\n"
    "boxes 2\n"
    "analysis 1\n"
    "player-norm (1,1)\n"
    "box-order (1,3) (3,3)\n"
    "goal-order (3,5) (1,6)\n"
    "final-regions 1\n"
    "final-seeds (1,1)\n"
    "stuck-region 0\n"
    "thread-b-method bidirectional\n"
    "board\n"
    "########\n"
    "#  $  .#\n"
    "# ######\n"
    "#  $ .##\n"
    "########\n"
    "classes\n"
    "########\n"
    "#ggggg.#\n"
    "#g######\n"
    "#gtgtg##\n"
    "########\n"
    "tunnel-stop\n"
    "########\n"
    "#.s.ss.#\n"
    "#.######\n"
    "#.s.s.##\n"
    "########\n"
    "tunnel-exits\n"
    // Thread A's first plan: each box goes onto its goal from the left.
    "plan-result 8\n"
    "plan-kind 1\n"
    "plan-targets (1,6) sides 8 (3,5) sides 8\n"
    "reserved\n"
    "end\n";

const char* kSecondBlock =
    "level 2\n"
    "parse 6\n"
    "end\n";

// Parsing succeeds but the block ends at analysis 0: both boxes are confined to row 1, which has
// one goal at (1,1), and the other goal is at (3,6).
const char* kThirdBlock =
    "level 3\n"
    "parse 1\n"
    "size 9x6\n"
    "boxes 2\n"
    "analysis 0\n"
    "end\n";

struct ToolRun {
    int exit_code;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files the tests write, in a directory of their own that goes with the
// process, so that runs side by side never share a file and none is left.
const program_runner::TempDir& scratch() {
    static const program_runner::TempDir dir;
    return dir;
}

std::string write_temp(const char* name, const std::string& text) {
    const std::string path = scratch() / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The shell splits args at spaces, so a path followed by " 1 2" arrives as three arguments. Stderr
// goes to a file to keep it out of the piped stdout, and the redirection empties that file on
// every run.
ToolRun inspect(const std::string& args) {
    const std::string err_path = scratch() / "inspect_stderr.txt";
    const std::string command =
        std::string(BX_BINARY_DIR "/boxsolver-inspect ") + args + " 2>" + err_path;
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // ADD_FAILURE is used because the fatal ASSERT macros cannot appear in a function that
        // returns a value.
        ADD_FAILURE() << "cannot start " << command;
        return {-1, "", ""};
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, got);
    // pclose waits for the command to end, so the stderr file is complete when it is read below.
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = read_file(err_path);
    return run;
}

int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Exit code 0 is expected even though levels 2 and 3 do not get through.
TEST(InspectTool, EveryLevelInFileOrder) {
    const std::string path = write_temp("inspect_fixture.txt", kFixture);
    const ToolRun run = inspect(path);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string(kFirstBlock) + kSecondBlock + kThirdBlock);
    EXPECT_EQ(run.err, "");
}

TEST(InspectTool, OneLevelByNumber) {
    const std::string path = write_temp("inspect_fixture.txt", kFixture);
    EXPECT_EQ(inspect(path + " 3").out, kThirdBlock);
    EXPECT_EQ(inspect(path + " 1").out, kFirstBlock);
}

TEST(InspectTool, BadArgumentsGiveUsage) {
    const std::string path = write_temp("inspect_fixture.txt", kFixture);
    // "2x" checks that a number with trailing text is refused, not read as 2.
    for (const std::string& args : {std::string(""), path + " 0", path + " 2x", path + " 1 2"}) {
        const ToolRun run = inspect(args);
        EXPECT_EQ(run.exit_code, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err.rfind("usage:", 0), 0u) << args;
    }
}

TEST(InspectTool, UnreadableOrEmptyInputFails) {
    const std::string fixture = write_temp("inspect_fixture.txt", kFixture);
    const std::string no_levels = write_temp("inspect_no_levels.txt", "just some text\n");
    for (const std::string& args : {scratch() / "inspect_missing.txt", no_levels,
                                   fixture + " 4"}) {
        const ToolRun run = inspect(args);
        EXPECT_EQ(run.exit_code, 1) << args;
        EXPECT_EQ(run.out, "") << args;
        // Counting newlines means the message must also end with one.
        EXPECT_EQ(line_count(run.err), 1) << args;
    }
}

}  // namespace

TEST(InspectTool, TunnelExitsOfMouthSquares) {
    // A horizontal tunnel of three squares: the square before it, against the
    // wall above, is its mouth; a box pushed in passes the first stop square
    // and may rest on the released middle square (2,5).
    const char* level =
        "###########\n"
        "#@ ####   #\n"
        "#  $      #\n"
        "#   ###  .#\n"
        "###########\n";
    const std::string path = write_temp("inspect_tunnel.txt", level);
    const std::string out = inspect(path).out;
    const size_t at = out.find("tunnel-stop\n");
    // This must be fatal, since substr would throw if the section were absent.
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at),
              "tunnel-stop\n"
              "###########\n"
              "#..####...#\n"
              "#...s.s...#\n"
              "#...###...#\n"
              "###########\n"
              "tunnel-exits (2,3)>(2,5)\n"
              "plan-result 8\n"
              "plan-kind 1\n"
              "plan-targets (3,9) sides 9\n"
              "reserved\n"
              "end\n");
}

// The progress line on a terminal, and silence everywhere else.

#include "driver/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace {

using program_runner::read_file;
using program_runner::TempDir;
using program_runner::write_file;

// One level of each outcome: solved, unsolvable (a box in a corner), refused
// (two goals for one box), and stopped by the time limit.
std::string four_levels() {
    const std::string hard = read_file(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt");
    const size_t from = hard.find("##########################");
    const size_t to = hard.find("\n\n", from);
    return "#####\n#@$.#\n#   #\n#####\n\n#####\n#@ .#\n#$  #\n#####\n\n"
           "######\n#@$  #\n# ...#\n######\n\n" +
           hard.substr(from, to - from) + "\n";
}

struct TerminalRun {
    int exit_code = -1;
    std::string terminal;  // everything the program wrote on its terminal
};

// Runs the program with its standard error on a pseudo-terminal and standard
// output on /dev/null, and collects what the terminal shows.
TerminalRun run_on_terminal(const std::vector<std::string>& args) {
    TerminalRun r;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return r;
    const std::string slave_name = ptsname(master);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        const int null = open("/dev/null", O_RDWR);
        if (slave < 0 || null < 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        close(master);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Read until the program has ended and the terminal holds nothing more.
    int status = 0;
    bool ended = false;
    for (int idle = 0; idle < 3000;) {
        pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                r.terminal.append(buf, static_cast<size_t>(n));
                continue;
            }
        }
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        if (ended) break;
        ++idle;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The report without its Time lines, which depend on the machine.
std::string without_times(const std::string& report) {
    std::string out;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        end = end == std::string::npos ? report.size() : end + 1;
        if (report.compare(start, 5, "Time ") != 0) out.append(report, start, end - start);
        start = end;
    }
    return out;
}

}  // namespace

TEST(Progress, TerminalShowsTheStatusLineAndOneSummary) {
    TempDir dir;
    write_file(dir / "four.txt", four_levels());
    const TerminalRun run =
        run_on_terminal({program_runner::binary(), "-in", dir / "four.txt", "-out", dir / "tty.txt",
                         "-stats", dir / "tty.csv", "-time", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.terminal;
    // The status line is rewritten in place while the last level runs.
    EXPECT_NE(run.terminal.find("\rlevel 4/4  "), std::string::npos) << run.terminal;
    EXPECT_NE(run.terminal.find("solved 1  unsolved 2\033[K"), std::string::npos) << run.terminal;
    // It ends as one summary line, the status line erased before it.
    const std::string summary =
        "\r\033[K4 levels, 1 solved, 3 unsolved (1 time limit, 0 no solution found, 1 unsolvable, "
        "1 refused), ";
    const size_t at = run.terminal.rfind(summary);
    ASSERT_NE(at, std::string::npos) << run.terminal;
    const std::string tail = run.terminal.substr(at + summary.size());
    EXPECT_TRUE(tail == "1s\r\n" || tail == "2s\r\n" || tail == "3s\r\n") << tail;

    // The same run without a terminal prints nothing, and the files are the same.
    program_runner::Child quiet({program_runner::binary(), "-in", dir / "four.txt", "-out",
                                 dir / "plain.txt", "-stats", dir / "plain.csv", "-time", "2"},
                                dir.path());
    ASSERT_TRUE(quiet.wait(120));
    EXPECT_EQ(quiet.exit_code(), 0);
    EXPECT_EQ(quiet.err(), "");
    EXPECT_EQ(quiet.out(), "");
    EXPECT_EQ(without_times(read_file(dir / "tty.txt")),
              without_times(read_file(dir / "plain.txt")));
}

TEST(Progress, SummaryCountsEveryReason) {
    driver::ProgressCounts c = {90, 90, 80, 4, 3, 2, 1, 0};
    char line[256];
    driver::format_summary_line(c, 4321, line, sizeof line);
    EXPECT_STREQ(line,
                 "90 levels, 80 solved, 10 unsolved (4 time limit, 3 no solution found, "
                 "2 unsolvable, 1 refused), 4321s");
    c.replay_failed = 1;
    c.solved = 79;
    driver::format_summary_line(c, 5, line, sizeof line);
    EXPECT_STREQ(line,
                 "90 levels, 79 solved, 11 unsolved (4 time limit, 3 no solution found, "
                 "2 unsolvable, 1 refused, 1 failed the replay check), 5s");
    driver::format_status_line(c, 37, line, sizeof line);
    EXPECT_STREQ(line, "level 90/90  37s  solved 79  unsolved 11");
    c.solved_by_extras = 3;
    driver::format_summary_line(c, 5, line, sizeof line);
    EXPECT_STREQ(line,
                 "90 levels, 79 solved (3 by extra searches), 11 unsolved (4 time limit, 3 no solution "
                 "found, 2 unsolvable, 1 refused, 1 failed the replay check), 5s");
}

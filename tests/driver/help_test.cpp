// -h, --help and --version of every program of the project.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace {

using program_runner::Child;
using program_runner::TempDir;

struct Program {
    const char* name;
    // Each key is matched as the start of a help line, so "N " keeps its trailing space to match
    // the bare word N and not a longer word beginning with N. An empty list also drops the demand
    // for a space after the name in the usage line.
    std::vector<const char*> keys;  // each must have its own help line
};

// Each name serves three times: as the binary's file name, in the usage line and in the version
// line.
const std::vector<Program> PROGRAMS = {
    {"boxsolver", {"-in LEVELS", "-out REPORT", "-time SECONDS", "-stats CSV"}},
    {"boxsolver-view", {"REPORT", "-o PAGE", "-stats CSV"}},
    {"boxsolver-merge", {"-in COLLECTION", "-out REPORT", "-stats CSV", "SHARD_REPORT..."}},
    {"boxsolver-shard", {"LEVELS", "SHARDS", "PREFIX"}},
    {"boxsolver-inspect", {"LEVELS", "N "}},
#ifdef BX_BENCH_BUILT  // sanitizer builds leave the bench out
    {"boxsolver-bench", {}},
#endif
};

}  // namespace

TEST(Help, EveryProgramPrintsItsUsageAndVersion) {
    TempDir dir;
    for (const Program& p : PROGRAMS) {
        const std::string path = std::string(BX_BINARY_DIR) + "/" +
                                 (std::string(p.name) == "boxsolver-bench" ? "bench/" : "") +
                                 p.name;
        // A missing binary fails the test without ending it, so the programs after it are still
        // checked.
        if (!program_runner::file_exists(path)) {
            ADD_FAILURE() << path << " was not built";
            continue;
        }
        for (const char* word : {"-h", "--help"}) {
            SCOPED_TRACE(std::string(p.name) + " " + word);
            Child child({path, word}, dir.path(), "help");
            ASSERT_TRUE(child.wait(60));
            EXPECT_EQ(child.exit_code(), 0);
            EXPECT_EQ(child.err(), "");
            const std::string out = child.out();
            // Position 0 means nothing may be printed before the usage line. The space after the
            // name keeps "usage: boxsolver-view" from passing for boxsolver.
            EXPECT_EQ(out.find(std::string("usage: ") + p.name + (p.keys.empty() ? "" : " ")), 0u)
                << out;
            // The newline and two spaces tie the key to the start of its own line; a mention in
            // the usage line does not count.
            for (const char* key : p.keys)
                EXPECT_NE(out.find(std::string("\n  ") + key), std::string::npos) << key << "\n"
                                                                                  << out;
            EXPECT_NE(out.find("\n  -h, --help"), std::string::npos) << out;
            EXPECT_NE(out.find("\n  --version"), std::string::npos) << out;
        }
        Child version({path, "--version"}, dir.path(), "version");
        ASSERT_TRUE(version.wait(60));
        EXPECT_EQ(version.exit_code(), 0);
        // The whole output is compared, so a new version number or date has to be changed here
        // too.
        EXPECT_EQ(version.out(), std::string(p.name) + " 0.1.0 (December 2026)\n");
    }
}

TEST(Help, HelpWordsStandingAsValuesAreValues) {
    TempDir dir;
    // "-in --help": a level file named --help, which does not exist.
    Child child({program_runner::binary(), "-in", "--help", "-out", dir / "report.txt"},
                dir.path());
    ASSERT_TRUE(child.wait(60));
    EXPECT_EQ(child.exit_code(), 1);
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(child.err(), "boxsolver: cannot read --help\n");
    // Anywhere else a help word asks for help, whatever else stands there.
    Child help({program_runner::binary(), "-in", "x.txt", "--help"}, dir.path(), "help");
    ASSERT_TRUE(help.wait(60));
    // No -out is given and the test creates no x.txt, yet the run must succeed.
    EXPECT_EQ(help.exit_code(), 0);
    EXPECT_EQ(help.out().find("usage: boxsolver -in LEVELS"), 0u);
}

// Thread A's body on whole levels, the way the driver runs it: the status it
// writes and the solution text it leaves.

#include "search_a/thread_a.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/solution.h"
#include "run/control.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "search_a/commit.h"
#include "search_a/forward_search.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "../support/run_window.h"

namespace {

class ThreadA : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        test_support::open_run_window();
        run::solve_start_time = run::clock_seconds();
    }
    void TearDown() override { run::stop_flag.store(0); }

    // Parses and prepares the level as the driver does, then runs thread A on
    // this thread; its final status.
    static int run(const char* text) {
        driver::load_input_text(text, std::strlen(text));
        EXPECT_TRUE(driver::open_first_level());
        EXPECT_EQ(driver::parse_status, board::STATUS_OK);
        driver::prepare_level();
        run::status_a.store(board::STATUS_OK);
        search_a::thread_a().run(driver::level());
        return run::status_a.load();
    }
};

// Three boxes in one room; the incremental solve places them one by one.
const char* kThreeBoxes =
    "#########\n"
    "#       #\n"
    "# $ $ $ #\n"
    "#   @   #\n"
    "# . . . #\n"
    "#       #\n"
    "#########\n";

// Another level that leaves the tables written between two solves.
const char* kOtherRoom =
    "##########\n"
    "#   #    #\n"
    "# $   $  #\n"
    "#  ##. # #\n"
    "#@   .   #\n"
    "##########\n";

TEST_F(ThreadA, SolvesALevelAndLeavesAReplayableText) {
    EXPECT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1);
    EXPECT_GT(search_a::incremental().macro_move_count, 0);
}

// Tables are emptied by what they used, never by a fill of the arena: a solve
// on tables another level has written behaves as one on a zeroed arena.
TEST_F(ThreadA, SolvingTwiceGivesTheSameNodesAndText) {
    search_a::thread_a().arena.zero();
    ASSERT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    const std::string first(search_a::thread_a().solution.solution_text);
    const int64_t forward = search_a::incremental().forward_nodes_total;
    const int64_t placement = search_a::incremental().placement_nodes_total;
    run(kOtherRoom);
    ASSERT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    EXPECT_EQ(std::string(search_a::thread_a().solution.solution_text), first);
    EXPECT_EQ(search_a::incremental().forward_nodes_total, forward);
    EXPECT_EQ(search_a::incremental().placement_nodes_total, placement);
}

TEST_F(ThreadA, ALevelSolvedInItsTextIsNotSearched) {
    const uint64_t epoch = search_a::thread_a().arena.epoch;
    EXPECT_EQ(run("#####\n#@* #\n#####\n"), board::STATUS_NO_SOLUTION);
    EXPECT_EQ(search_a::thread_a().arena.epoch, epoch);
}

TEST_F(ThreadA, AStopFlagSetBeforeItStartsReportsStopped) {
    driver::load_input_text(kThreeBoxes, std::strlen(kThreeBoxes));
    ASSERT_TRUE(driver::open_first_level());
    driver::prepare_level();
    run::stop_flag.store(2);
    run::status_a.store(board::STATUS_OK);
    search_a::thread_a().run(driver::level());
    EXPECT_EQ(run::status_a.load(), board::STATUS_STOPPED);
}

TEST_F(ThreadA, ADeadlinePassedWithoutAStopReportsTimeUp) {
    driver::load_input_text(kThreeBoxes, std::strlen(kThreeBoxes));
    ASSERT_TRUE(driver::open_first_level());
    driver::prepare_level();
    run::deadline.store(run::clock_seconds() - 1);
    run::status_a.store(board::STATUS_OK);
    search_a::thread_a().run(driver::level());
    EXPECT_EQ(run::status_a.load(), board::STATUS_TIME_UP);
}

}  // namespace

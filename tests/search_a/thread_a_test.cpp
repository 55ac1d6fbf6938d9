// Thread A's body on whole levels, the way the driver runs it: the status it
// writes and the solution text it leaves.

#include "search_a/thread_a.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/solution.h"
#include "driver/control.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "search_a/commit.h"
#include "search_a/forward_search.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"

namespace {

class ThreadA : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        if (driver::arena_ready != 1) {
            ASSERT_EQ(driver::allocate_arenas(), 1);
        }
    }
    void SetUp() override {
        driver::stop_flag.store(0);
        driver::deadline.store(driver::clock_seconds() + 3600);
        driver::solve_start_time = driver::clock_seconds();
    }
    void TearDown() override { driver::stop_flag.store(0); }

    // Parses and prepares the level as the driver does, then runs thread A on
    // this thread; its final status.
    static int run(const char* text) {
        driver::load_input_text(text, std::strlen(text));
        EXPECT_TRUE(driver::open_first_level());
        EXPECT_EQ(driver::parse_status, board::STATUS_OK);
        driver::prepare_level();
        driver::status_a.store(board::STATUS_OK);
        search_a::thread_a_main();
        return driver::status_a.load();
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

TEST_F(ThreadA, SolvesALevelAndLeavesAReplayableText) {
    EXPECT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    EXPECT_EQ(board::replay_check(), 1);
    EXPECT_GT(search_a::macro_move_count, 0);
}

TEST_F(ThreadA, SolvingTwiceGivesTheSameNodesAndText) {
    ASSERT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    const std::string first(board::solution_text);
    const int64_t forward = search_a::forward_nodes_total;
    const int64_t placement = search_a::placement_nodes_total;
    ASSERT_EQ(run(kThreeBoxes), board::STATUS_SOLVED);
    EXPECT_EQ(std::string(board::solution_text), first);
    EXPECT_EQ(search_a::forward_nodes_total, forward);
    EXPECT_EQ(search_a::placement_nodes_total, placement);
}

TEST_F(ThreadA, ALevelSolvedInItsTextIsNotSearched) {
    const uint64_t epoch = search_a::arena_a_epoch;
    EXPECT_EQ(run("#####\n#@* #\n#####\n"), board::STATUS_NO_SOLUTION);
    EXPECT_EQ(search_a::arena_a_epoch, epoch);
}

TEST_F(ThreadA, AStopFlagSetBeforeItStartsReportsStopped) {
    driver::load_input_text(kThreeBoxes, std::strlen(kThreeBoxes));
    ASSERT_TRUE(driver::open_first_level());
    driver::prepare_level();
    driver::stop_flag.store(2);
    driver::status_a.store(board::STATUS_OK);
    search_a::thread_a_main();
    EXPECT_EQ(driver::status_a.load(), board::STATUS_STOPPED);
}

TEST_F(ThreadA, ADeadlinePassedWithoutAStopReportsTimeUp) {
    driver::load_input_text(kThreeBoxes, std::strlen(kThreeBoxes));
    ASSERT_TRUE(driver::open_first_level());
    driver::prepare_level();
    driver::deadline.store(driver::clock_seconds() - 1);
    driver::status_a.store(board::STATUS_OK);
    search_a::thread_a_main();
    EXPECT_EQ(driver::status_a.load(), board::STATUS_TIME_UP);
}

}  // namespace

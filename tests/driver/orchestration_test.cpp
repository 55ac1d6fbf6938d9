#include "driver/orchestration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/solution.h"
#include "driver/control.h"
#include "driver/level_file.h"
#include "search_a/thread_a.h"
#include "search_b/thread_b.h"

using namespace driver;

namespace {

// One box, one push to the right: box on square 7, goal on 8, player on 6.
const char* kOnePush = "#####\n#@$.#\n#####\n";

void load_level(const char* text) {
    load_input_text(text, strlen(text));
    ASSERT_TRUE(open_first_level());
    ASSERT_EQ(parse_status, board::STATUS_OK);
}

void report(std::atomic<int32_t>& word, int status) {
    word.store(status, std::memory_order_release);
    notify_status_changed();
}

void wait_for_stop() {
    while (stop_flag.load() == 0) {
    }
}

// Stand-in thread bodies.
void a_solves() {
    board::reset_solution_builder();
    board::move_box(8, 6, 7);
    report(status_a, board::STATUS_SOLVED);
}
void a_writes_a_wrong_text() {
    board::reset_solution_builder();
    strcpy(board::solution_text, "L");
    board::solution_length = 1;
    report(status_a, board::STATUS_SOLVED);
}
void a_waits_then_stops() {
    wait_for_stop();
    report(status_a, board::STATUS_STOPPED);
}
void a_gives_up() { report(status_a, board::STATUS_NO_SOLUTION); }
void b_solves() {
    search_b::box_move_count = 1;
    search_b::box_move_from[0] = 7;
    search_b::box_move_to[0] = 8;
    search_b::box_move_player[0] = 6;
    report(status_b, board::STATUS_SOLVED);
}
void b_waits_then_times_out() {
    wait_for_stop();
    report(status_b, board::STATUS_TIME_UP);
}
void b_gives_up() { report(status_b, board::STATUS_NO_SOLUTION); }
void b_moves_nothing_useful() {
    // A box move that cannot be carried out: the box cannot be pushed into the wall.
    search_b::box_move_count = 1;
    search_b::box_move_from[0] = 7;
    search_b::box_move_to[0] = 6;
    search_b::box_move_player[0] = 6;
    report(status_b, board::STATUS_SOLVED);
}

// A level the real thread A solves on its own: one box, two pushes right
// (box on square 17, goal on 19, player on 16).
const char* kTwoPushes = "#######\n#     #\n# @$ .#\n#     #\n#######\n";

int32_t status_a_seen = 0;
// The real thread A, whose text then goes bad before the driver checks it.
void real_a_then_spoiled_text() {
    search_a::thread_a_main();
    status_a_seen = status_a.load();
    strcpy(board::solution_text, "L");
    board::solution_length = 1;
}
// Thread B's solution of kTwoPushes, reported once thread A has finished.
void b_solves_after_a() {
    while (status_a.load() == board::STATUS_OK) {
    }
    search_b::box_move_count = 1;
    search_b::box_move_from[0] = 17;
    search_b::box_move_to[0] = 19;
    search_b::box_move_player[0] = 18;
    report(status_b, board::STATUS_SOLVED);
}

class Orchestration : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(arena_ready || allocate_arenas());
        time_limit_s = 600;
    }
    void TearDown() override {
        thread_a_body = search_a::thread_a_main;
        thread_b_body = search_b::run_thread_b;
    }
    int solve_with(void (*a)(), void (*b)(), const char* level = kOnePush) {
        load_level(level);
        thread_a_body = a;
        thread_b_body = b;
        return solve_level();
    }
};

}  // namespace

TEST(ResultMapping, FirstMatchWins) {
    const struct {
        int a, b, result;
    } cases[] = {
        {8, 8, 8},  {8, 9, 8},  {3, 8, 8},  {9, 7, 7},  {10, 7, 7}, {10, 9, 10},
        {3, 10, 10}, {3, 9, 9}, {9, 5, 9},  {3, 5, 9},  {9, 9, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result_from_statuses(c.a, c.b), c.result) << c.a << "," << c.b;
}

TEST_F(Orchestration, ThreadASolutionWinsAndStopsThreadB) {
    EXPECT_EQ(solve_with(a_solves, b_waits_then_times_out), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'a');
    EXPECT_STREQ(board::solution_text, "R");
    EXPECT_EQ(stop_flag.load(), 0);
}

TEST_F(Orchestration, ThreadBBoxMovesAreRebuiltIntoText) {
    EXPECT_EQ(solve_with(a_waits_then_stops, b_solves), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(board::solution_text, "R");
}

TEST_F(Orchestration, FaultyThreadAText_ThreadBSolutionStandsIn) {
    EXPECT_EQ(solve_with(a_writes_a_wrong_text, b_solves), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(board::solution_text, "R");
}

TEST_F(Orchestration, RealThreadASolvesAndWins) {
    EXPECT_EQ(solve_with(search_a::thread_a_main, b_gives_up, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'a');
    EXPECT_STREQ(board::solution_text, "RR");
}

TEST_F(Orchestration, RealThreadATextThatFailsItsReplayGivesWayToThreadB) {
    status_a_seen = 0;
    EXPECT_EQ(solve_with(real_a_then_spoiled_text, b_solves_after_a, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(status_a_seen, board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(board::solution_text, "RR");
}

TEST_F(Orchestration, FaultyTextAloneFailsTheReplay) {
    EXPECT_EQ(solve_with(a_writes_a_wrong_text, b_gives_up), board::STATUS_REPLAY_FAILED);
    EXPECT_EQ(solve_with(a_gives_up, b_moves_nothing_useful), board::STATUS_REPLAY_FAILED);
}

TEST_F(Orchestration, DeadlineStopsBothThreads) {
    time_limit_s = 1;
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out), board::STATUS_TIME_UP);
    EXPECT_GE(elapsed_s, 1);
}

TEST_F(Orchestration, ANegativeLimitStopsAtTheFirstPoll) {
    time_limit_s = -5;
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out), board::STATUS_TIME_UP);
}

TEST_F(Orchestration, LevelSolvedInItsTextNeedsNoThread) {
    EXPECT_EQ(solve_with(nullptr, nullptr, "#####\n#@* #\n#####\n"), board::STATUS_SOLVED);
    EXPECT_EQ(board::solution_length, 0);
    EXPECT_EQ(level_winner, 0);
}

TEST_F(Orchestration, ParseFailureIsTheResultWithoutThreads) {
    load_input_text("#####\n#@$.#\n#  .#\n#####\n", 24);
    ASSERT_TRUE(open_first_level());
    thread_a_body = nullptr;  // would crash if started
    thread_b_body = nullptr;
    EXPECT_EQ(solve_level(), board::STATUS_INVALID);
    EXPECT_EQ(elapsed_s, 0);
}

TEST(DeadEndFill, CorridorsCloseSquareBySquareButKeepGoalsAndThePlayer) {
    // One row of floor: goal, player, then a dead-end run of three squares.
    board::set_geometry(7, 3);
    for (int s = 0; s < 21; ++s) {
        const int row = s / 7, col = s % 7;
        board::obstacle_map[s] = (row == 1 && col >= 1 && col <= 5) ? 0 : 8;
        board::goal_map[s] = 0;
    }
    board::goal_map[8] = 1;
    board::player_square = 9;
    dead_end_fill();
    const int32_t expected[7] = {8, 0, 0, 8, 8, 8, 8};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(board::obstacle_map[7 + col], expected[col]) << col;
}

#include "board/solution.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/ascii_board.h"
#include "board/board.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
// The solution text the tests build.
board::SolutionBuilder builder;
}  // namespace

using namespace board;
using test_support::load_ascii_board;
using test_support::sq;

namespace {

std::string text() { return std::string(builder.solution_text, builder.solution_length); }

std::vector<int32_t> trace_copy() { return std::vector<int32_t>(builder.trace_map, builder.trace_map + lv.cell_count); }

const char* OPEN_ROOM = R"(
#####
#   #
#   #
#   #
#####)";

const char* L_CORRIDOR = R"(
#####
#   #
### #
### #
#####)";

const char* BOX_IN_ROOM = R"(
#####
#   #
# $ #
#   #
#####)";

const char* NOTCHED_ROOM = R"(
######
#    #
#   ##
#    #
######)";

std::string open_level_50(int box_row, int box_col, int player_row, int player_col, int goal_row,
                          int goal_col) {
    std::string pic;
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 50; ++c) {
            char ch = (r == 0 || r == 49 || c == 0 || c == 49) ? '#' : ' ';
            if (r == box_row && c == box_col) ch = '$';
            if (r == player_row && c == player_col) ch = '@';
            if (r == goal_row && c == goal_col) ch = ch == '$' ? '*' : '.';
            pic += ch;
        }
        pic += '\n';
    }
    return pic;
}

}  // namespace

TEST(WalkPlayer, StraightFirstThenClockwise) {
    const struct {
        const char* level;
        int from_row, from_col, to_row, to_col;
        const char* expected;
    } cases[] = {
        {L_CORRIDOR, 1, 1, 3, 3, "rrdd"},
        {L_CORRIDOR, 3, 3, 1, 1, "uull"},
        {OPEN_ROOM, 1, 1, 3, 3, "rrdd"},
        {OPEN_ROOM, 3, 3, 1, 1, "uull"},
        {OPEN_ROOM, 3, 1, 1, 3, "uurr"},
        {OPEN_ROOM, 1, 3, 3, 1, "ddll"},
        {BOX_IN_ROOM, 2, 1, 2, 3, "urrd"},  // around the box, the upper way first
        {NOTCHED_ROOM, 3, 4, 1, 1, "llluu"},  // straight on although up also gets closer
        {OPEN_ROOM, 2, 2, 2, 2, ""},
    };
    for (const auto& c : cases) {
        load_ascii_board(c.level);
        builder.reset(lv);
        builder.trace_player_square = sq(c.from_row, c.from_col);
        builder.walk_player(sq(c.to_row, c.to_col), sq(c.from_row, c.from_col));
        EXPECT_EQ(text(), c.expected) << c.from_row << "," << c.from_col << " -> " << c.to_row << ","
                                      << c.to_col;
        EXPECT_EQ(builder.trace_player_square, sq(c.from_row, c.from_col));
    }
}

TEST(WalkPlayer, UnreachableDestinationWritesNothing) {
    load_ascii_board(R"(
#######
#@ #  #
#######)");
    builder.reset(lv);
    builder.walk_player(sq(1, 5), sq(1, 1));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(builder.solution_overflow, 0);
}

TEST(MoveBox, ChoosesFewestPushesThenFewestMovesThenFirstFound) {
    const struct {
        const char* name;
        const char* level;
        int from, to, player_ref;  // squares as row * 10 + column
        const char* expected;
    } cases[] = {
        {"one push right", "######\n#@$  #\n######", 12, 13, 12, "R"},
        {"walk down, then push down", "#####\n# @ #\n#   #\n#   #\n# $ #\n#   #\n#####", 42, 52, 42,
         "ddD"},
        // Up-then-right and right-then-up both cost 7 moves: the up push comes first.
        {"corner, tie", "#######\n#     #\n#     #\n#  $  #\n#     #\n#@    #\n#######", 33, 24,
         33, "urrUluR"},
        // From the left of the box, right-then-up costs 5 moves against 7.
        {"corner, cheaper walk", "#######\n#     #\n#     #\n#@ $  #\n#     #\n#     #\n#######",
         33, 24, 33, "rRdrU"},
        // The player must end above the doorway: the push comes from above.
        {"end region", "#######\n#@    #\n#  $  #\n### ###\n#     #\n#     #\n#######", 23, 33, 11,
         "rrD"},
    };
    for (const auto& c : cases) {
        load_ascii_board(c.level);
        auto at = [](int code) { return sq(code / 10, code % 10); };
        builder.reset(lv);
        ASSERT_EQ(builder.move_box(at(c.to), at(c.player_ref), at(c.from)), 1) << c.name;
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(builder.trace_map[at(c.to)], MAP_BOX) << c.name;
        EXPECT_EQ(builder.trace_map[at(c.from)], MAP_FREE) << c.name;
        // The player stands where the box was before the last push.
        const char last = c.expected[std::string(c.expected).size() - 1];
        const int d = last == 'U' ? 0 : last == 'R' ? 1 : last == 'D' ? 2 : 3;
        EXPECT_EQ(builder.trace_player_square, at(c.to) - lv.dir_offset[d]) << c.name;
    }
}

TEST(MoveBox, NoWayLeavesTextAndTraceAlone) {
    // Into the doorway the box can only come from above, so the player can
    // never end below it.
    load_ascii_board(R"(
#######
#@    #
#  $  #
### ###
#     #
#     #
#######)");
    builder.reset(lv);
    const auto before = trace_copy();
    EXPECT_EQ(builder.move_box(sq(3, 3), sq(5, 1), sq(2, 3)), 0);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(trace_copy(), before);
    EXPECT_EQ(builder.trace_player_square, sq(1, 1));
    // A target holding another box, and a start square without a box.
    load_ascii_board("#######\n#@$ $ #\n#######");
    builder.reset(lv);
    EXPECT_EQ(builder.move_box(sq(1, 4), sq(1, 3), sq(1, 2)), 0);
    EXPECT_EQ(builder.move_box(sq(1, 5), sq(1, 4), sq(1, 3)), 0);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(builder.trace_map[sq(1, 4)], MAP_BOX);
}

TEST(MoveBox, SuccessiveMovesFollowTheTraceAndReplay) {
    load_ascii_board(R"(
#######
#@ $ .#
#  $ .#
#######)");
    builder.reset(lv);
    ASSERT_EQ(builder.move_box(sq(1, 5), sq(1, 4), sq(1, 3)), 1);
    ASSERT_EQ(builder.move_box(sq(2, 5), sq(2, 4), sq(2, 3)), 1);
    EXPECT_EQ(text(), "rRRlldRR");
    EXPECT_EQ(builder.trace_player_square, sq(2, 4));
    EXPECT_EQ(builder.replay_check(), 1);
}

TEST(MoveBox, OpenFiftyByFiftyStaysWithinTheQueue) {
    const std::string level = open_level_50(2, 2, 1, 48, 47, 47);
    load_ascii_board(level.c_str());
    auto search = std::make_unique<BoxMoveSearch>();
    builder.reset(lv);
    ASSERT_EQ(builder.find_box_move(*search, sq(47, 47), sq(25, 25), sq(2, 2)), 1);
    EXPECT_EQ(search->queue_full, 0);
    EXPECT_GT(search->length, 10000);  // more than a 10,000-entry queue would hold
    EXPECT_EQ(search->best_pushes, 90);
    // 46 steps to get above the box, 45 pushes down, 2 steps round the corner, 45 right.
    EXPECT_EQ(search->best_cost, 138);

    ASSERT_EQ(builder.move_box(sq(47, 47), sq(25, 25), sq(2, 2)), 1);
    EXPECT_EQ(builder.solution_length, 138);
    EXPECT_EQ(text().substr(0, 47), std::string(46, 'l') + "D");
    EXPECT_EQ(builder.replay_check(), 1);

    // An end region the box can never give: every state is searched, still in bounds.
    builder.reset(lv);
    ASSERT_EQ(builder.find_box_move(*search, sq(47, 47), sq(49, 49), sq(2, 2)), 0);
    EXPECT_EQ(search->queue_full, 0);
    EXPECT_GT(search->length, 10000);
    EXPECT_EQ(text(), "");
}

TEST(ReplayCheck, PlaysTheTextOnTheParsedLevel) {
    const char* corridor = "#######\n#@ $ .#\n#######";
    const char* two_boxes = "########\n#@$ $..#\n########";
    const char* solved = "#####\n#@ *#\n#####";
    const struct {
        const char* level;
        const char* moves;
        int expected;
    } cases[] = {
        {corridor, "rRR", 1},
        {corridor, "rR", 0},     // box not on its goal yet
        {corridor, "rRRR", 0},   // box pushed into the wall
        {corridor, "rr", 0},     // walking onto a box
        {corridor, "R", 0},      // push letter without a box
        {corridor, "l", 0},      // into a wall
        {corridor, "rRx", 0},    // not a move letter
        {corridor, "", 0},       // unsolved level, empty text
        {two_boxes, "RR", 0},    // box pushed into a box
        {solved, "", 1},
        {solved, "rl", 1},
        {solved, "rR", 0},
    };
    for (const auto& c : cases) {
        load_ascii_board(c.level);
        builder.reset(lv);
        for (const char* p = c.moves; *p; ++p) builder.solution_text[builder.solution_length++] = *p;
        builder.solution_text[builder.solution_length] = 0;
        EXPECT_EQ(builder.replay_check(), c.expected) << c.level << " / " << c.moves;
    }
}

TEST(ReplayCheck, UsesTheParsedLevelNotThePreparedBoard) {
    load_ascii_board("#######\n#@ $ .#\n#######");
    builder.reset(lv);
    lv.obstacle_map[sq(1, 2)] = MAP_WALL;  // a dead end walled by the preparation
    lv.player_square = sq(1, 4);
    const char* moves = "rRR";
    for (const char* p = moves; *p; ++p) builder.solution_text[builder.solution_length++] = *p;
    EXPECT_EQ(builder.replay_check(), 1);
}

TEST(SolutionText, OverflowDropsLettersAndFailsTheReplay) {
    const std::string level = open_level_50(25, 25, 1, 1, 25, 25);
    load_ascii_board(level.c_str());
    builder.reset(lv);
    // Walk corner to corner and back until the text is full.
    const int a = sq(1, 1), b = sq(48, 48);
    for (int i = 0; builder.solution_overflow == 0 && i < 20000; ++i) {
        builder.walk_player(i % 2 == 0 ? b : a, i % 2 == 0 ? a : b);
    }
    EXPECT_EQ(builder.solution_overflow, 1);
    EXPECT_EQ(builder.solution_length, MAX_SOLUTION_LEN);
    EXPECT_EQ(builder.solution_text[MAX_SOLUTION_LEN], 0);
    EXPECT_EQ(builder.replay_check(), 0);
    builder.reset(lv);
    EXPECT_EQ(builder.solution_overflow, 0);
    EXPECT_EQ(builder.solution_length, 0);
    EXPECT_EQ(builder.replay_check(), 1);  // the box stands on its goal in the level itself
}

// The fallback search alone on small hand-drawn levels: solutions that replay,
// forward roots from the incremental solve's history, its start and stop
// rules, its ranks and the test for boxes frozen on goals.

#include "search_a/fallback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/solution.h"
#include "level_setup.h"
#include "search_a/companion.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;

namespace {

class Fallback : public search_a_test::LevelTest {};

const std::vector<std::string>& kSolvable = search_a_test::small_solvable_levels();

TEST_F(Fallback, SolvesSmallLevelsWithSolutionsThatReplay) {
    for (const std::string& level : kSolvable) {
        prepare(level);
        EXPECT_EQ(fallback().fallback_search(), FallbackResult::Solved) << level;
        EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1) << level << search_a::thread_a().solution.solution_text;
        EXPECT_FALSE(fallback().side_ran_dry);
    }
}

TEST_F(Fallback, SameLevelTwiceGivesSameNodesAndSolution) {
    prepare(kSolvable[3]);
    ASSERT_EQ(fallback().fallback_search(), FallbackResult::Solved);
    const int32_t nodes = fallback().bidir_node_count;
    const std::string first = search_a::thread_a().solution.solution_text;
    // Again without zeroing the arena: the table is emptied from its used slots.
    ASSERT_EQ(fallback().fallback_search(), FallbackResult::Solved);
    EXPECT_EQ(fallback().bidir_node_count, nodes);
    EXPECT_EQ(first, std::string(search_a::thread_a().solution.solution_text));
}

// A history longer than 254 moves: the forward root at its end keeps its
// exact position, and the solution replays the whole prefix before it.
TEST_F(Fallback, HistoryRootBeyondTagRangeGivesReplayableSolution) {
    prepare("########\n"
            "#      #\n"
            "# $  . #\n"
            "# $  . #\n"
            "#  @   #\n"
            "########\n");
    record(sq(2, 2), sq(2, 5), sq(2, 4), 0);
    // Box B back and forth 300 times, then one square from its goal.
    for (int k = 0; k < 150; ++k) {
        record(sq(3, 2), sq(3, 3), sq(3, 2), 0);
        record(sq(3, 3), sq(3, 2), sq(3, 3), 0);
    }
    record(sq(3, 2), sq(3, 4), sq(3, 3), 1);
    ASSERT_EQ(incremental().macro_move_count, 302);
    ASSERT_EQ(fallback().fallback_search(), FallbackResult::Solved);
    EXPECT_EQ(incremental().macro_move_count, 302);  // met at the history's end, not at the start
    EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1) << search_a::thread_a().solution.solution_text;
}

TEST_F(Fallback, StopFlagBeforeStartReportsStoppedWithoutSearching) {
    prepare(kSolvable[1]);
    fallback().bidir_node_count = 0;
    run::stop_flag.store(2);
    EXPECT_EQ(fallback().fallback_search(), FallbackResult::Stopped);
    EXPECT_EQ(fallback().bidir_node_count, 0);
    run::stop_flag.store(0);
    run::deadline.store(run::clock_seconds() - 1);
    EXPECT_EQ(fallback().fallback_search(), FallbackResult::Stopped);
}

TEST_F(Fallback, EmptyOpenListMarksASideThatRanDry) {
    prepare(kSolvable[0]);
    search_a::Fallback& fb = fallback();
    fb.side_ran_dry = false;
    fb.fallback_backward_open.clear();
    EXPECT_EQ(fb.fallback_step_back(), BidirResult::Exhausted);
    EXPECT_TRUE(fb.side_ran_dry);
    fb.side_ran_dry = false;
    fb.fallback_forward_open.clear();
    EXPECT_EQ(fb.fallback_step_forward(), BidirResult::Exhausted);
    EXPECT_TRUE(fb.side_ran_dry);
    fb.side_ran_dry = false;
}

TEST_F(Fallback, RanksStartEmptyAndEqualValuesRankZero) {
    prepare(kSolvable[3]);
    for (int s = 0; s < lv.cell_count; ++s) fallback().heat_rank14[s] = 99;
    fallback().fallback_init_ranks();
    int top = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        EXPECT_EQ(fallback().heat_rank14[s], 0);
        EXPECT_GE(fallback().goal_distance_rank[s], 0);
        EXPECT_LE(fallback().goal_distance_rank[s], 7);
        if (fallback().goal_distance_rank[s] > top) top = fallback().goal_distance_rank[s];
    }
    EXPECT_EQ(top, 7);
    // Equal occupancy everywhere: no square is hotter.
    int32_t occupancy[MAX_CELLS];
    for (int s = 0; s < lv.cell_count; ++s) occupancy[s] = 5;
    fallback().resting_square_count = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (lv.square_goal_mask[s] != 0) fallback().resting_squares[fallback().resting_square_count++] = s;
    }
    fallback().rescale_heat(occupancy);
    for (int j = 0; j < fallback().resting_square_count; ++j) {
        EXPECT_EQ(fallback().heat_rank7[fallback().resting_squares[j]], 0);
        EXPECT_EQ(fallback().heat_rank14[fallback().resting_squares[j]], 0);
    }
    occupancy[fallback().resting_squares[0]] = 9;
    fallback().rescale_heat(occupancy);
    EXPECT_EQ(fallback().heat_rank7[fallback().resting_squares[0]], 7);
    EXPECT_EQ(fallback().heat_rank14[fallback().resting_squares[0]], 14);
}

// The position on fallback().bidir_board: '#' wall, '$' box, '.' goal, 'D' the box
// just pushed onto a goal ('d' off a goal), 'p' the player; the pushed box's
// square has the class given, every other square is open.
struct FrozenCase {
    const char* name;
    std::vector<std::string> rows;
    int pushed_class;
    int expected;
};

TEST_F(Fallback, FrozenGoalCheck) {
    const std::vector<FrozenCase> cases = {
        {"frozen off a goal", {"######", "#d  p#", "#   .#", "######"}, analysis::SQUARE_GATE, 1},
        {"frozen on a goal in open floor", {"######", "#D  p#", "# $.##", "######"}, analysis::SQUARE_OPEN, 0},
        {"frozen on a goal off open floor, another box cut off from every goal",
         {"######", "#D  p#", "# $.##", "######"}, analysis::SQUARE_GATE, 1},
        {"frozen on a goal off open floor, the other box still reaches a goal",
         {"######", "#D  ##", "#p$.##", "######"}, analysis::SQUARE_GATE, 0},
        {"not frozen", {"######", "#  D #", "#p $.#", "######"}, analysis::SQUARE_GATE, 0},
    };
    for (const FrozenCase& c : cases) {
        const int h = static_cast<int>(c.rows.size());
        const int w = static_cast<int>(c.rows[0].size());
        set_geometry(lv, w, h);
        int t = 0, player = 0;
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w; ++col) {
                const char ch = c.rows[r][col];
                const int s = sq(r, col);
                fallback().bidir_board[s] = ch == '#' ? MAP_WALL : (ch == '$' || ch == 'd' || ch == 'D') ? MAP_BOX : MAP_FREE;
                lv.goal_map[s] = (ch == '.' || ch == 'D') ? 1 : 0;
                fallback().bidir_square_class[s] = analysis::SQUARE_OPEN;
                if (ch == 'd' || ch == 'D') t = s;
                if (ch == 'p') player = s;
            }
        }
        fallback().bidir_square_class[t] = c.pushed_class;
        int32_t before[MAX_CELLS];
        std::memcpy(before, fallback().bidir_board, sizeof(int32_t) * lv.cell_count);
        EXPECT_EQ(fallback().frozen_goal_check(t, player), c.expected) << c.name;
        EXPECT_EQ(std::memcmp(before, fallback().bidir_board, sizeof(int32_t) * lv.cell_count), 0) << c.name;
    }
}

}  // namespace

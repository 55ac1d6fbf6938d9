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
#include "search_a/fallback_expand.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

using namespace board;
using namespace search_a;

namespace {

class Fallback : public search_a_test::LevelTest {};

const std::vector<std::string>& kSolvable = search_a_test::small_solvable_levels();

TEST_F(Fallback, SolvesSmallLevelsWithSolutionsThatReplay) {
    for (const std::string& level : kSolvable) {
        prepare(level);
        unsolvable_flag = 0;
        EXPECT_EQ(fallback_search(), FallbackResult::Solved) << level;
        EXPECT_EQ(replay_check(), 1) << level << solution_text;
        EXPECT_EQ(unsolvable_flag, 0);
    }
}

TEST_F(Fallback, SameLevelTwiceGivesSameNodesAndSolution) {
    prepare(kSolvable[3]);
    ASSERT_EQ(fallback_search(), FallbackResult::Solved);
    const int32_t nodes = bidir_node_count;
    const std::string first = solution_text;
    // Again without zeroing the arena: the table is emptied from its used slots.
    ASSERT_EQ(fallback_search(), FallbackResult::Solved);
    EXPECT_EQ(bidir_node_count, nodes);
    EXPECT_EQ(first, std::string(solution_text));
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
    ASSERT_EQ(macro_move_count, 302);
    ASSERT_EQ(fallback_search(), FallbackResult::Solved);
    EXPECT_EQ(macro_move_count, 302);  // met at the history's end, not at the start
    EXPECT_EQ(replay_check(), 1) << solution_text;
}

TEST_F(Fallback, StopFlagBeforeStartReportsStoppedWithoutSearching) {
    prepare(kSolvable[1]);
    bidir_node_count = 0;
    run::stop_flag.store(2);
    EXPECT_EQ(fallback_search(), FallbackResult::Stopped);
    EXPECT_EQ(bidir_node_count, 0);
    run::stop_flag.store(0);
    run::deadline.store(run::clock_seconds() - 1);
    EXPECT_EQ(fallback_search(), FallbackResult::Stopped);
}

TEST_F(Fallback, EmptyOpenListSetsUnsolvableFlag) {
    prepare(kSolvable[0]);
    unsolvable_flag = 0;
    fallback_backward_open.clear();
    EXPECT_EQ(fallback_step_back(), BidirResult::Exhausted);
    EXPECT_EQ(unsolvable_flag, 1);
    unsolvable_flag = 0;
    fallback_forward_open.clear();
    EXPECT_EQ(fallback_step_forward(), BidirResult::Exhausted);
    EXPECT_EQ(unsolvable_flag, 1);
    unsolvable_flag = 0;
}

TEST_F(Fallback, RanksStartEmptyAndEqualValuesRankZero) {
    prepare(kSolvable[3]);
    for (int s = 0; s < cell_count; ++s) heat_rank14[s] = 99;
    fallback_init_ranks();
    int top = 0;
    for (int s = 0; s < cell_count; ++s) {
        EXPECT_EQ(heat_rank14[s], 0);
        EXPECT_GE(goal_distance_rank[s], 0);
        EXPECT_LE(goal_distance_rank[s], 7);
        if (goal_distance_rank[s] > top) top = goal_distance_rank[s];
    }
    EXPECT_EQ(top, 7);
    // Equal occupancy everywhere: no square is hotter.
    int32_t occupancy[MAX_CELLS];
    for (int s = 0; s < cell_count; ++s) occupancy[s] = 5;
    resting_square_count = 0;
    for (int s = 0; s < cell_count; ++s) {
        if (square_goal_mask[s] != 0) resting_squares[resting_square_count++] = s;
    }
    rescale_heat(occupancy);
    for (int j = 0; j < resting_square_count; ++j) {
        EXPECT_EQ(heat_rank7[resting_squares[j]], 0);
        EXPECT_EQ(heat_rank14[resting_squares[j]], 0);
    }
    occupancy[resting_squares[0]] = 9;
    rescale_heat(occupancy);
    EXPECT_EQ(heat_rank7[resting_squares[0]], 7);
    EXPECT_EQ(heat_rank14[resting_squares[0]], 14);
}

// The position on bidir_board: '#' wall, '$' box, '.' goal, 'D' the box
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
        set_geometry(w, h);
        int t = 0, player = 0;
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w; ++col) {
                const char ch = c.rows[r][col];
                const int s = sq(r, col);
                bidir_board[s] = ch == '#' ? MAP_WALL : (ch == '$' || ch == 'd' || ch == 'D') ? MAP_BOX : MAP_FREE;
                goal_map[s] = (ch == '.' || ch == 'D') ? 1 : 0;
                bidir_square_class[s] = analysis::SQUARE_OPEN;
                if (ch == 'd' || ch == 'D') t = s;
                if (ch == 'p') player = s;
            }
        }
        bidir_square_class[t] = c.pushed_class;
        int32_t before[MAX_CELLS];
        std::memcpy(before, bidir_board, sizeof(int32_t) * cell_count);
        EXPECT_EQ(frozen_goal_check(t, player), c.expected) << c.name;
        EXPECT_EQ(std::memcmp(before, bidir_board, sizeof(int32_t) * cell_count), 0) << c.name;
    }
}

}  // namespace

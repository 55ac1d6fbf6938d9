// Freeze test and the push and pull reach of one box.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/reach_internal.h"
#include "board/board.h"
#include "picture.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
// The queue of the reach searches the tests run.
analysis::ReachQueue test_queue;
}  // namespace

namespace {

using picture::sq;

// Copies only the squares of the loaded level, so tests can show that a search put the board back
// as it found it.
std::vector<int32_t> board_copy() {
    return std::vector<int32_t>(lv.obstacle_map, lv.obstacle_map + lv.cell_count);
}

// row and col name the tested box in the picture, frozen is the expected return value, and
// off_goal_flag is the expected flag after starting from 0.
struct FreezeCase {
    const char* name;
    const char* level;
    int row, col;
    int frozen;
    int off_goal_flag;
};

// A box is frozen when it is blocked both along its row and along its column. In the corner cases
// walls do both. In the pairs along the wall, the wall blocks each column and the boxes block each
// other in the row. In open floor both boxes can still move up or down, so the result is 0 and the
// flag stays 0 although they stand off goal.
const FreezeCase kFreezeCases[] = {
    {"corner_off_goal", "####\n#$ #\n#  #\n####", 1, 1, 1, 1},
    {"corner_on_goal", "####\n#* #\n#  #\n####", 1, 1, 1, 0},
    {"pair_along_wall_off_goal", "######\n# $$ #\n#    #\n######", 1, 2, 1, 1},
    {"pair_along_wall_on_goals", "######\n# ** #\n#    #\n######", 1, 2, 1, 0},
    // The tested box stands on a goal; its partner, found frozen by the
    // recursion, does not.
    {"pair_along_wall_partner_off_goal", "######\n# *$ #\n#    #\n######", 1, 2, 1, 1},
    {"pair_in_open_floor_left", "######\n#    #\n# $$ #\n#    #\n######", 2, 2, 0, 0},
    {"pair_in_open_floor_right", "######\n#    #\n# $$ #\n#    #\n######", 2, 3, 0, 0},
    // The box below is tested first and holds; the corner box above, off its
    // goal, is then never examined.
    {"first_blocking_neighbour_decides", "#####\n##$ #\n##* #\n##* #\n#####", 2, 2, 1, 0},
    // Beyond the edge of the grid counts as wall.
    {"box_on_grid_edge", " $#", 0, 1, 1, 1},
};

class FreezeTest : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(FreezeTest, ResultFlagAndBoardRestored) {
    const FreezeCase& c = GetParam();
    picture::load(c.level);
    const std::vector<int32_t> before = board_copy();
    int32_t off_goal = 0;
    EXPECT_EQ(analysis::is_frozen(lv.grid, lv.obstacle_map, sq(c.row, c.col), &off_goal), c.frozen);
    EXPECT_EQ(off_goal, c.off_goal_flag);
    // The caller's board must come back unchanged, whatever the recursion marks on the way.
    EXPECT_EQ(board_copy(), before);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FreezeTest, ::testing::ValuesIn(kFreezeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The flag starts at 1 and the box is not frozen, yet it stays 1. Callers can thus collect it over
// several boxes, but must clear it themselves before the first.
TEST(FreezeTest, FlagIsNeverCleared) {
    picture::load("######\n#    #\n# $$ #\n#    #\n######");
    int32_t off_goal = 1;
    EXPECT_EQ(analysis::is_frozen(lv.grid, lv.obstacle_map, sq(2, 2), &off_goal), 0);
    EXPECT_EQ(off_goal, 1);
}

// One entry of the reach queue: the box square, the smallest square of the player's area, and the
// sides of the box the player can stand on. The side bits are 1 above, 2 right, 4 below and 8
// left, so a box in the bottom left corner of an open room has 1 + 2 = 3.
struct State {
    int square, player_norm, sides;
    bool operator==(const State& o) const {
        return square == o.square && player_norm == o.player_norm && sides == o.sides;
    }
};

// Lets a failed comparison print states readably, for example (2,2)/(1,1)/15.
std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << picture::square_text(s.square) << "/" << picture::square_text(s.player_norm) << "/"
              << s.sides;
}

// Copies the entries in the order they were found, starting with the initial state. Call it before
// the next search, which uses the same queue.
std::vector<State> queue_states() {
    std::vector<State> out;
    for (int i = 0; i < test_queue.length; ++i) {
        out.push_back({test_queue.square[i], test_queue.player_norm[i],
                       test_queue.sides[i]});
    }
    return out;
}

TEST(ReachTest, PlayerWalledOffFromTheBox) {
    picture::load("#######\n#@#$  #\n#######");
    const std::vector<int32_t> before = board_copy();
    int32_t out[board::MAX_CELLS];
    for (int pull = 0; pull < 2; ++pull) {
        // Filling the array with a nonzero pattern shows that the search itself writes 0 to every
        // square of the level, including those the box never reaches.
        std::memset(out, 0x55, sizeof out);
        const int n = pull ? analysis::pull_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(1, 3), sq(1, 1))
                           : analysis::push_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(1, 3), sq(1, 1));
        // The starting state counts even though the player touches no side of the box.
        EXPECT_EQ(n, 1);
        EXPECT_EQ(queue_states(), (std::vector<State>{{sq(1, 3), sq(1, 1), 0}}));
        for (int s = 0; s < lv.cell_count; ++s) EXPECT_EQ(out[s], 0) << s;
        EXPECT_EQ(board_copy(), before);
    }
    EXPECT_EQ(test_queue.push_sides_used, 0);
}

TEST(ReachTest, PushesInARoomInDiscoveryOrder) {
    picture::load("#####\n#   #\n#@$ #\n#   #\n#####");
    const std::vector<int32_t> before = board_copy();
    int32_t out[board::MAX_CELLS];
    // The sides are tried in bit order. From (2,2) the player above pushes the box down to (3,2),
    // then from the right to (2,1), from below to (1,2) and from the left to (2,3), which gives
    // entries two to five.
    const int n = analysis::push_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(2, 2), sq(2, 1));
    // Every push lets the player walk round the box, except with the box in
    // the top-left corner, where the smallest square of the player's area is
    // the one to its right.
    const std::vector<State> expected = {
        {sq(2, 2), sq(1, 1), 15}, {sq(3, 2), sq(1, 1), 11}, {sq(2, 1), sq(1, 1), 7},
        {sq(1, 2), sq(1, 1), 14}, {sq(2, 3), sq(1, 1), 13}, {sq(3, 1), sq(1, 1), 3},
        {sq(3, 3), sq(1, 1), 9},  {sq(1, 1), sq(1, 2), 6},  {sq(1, 3), sq(1, 1), 12},
    };
    EXPECT_EQ(n, 9);
    EXPECT_EQ(queue_states(), expected);
    // 15 is 1 + 2 + 4 + 8: pushes were made from all four sides.
    EXPECT_EQ(test_queue.push_sides_used, 15);
    // Each square occurs in only one state here, so its mask in out equals the sides of that
    // state.
    for (const State& s : expected) EXPECT_EQ(out[s.square], s.sides);
    EXPECT_EQ(board_copy(), before);
}

TEST(ReachTest, PushAlongACorridorUsesOneSide) {
    picture::load("#######\n#@$   #\n#######");
    int32_t out[board::MAX_CELLS];
    // Four states: the start and three pushes to the right. At (1,5) the side is still 8 although
    // the wall stops a further push, because sides tell where the player can stand and not which
    // pushes succeed.
    EXPECT_EQ(analysis::push_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(1, 2), sq(1, 1)), 4);
    EXPECT_EQ(queue_states(), (std::vector<State>{{sq(1, 2), sq(1, 1), 8},
                                                  {sq(1, 3), sq(1, 1), 8},
                                                  {sq(1, 4), sq(1, 1), 8},
                                                  {sq(1, 5), sq(1, 1), 8}}));
    EXPECT_EQ(test_queue.push_sides_used, 8);
}

TEST(ReachTest, PullOutOfADeadEndStopsWhenThePlayerCannotBackAway) {
    picture::load("######\n#$@  #\n######");
    const std::vector<int32_t> before = board_copy();
    int32_t out[board::MAX_CELLS];
    // For a pull the player stands beside the box and steps away with the box following, so a free
    // square behind the player is needed. With the box on (1,3) and the player on (1,4), the next
    // step would enter the wall at (1,5), so the search ends after three states.
    const int n = analysis::pull_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(1, 1), sq(1, 2));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(queue_states(), (std::vector<State>{{sq(1, 1), sq(1, 2), 2},
                                                  {sq(1, 2), sq(1, 3), 2},
                                                  {sq(1, 3), sq(1, 4), 2}}));
    EXPECT_EQ(out[sq(1, 4)], 0);
    EXPECT_EQ(board_copy(), before);
}

TEST(ReachTest, OtherBoxesStayAndBlock) {
    picture::load("########\n#@$  $ #\n########");
    const std::vector<int32_t> before = board_copy();
    int32_t out[board::MAX_CELLS];
    // The box moves from (1,2) to (1,3) and (1,4), where the second box on (1,5) stops it. Boxes
    // are not pushed in a row, so (1,6) behind it stays unreached too.
    EXPECT_EQ(analysis::push_reach(lv.grid, test_queue, lv.obstacle_map, out, sq(1, 2), sq(1, 1)), 3);
    EXPECT_EQ(out[sq(1, 4)], 8);
    EXPECT_EQ(out[sq(1, 5)], 0);
    EXPECT_EQ(out[sq(1, 6)], 0);
    EXPECT_EQ(board_copy(), before);
}

}  // namespace

namespace {

// All that one search leaves behind, copied out because both forms write to the same queue and
// board.
struct ReachSnapshot {
    int result;
    std::vector<int32_t> out;
    std::vector<State> queue;
    int32_t sides_used;
    std::vector<int32_t> board_after;
};

// The fast reach searches must agree with one fill per state on every output,
// including the queue order and the normalized player squares.
TEST(ReachTest, AgreesWithOneFillPerStateOnRandomBoards) {
    // A fixed seed makes each run build the same boards, so a failure can be repeated. The shift
    // drops the low bits, which repeat after short periods in a generator of this kind.
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        // Widths run from 4 to 12 and heights from 4 to 11.
        const int w = 4 + static_cast<int>(next(9)), h = 4 + static_cast<int>(next(8));
        std::string text;
        for (int r = 0; r < h; ++r) {
            if (r) text += '\n';
            for (int c = 0; c < w; ++c) {
                // Drawn for border squares too, so the random sequence does not depend on whether
                // the border is closed.
                const uint32_t roll = next(100);
                // Some rounds leave the border open, so the edge of the grid is exercised too.
                const bool border = (r == 0 || c == 0 || r == h - 1 || c == w - 1) && round % 3 != 0;
                // Inside the border about 22 percent of the squares become wall, 10 percent boxes
                // and the rest floor.
                text += border || roll < 22 ? '#' : roll < 32 ? '$' : ' ';
            }
        }
        picture::load(text);
        for (int s = 0; s < lv.cell_count; ++s) {
            if (lv.obstacle_map[s] != 0) continue;
            const int player = static_cast<int>(next(static_cast<uint32_t>(lv.cell_count)));
            // The box is not on the board yet, so its own square still looks free and has to be
            // excluded separately.
            if (lv.obstacle_map[player] != 0 || player == s) continue;
            // The tested box is set only in obstacle_map, with the value load uses for a box. It
            // is removed after both directions, so the next square starts from the drawn board.
            lv.obstacle_map[s] = 2;
            for (int pull = 0; pull < 2; ++pull) {
                ReachSnapshot got[2];
                for (int form = 0; form < 2; ++form) {
                    // Left unset on purpose of the comparison: each form has to write every square
                    // of the level for the copies to agree reliably.
                    int32_t out[board::MAX_CELLS];
                    // The reference form leaves clearing the push record to its caller.
                    test_queue.push_sides_used = 0;
                    got[form].result =
                        form == 0 ? (pull ? analysis::pull_reach(lv.grid, test_queue, lv.obstacle_map, out, s, player)
                                          : analysis::push_reach(lv.grid, test_queue, lv.obstacle_map, out, s, player))
                                  : analysis::box_reach_by_fills(lv.grid, test_queue, lv.obstacle_map, out, s, player,
                                                                 pull != 0);
                    got[form].out.assign(out, out + lv.cell_count);
                    got[form].queue = queue_states();
                    got[form].sides_used = test_queue.push_sides_used;
                    got[form].board_after.assign(lv.obstacle_map,
                                                 lv.obstacle_map + lv.cell_count);
                }
                // The messages carry the drawn board and the two squares, enough to load a failing
                // case again.
                ASSERT_EQ(got[0].result, got[1].result) << text << "\nbox " << s << " player " << player;
                ASSERT_EQ(got[0].queue, got[1].queue) << text << "\nbox " << s << " player " << player;
                ASSERT_EQ(got[0].out, got[1].out) << text;
                ASSERT_EQ(got[0].board_after, got[1].board_after) << text;
                ASSERT_EQ(got[0].sides_used, got[1].sides_used) << text;
                ++compared;
            }
            lv.obstacle_map[s] = 0;
        }
    }
    // Guards against passing with almost nothing tested, since many squares are skipped. Each pair
    // of box and player counts twice, once for pushes and once for pulls.
    EXPECT_GT(compared, 1000);
}

}  // namespace

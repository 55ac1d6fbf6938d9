// analyse_level on small levels: results, walled squares, list orders, the
// per-square sets and the square classes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis.h"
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

struct LevelCase {
    const char* name;
    const char* level;
    int result;
    // Checked only for result 1.
    const char* player_norm = nullptr;
    const char* box_order = nullptr;
    const char* goal_order = nullptr;
    const char* board = nullptr;
    const char* classes = nullptr;
};

const LevelCase kCases[] = {
    // A box in a corner off its goal never moves.
    {"stuck_box_off_goal", "#####\n#$ .#\n#  @#\n#####", 0},
    // No box can ever be pushed into the top-left goal.
    {"unreachable_goal", "######\n#. ###\n#  $@#\n######", 0},
    // Both boxes can only slide along the top wall, so the lower goal gets no box.
    {"matching_fails", "#########\n#. $ $  #\n#       #\n#     . #\n#   @   #\n#########", 0},
    // A level that starts solved is analysed like any other: the box on its
    // goal becomes wall and the player steps out of the dead end it leaves.
    {"starts_solved", "#####\n#@ *#\n#####", 1, "(1,2)", "", "",
     "#####\n"
     "## ##\n"
     "#####",
     "#####\n"
     "##.##\n"
     "#####"},
    // A box that can be pushed off its goal but never pulled back onto it:
    // the pair leaves the game and the corridor around it fills up.
    {"goal_only_its_own_box_fills", "#######\n## * ##\n## @ ##\n#######", 1, "(2,4)", "", "",
     "#######\n"
     "#######\n"
     "#### ##\n"
     "#######",
     "#######\n"
     "#######\n"
     "####.##\n"
     "#######"},
    {"frozen_box_on_goal_becomes_wall", "######\n#*   #\n# $. #\n#@   #\n######", 1, "(1,2)",
     "(2,2)", "(2,3)",
     "######\n"
     "##   #\n"
     "# $. #\n"
     "#    #\n"
     "######",
     "######\n"
     "##...#\n"
     "#....#\n"
     "#....#\n"
     "######"},
    // A frozen pair on goals closes the only way into the lower room, which
    // becomes wall.
    {"room_behind_frozen_pair", "#######\n#@ $ .#\n###*###\n###*###\n#     #\n#######", 1, "(1,2)",
     "(1,3)", "(1,5)",
     "#######\n"
     "## $ .#\n"
     "#######\n"
     "#######\n"
     "#######\n"
     "#######",
     "#######\n"
     "##.gg.#\n"
     "#######\n"
     "#######\n"
     "#######\n"
     "#######"},
    // The player starts at the closed end of a corridor and is walked out of
    // it square by square; the corridor becomes wall behind the player.
    {"player_leaves_dead_end", "#######\n#@  ###\n###   #\n### $.#\n###   #\n#######", 1, "(2,3)",
     "(3,4)", "(3,5)",
     "#######\n"
     "#######\n"
     "###   #\n"
     "### $.#\n"
     "###   #\n"
     "#######",
     "#######\n"
     "#######\n"
     "###...#\n"
     "###...#\n"
     "###...#\n"
     "#######"},
    // The later box is nearer to the goals and goes first; the goals tie and
    // keep square order.
    {"box_order_by_goal_distances", "#######\n#@    #\n# $  .#\n#  $ .#\n#     #\n#######", 1,
     "(1,1)", "(3,3) (2,2)", "(2,5) (3,5)",
     "#######\n"
     "#     #\n"
     "# $  .#\n"
     "#  $ .#\n"
     "#     #\n"
     "#######",
     "#######\n"
     "#.....#\n"
     "#.....#\n"
     "#.....#\n"
     "#.....#\n"
     "#######"},
    // Two corridors: the boxes tie and keep square order, the lower goal is
    // nearer to the boxes and goes first. The dead end right of the lower goal
    // is walled. The upper corridor runs into the last inner column and is no
    // tunnel; the lower one, closed by that new wall, is a tunnel of 4 with a
    // goal: its box and goal squares are gates.
    {"two_corridors", "########\n#@ $  .#\n# ######\n#  $ . #\n########", 1, "(1,1)",
     "(1,3) (3,3)", "(3,5) (1,6)",
     "########\n"
     "#  $  .#\n"
     "# ######\n"
     "#  $ .##\n"
     "########",
     "########\n"
     "#ggggg.#\n"
     "#g######\n"
     "#gtgtg##\n"
     "########"},
    // A corridor of 5 without box or goal: the box rests in its middle.
    {"tunnel_of_five", "############\n#   #####  #\n#@$       .#\n#   #####  #\n############", 1,
     "(1,1)", "(2,2)", "(2,10)",
     "############\n"
     "#   #####  #\n"
     "# $       .#\n"
     "#   #####  #\n"
     "############",
     "############\n"
     "#...#####..#\n"
     "#..gttgttg.#\n"
     "#...#####..#\n"
     "############"},
    // A corridor of 2: its lower square is the resting square. The box
    // closes the top room to the player, who starts below.
    {"tunnel_of_two", "#######\n#   . #\n#  $  #\n### ###\n### ###\n#@    #\n#     #\n#######", 1,
     "(3,3)", "(2,3)", "(1,4)",
     "#######\n"
     "#   . #\n"
     "#  $  #\n"
     "### ###\n"
     "### ###\n"
     "#     #\n"
     "#     #\n"
     "#######",
     "#######\n"
     "#.....#\n"
     "#..g..#\n"
     "###t###\n"
     "###g###\n"
     "#..g..#\n"
     "#.....#\n"
     "#######"},
    // A passage of one square is no tunnel but still a gate.
    {"passage_of_one", "#######\n#@    #\n#  $  #\n### ###\n#  .  #\n#     #\n#######", 1, "(1,1)",
     "(2,3)", "(4,3)",
     "#######\n"
     "#     #\n"
     "#  $  #\n"
     "### ###\n"
     "#  .  #\n"
     "#     #\n"
     "#######",
     "#######\n"
     "#.....#\n"
     "#..g..#\n"
     "###g###\n"
     "#..g..#\n"
     "#.....#\n"
     "#######"},
};

class AnalyseLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AnalyseLevelTest, Outputs) {
    const LevelCase& c = GetParam();
    picture::load(c.level);
    const std::vector<int32_t> input(lv.obstacle_map, lv.obstacle_map + lv.cell_count);
    ASSERT_EQ(analysis::analyse_level(lv, test_queue, lv.obstacle_map, lv.player_square), c.result);
    EXPECT_EQ(std::vector<int32_t>(lv.obstacle_map, lv.obstacle_map + lv.cell_count),
              input);
    if (c.result != 1) return;
    EXPECT_EQ(picture::square_text(lv.start_player_norm), c.player_norm);
    EXPECT_EQ(picture::squares_text(lv.box_squares, lv.box_count), c.box_order);
    EXPECT_EQ(picture::squares_text(lv.goal_squares, lv.box_count), c.goal_order);
    EXPECT_EQ(picture::search_board(), c.board);
    EXPECT_EQ(picture::classes(), c.classes);
}

INSTANTIATE_TEST_SUITE_P(Levels, AnalyseLevelTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyseLevelSolved, AllBoxesOnGoalsInALevelThatDidNotStartSolved) {
    picture::load("######\n#@$ .#\n######");
    int32_t map[board::MAX_CELLS];
    for (int s = 0; s < lv.cell_count; ++s) map[s] = lv.obstacle_map[s];
    map[sq(1, 2)] = 0;
    map[sq(1, 4)] = 2;
    lv.box_count = 5;
    EXPECT_EQ(analysis::analyse_level(lv, test_queue, map, sq(1, 3)), 8);
    EXPECT_EQ(lv.box_count, 0);
}

TEST(AnalyseLevelSets, TwoBoxesInTwoCorridors) {
    // Box 0 is the upper one (bit 1), box 1 the lower (bit 0); goal 0 is the
    // lower goal (bit 1), goal 1 the upper (bit 0). A square keeps its sets
    // only when a box can get there and a goal can be reached from it.
    picture::load("########\n#@ $  .#\n# ######\n#  $ . #\n########");
    ASSERT_EQ(analysis::analyse_level(lv, test_queue, lv.obstacle_map, lv.player_square), 1);
    EXPECT_EQ(picture::masks(lv.square_goal_mask),
              "########\n"
              "#001111#\n"
              "#0######\n"
              "#00222##\n"
              "########");
    EXPECT_EQ(picture::masks(lv.square_box_mask),
              "########\n"
              "#002222#\n"
              "#0######\n"
              "#00111##\n"
              "########");
    // The pairing matrices are left as the second test built them (pruned):
    // goal 0 with box 1, goal 1 with box 0.
    EXPECT_EQ(lv.match_matrix[0][0], 0);
    EXPECT_EQ(lv.match_matrix[0][1], 1);
    EXPECT_EQ(lv.match_matrix[1][0], 1);
    EXPECT_EQ(lv.match_matrix[1][1], 0);
}

TEST(AnalyseLevelSets, DeadSquaresCarryNoSets) {
    // The corridor left of the player is walled as a dead end; the player's
    // own square is floor no box can reach.
    picture::load("########\n#  @$ .#\n########");
    ASSERT_EQ(analysis::analyse_level(lv, test_queue, lv.obstacle_map, lv.player_square), 1);
    EXPECT_EQ(picture::masks(lv.square_goal_mask),
              "########\n"
              "###0111#\n"
              "########");
}

}  // namespace

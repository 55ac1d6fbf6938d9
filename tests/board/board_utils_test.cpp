#include "board/board_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "../support/ascii_board.h"
#include "board/board.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using test_support::load_ascii_board;
using test_support::sq;

namespace {

std::vector<int32_t> board_copy(const int32_t* b) { return std::vector<int32_t>(b, b + lv.cell_count); }

int count_marked(const int32_t* mark, int32_t value) {
    int n = 0;
    for (int i = 0; i < lv.cell_count; ++i) n += mark[i] == value;
    return n;
}

// Two rooms: a 2 x 3 room on the left, a 4 x 3 room with a pillar on the right.
const char* TWO_ROOMS = R"(
#########
#  #    #
# @#  # #
#  #    #
#########)";

}  // namespace

TEST(ReachFill, ReturnsSmallestSquareAndStopsAtEarlierMarks) {
    load_ascii_board(TWO_ROOMS);
    int32_t mark[MAX_CELLS] = {};
    EXPECT_EQ(reach_fill(lv.grid, lv.obstacle_map, mark, sq(3, 7)), sq(1, 4));
    EXPECT_EQ(count_marked(mark, 1), 11);
    EXPECT_EQ(mark[sq(2, 1)], 0);
    // The second room on the same table: the first room's marks stay.
    EXPECT_EQ(reach_fill(lv.grid, lv.obstacle_map, mark, sq(2, 2)), sq(1, 1));
    EXPECT_EQ(count_marked(mark, 1), 17);

    // Column 5 marked beforehand cuts the right room: only columns 6 and 7 fill.
    int32_t cut[MAX_CELLS] = {};
    for (int r = 1; r <= 3; ++r) cut[sq(r, 5)] = 1;
    EXPECT_EQ(reach_fill(lv.grid, lv.obstacle_map, cut, sq(3, 7)), sq(1, 6));
    EXPECT_EQ(count_marked(cut, 1), 3 + 5);
    EXPECT_EQ(cut[sq(2, 4)], 0);
}

TEST(ReachFill, BoxesBlockAndTheStartCountsEvenWhenPreMarked) {
    load_ascii_board(R"(
######
#  $ #
#  # #
######)");
    int32_t mark[MAX_CELLS] = {};
    mark[sq(1, 4)] = 1;
    // The box at (1,3) and the pre-marked start: the fill still leaves the start.
    EXPECT_EQ(reach_fill(lv.grid, lv.obstacle_map, mark, sq(1, 4)), sq(1, 4));
    EXPECT_EQ(mark[sq(2, 4)], 1);
    EXPECT_EQ(mark[sq(1, 3)], 0);
    EXPECT_EQ(mark[sq(1, 2)], 0);
}

TEST(DistanceFill, BreadthFirstDistancePlusOne) {
    load_ascii_board(R"(
#######
#@  $ #
# #   #
#######)");
    int32_t dist[MAX_CELLS];
    for (int i = 0; i < MAX_CELLS; ++i) dist[i] = 77;  // stale values are cleared
    // Reachable: (1,1..3), (2,1), (2,3..5), (1,5); the box at (1,4) blocks.
    EXPECT_EQ(distance_fill(lv.grid, lv.obstacle_map, dist, sq(1, 1)), 8);
    const struct {
        int row, col, dist;
    } cases[] = {
        {1, 1, 1}, {1, 2, 2}, {2, 1, 2}, {1, 3, 3}, {2, 3, 4}, {2, 4, 5},
        {2, 5, 6}, {1, 5, 7}, {1, 4, 0}, {0, 0, 0}, {2, 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(dist[sq(c.row, c.col)], c.dist) << c.row << "," << c.col;
}

TEST(LabelArea, LabelsRegionsOfTheGivenBoard) {
    load_ascii_board(TWO_ROOMS);
    // The given board differs from obstacle_map: the pillar is gone there.
    int32_t board_b[MAX_CELLS];
    for (int i = 0; i < lv.cell_count; ++i) board_b[i] = lv.obstacle_map[i];
    board_b[sq(2, 6)] = 0;
    lv.obstacle_map[sq(2, 4)] = MAP_WALL;  // must not matter
    int32_t label[MAX_CELLS] = {};
    label_area(lv.grid, board_b, label, sq(2, 2), 1);
    label_area(lv.grid, board_b, label, sq(1, 4), 5);
    EXPECT_EQ(count_marked(label, 1), 6);
    EXPECT_EQ(count_marked(label, 5), 12);
    EXPECT_EQ(label[sq(2, 6)], 5);
    EXPECT_EQ(label[sq(2, 4)], 5);
    // A labelled square stops a later fill.
    int32_t fence[MAX_CELLS] = {};
    for (int r = 1; r <= 3; ++r) fence[sq(r, 5)] = 9;
    label_area(lv.grid, board_b, fence, sq(1, 4), 2);
    EXPECT_EQ(count_marked(fence, 2), 3);
}

// A level kept apart from the loaded one, as a search that holds its own
// copy keeps it: its board, its goals and a grid over them.
struct OwnLevel {
    Grid grid;
    int32_t goals[MAX_CELLS];
    int32_t map[MAX_CELLS];
    int player;
};

void capture(OwnLevel& own) {
    std::memcpy(own.goals, lv.goal_map, sizeof(int32_t) * lv.cell_count);
    std::memcpy(own.map, lv.obstacle_map, sizeof(int32_t) * lv.cell_count);
    own.grid = make_grid(lv.board_width, lv.board_height, own.goals);
    own.player = lv.player_square;
}

// Fills, freeze tests and push and pull lists of every box: through the grid
// `g`, or through the loaded level's own grid when g is null.
std::vector<int> answers(const Grid* g, int32_t* map, int player) {
    std::vector<int> out;
    int32_t mark[MAX_CELLS] = {};
    out.push_back(g ? reach_fill(*g, map, mark, player) : reach_fill(lv.grid, map, mark, player));
    out.push_back(count_marked(mark, 1));
    int32_t dist[MAX_CELLS];
    out.push_back(g ? distance_fill(*g, map, dist, player) : distance_fill(lv.grid, map, dist, player));
    int32_t sides[MAX_CELLS], squares[4 * MAX_CELLS], links[4 * MAX_CELLS];
    for (int s = 0; s < (g ? g->cells : lv.cell_count); ++s) {
        if (map[s] != MAP_BOX) continue;
        out.push_back(s);
        out.push_back(g ? check_frozen_box(*g, map, s) : check_frozen_box(lv.grid, map, s));
        out.push_back(g ? box_push_reach(*g, map, sides, s, player, squares, links)
                        : box_push_reach(lv.grid, map, sides, s, player, squares, links));
        out.push_back(g ? box_pull_reach(*g, map, sides, s, player, squares, links)
                        : box_pull_reach(lv.grid, map, sides, s, player, squares, links));
        out.push_back(g ? box_first_move(*g, map, mark, s, 0) : box_first_move(lv.grid, map, mark, s, 0));
    }
    return out;
}

// The operations read the geometry and the goals from the grid they are given
// alone: through a copy's grid, with another level of another width loaded,
// they answer what they answered through the level's own grid.
TEST(GridOperations, FollowTheirGridNotTheLoadedLevel) {
    const char* const pictures[] = {
        TWO_ROOMS,
        R"(
######
#*$  #
#  . #
#@  $#
######)",
    };
    const char* const elsewhere = R"(
############
#@ $     . #
############)";
    for (const char* picture : pictures) {
        load_ascii_board(picture);
        OwnLevel own;
        capture(own);
        const std::vector<int> at_home = answers(nullptr, lv.obstacle_map, lv.player_square);
        load_ascii_board(elsewhere);
        ASSERT_NE(lv.board_width, own.grid.width);
        EXPECT_EQ(answers(&own.grid, own.map, own.player), at_home) << picture;
    }
}

TEST(CheckFrozenBox, FreezeCases) {
    const struct {
        const char* name;
        const char* level;
        int row, col;
        int expected;
    } cases[] = {
        {"corner off goal", "#####\n#$  #\n#   #\n#####", 1, 1, 1},
        {"corner on goal", "#####\n#*  #\n#   #\n#####", 1, 1, 2},
        {"pair on goals against a wall", "######\n# ** #\n#    #\n######", 1, 2, 2},
        {"pair, the other off its goal", "######\n# *$ #\n#    #\n######", 1, 2, 1},
        {"pair, this one off its goal", "######\n# $* #\n#    #\n######", 1, 3, 1},
        {"free vertical axis", "#####\n#   #\n#$  #\n#   #\n#####", 2, 1, 0},
        {"free horizontal axis", "#####\n#   #\n# $ #\n#####", 2, 2, 0},
        {"two in a line along a wall", "#####\n#   #\n#$  #\n#$  #\n#   #\n#####", 2, 1, 1},
        {"leaning on a movable box", "######\n#    #\n##$  #\n# $  #\n#    #\n######", 2, 2, 0},
        {"pair in open floor", "######\n#    #\n# $$ #\n#    #\n######", 2, 2, 0},
        {"square of four boxes", "######\n#    #\n# ** #\n# *$ #\n#    #\n######", 2, 2, 1},
    };
    for (const auto& c : cases) {
        load_ascii_board(c.level);
        const auto before = board_copy(lv.obstacle_map);
        EXPECT_EQ(check_frozen_box(lv.grid, lv.obstacle_map, sq(c.row, c.col)), c.expected) << c.name;
        EXPECT_EQ(board_copy(lv.obstacle_map), before) << c.name;
    }
}

namespace {

// A 3 x 3 room with the box in the middle and the player on its left.
const char* SMALL_ROOM = R"(
#####
#   #
#@$ #
#   #
#####)";

struct Listed {
    int row, col, link_row, link_col;
};

void expect_list(int count, const int32_t* squares, const int32_t* links,
                 const std::vector<Listed>& want) {
    ASSERT_EQ(count, static_cast<int>(want.size()));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(squares[i], sq(want[i].row, want[i].col)) << "entry " << i;
        EXPECT_EQ(links[i], sq(want[i].link_row, want[i].link_col)) << "entry " << i;
    }
}

}  // namespace

TEST(BoxPushReach, ListsStatesBreadthFirstWithSideSets) {
    load_ascii_board(SMALL_ROOM);
    const auto before = board_copy(lv.obstacle_map);
    int32_t sides[MAX_CELLS];
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    for (int i = 0; i < MAX_CELLS; ++i) sides[i] = 99;
    const int n = box_push_reach(lv.grid, lv.obstacle_map, sides, sq(2, 2), sq(2, 1), squares, links);
    expect_list(n, squares, links,
                {{2, 2, 2, 1}, {3, 2, 2, 2}, {2, 1, 2, 2}, {1, 2, 2, 2}, {2, 3, 2, 2},
                 {3, 1, 3, 2}, {3, 3, 3, 2}, {1, 1, 2, 1}, {1, 3, 1, 2}});
    const struct {
        int row, col, sides;
    } want_sides[] = {{2, 2, 15}, {3, 2, 11}, {2, 1, 7}, {1, 2, 14}, {2, 3, 13},
                      {3, 1, 3},  {3, 3, 9},  {1, 1, 6}, {1, 3, 12}, {0, 0, 0}};
    for (const auto& w : want_sides) EXPECT_EQ(sides[sq(w.row, w.col)], w.sides) << w.row << "," << w.col;
    EXPECT_EQ(board_copy(lv.obstacle_map), before);
}

TEST(BoxPushReach, CorridorListsSquaresInPushOrder) {
    load_ascii_board(R"(
########
#@$    #
########)");
    int32_t sides[MAX_CELLS];
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    const int n = box_push_reach(lv.grid, lv.obstacle_map, sides, sq(1, 2), sq(1, 1), squares, links);
    expect_list(n, squares, links,
                {{1, 2, 1, 1}, {1, 3, 1, 2}, {1, 4, 1, 3}, {1, 5, 1, 4}, {1, 6, 1, 5}});
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(sides[sq(1, c)], 8);
}

TEST(BoxPushReach, PlayerWalledOffFromEverySideGivesNothing) {
    load_ascii_board(R"(
#######
#@#   #
###$  #
#     #
#######)");
    const auto before = board_copy(lv.obstacle_map);
    int32_t sides[MAX_CELLS] = {};
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    EXPECT_EQ(box_push_reach(lv.grid, lv.obstacle_map, sides, sq(2, 3), sq(1, 1), squares, links), 0);
    EXPECT_EQ(box_pull_reach(lv.grid, lv.obstacle_map, sides, sq(2, 3), sq(1, 1), squares, links), 0);
    EXPECT_EQ(board_copy(lv.obstacle_map), before);
}

TEST(BoxPushReachUnrecorded, WorksOnTheGivenBoardWithoutStartSides) {
    load_ascii_board(SMALL_ROOM);
    int32_t board_b[MAX_CELLS];
    for (int i = 0; i < lv.cell_count; ++i) board_b[i] = lv.obstacle_map[i];
    lv.obstacle_map[sq(3, 2)] = MAP_WALL;  // must not matter
    int32_t sides[MAX_CELLS];
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    const int n = box_push_reach_unrecorded(lv.grid, board_b, sides, sq(2, 2), sq(2, 1), squares, links);
    expect_list(n, squares, links,
                {{2, 2, 2, 1}, {3, 2, 2, 2}, {2, 1, 2, 2}, {1, 2, 2, 2}, {2, 3, 2, 2},
                 {3, 1, 3, 2}, {3, 3, 3, 2}, {1, 1, 2, 1}, {1, 3, 1, 2}});
    EXPECT_EQ(sides[sq(2, 2)], 0);  // the box never comes back to its start
    EXPECT_EQ(sides[sq(3, 2)], 11);
    EXPECT_EQ(board_b[sq(2, 2)], MAP_BOX);
}

TEST(BoxPushReachUnrecorded, StartSquareRevisitedListsOnlyNewSides) {
    // In a 4 x 4 room the box can come back to its start square; with the
    // start sides unrecorded it is listed again from the first side that
    // reaches it, while the plain fill never lists it twice with a side it
    // started with.
    load_ascii_board(R"(
######
#    #
# $  #
#@   #
#    #
######)");
    int32_t board_b[MAX_CELLS];
    for (int i = 0; i < lv.cell_count; ++i) board_b[i] = lv.obstacle_map[i];
    int32_t sides_a[MAX_CELLS], sides_b[MAX_CELLS];
    int32_t sq_a[4 * MAX_CELLS], sq_b[4 * MAX_CELLS];
    int32_t ln_a[4 * MAX_CELLS], ln_b[4 * MAX_CELLS];
    const int s = sq(2, 2);
    const int na = box_push_reach(lv.grid, lv.obstacle_map, sides_a, s, sq(3, 1), sq_a, ln_a);
    const int nb = box_push_reach_unrecorded(lv.grid, board_b, sides_b, s, sq(3, 1), sq_b, ln_b);
    int back_a = 0, back_b = 0;
    for (int i = 1; i < na; ++i) back_a += sq_a[i] == s;
    for (int i = 1; i < nb; ++i) back_b += sq_b[i] == s;
    EXPECT_EQ(sides_a[s], 15);
    EXPECT_EQ(back_a, 0);
    EXPECT_GT(back_b, 0);
    EXPECT_NE(sides_b[s], 0);
    EXPECT_EQ(nb, na + back_b);
}

TEST(BoxPullReach, PullsWithThePlayerSteppingBack) {
    load_ascii_board(SMALL_ROOM);
    lv.obstacle_map[sq(2, 2)] = 0;
    lv.obstacle_map[sq(1, 1)] = MAP_BOX;
    const auto before = board_copy(lv.obstacle_map);
    int32_t sides[MAX_CELLS];
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    const int n = box_pull_reach(lv.grid, lv.obstacle_map, sides, sq(1, 1), sq(2, 2), squares, links);
    // Links are the player's square after each pull.
    expect_list(n, squares, links, {{1, 1, 2, 2}, {1, 2, 1, 3}, {2, 1, 3, 1}, {2, 2, 3, 2}});
    EXPECT_EQ(sides[sq(1, 1)], 6);
    EXPECT_EQ(sides[sq(1, 2)], 14);
    EXPECT_EQ(sides[sq(2, 1)], 7);
    EXPECT_EQ(sides[sq(2, 2)], 15);
    EXPECT_EQ(sides[sq(3, 3)], 0);
    EXPECT_EQ(board_copy(lv.obstacle_map), before);

    int32_t count_sides[MAX_CELLS];
    EXPECT_EQ(box_pull_reach_count(lv.grid, lv.obstacle_map, count_sides, sq(1, 1), sq(2, 2)), 4);
    for (int i = 0; i < lv.cell_count; ++i) EXPECT_EQ(count_sides[i], sides[i]) << i;
}

TEST(BoxPullReach, CorridorStopsWhereThePlayerCannotStepBack) {
    load_ascii_board(R"(
#######
#   @$#
#######)");
    int32_t sides[MAX_CELLS];
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    const int n = box_pull_reach(lv.grid, lv.obstacle_map, sides, sq(1, 5), sq(1, 4), squares, links);
    expect_list(n, squares, links, {{1, 5, 1, 4}, {1, 4, 1, 3}, {1, 3, 1, 2}, {1, 2, 1, 1}});
    EXPECT_EQ(sides[sq(1, 1)], 0);
    EXPECT_EQ(box_pull_reach_count(lv.grid, lv.obstacle_map, sides, sq(1, 5), sq(1, 4)), 4);
}

namespace {

using Matrix = int32_t[64][64];

void set_matrix(Matrix& m, const std::vector<std::vector<int>>& rows) {
    std::memset(m, 0, sizeof m);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) m[i][j] = rows[i][j];
}

}  // namespace

TEST(MatchingFeasible, Cases) {
    const struct {
        const char* name;
        std::vector<std::vector<int>> rows;
        int expected;
    } cases[] = {
        {"two rows, one shared single column", {{1, 0}, {1, 0}}, 0},
        {"diagonal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
        {"row of zeros", {{1, 1}, {0, 0}}, 0},
        {"column of zeros", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, 0},
        {"three rows on two columns", {{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}}, 0},
        {"tight pair of rows", {{1, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 0}}, 1},
        {"full", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1},
        {"empty", {}, 1},
    };
    for (const auto& c : cases) {
        Matrix m;
        set_matrix(m, c.rows);
        EXPECT_EQ(matching_feasible(m, static_cast<int>(c.rows.size()), 0), c.expected) << c.name;
    }
}

// The bit-row forms answer as the matrix form on random matrices of every
// size and density, both answers met.
TEST(MatchingFeasible, RowsAsBitsAnswerAsTheMatrix) {
    std::mt19937_64 rng(7);
    int feasible = 0, blocked = 0;
    for (int round = 0; round < 3000; ++round) {
        const int k = 1 + static_cast<int>(rng() % 64);
        const int density = 1 + static_cast<int>(rng() % 8);  // in eighths
        Matrix m;
        std::memset(m, 0, sizeof m);
        uint64_t rows[64];
        for (int i = 0; i < k; ++i) {
            rows[i] = rng();  // bits past k stay random: they are ignored
            for (int j = 0; j < 64; ++j) {
                const bool on = static_cast<int>(rng() % 8) < density;
                if (j < k) {
                    rows[i] = on ? rows[i] | uint64_t{1} << j : rows[i] & ~(uint64_t{1} << j);
                    m[i][j] = on ? 1 : 0;
                }
            }
        }
        const int want = matching_feasible(m, k, 0);
        ASSERT_EQ(matching_feasible_rows(rows, k), want) << "round " << round;
        // Rows and columns kept row by row, as the searches keep them.
        uint64_t kept[64] = {}, cols[64] = {};
        for (int i = 0; i < k; ++i) {
            const uint64_t used = k == 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
            matching_set_row(kept, cols, i, rng() & used);
            matching_set_row(kept, cols, i, rows[i] & used);
        }
        ASSERT_EQ(matching_feasible_lines(kept, cols, k), want) << "round " << round;
        uint64_t made[64] = {};
        matching_columns(kept, made, k);
        for (int j = 0; j < k; ++j) ASSERT_EQ(made[j], cols[j]) << "round " << round << " column " << j;
        (want != 0 ? feasible : blocked) += 1;
    }
    EXPECT_GT(feasible, 100);
    EXPECT_GT(blocked, 100);
}

TEST(MatchingFeasible, ColumnSweepFindsWhatRowsHide) {
    // Columns 0 to 2 can only take rows 0 and 1, whose rows are too wide for
    // the row sweep; rows 2 to 5 all differ. Only the column sweep sees it.
    Matrix m;
    set_matrix(m, {{1, 1, 1, 1, 1, 1},
                   {1, 1, 1, 1, 1, 1},
                   {0, 0, 0, 1, 1, 0},
                   {0, 0, 0, 0, 1, 1},
                   {0, 0, 0, 1, 0, 1},
                   {0, 0, 0, 1, 1, 1}});
    EXPECT_EQ(matching_feasible(m, 6, 0), 0);
    m[5][2] = 1;  // now column 2 has a row of its own
    EXPECT_EQ(matching_feasible(m, 6, 0), 1);
}

TEST(MatchingFeasible, PruneClearsEntriesNoPairingCanUse) {
    Matrix m;
    set_matrix(m, {{1, 1, 0}, {1, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(matching_feasible(m, 3, 0), 1);
    // Without pruning the matrix is left alone.
    EXPECT_EQ(m[0][0], 1);
    EXPECT_EQ(m[2][0], 1);
    EXPECT_EQ(m[2][1], 1);
    EXPECT_EQ(matching_feasible(m, 3, 1), 1);
    const int want[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], want[i][j]) << i << "," << j;
}

TEST(MatchingFeasible, UsesAllSixtyFourRows) {
    Matrix m;
    std::memset(m, 0, sizeof m);
    for (int i = 0; i < 64; ++i) {
        m[i][i] = 1;
        m[i][(i + 1) % 64] = 1;
    }
    EXPECT_EQ(matching_feasible(m, 64, 0), 1);
    // Rows 62 and 63 both reduced to column 63.
    m[62][62] = 0;
    m[63][0] = 0;
    EXPECT_EQ(matching_feasible(m, 64, 0), 0);
}

TEST(BoxesGoalsMatchable, ReadsTheGivenBoxList) {
    set_geometry(lv, 10, 10);
    int32_t mask[MAX_CELLS] = {};
    int32_t boxes[3];
    mask[11] = 0b011;  // goals 0 and 1
    mask[12] = 0b001;
    mask[13] = 0b101;
    mask[14] = 0b001;
    boxes[0] = 11;
    boxes[1] = 12;
    boxes[2] = 13;
    EXPECT_EQ(boxes_goals_matchable(mask, boxes, 3), 1);
    boxes[2] = 14;  // two boxes now need goal 0 alone
    EXPECT_EQ(boxes_goals_matchable(mask, boxes, 3), 0);
    // Bits at or above count are ignored.
    mask[14] = 0b1000;
    EXPECT_EQ(boxes_goals_matchable(mask, boxes, 3), 0);
    boxes[0] = 13;
    boxes[2] = 11;
    EXPECT_EQ(boxes_goals_matchable(mask, boxes, 3), 1);
}

// Masks read straight into bit rows give the matrix test's answer: random sparse
// masks (fixed seed) for every box count up to 32.
TEST(BoxesGoalsMatchable, EqualsTheMatrixTest) {
    set_geometry(lv, 10, 10);
    int32_t mask[MAX_CELLS] = {};
    int32_t boxes[32];
    int32_t m[64][64];
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int feasible = 0, infeasible = 0;
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + round % 32;
        for (int i = 0; i < count; ++i) {
            boxes[i] = 11 + i;
            // Two or three random goal bits per box, some of them at or above count;
            // in every other round each box also has a goal of its own.
            uint32_t bits = round % 2 == 0 ? 1u << i : 0u;
            for (int b = 0; b < 2 + static_cast<int>(next() >> 31); ++b) bits |= 1u << (next() >> 16) % (count + 2) % 32;
            mask[11 + i] = static_cast<int32_t>(bits);
            for (int j = 0; j < count; ++j) m[i][j] = static_cast<int32_t>(bits >> j & 1);
        }
        const int want = matching_feasible(m, count, 0);
        ASSERT_EQ(boxes_goals_matchable(mask, boxes, count), want) << "round " << round;
        (want ? feasible : infeasible) += 1;
    }
    EXPECT_GT(feasible, 100);
    EXPECT_GT(infeasible, 100);
}

// The first-move answer against the lists themselves: for every box and every
// player square of boards with boxes against walls, in corners, in rows and in
// corridors, it is 1 exactly when the push (pull) list has an entry after its start.
TEST(BoxFirstMove, AnswersWhetherTheListGoesBeyondItsStart) {
    const char* boards[] = {R"(
#########
#$ #  $ #
#  $$ # #
# #  $  #
#$  #  $#
##  $ ###
#########)",
                            R"(
########
#   #  #
# $$$  #
##   # #
#  $ $ #
#  # $ #
########)"};
    static int32_t reach[MAX_CELLS], sides[MAX_CELLS];
    static int32_t squares[4 * MAX_CELLS], links[4 * MAX_CELLS];
    int yes = 0, no = 0;
    for (const char* picture : boards) {
        load_ascii_board(picture);
        for (int s = 0; s < lv.cell_count; ++s) {
            if (lv.obstacle_map[s] != MAP_BOX) continue;
            for (int q = 0; q < lv.cell_count; ++q) {
                if (lv.obstacle_map[q] != MAP_FREE) continue;
                std::memset(reach, 0, sizeof(reach));
                reach_fill(lv.grid, lv.obstacle_map, reach, q);
                for (int pull = 0; pull < 2; ++pull) {
                    const int count = pull ? box_pull_reach(lv.grid, lv.obstacle_map, sides, s, q, squares, links)
                                           : box_push_reach(lv.grid, lv.obstacle_map, sides, s, q, squares, links);
                    const int got = box_first_move(lv.grid, lv.obstacle_map, reach, s, pull);
                    EXPECT_EQ(got, count > 1 ? 1 : 0) << "box " << s << " player " << q << " pull " << pull;
                    (got ? yes : no) += 1;
                }
            }
        }
    }
    EXPECT_GT(yes, 100);
    EXPECT_GT(no, 100);
}

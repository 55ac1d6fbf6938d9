#include "search_b/cluster_b.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board_utils.h"
#include "grid_fixture.h"
#include "run/control.h"
#include "search_b/lifted_areas.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;
using search_b_test::load_grid;
using search_b_test::tb;
using search_b_test::sq;

namespace {

class ClusterB : public search_b_test::ArenaTest {
protected:
    void SetUp() override {
        allow_search();
        tb().goal_room_mode = 0;
    }
    void TearDown() override { run::stop_flag.store(0); }
    void load(const std::vector<std::string>& rows) {
        load_grid(rows);
        tb().reset_node_store();
    }
};

// Three boxes over a closed pocket; pushing the middle one down is the only
// push that is not frozen at once, and it opens nothing.
const std::vector<std::string> kDeadPocket = {"#######",
                                              "#     #",
                                              "##$$$##",
                                              "##   ##",
                                              "#######"};

// The closed-area test as it was first written: every floor area of the board
// labelled up front, the player's area 1.
int whole_board_closed_test(int t, int o) {
    int32_t labels[MAX_CELLS];
    std::memset(labels, 0, sizeof(labels));
    label_area(tb().grid, tb().search_map_b, labels, o, 1);
    int32_t next = 2;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (tb().search_map_b[s] == MAP_FREE && labels[s] == 0) label_area(tb().grid, tb().search_map_b, labels, s, next++);
    }
    int32_t areas[8];
    int area_count = 0;
    for (int k = 0; k < 8; ++k) {
        const int q = t + lv.ring_offset[k];
        if (tb().search_map_b[q] != MAP_FREE || labels[q] == 1) continue;
        bool known = false;
        for (int i = 0; i < area_count; ++i) known = known || areas[i] == labels[q];
        if (!known) areas[area_count++] = labels[q];
    }
    for (int i = 0; i < area_count; ++i) {
        const ClusterAnswer r = tb().cluster_search_b(o, labels, areas[i], -1);
        if (r == ClusterAnswer::Dead) return 1;
        if (r == ClusterAnswer::Crowded) areas[i] = 0;
    }
    for (int i = 0; i < area_count; ++i) {
        const int32_t u = areas[i];
        if (u == 0) continue;
        int32_t partners[B_MAX_PARTNERS];
        int partner_count = 0;
        for (int j = 0; j < tb().box_count_b && partner_count < B_MAX_PARTNERS; ++j) {
            const int b = tb().box_squares_b[j];
            bool touches = false;
            for (int k = 0; k < 8 && !touches; ++k) touches = labels[b + lv.ring_offset[k]] == u;
            if (!touches) continue;
            for (int k = 0; k < 8 && partner_count < B_MAX_PARTNERS; ++k) {
                const int q = b + lv.ring_offset[k];
                const int32_t l = labels[q];
                if (tb().search_map_b[q] != MAP_FREE || l == 1 || l == u) continue;
                bool known = false;
                for (int m = 0; m < partner_count; ++m) known = known || partners[m] == l;
                if (!known) partners[partner_count++] = l;
            }
        }
        for (int m = 0; m < partner_count; ++m) {
            if (tb().cluster_search_b(o, labels, u, partners[m]) == ClusterAnswer::Dead) return 1;
        }
    }
    return 0;
}

// Boards with pockets, rooms cut off by boxes and areas sharing border boxes.
const std::vector<std::vector<std::string>> kClosedAreaBoards = {
    {"##########",
     "#   #    #",
     "# $ # $$ #",
     "#    $   #",
     "### ## ###",
     "#  $   $ #",
     "# ## #   #",
     "#    # $ #",
     "##########"},
    {"#########",
     "#   #   #",
     "# $ $ $ #",
     "##$#$####",
     "#   $ . #",
     "# # # # #",
     "#  $$  .#",
     "#########"},
    {"########",
     "#  #   #",
     "# $$$  #",
     "## . $##",
     "##   ###",
     "# $ $  #",
     "#  ##  #",
     "########"},
};

// Every box of every board moved to every square of its lifted area with the
// player next to it: the bounded tests (player's area filled, or read off the
// lifted areas of either walk, or gated on the player's reach) answer as the
// whole-board labelling does.
TEST_F(ClusterB, BoundedLabellingAnswersAsTheWholeBoard) {
    int dead = 0, compared = 0;
    std::vector<std::vector<std::string>> boards = kClosedAreaBoards;
    for (const auto& rows : search_b_test::random_boards(8)) boards.push_back(rows);
    for (const auto& rows : boards) {
        load(rows);
        for (int j = 0; j < tb().box_count_b; ++j) {
            const int g = tb().box_squares_b[j];
            int first_free = 0;
            while (tb().search_map_b[first_free] != MAP_FREE) ++first_free;
            for (int walk = 0; walk < 2; ++walk) {
                for (int t = 0; t < lv.cell_count; ++t) {
                    for (int d = 0; d < 4; ++d) {
                        // Lifted areas of the board without the box, as the expansion walks them.
                        if (walk == 0) {
                            tb().search_map_b[g] = MAP_FREE;
                            tb().walk_lifted_areas();
                        } else {
                            tb().label_node_areas(first_free);
                            tb().search_map_b[g] = MAP_FREE;
                            tb().walk_lifted_box_area(g);
                        }
                        const int o = t - lv.dir_offset[d];
                        const bool move = tb().search_map_b[t] == MAP_FREE && t != g &&
                                          tb().search_map_b[o] == MAP_FREE && tb().lifted.label[t] != 0 &&
                                          tb().lifted.label[o] == tb().lifted.label[t];
                        if (!move) {
                            tb().search_map_b[g] = MAP_BOX;
                            continue;
                        }
                        tb().box_squares_b[j] = t;
                        tb().search_map_b[t] = MAP_BOX;
                        tb().reset_node_store();
                        const int expected = whole_board_closed_test(t, o);
                        tb().reset_node_store();
                        const int filled = tb().cluster_test_closed_b(t, o);
                        tb().reset_node_store();
                        const int lifted_answer = tb().cluster_test_closed_lifted_b(t, o);
                        // The gated test on its own fill and on a caller's reach.
                        int32_t reach[MAX_CELLS];
                        std::memset(reach, 0, sizeof(reach));
                        reach_fill(lv.grid, tb().search_map_b, reach, o);
                        tb().reset_node_store();
                        const int given_reach = tb().cluster_test_b(t, o, reach);
                        tb().reset_node_store();
                        const int own_reach = tb().cluster_test_b(t, o);
                        tb().search_map_b[t] = MAP_FREE;
                        tb().box_squares_b[j] = g;
                        tb().search_map_b[g] = MAP_BOX;
                        ASSERT_EQ(filled, expected) << "box " << g << " to " << t << " player " << o;
                        ASSERT_EQ(lifted_answer, expected)
                            << "box " << g << " to " << t << " player " << o << " walk " << walk;
                        ASSERT_EQ(own_reach, given_reach) << "box " << g << " to " << t << " player " << o;
                        if (given_reach != 0) {
                            ASSERT_EQ(given_reach, expected);
                        }
                        dead += expected;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(dead, 0);
    EXPECT_GT(compared - dead, 0);
}

// The answers of a run of closed-area tests on one table, never emptied in
// between, for every box of the board moved to every square next to which
// the player can stand; twice over, so that the second round meets every
// first position of the first again.
std::vector<int> answers_on_one_table() {
    std::vector<int> answers;
    tb().reset_node_store();
    for (int round = 0; round < 2; ++round) {
        for (int j = 0; j < tb().box_count_b; ++j) {
            const int g = tb().box_squares_b[j];
            tb().search_map_b[g] = MAP_FREE;
            for (int t = 0; t < lv.cell_count; ++t) {
                for (int d = 0; d < 4; ++d) {
                    const int o = t - lv.dir_offset[d];
                    if (tb().search_map_b[t] != MAP_FREE || tb().search_map_b[o] != MAP_FREE) continue;
                    tb().box_squares_b[j] = t;
                    tb().search_map_b[t] = MAP_BOX;
                    answers.push_back(tb().cluster_test_closed_b(t, o));
                    tb().search_map_b[t] = MAP_FREE;
                }
            }
            tb().box_squares_b[j] = g;
            tb().search_map_b[g] = MAP_BOX;
        }
    }
    return answers;
}

// The memo of splits hands back what the splits would have been: the same
// answers, test for test, with it and without it, as it is read again and
// again over one table.
TEST_F(ClusterB, MemoOfSplitsChangesNoAnswer) {
    auto* const memo = &tb().cluster_memo_b;
    int dead = 0, open = 0;
    for (const auto& rows : kClosedAreaBoards) {
        load(rows);
        // A level set up for the searches has its instance use the memo.
        ASSERT_EQ(tb().cluster_b.memo, memo);
        const std::vector<int> with_memo = answers_on_one_table();
        tb().cluster_b.memo = nullptr;
        const std::vector<int> without = answers_on_one_table();
        tb().cluster_b.memo = memo;
        ASSERT_EQ(with_memo, without);
        for (const int a : with_memo) (a == 1 ? dead : open) += 1;
    }
    EXPECT_GT(dead, 0);
    EXPECT_GT(open, 0);
}

TEST_F(ClusterB, AnswersZeroWithoutSearchingWhenNoClosedFloorTouchesTheBox) {
    load({"#######",
          "#     #",
          "#  $  #",
          "#     #",
          "#######"});
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(2, 2)), 0);
    EXPECT_EQ(tb().generation_counter_b(), 0);
}

TEST_F(ClusterB, AreaBorderedOnlyByBoxesOnGoalsIsFreeAtOnce) {
    load({"#######",
          "#     #",
          "##***##",
          "##   ##",
          "#######"});
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(1, 3)), 0);
    EXPECT_EQ(tb().generation_counter_b(), 0);
}

TEST_F(ClusterB, DeadAreaIsCachedOnTheRootOfTheTest) {
    load(kDeadPocket);
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(1, 3)), 1);
    EXPECT_EQ(tb().generation_counter_b(), 1);
    // The search stored more than its root, so the last store is not the root;
    // the verdict must still be found at the root by the next test.
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(1, 3)), 1);
    EXPECT_EQ(tb().generation_counter_b(), 1);
    tb().reset_node_store();
    EXPECT_EQ(tb().generation_counter_b(), 0);
    for (uint32_t i = 0; i < B_CLUSTER_TABLE_SLOTS; ++i) ASSERT_EQ(tb().cluster_table_b()[i].player, 0) << i;
}

TEST_F(ClusterB, AStopRequestLeavesTheAreaUnproven) {
    load(kDeadPocket);
    run::stop_flag.store(2);
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(1, 3)), 0);
    run::stop_flag.store(0);
    EXPECT_EQ(tb().cluster_test_b(sq(2, 3), sq(1, 3)), 1);
}

TEST_F(ClusterB, AreaBorderedByMoreThanTwelveBoxesIsSkipped) {
    // A row of boxes nobody can reach closes a pocket: dead with twelve boxes,
    // beyond the test with thirteen.
    const struct {
        int boxes;
        int answer;
    } cases[] = {{12, 1}, {13, 0}};
    for (const auto& c : cases) {
        const std::string wall(c.boxes + 4, '#');
        load({wall, wall, "##" + std::string(c.boxes, '$') + "##", "##" + std::string(c.boxes, ' ') + "##", wall,
              "#" + std::string(c.boxes + 2, ' ') + "#", wall});
        EXPECT_EQ(tb().cluster_test_b(sq(2, 2), sq(5, 1)), c.answer) << c.boxes << " boxes";
    }
}

TEST_F(ClusterB, GoalRoomModeRefusesPushesThatFreezeABoxOnAGoal) {
    // The box can open its pocket only by going into the goal corner.
    const std::vector<std::string> rows = {"######",
                                           "#  ###",
                                           "# $.##",
                                           "## ###",
                                           "######"};
    const int answers[2] = {0, 1};
    for (int mode = 0; mode < 2; ++mode) {
        load(rows);
        tb().goal_room_mode = mode;
        EXPECT_EQ(tb().cluster_test_b(sq(2, 2), sq(2, 1)), answers[mode]) << "mode " << mode;
    }
}

TEST_F(ClusterB, PartnerListStopsAtTwelveLabels) {
    // Five boxes on goals close area u (rows 4-5); each has three one-square
    // pockets (up, right, left). The thirteenth partner of u, the pocket above
    // the fifth box, also touches a box off its goal that nothing can move.
    load({"#####################",
          "##################$##",
          "## ### ### ### ### ##",
          "# * # * # * # * # * #",
          "## ### ### ### ### ##",
          "#                   #",
          "#####################",
          "#                   #",
          "#####################"});
    const int t = sq(3, 2), o = sq(7, 1);
    EXPECT_EQ(tb().cluster_test_b(t, o), 0);

    // The pair left out is dead indeed.
    int32_t labels[MAX_CELLS];
    std::memset(labels, 0, sizeof(labels));
    label_area(tb().grid, tb().search_map_b, labels, o, 1);
    int32_t next = 2;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (tb().search_map_b[s] == MAP_FREE && labels[s] == 0) label_area(tb().grid, tb().search_map_b, labels, s, next++);
    }
    EXPECT_EQ(tb().cluster_search_b(o, labels, labels[sq(4, 2)], labels[sq(2, 18)]), ClusterAnswer::Dead);
}

}  // namespace

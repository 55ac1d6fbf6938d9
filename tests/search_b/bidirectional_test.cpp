#include "search_b/bidirectional.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/analysis.h"
#include "board/parser.h"
#include "board/solution.h"
#include "driver/orchestration.h"
#include "grid_fixture.h"
#include "run/control.h"
#include "search_b/thread_b.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;
using search_b_test::kThreeBoxes;
using search_b_test::sq;
using search_b_test::tb;

namespace {

class Bidirectional : public search_b_test::ArenaTest {
protected:
    void SetUp() override {
        allow_search();
        tb().node_limit = NODE_LIMIT;
        tb().phase_switch_nodes = PHASE_SWITCH_NODES;
    }
    void TearDown() override {
        tb().node_limit = NODE_LIMIT;
        tb().phase_switch_nodes = PHASE_SWITCH_NODES;
    }

    // Parses and prepares a level as the orchestration does before the threads start.
    static void prepare(const std::string& text) {
        ASSERT_EQ(parse_level(lv, text.data(), text.size(), 1), STATUS_OK);
        ASSERT_EQ(driver::prepare_level(), 1);
    }

    // Replays the handover through the solution builder and checks the text.
    static bool handover_solves() {
        return tb().write_solution_text() == 1;
    }

    static bool no_box_on_search_map() {
        for (int s = 0; s < lv.cell_count; ++s) {
            if (tb().search_map_b[s] == MAP_BOX) return false;
        }
        return true;
    }
};

TEST_F(Bidirectional, OneBoxMoveIsSolvedAtTheFirstForwardLevel) {
    prepare("########\n"
            "#      #\n"
            "# @ $ .#\n"
            "#      #\n"
            "########\n");
    ASSERT_EQ(tb().final_region_count, 1);
    EXPECT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED);
    ASSERT_EQ(tb().box_move_count, 1);
    EXPECT_EQ(tb().box_move_from[0], sq(2, 4));
    EXPECT_EQ(tb().box_move_to[0], sq(2, 6));
    // Only first-level nodes were stored: the solved position and the children of the start.
    EXPECT_EQ(tb().solution_node, nullptr);
    EXPECT_TRUE(handover_solves());
}

TEST_F(Bidirectional, VerdictsAreTrue) {
    // 8 for any position with every box on a goal, whatever the player's
    // region; 7 only when the forward side generated every position the start
    // leads to; 9 when a dry side proves nothing.
    struct Case {
        const char* name;
        const char* level;
        int status;
    } cases[] = {
        {"one push, player left in a small room",
         "########\n"
         "###   ##\n"
         "###   ##\n"
         "#@$.####\n"
         "########\n",
         STATUS_SOLVED},
        {"three moves, no final region",
         "#######\n"
         "#     #\n"
         "# ### #\n"
         "#.$@$.#\n"
         "#######\n",
         STATUS_SOLVED},
        {"one push in a corridor",
         "######\n"
         "#@ $.#\n"
         "######\n",
         STATUS_SOLVED},
        {"two boxes that block each other",
         "######\n"
         "# .# #\n"
         "# $$@#\n"
         "#  . #\n"
         "######\n",
         STATUS_UNSOLVABLE},
        {"box stuck behind a box in a tunnel",
         "##########\n"
         "#@$  $ ..#\n"
         "##########\n",
         STATUS_NO_SOLUTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.level);
        EXPECT_EQ(status_code(tb().run_method_b()), c.status) << c.name;
        if (c.status == STATUS_SOLVED) {
            EXPECT_TRUE(handover_solves()) << c.name;
        }
        EXPECT_TRUE(no_box_on_search_map()) << c.name;
    }
}

TEST_F(Bidirectional, SolvesALevelFromEitherSide) {
    // Forward side alone, then with an early hand-over to the pulling side.
    for (const int32_t phase_switch : {PHASE_SWITCH_NODES, 2}) {
        prepare(kThreeBoxes);
        tb().phase_switch_nodes = phase_switch;
        EXPECT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED) << phase_switch;
        EXPECT_EQ(tb().solution_node != nullptr, phase_switch == 2) << "met by the pulling side";
        EXPECT_GT(tb().box_move_count, 1);
        EXPECT_TRUE(handover_solves()) << phase_switch;
    }
}

TEST_F(Bidirectional, HandoverIsCheckedOnTheStartPosition) {
    prepare(kThreeBoxes);
    ASSERT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED);
    ASSERT_GT(tb().box_move_count, 1);
    EXPECT_EQ(tb().box_moves_solve_level(), 1);
    const int count = tb().box_move_count;
    const int16_t last_to = tb().box_move_to[count - 1];
    const int16_t last_player = tb().box_move_player[count - 1];

    // Without its last move the list leaves a box off its goal.
    tb().box_move_count = count - 1;
    EXPECT_EQ(tb().box_moves_solve_level(), 0);
    tb().box_move_count = count;
    // A box cannot be pushed into a wall.
    tb().box_move_to[count - 1] = 0;
    EXPECT_EQ(tb().box_moves_solve_level(), 0);
    tb().box_move_to[count - 1] = last_to;
    // The player must end in the region the last push leaves it in; a wall never is.
    tb().box_move_player[count - 1] = static_cast<int16_t>(lv.cell_count - 1);
    EXPECT_EQ(tb().box_moves_solve_level(), 0);
    tb().box_move_player[count - 1] = last_player;
    EXPECT_EQ(tb().box_moves_solve_level(), 1);
}

TEST_F(Bidirectional, NodeLimitLeavesNoBoxOnTheSearchBoard) {
    prepare(kThreeBoxes);
    tb().node_limit = 3;
    EXPECT_EQ(status_code(tb().run_method_b()), STATUS_NO_SOLUTION);
    EXPECT_TRUE(no_box_on_search_map());
}

TEST_F(Bidirectional, ABoxMovedBackToItsSquareWithThePlayerElsewhereIsANode) {
    // The box fills the door between the two rooms. To reach the goal it goes
    // right, and the player comes round through the door and pushes it back:
    // on the way the box stands on its own square with the player in the right
    // room, which is a state of its own, stored before the solving move.
    prepare("########\n"
            "#  #   #\n"
            "#.@$   #\n"
            "#  #   #\n"
            "########\n");
    EXPECT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED);
    ASSERT_EQ(tb().box_move_count, 1);
    EXPECT_EQ(tb().box_move_from[0], sq(2, 3));
    EXPECT_EQ(tb().box_move_to[0], sq(2, 1));
    tb().box_squares_b[0] = sq(2, 3);
    tb().search_map_b[sq(2, 3)] = MAP_BOX;
    const SearchNode* node = tb().find_node(sq(1, 4));
    tb().search_map_b[sq(2, 3)] = MAP_FREE;
    ASSERT_NE(node->player, 0);
    EXPECT_EQ(node->tag, 2);
    EXPECT_EQ(node->boxes[0], sq(2, 3));
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_TRUE(handover_solves());
}

TEST_F(Bidirectional, EveryBoxOfAnExpansionIsTestedAgainstTheExpandedNodesReach) {
    // Box 1 (row 3) has its last child on the goal at (3,5), which cuts the
    // player off from box 2 in the lower room (box 2 on its goal, so the cut is
    // no deadlock). Box 2 must still be expanded: in the start position the
    // player reaches it round box 1 through row 2. Box 0 in the top row keeps
    // box 1's push from solving the level, which would end the expansion.
    search_b_test::load_grid({"########",
                              "#    $.#",
                              "#    ###",
                              "#  $ . #",
                              "###### #",
                              "#  *   #",
                              "#      #",
                              "########"});
    tb().player_square = sq(3, 1);
    tb().final_region_count = 0;
    tb().node_limit = 0;  // keep the children of the start only
    status_code(tb().run_method_b());
    bool cutting_child = false, lower_child = false;
    for (int32_t i = 0; i < tb().nodes_used; ++i) {
        const SearchNode& x = tb().node_table[i];
        if (x.parent != nullptr) continue;
        cutting_child = cutting_child || (x.boxes[1] == sq(3, 5) && x.boxes[2] == sq(5, 3));
        lower_child = lower_child || (x.boxes[1] == sq(3, 3) && x.boxes[2] != sq(5, 3));
    }
    EXPECT_TRUE(cutting_child);
    EXPECT_TRUE(lower_child);
}

// The recorders, on hand-made chains over a hand-drawn board.
class Recorders : public Bidirectional {
protected:
    void SetUp() override {
        Bidirectional::SetUp();
        search_b_test::load_grid({"########",
                                  "#      #",
                                  "# $ $  #",
                                  "#      #",
                                  "########"});
        for (int s = 0; s < lv.cell_count; ++s) tb().replay_map_b[s] = lv.obstacle_map[s];
        tb().box_move_count = 0;
        std::memset(nodes, 0, sizeof(nodes));
    }
    SearchNode* node(int i, int box0, int box1, int player, int moved, SearchNode* parent) {
        SearchNode* x = &nodes[i];
        x->boxes[0] = static_cast<int16_t>(box0);
        x->boxes[1] = static_cast<int16_t>(box1);
        x->player = static_cast<int16_t>(player);
        x->moved_box = static_cast<int8_t>(moved);
        x->parent = parent;
        return x;
    }
    SearchNode nodes[5];
};

TEST_F(Recorders, ForwardPathIsRecordedRootFirstWithALoopMove) {
    const int a = sq(2, 2), b = sq(2, 4);
    SearchNode* first = node(0, sq(1, 2), b, sq(1, 1), 0, nullptr);
    SearchNode* loop = node(1, sq(1, 2), b, sq(3, 5), 1, first);  // box 1 went round and back
    SearchNode* last = node(2, sq(1, 2), sq(2, 6), sq(1, 1), 1, loop);
    ASSERT_EQ(tb().record_forward_path(last), 1);
    ASSERT_EQ(tb().box_move_count, 3);
    const int expected[3][3] = {{sq(1, 2), sq(1, 1), a}, {b, sq(3, 5), b}, {sq(2, 6), sq(1, 1), b}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tb().box_move_to[i], expected[i][0]) << i;
        EXPECT_EQ(tb().box_move_player[i], expected[i][1]) << i;
        EXPECT_EQ(tb().box_move_from[i], expected[i][2]) << i;
    }
    EXPECT_EQ(tb().replay_player_b, sq(1, 1));
    EXPECT_EQ(tb().replay_map_b[sq(2, 6)], MAP_BOX);
    EXPECT_EQ(tb().replay_map_b[b], MAP_FREE);
}

TEST_F(Recorders, BoxFrozenIntoAWallIsNotTakenForTheMovedBox) {
    // The box on the left became a wall for the search but is a box in the replay.
    tb().search_map_b[sq(1, 1)] = MAP_WALL;
    tb().replay_map_b[sq(1, 1)] = MAP_BOX;
    SearchNode* x = node(0, sq(3, 2), sq(2, 4), sq(1, 2), 0, nullptr);
    ASSERT_EQ(tb().record_forward_path(x), 1);
    EXPECT_EQ(tb().box_move_from[0], sq(2, 2));
    EXPECT_EQ(tb().box_move_to[0], sq(3, 2));
}

TEST_F(Recorders, MoveThatDoesNotFitOrCannotBeDeterminedFails) {
    SearchNode* x = node(0, sq(3, 2), sq(2, 4), sq(1, 2), 0, nullptr);
    tb().box_move_count = MAX_BOX_MOVES;
    EXPECT_EQ(tb().record_forward_path(x), 0);
    tb().box_move_count = 0;
    // Two boxes differ from the replayed position: no single box move.
    SearchNode* both = node(1, sq(3, 2), sq(3, 4), sq(1, 2), 1, nullptr);
    EXPECT_EQ(tb().record_forward_path(both), 0);
    EXPECT_EQ(tb().box_move_count, 0);
    // A box appears with none gone: no from-square can be named.
    tb().replay_map_b[sq(2, 2)] = MAP_FREE;
    EXPECT_EQ(tb().record_forward_path(x), 0);
}

TEST_F(Recorders, BackwardChainReadsForwardsDownToTheSolvedRoot) {
    // Pulls from the solved root: box 0 from (3,2) to (2,2), then box 0 round
    // and back to (2,2), then box 1 from (2,5) to (2,4), meeting the forward
    // side in the start position. The root's moved_box is one past the list.
    SearchNode* root = node(0, sq(3, 2), sq(2, 5), sq(1, 1), 2, nullptr);
    SearchNode* pulled = node(1, sq(2, 2), sq(2, 5), sq(1, 1), 0, root);
    SearchNode* loop = node(2, sq(2, 2), sq(2, 5), sq(3, 1), 0, pulled);
    tb().solution_node = node(3, sq(2, 2), sq(2, 4), sq(1, 1), 1, loop);
    ASSERT_EQ(tb().record_backward_chain(), 1);
    ASSERT_EQ(tb().box_move_count, 3);
    const int expected[3][3] = {
        {sq(2, 5), sq(3, 1), sq(2, 4)}, {sq(2, 2), sq(1, 1), sq(2, 2)}, {sq(3, 2), sq(1, 1), sq(2, 2)}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tb().box_move_to[i], expected[i][0]) << i;
        EXPECT_EQ(tb().box_move_player[i], expected[i][1]) << i;
        EXPECT_EQ(tb().box_move_from[i], expected[i][2]) << i;
    }
    tb().solution_node = nullptr;
}

}  // namespace

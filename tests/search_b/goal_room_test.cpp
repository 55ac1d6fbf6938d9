#include "search_b/goal_room.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../bench/goal_room_levels.h"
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
using search_b_test::load_grid;
using search_b_test::tb;
using search_b_test::sq;

namespace {

class GoalRoom : public search_b_test::ArenaTest {
protected:
    void SetUp() override {
        allow_search();
        tb().node_limit = NODE_LIMIT;
        tb().goal_room_mode = 1;
    }
    void TearDown() override {
        run::stop_flag.store(0);
        tb().node_limit = NODE_LIMIT;
        tb().goal_room_mode = 0;
    }

    // Parses and prepares a level as the orchestration does before the threads start.
    static void prepare(const char* text) {
        ASSERT_EQ(parse_level(lv, text, std::strlen(text), 1), STATUS_OK);
        ASSERT_EQ(driver::prepare_level(), 1);
    }

    // Replays the handover through the solution builder and checks the text.
    static bool handover_solves() {
        return tb().write_solution_text() == 1;
    }

    // A grid of thread B's tables with an empty node store and no stage state.
    static void load(const std::vector<std::string>& rows) {
        load_grid(rows);
        tb().reset_node_store();
        std::memset(tb().room_exit, 0, sizeof(tb().room_exit));
        std::memset(tb().room_distance, 0, sizeof(tb().room_distance));
        std::memset(tb().fixed_start_box, 0, sizeof(tb().fixed_start_box));
        std::memset(tb().delivered, 0, sizeof(tb().delivered));
        tb().stage_square_count = 0;
        tb().plan_length = 0;
        tb().plan_index = 0;
        tb().stage_mode = 0;
    }

    // Stores the state on box_squares_b as a node with its boxes on search_map_b.
    static SearchNode* store(int player, int moved, int present, SearchNode* parent) {
        tb().put_state_boxes();
        SearchNode* slot = tb().find_partial_node(player, present);
        EXPECT_EQ(slot->player, 0);
        tb().fill_room_node(slot, player, moved, present, parent);
        ++tb().node_count;
        tb().lift_state_boxes();
        return slot;
    }

    static PlanEntry entry(std::vector<int> boxes, int player) {
        PlanEntry e{};
        int present = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            e.boxes[i] = static_cast<int16_t>(boxes[i]);
            if (boxes[i] != 0) ++present;
        }
        e.player = static_cast<int16_t>(player);
        e.present = static_cast<int8_t>(present);
        return e;
    }

    static bool holds_box(const SearchNode* x, int s) {
        for (int i = 0; i < tb().box_count_b; ++i) {
            if (x->boxes[i] == s) return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------------------
// Whole searches

TEST_F(GoalRoom, BenchLevelsChooseTheGoalRoomSearchAndAreSolved) {
    // Stages each level's plan takes; the last two reach the full room only
    // after several one-box stages.
    const int stages[] = {1, 1, 1, 3, 4};
    static_assert(sizeof(stages) / sizeof(stages[0]) == bench::goal_room_level_count);
    for (int k = 0; k < bench::goal_room_level_count; ++k) {
        const bench::GoalRoomLevel& level = bench::goal_room_levels[k];
        prepare(level.text);
        EXPECT_EQ(tb().choose_method_b(), METHOD_GOAL_ROOM) << level.name;
        int32_t prepared_map[MAX_CELLS];
        std::memcpy(prepared_map, tb().search_map_b, sizeof(int32_t) * lv.cell_count);

        EXPECT_EQ(status_code(tb().goal_room_search()), STATUS_SOLVED) << level.name;
        EXPECT_EQ(tb().stage_count, stages[k]) << level.name;
        EXPECT_TRUE(handover_solves()) << level.name;
        // The working board is left as the preparation made it.
        EXPECT_EQ(std::memcmp(prepared_map, tb().search_map_b, sizeof(int32_t) * lv.cell_count), 0) << level.name;
        // Thread B's own check of the moves passes: no second search runs.
        EXPECT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED) << level.name;
        EXPECT_EQ(tb().nodes_searched_b, tb().goal_room_nodes) << level.name;
    }
}

TEST_F(GoalRoom, SecondRunGivesTheSameSolution) {
    prepare(bench::goal_room_levels[4].text);
    ASSERT_EQ(status_code(tb().goal_room_search()), STATUS_SOLVED);
    const std::vector<int16_t> to(tb().box_move_to, tb().box_move_to + tb().box_move_count);
    const std::vector<int16_t> from(tb().box_move_from, tb().box_move_from + tb().box_move_count);
    const std::vector<int16_t> player(tb().box_move_player, tb().box_move_player + tb().box_move_count);
    const int64_t nodes = tb().goal_room_nodes;

    ASSERT_EQ(status_code(tb().goal_room_search()), STATUS_SOLVED);
    EXPECT_EQ(tb().goal_room_nodes, nodes);
    EXPECT_EQ(std::vector<int16_t>(tb().box_move_to, tb().box_move_to + tb().box_move_count), to);
    EXPECT_EQ(std::vector<int16_t>(tb().box_move_from, tb().box_move_from + tb().box_move_count), from);
    EXPECT_EQ(std::vector<int16_t>(tb().box_move_player, tb().box_move_player + tb().box_move_count), player);
}

TEST_F(GoalRoom, QuickFailureLeavesTheTimeToTheBidirectionalSearch) {
    // Two goals in the top corners, each with a box below it. The stuck-region
    // flag is set by hand, so that thread B picks the goal-room search; it
    // fails at once, and the bidirectional search solves the level.
    prepare("#######\n"
            "#.   .#\n"
            "# $ $ #\n"
            "#  @  #\n"
            "#######\n");
    tb().stuck_region_flag = 1;
    ASSERT_EQ(tb().choose_method_b(), METHOD_GOAL_ROOM);
    ASSERT_EQ(status_code(tb().goal_room_search()), STATUS_NO_SOLUTION);

    EXPECT_EQ(status_code(tb().run_method_b()), STATUS_SOLVED);
    EXPECT_EQ(tb().goal_room_mode, 0);
    EXPECT_EQ(tb().nodes_searched_b, tb().goal_room_nodes + tb().node_count);
    EXPECT_GT(tb().node_count, 0);
    EXPECT_TRUE(handover_solves());

    // Stopped, the goal-room search ends with 10 and nothing runs after it.
    run::stop_flag.store(2);
    EXPECT_EQ(status_code(tb().run_method_b()), STATUS_TIME_UP);
    EXPECT_EQ(tb().nodes_searched_b, tb().goal_room_nodes);
}

TEST_F(GoalRoom, StopRequestAndNodeLimitEndTheSearch) {
    prepare(bench::goal_room_levels[3].text);
    run::stop_flag.store(2);
    EXPECT_EQ(status_code(tb().goal_room_search()), STATUS_TIME_UP);
    run::stop_flag.store(0);
    // The unpacking stores the solved room and a few states, then meets the limit.
    tb().node_limit = 3;
    EXPECT_EQ(status_code(tb().goal_room_search()), STATUS_NO_SOLUTION);
    EXPECT_EQ(tb().plan_length, 0);
}

TEST_F(GoalRoom, PlayerStartingInAWalledDeadEndStartsOnItsWayOut) {
    // The analysis walls the corridor the player starts in and moves the player
    // out of it; the stages start where the corridor meets the room.
    prepare("###########\n"
            "###       #\n"
            "#@        #\n"
            "###   #   #\n"
            "#### . .###\n"
            "#### ...###\n"
            "###### ####\n"
            "###       #\n"
            "### $ $ $ #\n"
            "###  $ $  #\n"
            "###       #\n"
            "###########\n");
    ASSERT_EQ(tb().search_map_b[tb().player_square], MAP_WALL);
    ASSERT_EQ(tb().choose_method_b(), METHOD_GOAL_ROOM);
    EXPECT_EQ(status_code(tb().goal_room_search()), STATUS_SOLVED);
    EXPECT_TRUE(handover_solves());
}

// ---------------------------------------------------------------------------
// Room tables

TEST_F(GoalRoom, RoomExitsLieOutsideTheFinishedRoom) {
    // door-block: goals (4,3) (4,5) (5,3) (5,4) (5,5), the door (6,4) below them.
    prepare(bench::goal_room_levels[2].text);
    ASSERT_EQ(tb().final_region_count, 1);
    tb().mark_room_exits();
    // Pulled down through the door, the box below the free middle square
    // reaches the door and the start area with its boxes.
    EXPECT_EQ(tb().room_exit[sq(6, 4)], 1);
    EXPECT_EQ(tb().room_exit[sq(7, 4)], 1);
    EXPECT_EQ(tb().room_exit[sq(8, 4)], 1);  // a start box stands here
    for (int s = 0; s < lv.cell_count; ++s) {
        if (lv.goal_map[s] != 0) {
            EXPECT_EQ(tb().room_exit[s], 0) << s;
        }
    }
    // The end region (the room above the goals) holds no exit.
    for (int col = 1; col <= 7; ++col) EXPECT_EQ(tb().room_exit[sq(1, col)], 0) << col;
}

TEST_F(GoalRoom, FixedStartBoxesCanNeverBeReachedByAPush) {
    // x: floor on which no box can stand. (1,1) has only such neighbours,
    // (3,6) has one open side with a wall behind it; the other two boxes can
    // be pushed back onto their squares.
    load({"########",
          "#$x $ ##",
          "#x    ##",
          "#  $# $#",
          "########"});
    tb().fill_fixed_start_boxes();
    EXPECT_EQ(tb().fixed_start_box[sq(1, 1)], 1);
    EXPECT_EQ(tb().fixed_start_box[sq(3, 6)], 1);
    EXPECT_EQ(tb().fixed_start_box[sq(1, 4)], 0);
    EXPECT_EQ(tb().fixed_start_box[sq(3, 3)], 0);
}

TEST_F(GoalRoom, RoomDistancesCountFromTheGoalsOverBoxSquares) {
    load({"#######",
          "#.    #",
          "#.   x#",
          "#######"});
    tb().box_count_b = 2;
    tb().goal_squares_b[0] = sq(1, 1);
    tb().goal_squares_b[1] = sq(2, 1);
    tb().final_region_seeds[0] = sq(1, 2);
    tb().measure_room();
    const struct {
        int row, col, distance;
    } cases[] = {{1, 2, 1}, {2, 2, 1}, {1, 3, 2}, {2, 4, 3}, {1, 5, 4}, {2, 5, 0}, {1, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(tb().room_distance[sq(c.row, c.col)], c.distance) << c.row << "," << c.col;
    EXPECT_DOUBLE_EQ(tb().room_weight, 44.0 / 4 / 2);
}

TEST_F(GoalRoom, RoomWithoutSquaresNextToTheGoalsWeighsNothing) {
    load({"#######",
          "#.x   #",
          "#.x   #",
          "#######"});
    tb().box_count_b = 2;
    tb().goal_squares_b[0] = sq(1, 1);
    tb().goal_squares_b[1] = sq(2, 1);
    tb().final_region_seeds[0] = sq(1, 3);
    tb().room_weight = 1.0;
    tb().measure_room();
    EXPECT_EQ(tb().room_weight, 0.0);
    for (int s = 0; s < lv.cell_count; ++s) EXPECT_EQ(tb().room_distance[s], 0) << s;
}

// ---------------------------------------------------------------------------
// Unpacking

// Four boxes in a two-row room: (2,3) can be pulled onto the exit (2,2), (2,6)
// only once (2,3) is gone, (1,1) stands on an exit, and (1,7) is walled in.
const std::vector<std::string> kTakeOut = {"#########",
                                           "#$    #$#",
                                           "#  $  $##",
                                           "#########"};

void set_take_out_state() {
    tb().box_squares_b[0] = sq(2, 6);
    tb().box_squares_b[1] = sq(2, 3);
    tb().box_squares_b[2] = sq(1, 7);
    tb().box_squares_b[3] = sq(1, 1);
    tb().room_exit[sq(2, 2)] = 1;
    tb().room_exit[sq(1, 1)] = 1;
}

TEST_F(GoalRoom, TakeOutRepeatsItsPassWhileBoxesLeave) {
    load(kTakeOut);
    set_take_out_state();
    EXPECT_EQ(tb().take_out_boxes(sq(1, 4), 4), 1);
    EXPECT_EQ(tb().box_squares_b[0], 0);
    EXPECT_EQ(tb().box_squares_b[1], 0);
    EXPECT_EQ(tb().box_squares_b[2], sq(1, 7));
    EXPECT_EQ(tb().box_squares_b[3], 0);
    EXPECT_EQ(tb().search_map_b[sq(2, 6)], MAP_FREE);
    EXPECT_EQ(tb().search_map_b[sq(1, 1)], MAP_FREE);
    EXPECT_EQ(tb().search_map_b[sq(1, 7)], MAP_BOX);
    EXPECT_EQ(tb().search_map_b[0], MAP_WALL);
}

TEST_F(GoalRoom, UnpackingTakesOutBeforeItPullsAndEndsOnFixedBoxes) {
    load(kTakeOut);
    set_take_out_state();
    SearchNode* r = store(sq(1, 2), 4, 4, nullptr);
    ASSERT_EQ(tb().unpack_expand(r), Step::Expanded);
    // One child: the state with three boxes taken out, queued at 58 - 1.
    EXPECT_EQ(tb().node_count, 2);
    EXPECT_EQ(tb().goal_room_top, 57);
    SearchNode* child = tb().room_pop();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tb().room_pop(), nullptr);
    EXPECT_EQ(child->tag, 1);
    EXPECT_EQ(child->moved_box, 4);
    EXPECT_EQ(child->parent, r);
    EXPECT_EQ(child->boxes[2], sq(1, 7));
    EXPECT_EQ(child->boxes[0] | child->boxes[1] | child->boxes[3], 0);
    for (int s = 0; s < lv.cell_count; ++s) EXPECT_NE(tb().search_map_b[s], MAP_BOX) << s;
    EXPECT_EQ(tb().search_map_b[0], MAP_WALL);

    // With the walled-in box on a fixed start square the same step ends the unpacking.
    load(kTakeOut);
    set_take_out_state();
    tb().fixed_start_box[sq(1, 7)] = 1;
    r = store(sq(1, 2), 4, 4, nullptr);
    ASSERT_EQ(tb().unpack_expand(r), Step::Solved);
    ASSERT_NE(tb().solution_node, nullptr);
    EXPECT_EQ(tb().solution_node->tag, 1);
}

TEST_F(GoalRoom, PlanSkipsTheEmptyStateAndRefusesOverlongChains) {
    static SearchNode chain[MAX_PLAN_ENTRIES + 1];
    tb().box_count_b = 1;
    for (int i = 0; i <= MAX_PLAN_ENTRIES; ++i) {
        chain[i] = SearchNode{};
        chain[i].boxes[0] = static_cast<int16_t>(100 + i);
        chain[i].player = static_cast<int16_t>(10 + i);
        chain[i].tag = 1;
        chain[i].parent = i > 0 ? &chain[i - 1] : nullptr;
    }
    // Three nodes, the last with its box taken out: the plan starts at its parent.
    chain[2].boxes[0] = 0;
    chain[2].tag = 0;
    tb().solution_node = &chain[2];
    ASSERT_TRUE(tb().build_plan());
    ASSERT_EQ(tb().plan_length, 2);
    EXPECT_EQ(tb().plan[0].boxes[0], 101);
    EXPECT_EQ(tb().plan[0].player, 11);
    EXPECT_EQ(tb().plan[1].boxes[0], 100);
    EXPECT_EQ(tb().plan[1].present, 1);

    chain[2].boxes[0] = 102;
    tb().solution_node = &chain[MAX_PLAN_ENTRIES - 1];
    ASSERT_TRUE(tb().build_plan());
    EXPECT_EQ(tb().plan_length, MAX_PLAN_ENTRIES);
    tb().solution_node = &chain[MAX_PLAN_ENTRIES];
    EXPECT_FALSE(tb().build_plan());
}

// ---------------------------------------------------------------------------
// Stage setup

// Two boxes, two goals at (1,1) and (1,2); (2,1) is an exit below them.
const std::vector<std::string> kStageSetup = {"#########",
                                              "#..     #",
                                              "#  $ $  #",
                                              "#       #",
                                              "#########"};

TEST_F(GoalRoom, FirstStageSkipsAnEntryWhoseBoxesNeverMoved) {
    load(kStageSetup);
    tb().room_exit[sq(2, 1)] = 1;
    tb().plan[0] = entry({sq(2, 3), 0}, sq(1, 1));
    tb().plan[1] = entry({sq(2, 3), sq(1, 1)}, sq(1, 2));
    tb().plan_length = 2;
    tb().setup_stage();
    EXPECT_EQ(tb().delivered[sq(2, 3)], 1);
    EXPECT_EQ(tb().plan_index, 2);
    EXPECT_EQ(tb().stage_target_player, sq(1, 2));
    EXPECT_EQ(tb().stage_mode, 2);
    ASSERT_EQ(tb().stage_square_count, 1);
    EXPECT_EQ(tb().stage_squares[0], sq(1, 1));
}

TEST_F(GoalRoom, LaterStageWithAsManyBoxesAsDeliveredMovesOneBox) {
    load(kStageSetup);
    tb().stage_mode = 1;
    tb().stage_squares[0] = sq(1, 1);
    tb().stage_square_count = 1;
    tb().delivered[sq(2, 3)] = 1;
    tb().plan[0] = entry({sq(1, 2), sq(1, 1)}, sq(1, 3));
    tb().plan_length = 1;
    tb().setup_stage();
    // (2,3) is released and its box goes to (1,2); the full entry makes it the last stage.
    ASSERT_EQ(tb().stage_square_count, 1);
    EXPECT_EQ(tb().stage_squares[0], sq(1, 2));
    EXPECT_EQ(tb().delivered[sq(2, 3)], 0);
    EXPECT_EQ(tb().delivered[sq(1, 1)], 1);
    EXPECT_EQ(tb().stage_mode, 2);
    EXPECT_EQ(tb().plan_index, 1);
}

TEST_F(GoalRoom, LaterStageOnTheDeliveredBoxesHasNoSquares) {
    load(kStageSetup);
    tb().stage_mode = 1;
    tb().stage_squares[0] = sq(1, 1);
    tb().stage_square_count = 1;
    tb().delivered[sq(2, 3)] = 1;
    tb().plan[0] = entry({sq(2, 3), sq(1, 1)}, sq(1, 2));
    tb().plan_length = 1;
    tb().setup_stage();
    EXPECT_EQ(tb().stage_square_count, 0);
    EXPECT_EQ(tb().delivered[sq(2, 3)], 1);
    EXPECT_EQ(tb().delivered[sq(1, 1)], 1);
    EXPECT_EQ(tb().stage_target_player, sq(1, 2));
    EXPECT_EQ(tb().stage_mode, 2);
}

TEST_F(GoalRoom, StageSquaresFollowThePullOutOrderAndCountOnlyPlacedBoxes) {
    // B (1,3) stands between the exits and A (1,4) on its goal; C (3,2) is
    // walled in and can never be pulled out.
    load({"##########",
          "#   .    #",
          "##########",
          "#  #######",
          "##########"});
    tb().box_count_b = 3;
    tb().room_exit[sq(1, 1)] = 1;
    tb().room_exit[sq(1, 2)] = 1;
    tb().room_distance[sq(1, 3)] = 3;
    tb().room_distance[sq(3, 2)] = 1;
    tb().order_stage_squares(entry({sq(1, 3), sq(1, 4), sq(3, 2)}, sq(1, 1)));
    ASSERT_EQ(tb().stage_square_count, 2);
    EXPECT_EQ(tb().stage_squares[0], sq(1, 3));
    EXPECT_EQ(tb().stage_squares[1], sq(1, 4));
}

// ---------------------------------------------------------------------------
// Stage search

const std::vector<std::string> kOpenRoom = {"#########",
                                            "#       #",
                                            "#       #",
                                            "#       #",
                                            "#########"};

TEST_F(GoalRoom, StagePriorityFillsFromTheDeepestSquare) {
    load(kOpenRoom);
    tb().final_region_seeds[0] = sq(1, 1);
    tb().stage_squares[0] = sq(2, 4);  // shallow
    tb().stage_squares[1] = sq(2, 6);  // deepest
    tb().stage_square_count = 2;
    tb().stage_target_player = sq(1, 1);
    tb().build_stage_map();
    const struct {
        std::vector<int> boxes;
        int target;
        int priority;
    } cases[] = {
        {{sq(2, 4), sq(2, 6)}, sq(1, 1), STAGE_DONE_PRIORITY},
        {{sq(2, 4), sq(2, 6)}, 0, 2 + 4},                   // target player on a wall
        {{sq(2, 6), sq(3, 1)}, sq(1, 1), 1 + 4},            // shallow square still empty
        {{sq(2, 4), sq(2, 6), sq(1, 7)}, sq(1, 1), 0 + 4},  // a stray box next to the deepest
        {{sq(2, 4), sq(2, 6), sq(1, 2), sq(2, 1)}, sq(1, 1), 2 + 3},  // target corner closed off
    };
    for (const auto& c : cases) {
        tb().box_count_b = static_cast<int>(c.boxes.size());
        for (int i = 0; i < tb().box_count_b; ++i) tb().box_squares_b[i] = c.boxes[i];
        tb().stage_target_player = c.target;
        tb().put_state_boxes();
        EXPECT_EQ(tb().stage_priority(sq(3, 7)), c.priority) << c.boxes.size() << " boxes, target " << c.target;
        tb().lift_state_boxes();
    }
}

// Two boxes, A (2,2) and B (2,6), in an open room.
const std::vector<std::string> kTwoBoxes = {"#########",
                                            "#       #",
                                            "# $   $ #",
                                            "#       #",
                                            "#########"};

TEST_F(GoalRoom, ExpansionSkipsTheBoxThatMadeTheNodeByItsSquare) {
    load(kTwoBoxes);
    tb().final_region_seeds[0] = sq(1, 1);
    tb().stage_squares[0] = sq(1, 7);  // the target, nearer to B: B sorts first
    tb().stage_square_count = 1;
    tb().stage_target_player = 0;  // never in the player's region: no stage completes
    tb().build_stage_map();
    tb().box_squares_b[0] = sq(2, 2);
    tb().box_squares_b[1] = sq(2, 6);
    tb().room_push(store(sq(1, 1), 0, 2, nullptr), 0);  // made by a move of A
    ASSERT_EQ(tb().expand_stage(), Step::Expanded);
    int children = 0;
    for (const SearchNode* x = tb().room_pop(); x != nullptr; x = tb().room_pop()) {
        ++children;
        EXPECT_EQ(x->boxes[1], sq(2, 2)) << "A stays, listed after B";
        EXPECT_NE(x->boxes[0], sq(2, 6));
        EXPECT_EQ(x->moved_box, 0);
    }
    EXPECT_GT(children, 0);
}

TEST_F(GoalRoom, ExpansionWithEveryStageSquareFilledKeepsTheBoxOrder) {
    load(kTwoBoxes);
    tb().final_region_seeds[0] = sq(1, 1);
    tb().stage_squares[0] = sq(2, 2);  // holds A: no target square, A is locked
    tb().stage_square_count = 1;
    tb().stage_target_player = 0;
    tb().build_stage_map();
    tb().box_squares_b[0] = sq(2, 6);
    tb().box_squares_b[1] = sq(2, 2);
    tb().room_push(store(sq(1, 1), 2, 2, nullptr), 0);
    ASSERT_EQ(tb().expand_stage(), Step::Expanded);
    const int corners[] = {sq(1, 1), sq(1, 7), sq(3, 1), sq(3, 7)};
    int children = 0;
    for (const SearchNode* x = tb().room_pop(); x != nullptr; x = tb().room_pop()) {
        ++children;
        EXPECT_EQ(x->boxes[1], sq(2, 2));
        // Every stop is put to the freeze test: no box ends in a corner.
        for (const int c : corners) EXPECT_NE(x->boxes[0], c);
    }
    EXPECT_GT(children, 0);
}

TEST_F(GoalRoom, StageRootThatCompletesItsStageGoesStraightToTheTail) {
    // A box in the door between two rooms; the player starts on the left, at
    // the end of a corridor that the analysis walls.
    prepare("#########\n"
            "#   #   #\n"
            "# . $   #\n"
            "#   #   #\n"
            "## ######\n"
            "##@######\n"
            "#########\n");
    ASSERT_EQ(tb().final_region_count, 1);
    ASSERT_EQ(tb().search_map_b[tb().player_square], MAP_WALL);
    std::memset(tb().room_exit, 0, sizeof(tb().room_exit));
    std::memset(tb().room_distance, 0, sizeof(tb().room_distance));
    tb().room_exit[sq(2, 5)] = 1;
    for (int s = 0; s < lv.cell_count; ++s) tb().replay_map_b[s] = lv.obstacle_map[s];
    tb().replay_player_b = tb().player_square;
    tb().box_move_count = 0;
    tb().stage_count = 0;
    // Door box with the player left, the same with the player right, solved.
    tb().plan[0] = entry({sq(2, 4)}, sq(1, 1));
    tb().plan[1] = entry({sq(2, 4)}, sq(1, 5));
    tb().plan[2] = entry({sq(2, 2)}, sq(1, 1));
    tb().plan_length = 3;

    ASSERT_EQ(status_code(tb().run_stages()), STATUS_SOLVED);
    EXPECT_EQ(tb().stage_count, 1);
    ASSERT_EQ(tb().box_move_count, 2);
    // The box goes round a loop so that the player gets to the right.
    EXPECT_EQ(tb().box_move_from[0], sq(2, 4));
    EXPECT_EQ(tb().box_move_to[0], sq(2, 4));
    EXPECT_EQ(tb().box_move_player[0], sq(1, 5));
    EXPECT_EQ(tb().box_move_from[1], sq(2, 4));
    EXPECT_EQ(tb().box_move_to[1], sq(2, 2));
    EXPECT_TRUE(handover_solves());
}

TEST_F(GoalRoom, RecordedMovesIgnoreWallSquaresAndRefuseTwoBoxChanges) {
    load(kTwoBoxes);
    for (int s = 0; s < lv.cell_count; ++s) tb().replay_map_b[s] = lv.obstacle_map[s];
    // A box frozen on its goal: a wall to the search, a box in the replayed position.
    tb().search_map_b[sq(1, 7)] = MAP_WALL;
    tb().replay_map_b[sq(1, 7)] = MAP_BOX;
    tb().box_move_count = 0;

    SearchNode root{}, child{}, jump{};
    root.boxes[0] = static_cast<int16_t>(sq(2, 2));
    root.boxes[1] = static_cast<int16_t>(sq(2, 6));
    child = root;
    child.boxes[0] = static_cast<int16_t>(sq(2, 3));
    child.moved_box = 0;
    child.player = static_cast<int16_t>(sq(1, 1));
    child.parent = &root;
    ASSERT_EQ(tb().record_stage_path(&child), 1);
    ASSERT_EQ(tb().box_move_count, 1);
    EXPECT_EQ(tb().box_move_from[0], sq(2, 2));
    EXPECT_EQ(tb().box_move_to[0], sq(2, 3));
    EXPECT_EQ(tb().replay_player_b, sq(1, 1));

    jump = child;
    jump.boxes[0] = static_cast<int16_t>(sq(3, 3));
    jump.boxes[1] = static_cast<int16_t>(sq(3, 6));
    jump.parent = &child;
    child.parent = nullptr;
    EXPECT_EQ(tb().record_stage_path(&jump), 0);
}

}  // namespace

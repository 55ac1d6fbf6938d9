// The incremental solve's own parts on hand-drawn levels: the macro move list,
// the forward search's move generation and restart, the open-list prune by
// the inner check's nodes, and the cycle set-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "../support/ascii_board.h"
#include "analysis/analysis.h"
#include "board/board.h"
#include "board/solution.h"
#include "run/control.h"
#include "search_a/commit.h"
#include "search_a/companion.h"
#include "search_a/forward_search.h"
#include "search_a/incremental_solve.h"
#include "search_a/inner_check.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/placement_state.h"
#include "search_a/plan.h"
#include "search_a/thread_a.h"
#include "../support/run_window.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;
using test_support::load_ascii_board;
using test_support::sq;

namespace {

class IncrementalSolve : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        search_a::thread_a().arena.zero();
        test_support::open_run_window();
        companion().companion_mode = COMPANION_IDLE;
        incremental().reset_macro_moves();
    }
    void TearDown() override {
        run::stop_flag.store(0);
        search_a::thread_a().arena.zero();
    }

    // Loads the level, runs the analysis and sets up a forward search with the
    // given plan (no targets by default).
    static void setup_level(const char* picture, int kind = 0) {
        load_ascii_board(picture);
        search_a::thread_a().take_level(driver::level());
        ASSERT_EQ(analysis::analyse_level(lv, search_a::thread_a().reach, lv.obstacle_map, lv.player_square), 1);
        search_a::thread_a().solution.reset(lv);
        incremental().plan_kind = kind;
        incremental().target_count = 0;
        incremental().cycle_setup();
    }

    // Stores a position of fwd_box_count boxes (moved box `moved`) as a child
    // of fwd_current on the 50 x 50 board used by the list tests.
    static ForwardNode* store(std::vector<int> boxes, int player, int moved) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            incremental().fwd_box_squares[i] = boxes[i];
            incremental().fwd_map[boxes[i]] = MAP_BOX;
        }
        EXPECT_EQ(incremental().store_forward_node(moved, player), 1);
        for (int b : boxes) incremental().fwd_map[b] = MAP_FREE;
        return incremental().fwd_found;
    }
    // Takes the head of the open list as the node being expanded.
    static ForwardNode* take_head() {
        ForwardNode* n = incremental().fwd_head;
        incremental().fwd_head = n->queue_next;
        if (incremental().fwd_head == nullptr) incremental().fwd_tail = nullptr;
        n->queue_next = nullptr;
        incremental().fwd_current = n;
        return n;
    }
    // Takes the boxes of the set-up position off fwd_map (the store helper puts them on).
    static void lift_boxes() {
        for (int i = 0; i < incremental().fwd_box_count; ++i) incremental().fwd_map[incremental().fwd_box_squares[i]] = MAP_FREE;
    }
    static std::vector<ForwardNode*> open_list() {
        std::vector<ForwardNode*> v;
        for (ForwardNode* n = incremental().fwd_head; n != nullptr; n = n->queue_next) v.push_back(n);
        return v;
    }
    static void empty_board_50() {
        set_geometry(lv, 50, 50);
        for (int s = 0; s < MAX_CELLS; ++s) incremental().fwd_map[s] = MAP_FREE;
        incremental().clear_forward_table();
    }
};

// --- Macro move list ---

TEST_F(IncrementalSolve, RecordedPathFeedsTheSolutionAndMarksItsLastMove) {
    // Two boxes pushed right once each: the path root -> A -> B.
    setup_level(R"(
#########
#       #
# @$  . #
#  $  . #
#       #
#########)");
    incremental().clear_forward_table();
    lift_boxes();
    const int p = sq(2, 2);
    incremental().fwd_current = nullptr;
    ForwardNode* root = store({sq(2, 3), sq(3, 3)}, p, -1);
    incremental().fwd_current = root;
    ForwardNode* a = store({sq(2, 4), sq(3, 3)}, p, 0);
    incremental().fwd_current = a;
    store({sq(2, 4), sq(3, 4)}, p, 1);
    incremental().record_path();
    ASSERT_EQ(incremental().macro_move_count, 2);
    EXPECT_EQ(incremental().move_from[0], sq(2, 3));
    EXPECT_EQ(incremental().move_to[0], sq(2, 4));
    EXPECT_EQ(incremental().move_from[1], sq(3, 3));
    EXPECT_EQ(incremental().move_to[1], sq(3, 4));
    EXPECT_EQ(incremental().move_end[0], 0);
    EXPECT_EQ(incremental().move_end[1], 1);
    EXPECT_STREQ(search_a::thread_a().solution.solution_text, "RldR");
}

TEST_F(IncrementalSolve, AnEmptyPathRecordsNothingAndMarksNothing) {
    setup_level(R"(
#########
#       #
# @$  . #
#       #
#########)");
    incremental().clear_forward_table();
    lift_boxes();
    incremental().fwd_current = nullptr;
    ForwardNode* root = store({sq(2, 3)}, sq(2, 2), -1);
    incremental().move_end[MAX_MACRO_MOVES - 1] = 7;
    incremental().fwd_found = root;
    incremental().record_path();
    EXPECT_EQ(incremental().macro_move_count, 0);
    EXPECT_EQ(incremental().move_list_overflow, 0);
    EXPECT_EQ(incremental().move_end[MAX_MACRO_MOVES - 1], 7);
    EXPECT_STREQ(search_a::thread_a().solution.solution_text, "");
}

TEST_F(IncrementalSolve, RepetitionNeedsTheSamePositionAndPlayerAtAPathEnd) {
    load_ascii_board(R"(
#######
#@$   #
#   . #
#######)");
    search_a::thread_a().take_level(driver::level());
    const int a = sq(1, 2), b = sq(1, 3), p1 = sq(1, 1), p2 = sq(2, 1);
    const struct {
        std::vector<std::vector<int>> moves;  // from, to, player, end
        int expected;
    } cases[] = {
        {{{a, b, p1, 1}}, 0},                                // a single move
        {{{a, b, p1, 1}, {b, a, p1, 1}, {a, b, p1, 1}}, 1},  // back where the first path ended
        {{{a, b, p1, 1}, {b, a, p1, 1}, {a, b, p2, 1}}, 0},  // same boxes, other region
        {{{a, b, p1, 0}, {b, a, p1, 1}, {a, b, p1, 1}}, 0},  // equal only inside a path
    };
    for (const auto& c : cases) {
        incremental().reset_macro_moves();
        for (const auto& m : c.moves) {
            incremental().move_from[incremental().macro_move_count] = static_cast<int16_t>(m[0]);
            incremental().move_to[incremental().macro_move_count] = static_cast<int16_t>(m[1]);
            incremental().move_player[incremental().macro_move_count] = static_cast<int16_t>(m[2]);
            incremental().move_end[incremental().macro_move_count] = static_cast<uint8_t>(m[3]);
            ++incremental().macro_move_count;
        }
        EXPECT_EQ(incremental().repetition_check(), c.expected) << c.moves.size() << " moves";
        incremental().move_list_overflow = 1;
        EXPECT_EQ(incremental().repetition_check(), 0);
    }
}

// --- Forward search ---

TEST_F(IncrementalSolve, ExpandBoxGeneratesEachPushStateOnceAndEveryCallAfresh) {
    setup_level(R"(
########
#      #
# $    #
#   @ .#
########)");
    incremental().fwd_current = nullptr;
    incremental().clear_forward_table();
    incremental().store_forward_node(-1, incremental().fwd_player);
    ForwardNode* root = take_head();
    incremental().fwd_map[root->box_square[0]] = MAP_BOX;
    incremental().fwd_box_squares[0] = root->box_square[0];
    ASSERT_EQ(incremental().expand_box(0, root->player), ForwardResult::GoOn);
    const int32_t first = incremental().expand_queue_length();
    const int32_t stored = incremental().fwd_node_count;
    EXPECT_GT(first, 1);
    // The second call sees the same pushes (nothing is left over from the
    // first) and stores nothing new.
    ASSERT_EQ(incremental().expand_box(0, root->player), ForwardResult::GoOn);
    EXPECT_EQ(incremental().expand_queue_length(), first);
    EXPECT_EQ(incremental().fwd_node_count, stored);
    // Every stored position is a distinct box square: one box, one player area.
    std::vector<int> squares;
    for (int32_t k = 0; k < incremental().forward_used.count; ++k) {
        const ForwardNode& n = search_a::thread_a().arena.forward_table()[incremental().forward_used.slot[k]];
        if (n.moved_box < 0) continue;
        for (int s : squares) EXPECT_NE(s, n.box_square[0]);
        squares.push_back(n.box_square[0]);
    }
    EXPECT_EQ(static_cast<int32_t>(squares.size()), stored - 1);
}

TEST_F(IncrementalSolve, ABoxWithoutReachableSidesMakesNoMoves) {
    setup_level(R"(
#########
#       #
# @ $ . #
#       #
#########)");
    // The player's region does not touch the box.
    for (int d = 0; d < 4; ++d) incremental().fwd_map[incremental().fwd_box_squares[0] + lv.dir_offset[d]] = MAP_WALL;
    incremental().clear_forward_table();
    incremental().store_forward_node(-1, incremental().fwd_player);
    ForwardNode* root = take_head();
    incremental().fwd_map[root->box_square[0]] = MAP_BOX;
    incremental().fwd_box_squares[0] = root->box_square[0];
    EXPECT_EQ(incremental().expand_box(0, root->player), ForwardResult::GoOn);
    EXPECT_EQ(incremental().expand_queue_length(), 1);
    EXPECT_EQ(incremental().fwd_node_count, 1);
}

TEST_F(IncrementalSolve, ABoxPassesATunnelSquareButNeverRestsOnIt) {
    setup_level(R"(
##########
#        #
#@$      #
#        #
#     .  #
##########)");
    const int tunnel = sq(2, 4);
    incremental().fwd_square_class[tunnel] = analysis::SQUARE_TUNNEL;
    incremental().clear_forward_table();
    incremental().store_forward_node(-1, incremental().fwd_player);
    ForwardNode* root = take_head();
    incremental().fwd_map[root->box_square[0]] = MAP_BOX;
    incremental().fwd_box_squares[0] = root->box_square[0];
    ASSERT_EQ(incremental().expand_box(0, root->player), ForwardResult::GoOn);
    bool beyond = false;
    for (int32_t k = 0; k < incremental().forward_used.count; ++k) {
        const ForwardNode& n = search_a::thread_a().arena.forward_table()[incremental().forward_used.slot[k]];
        EXPECT_NE(n.box_square[0], tunnel);
        if (n.box_square[0] == sq(2, 5)) beyond = true;
    }
    EXPECT_TRUE(beyond);
}

TEST_F(IncrementalSolve, RestartPicksOnlyBoxesWithOpenNodesAndCountsUsedSlots) {
    // Boxes 0, 1 and 2 have one node each, all expanded; boxes 3 and 4 have
    // more, all still open. The least explored boxes with open nodes are 3 and 4.
    empty_board_50();
    incremental().fwd_box_count = 5;
    std::vector<int> start = {102, 204, 306, 408, 510};
    incremental().fwd_current = nullptr;
    store(start, 52, -1);
    take_head();
    for (int b = 0; b < 3; ++b) {
        std::vector<int> s = start;
        s[b] += 1;
        store(s, 52, b);
    }
    int next = 600;
    for (int b = 3; b < 5; ++b)
        for (int k = 0; k < 2; ++k) {
            std::vector<int> s = start;
            s[b] = next++;
            store(s, 52, b);
        }
    for (int b = 0; b < 3; ++b) {
        ForwardNode* n = take_head();
        ASSERT_EQ(n->moved_box, b);
        std::vector<int> s(n->box_square, n->box_square + 5);
        s[3] = next++;
        store(s, 52, 3);
        s[4] = next++;
        store(s, 52, 4);
    }
    const int32_t open_before = static_cast<int32_t>(open_list().size());
    ASSERT_EQ(incremental().forward_restart(), 1);
    const auto kept = open_list();
    EXPECT_EQ(static_cast<int32_t>(kept.size()), open_before);
    for (ForwardNode* n : kept) EXPECT_GE(n->moved_box, 3);
    EXPECT_EQ(incremental().fwd_node_count, incremental().forward_used.count);
    for (int32_t k = 0; k < incremental().forward_used.count; ++k)
        EXPECT_EQ(search_a::thread_a().arena.forward_table()[incremental().forward_used.slot[k]].kept, 0);
}

TEST_F(IncrementalSolve, RestartKeepsTheLeastExploredBoxesAndTheirAncestors) {
    empty_board_50();
    incremental().fwd_box_count = 3;
    std::vector<int> start = {102, 204, 306};
    incremental().fwd_current = nullptr;
    ForwardNode* root = store(start, 52, -1);
    take_head();
    int next = 600;
    const int per_box[3] = {1, 3, 5};
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < per_box[b]; ++k) {
            std::vector<int> s = start;
            s[b] = next++;
            store(s, 52, b);
        }
    // Counts 1, 3 and 5 against a pair limit of 1,100: all three boxes are
    // picked, every open node stays; with the pair over the limit only two.
    ASSERT_EQ(incremental().forward_restart(), 1);
    EXPECT_EQ(open_list().size(), 9u);
    EXPECT_EQ(incremental().fwd_node_count, 10);
    EXPECT_EQ(root->player, 52);  // the root is an ancestor and stays
}

// --- Prune by the inner check's nodes ---

TEST_F(IncrementalSolve, CheckNodesUnlinkTheForwardNodesTheyCoverUnlessStopped) {
    setup_level(R"(
#########
#@      #
# $  $  #
#  .  . #
#########)");
    // One failed check node: both boxes where they stand, none free, player anywhere.
    incremental().clear_check_table();
    incremental().check_box_count = lv.box_count;
    PlacementNode* check = search_a::thread_a().arena.check_table() + 5;
    for (int i = 0; i < lv.box_count; ++i) {
        check->box_square[i] = static_cast<int16_t>(lv.box_squares[i]);
        check->box_state[i] = CBOX_MOVED;
    }
    check->player = static_cast<int16_t>(sq(1, 1));
    incremental().note_placement_slot(5);

    incremental().clear_forward_table();
    for (int i = 0; i < incremental().fwd_box_count; ++i) incremental().fwd_map[incremental().fwd_box_squares[i]] = MAP_FREE;
    std::vector<int> same = {incremental().fwd_box_squares[0], incremental().fwd_box_squares[1]};
    std::vector<int> moved = {incremental().fwd_box_squares[0] + 1, incremental().fwd_box_squares[1]};
    incremental().fwd_current = nullptr;
    ForwardNode* covered = store(same, sq(1, 1), -1);
    ForwardNode* kept = store(moved, sq(1, 1), 0);
    (void)covered;

    run::stop_flag.store(2);
    incremental().prune_by_check_nodes();
    EXPECT_EQ(open_list().size(), 2u);  // stopped before the first slot: untouched
    run::stop_flag.store(0);

    incremental().prune_by_check_nodes();
    const auto left = open_list();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], kept);
    EXPECT_EQ(incremental().fwd_tail, kept);
}

// The prune reads each check node once and walks the open list once: on
// drawn tables of check nodes (boxes free or not, some left with no box that
// is not free, some with two boxes on one square, players on either side of a
// wall of boxes) and of forward nodes, the list it leaves is the one a plain
// prune leaves, which fills each check's region on its own board and asks
// every open node in turn. Each trial prunes after the last one: what a
// prune leaves of its own tables must not reach the next.
TEST_F(IncrementalSolve, CheckNodePruneLeavesTheListOfAPlainPrune) {
    setup_level(R"(
##########
#@   #   #
# $$ # $ #
#  $   $ #
#   ## ..#
# ..   . #
##########)");
    ASSERT_EQ(incremental().fwd_box_count, lv.box_count);
    std::vector<int> floor;
    for (int s = 0; s < lv.cell_count; ++s)
        if (lv.search_map[s] != MAP_WALL) floor.push_back(s);
    const int n = lv.box_count;
    std::mt19937 rng(31);
    std::uniform_int_distribution<size_t> pick(0, floor.size() - 1);
    std::uniform_int_distribution<int> pct(0, 99);
    // Drawn squares for n boxes, all apart unless `clash` puts two together.
    auto draw_boxes = [&](bool clash) {
        std::vector<int> boxes;
        while (static_cast<int>(boxes.size()) < n) {
            const int s = floor[pick(rng)];
            if (std::find(boxes.begin(), boxes.end(), s) == boxes.end()) boxes.push_back(s);
        }
        if (clash) boxes[1] = boxes[0];
        return boxes;
    };
    for (int trial = 0; trial < 30; ++trial) {
        incremental().clear_check_table();
        incremental().check_box_count = n;
        const int checks = 1 + trial % 12;
        std::vector<std::vector<int>> drawn;  // the checks' boxes
        for (int k = 0; k < checks; ++k) {
            const uint32_t slot = static_cast<uint32_t>(k * 97 + trial) % CHECK_TABLE_SLOTS;
            PlacementNode* check = search_a::thread_a().arena.check_table() + slot;
            if (check->player != 0) continue;
            const std::vector<int> boxes = draw_boxes(trial % 7 == 3 && k == 0);
            drawn.push_back(boxes);
            // Trial 5's last check has every box free: it covers every node.
            const bool all_free = trial == 5 && k == checks - 1;
            for (int i = 0; i < n; ++i) {
                check->box_square[i] = static_cast<int16_t>(boxes[i]);
                check->box_state[i] = all_free || pct(rng) < 30 ? CBOX_FREE : CBOX_MOVED;
            }
            int player = floor[pick(rng)];
            while (std::find(boxes.begin(), boxes.end(), player) != boxes.end()) player = floor[pick(rng)];
            check->player = static_cast<int16_t>(player);
            incremental().note_placement_slot(slot);
        }

        incremental().clear_forward_table();
        for (int i = 0; i < n; ++i) incremental().fwd_map[incremental().fwd_box_squares[i]] = MAP_FREE;
        incremental().fwd_current = nullptr;
        for (int k = 0; k < 200; ++k) {
            // Half the nodes take a check's boxes but one, so that many hold
            // all of a check's boxes that are not free.
            std::vector<int> boxes = draw_boxes(false);
            if (k % 2 == 1 && !drawn.empty()) {
                const std::vector<int>& from = drawn[static_cast<size_t>(k / 2) % drawn.size()];
                std::vector<int> taken(from.begin(), from.end() - 1);
                for (int b : boxes)
                    if (static_cast<int>(taken.size()) < n && std::find(taken.begin(), taken.end(), b) == taken.end())
                        taken.push_back(b);
                if (static_cast<int>(taken.size()) == n && taken[0] != taken[1]) boxes = taken;
            }
            int player = floor[pick(rng)];
            while (std::find(boxes.begin(), boxes.end(), player) != boxes.end()) player = floor[pick(rng)];
            store(boxes, player, k == 0 ? -1 : 0);
        }

        // The plain prune: each check on its own board, asked of every node.
        std::vector<ForwardNode*> expected;
        for (ForwardNode* node : open_list()) {
            bool covered = false;
            for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS && !covered; ++slot) {
                const PlacementNode* check = check_node(search_a::thread_a().arena, slot);
                if (check == nullptr) continue;
                std::vector<int32_t> board(lv.cell_count), region(lv.cell_count, 0);
                for (int s = 0; s < lv.cell_count; ++s) board[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : 0;
                int k = 0;
                for (int i = 0; i < n; ++i) {
                    if (check->box_state[i] == CBOX_FREE) continue;
                    board[check->box_square[i]] = MAP_BOX;
                    ++k;
                }
                reach_fill(lv.grid, board.data(), region.data(), check->player);
                int on = 0;
                for (int i = 0; i < n; ++i) on += board[node->box_square[i]] == MAP_BOX;
                covered = k == 0 || (region[node->player] != 0 && on == k);
            }
            if (!covered) expected.push_back(node);
        }
        incremental().prune_by_check_nodes();
        EXPECT_EQ(open_list(), expected) << "trial " << trial;
        EXPECT_EQ(incremental().fwd_tail, expected.empty() ? nullptr : expected.back());
    }
}

// --- Cycle set-up ---

TEST_F(IncrementalSolve, CycleSetupMarksCornerGoalsButNeverATarget) {
    // The goal at the corridor's end locks the goal beside it in once filled:
    // the box beside it can neither be pulled along the corridor (a wall two
    // squares on) nor across it.
    const char* level = R"(
########
#.. ####
### ####
#  $ $@#
########)";
    load_ascii_board(level);
    search_a::thread_a().take_level(driver::level());
    // The tables cycle_setup reads, as the analysis would leave them here.
    for (int s = 0; s < lv.cell_count; ++s) {
        lv.search_map[s] = lv.obstacle_map[s];
        lv.square_goal_mask[s] = lv.obstacle_map[s] == MAP_WALL ? 0 : 3;
        lv.square_class[s] = analysis::SQUARE_OPEN;
    }
    lv.box_count = 2;
    lv.box_squares[0] = sq(3, 3);
    lv.box_squares[1] = sq(3, 5);
    lv.goal_squares[0] = sq(1, 1);
    lv.goal_squares[1] = sq(1, 2);
    lv.start_player_norm = sq(3, 1);
    const int f = sq(1, 1);
    const struct {
        int kind;
        int expected_mark;
        int expected_sides;
    } cases[] = {{0, 1, 0}, {1, 0, 15}, {2, 0, 4}};
    for (const auto& c : cases) {
        for (int k = 0; k < 2; ++k) lv.search_map[lv.box_squares[k]] = MAP_BOX;
        incremental().plan_kind = c.kind;
        incremental().target_count = c.kind == 0 ? 0 : 1;
        incremental().target_squares[0] = f;
        incremental().target_sides[0] = 4;
        incremental().target_boxes[0][0] = 1;
        incremental().target_boxes[0][1] = 0;
        incremental().cycle_setup();
        EXPECT_EQ(incremental().corner_goal_mark[f], c.expected_mark) << "kind " << c.kind;
        EXPECT_EQ(incremental().target_mark[f], c.kind == 0 ? 0 : 1);
        if (c.kind != 0) {
            EXPECT_EQ(incremental().fwd_target_sides[0], c.expected_sides);
        }
        EXPECT_EQ(incremental().fwd_map[lv.box_squares[0]], MAP_BOX);
        EXPECT_EQ(lv.search_map[lv.box_squares[0]], MAP_FREE);  // search_map keeps only walls
    }
}

}  // namespace

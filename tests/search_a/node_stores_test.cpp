#include "search_a/node_stores.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "board/board.h"
#include "run/control.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_state.h"
#include "../support/run_window.h"
#include "search_a/thread_a.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;

namespace {

class NodeStores : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        search_a::thread_a().arena.zero();
        set_geometry(lv, 50, 50);
        for (int s = 0; s < MAX_CELLS; ++s) incremental().fwd_map[s] = MAP_FREE;
        incremental().fwd_box_count = 0;
        incremental().clear_forward_table();
    }
    void TearDown() override { search_a::thread_a().arena.zero(); }

    // Puts the boxes on fwd_map and stores the position, then lifts them again.
    static int store(std::initializer_list<int> boxes, int player, int moved = 0) {
        incremental().fwd_box_count = 0;
        for (int b : boxes) {
            incremental().fwd_box_squares[incremental().fwd_box_count++] = b;
            incremental().fwd_map[b] = MAP_BOX;
        }
        const int r = incremental().store_forward_node(moved, player);
        for (int b : boxes) incremental().fwd_map[b] = MAP_FREE;
        return r;
    }
};

TEST_F(NodeStores, ZeroingLeavesEveryByteZeroWhereverItWasWritten) {
    // Zeroing keeps the pages it was handed: it must clear bytes written on
    // either side of a page and of a zeroing piece, in the large-page part,
    // in the arena's last page (part of it lies past the arena), and leave a
    // page that was only read as zero as it found it.
    ArenaA& arena = search_a::thread_a().arena;
    const size_t piece = size_t{64} << 20;
    const size_t offsets[] = {0,          4095,          4096,          (size_t{1} << 20) + 7,
                              piece - 1,  piece,         LARGE_PAGES_BEGIN + 12345,
                              LARGE_PAGES_END - 1,       run::ARENA_A_SIZE - 1};
    const size_t read_only = piece * 3 + 4096 * 5;
    for (int round = 0; round < 2; ++round) {
        for (const size_t at : offsets) arena.at(at)[0] = static_cast<unsigned char>(0x5A + round);
        const volatile unsigned char* const read = arena.at(read_only);
        EXPECT_EQ(read[0], 0);
        const uint64_t epoch = arena.epoch;
        arena.zero();
        EXPECT_EQ(arena.epoch, epoch + 1);
        for (const size_t at : offsets) EXPECT_EQ(arena.at(at)[0], 0) << "offset " << at << " round " << round;
        EXPECT_EQ(read[0], 0);
    }
}

TEST_F(NodeStores, ForwardPositionsDifferingOnlyInBoxOrderAreOne) {
    ASSERT_EQ(store({60, 75, 130}, 52, -1), 1);
    ForwardNode* root = incremental().fwd_found;
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->queue_next, nullptr);
    EXPECT_EQ(root->moved_box, -1);
    EXPECT_EQ(incremental().fwd_node_count, 1);

    ASSERT_EQ(store({130, 60, 75}, 52), 1);
    EXPECT_EQ(incremental().fwd_found, root);
    EXPECT_EQ(incremental().fwd_node_count, 1);

    ASSERT_EQ(store({60, 75, 130}, 53), 1);  // another player region: another node
    EXPECT_NE(incremental().fwd_found, root);
    EXPECT_EQ(incremental().fwd_node_count, 2);
    EXPECT_EQ(forward_hash(52, std::array<int32_t, 3>{60, 75, 130}.data(), 3),
              forward_hash(52, std::array<int32_t, 3>{130, 60, 75}.data(), 3));
}

TEST_F(NodeStores, ForwardOpenListIsFirstInFirstOutWithParents) {
    ASSERT_EQ(store({60}, 52, -1), 1);
    ForwardNode* root = incremental().fwd_found;
    incremental().fwd_current = root;
    ASSERT_EQ(store({61}, 52, 0), 1);
    ForwardNode* a = incremental().fwd_found;
    ASSERT_EQ(store({62}, 52, 0), 1);
    ForwardNode* b = incremental().fwd_found;
    EXPECT_EQ(incremental().fwd_head, root);
    EXPECT_EQ(root->queue_next, a);
    EXPECT_EQ(a->queue_next, b);
    EXPECT_EQ(incremental().fwd_tail, b);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(b->parent, root);
}

TEST_F(NodeStores, ClearingEmptiesExactlyWhatWasUsedAndOldBytesReadEmpty) {
    ASSERT_EQ(store({60, 75}, 52, -1), 1);
    ForwardNode* first = incremental().fwd_found;
    first->kept = 1;
    incremental().clear_forward_table();
    EXPECT_EQ(first->player, 0);
    EXPECT_EQ(first->kept, 0);
    EXPECT_EQ(first->box_square[0], 60);  // old data stays, yet the slot is empty
    EXPECT_EQ(incremental().fwd_head, nullptr);
    EXPECT_EQ(incremental().fwd_node_count, 0);
    ASSERT_EQ(store({60, 75}, 52, -1), 1);
    EXPECT_EQ(incremental().fwd_found, first);  // new again, in the same slot
    EXPECT_EQ(incremental().fwd_node_count, 1);
}

TEST_F(NodeStores, RestartSweepKeepsMarkedNodesOnly) {
    ASSERT_EQ(store({60}, 52, -1), 1);
    ForwardNode* root = incremental().fwd_found;
    ASSERT_EQ(store({61}, 52, 0), 1);
    ForwardNode* gone = incremental().fwd_found;
    root->kept = 1;
    incremental().release_unkept_forward_nodes();
    EXPECT_EQ(incremental().fwd_node_count, 1);
    EXPECT_EQ(root->player, 52);
    EXPECT_EQ(root->kept, 0);
    EXPECT_EQ(gone->player, 0);
    incremental().clear_forward_table();
    EXPECT_EQ(root->player, 0);
}

TEST_F(NodeStores, ForwardTableStopsOneSlotShortOfFull) {
    // Two boxes on distinct squares of a 50 x 50 board give enough positions.
    int stored = 0;
    for (int a = 51; stored < FORWARD_STORE_LIMIT; ++a) {
        for (int b = a + 1; b < 2449 && stored < FORWARD_STORE_LIMIT; ++b) {
            ASSERT_EQ(store({a, b}, 1), 1);
            ++stored;
        }
    }
    EXPECT_EQ(incremental().fwd_node_count, FORWARD_STORE_LIMIT);
    EXPECT_EQ(store({2447, 2448}, 1), 2);  // new: the budget reads as used up
    EXPECT_EQ(store({51, 52}, 1), 1);      // known positions are still found
    EXPECT_EQ(incremental().fwd_node_count, FORWARD_STORE_LIMIT);
}

TEST_F(NodeStores, ProbeOfATableWithNoEmptySlotEnds) {
    // A table whose every slot holds some other position (as a fault would
    // leave it): the probe gives up after one look at every slot.
    ForwardNode* table = search_a::thread_a().arena.forward_table();
    for (uint32_t s = 0; s < FORWARD_TABLE_SLOTS; ++s) {
        table[s].player = 7;
        table[s].box_square[0] = 99;
    }
    EXPECT_EQ(store({60}, 52), 2);
}

TEST_F(NodeStores, HashesUseUnsignedArithmetic) {
    // Large squares overflow a signed product; the slot must still be in range.
    const int32_t boxes[4] = {2499, 2498, 2497, 2496};
    EXPECT_LT(forward_hash(2400, boxes, 4), FORWARD_TABLE_SLOTS);
    const int16_t squares[3] = {2499, 2498, 2497};
    const uint8_t on_board[3] = {GBOX_AT_GOAL, GBOX_PULLED, GBOX_REPULLED};
    const uint8_t retired_last[3] = {GBOX_AT_GOAL, GBOX_PULLED, GBOX_RETIRED};
    EXPECT_LT(placement_hash(2400, squares, on_board, 3), PLACEMENT_TABLE_SLOTS);
    // A retired goal-box is left out of the hash.
    EXPECT_EQ(placement_hash(2400, squares, retired_last, 3),
              placement_hash(2400, squares, on_board, 2));
    const uint8_t free_last[3] = {CBOX_UNMOVED, CBOX_MOVED, CBOX_FREE};
    EXPECT_EQ(check_hash(2400, squares, free_last, 3, CBOX_FREE),
              check_hash(2400, squares, free_last, 2, CBOX_FREE));
    EXPECT_LT(check_hash(2400, squares, free_last, 3, CBOX_FREE), CHECK_TABLE_SLOTS);
    // The cluster hash of a set does not depend on the order of its squares.
    const int32_t reversed[4] = {2496, 2497, 2498, 2499};
    EXPECT_EQ(cluster_hash(2400, boxes, 4), cluster_hash(2400, reversed, 4));
}

TEST_F(NodeStores, BucketsServeHighestScoreFirstAndFirstInFirstOutWithin) {
    incremental().clear_placement_store();
    PlacementNode* t = search_a::thread_a().arena.placement_store();
    incremental().place_open.append(&t[1], 5);
    incremental().place_open.append(&t[2], 300);
    incremental().place_open.append(&t[3], 5);
    incremental().place_open.append(&t[4], 321);
    EXPECT_EQ(incremental().place_open.top_bucket, 321);
    EXPECT_EQ(incremental().place_open.pop(), &t[4]);
    EXPECT_EQ(incremental().place_open.pop(), &t[2]);
    EXPECT_EQ(incremental().place_open.pop(), &t[1]);
    incremental().place_open.append(&t[5], 5);
    EXPECT_EQ(incremental().place_open.pop(), &t[3]);
    EXPECT_EQ(incremental().place_open.pop(), &t[5]);
    EXPECT_EQ(incremental().place_open.pop(), nullptr);
    EXPECT_LT(incremental().place_open.top_bucket, 0);
}

TEST_F(NodeStores, CheckClusterTableAndPlacementStoreHandOverTheirBytesEmpty) {
    // A placement search leaves nodes where the check cluster table lies.
    incremental().clear_placement_store();
    PlacementNode* t = search_a::thread_a().arena.placement_store();
    const uint32_t window[3] = {CHECK_OVERLAY_FIRST_SLOT, CHECK_OVERLAY_FIRST_SLOT + 700,
                                CHECK_OVERLAY_END_SLOT - 1};
    for (uint32_t s : window) {
        std::memset(static_cast<void*>(&t[s]), 0x5a, sizeof(PlacementNode));
        incremental().note_placement_slot(s);
    }
    t[10].player = 300;  // a check-sized slot
    incremental().note_placement_slot(10);
    t[CHECK_OVERLAY_END_SLOT + 5].player = 301;  // beyond the window
    incremental().note_placement_slot(CHECK_OVERLAY_END_SLOT + 5);

    incremental().clear_check_table();
    ClusterNode* c = search_a::thread_a().arena.check_cluster_table();
    for (uint32_t i = 0; i < CLUSTER_TABLE_SLOTS; ++i) {
        ASSERT_EQ(c[i].player, 0) << i;
        ASSERT_EQ(c[i].generation, 0) << i;
        ASSERT_EQ(c[i].verdict, 0) << i;
    }
    EXPECT_EQ(t[10].player, 0);

    // The inner check's cluster test writes records; the next placement search
    // must find every slot empty.
    for (uint32_t i = 0; i < CLUSTER_TABLE_SLOTS; i += 97) {
        std::memset(static_cast<void*>(&c[i]), 0x33, sizeof(ClusterNode));
        cluster::used_slots_note(&incremental().check_cluster_used, i);
    }
    incremental().clear_placement_store();
    for (uint32_t s = 0; s < CHECK_OVERLAY_END_SLOT + 10; ++s) ASSERT_EQ(t[s].player, 0) << s;
}

}  // namespace

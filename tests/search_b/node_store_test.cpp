/*
 * Checks how thread B stores, finds and queues its search states, using the driver's shared object
 * on a small three-box room. A state is the player's square plus the set of box squares in
 * box_squares_b. A lookup returns either the node holding that state or an unfilled slot whose
 * player is 0, which the caller then fills and reports with note_node_filled. The hash tests cover
 * the keys behind those lookups, and the last tests cover the bucket queue that hands nodes out by
 * priority.
 */
#include "search_b/node_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "grid_fixture.h"
#include "run/control.h"
#include "search_b/thread_b.h"

using namespace board;
using namespace search_b;
using search_b_test::load_grid;
using search_b_test::tb;
using search_b_test::sq;

namespace {

class NodeStore : public search_b_test::ArenaTest {
protected:
    void SetUp() override {
        load_grid({"#######",
                   "#     #",
                   "# $ $ #",
                   "#  $  #",
                   "#######"});
        // The object outlives each test, so nodes and queue entries left by the previous one must
        // go before the next begins.
        tb().reset_node_store();
    }
    // Stores the state on search_map_b / box_squares_b as a new node.
    SearchNode* store(int player, int tag) {
        // Works only for a state not stored yet: a nonzero player here would mean the lookup had
        // matched an existing node. The fields are written before note_node_filled is called, and
        // node_count is raised by hand.
        SearchNode* slot = tb().find_node(player);
        EXPECT_EQ(slot->player, 0);
        for (int i = 0; i < tb().box_count_b; ++i) slot->boxes[i] = static_cast<int16_t>(tb().box_squares_b[i]);
        slot->player = static_cast<int16_t>(player);
        slot->tag = static_cast<int8_t>(tag);
        tb().note_node_filled(slot);
        ++tb().node_count;
        return slot;
    }
};

TEST_F(NodeStore, PlainHashWrapsInUnsigned32BitArithmetic) {
    // sum 0x5555555B + product 0xFFFFFFFE + mix 0x55555555 wraps to 0xAAAAAAAE.
    const int32_t boxes[2] = {2, 3};
    EXPECT_EQ(node_hash(1, boxes, 2), 0xAAAAAAAEu % NODE_TABLE_SIZE);
}

TEST_F(NodeStore, HashesIgnoreBoxOrderAndAbsentBoxes) {
    // A 0 entry stands for an absent box and must add nothing, so these four entries hash like the
    // three in b.
    const int32_t a[4] = {17, 23, 0, 40};
    const int32_t b[3] = {40, 17, 23};
    EXPECT_EQ(node_hash(9, a, 4), node_hash(9, b, 3));
    EXPECT_EQ(node_slot_hash(9, a, 4), node_slot_hash(9, b, 3));
    EXPECT_NE(node_slot_hash(10, a, 4), node_slot_hash(9, a, 4));
}

TEST_F(NodeStore, OneBoxMovedUpdatesTheKeySumToTheFullHash) {
    // The expansion hashes a child from the parent's key sum with one box
    // moved; that must be the hash of the child's whole box set.
    const uint32_t sum = tb().box_key_sum();
    const int from = tb().box_squares_b[1];
    for (const int to : {sq(1, 1), sq(1, 5), sq(3, 5)}) {
        tb().box_squares_b[1] = to;
        for (const int player : {sq(1, 2), sq(3, 1)}) {
            // The sum is taken once, before the loop, so `from` stays the right square to subtract
            // on each pass. The arithmetic is unsigned, so a subtraction that dips below zero
            // wraps and still comes out right.
            EXPECT_EQ(hash_of_key_sum(sum - square_key(from) + square_key(to), player), tb().state_hash(player));
        }
    }
}

TEST_F(NodeStore, FindNodeMatchesTheBoxSetWhateverItsOrder) {
    const int player = sq(1, 1);
    SearchNode* stored = store(player, 2);
    std::swap(tb().box_squares_b[0], tb().box_squares_b[2]);
    EXPECT_EQ(tb().find_node(player), stored);
    // Same boxes, player elsewhere: a different state.
    SearchNode* other = tb().find_node(sq(1, 2));
    EXPECT_NE(other, stored);
    EXPECT_EQ(other->player, 0);
    // One box moved: a different state.
    tb().search_map_b[tb().box_squares_b[1]] = MAP_FREE;
    // The map is cleared through the list entry before that entry is overwritten; the other order
    // would lose the old square.
    tb().box_squares_b[1] = sq(1, 5);
    tb().search_map_b[tb().box_squares_b[1]] = MAP_BOX;
    EXPECT_EQ(tb().find_node(player)->player, 0);
}

TEST_F(NodeStore, PartialNodesDifferByPresentCount) {
    const int player = sq(1, 1);
    // Box 1 taken out of the state.
    tb().search_map_b[tb().box_squares_b[1]] = MAP_FREE;
    tb().box_squares_b[1] = 0;
    SearchNode* two = tb().find_partial_node(player, 2);
    for (int i = 0; i < tb().box_count_b; ++i) two->boxes[i] = static_cast<int16_t>(tb().box_squares_b[i]);
    two->player = static_cast<int16_t>(player);
    two->tag = 2;
    tb().note_node_filled(two);
    EXPECT_EQ(tb().find_partial_node(player, 2), two);
    // Same player and same box squares as the stored node, so only the count passed in can tell
    // the two apart.
    SearchNode* other = tb().find_partial_node(player, 3);
    EXPECT_NE(other, two);
    EXPECT_EQ(other->player, 0);
}

TEST_F(NodeStore, ResetEmptiesEveryNodeWrittenSinceTheLastReset) {
    SearchNode* first = store(sq(1, 1), 2);
    SearchNode* second = store(sq(1, 2), 1);
    first->parent = second;
    queue_push(&tb().forward_queue, first, 3);
    tb().reset_node_store();
    EXPECT_EQ(tb().node_count, 0);
    EXPECT_EQ(tb().nodes_used, 0);
    // Every byte is checked, not just player, because a leftover parent or queue link would be
    // carried into the next state stored there.
    for (const SearchNode* s : {first, second}) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
        EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(SearchNode), [](unsigned char c) { return c == 0; }));
    }
    EXPECT_EQ(tb().find_node(sq(1, 1))->player, 0);
    EXPECT_EQ(tb().find_node(sq(1, 2))->player, 0);
    EXPECT_EQ(queue_pop(&tb().forward_queue), nullptr);
}

TEST_F(NodeStore, EveryStateIsFoundAgainAfterTheIndexHasGrown) {
    // A 40 x 40 room: one box walks over the room with four player squares,
    // the other two stay; well past the first index size.
    std::vector<std::string> rows(40, "#" + std::string(38, ' ') + "#");
    rows[0] = rows[39] = std::string(40, '#');
    rows[1][1] = '$';
    rows[20][5] = '$';
    rows[20][30] = '$';
    load_grid(rows);
    tb().reset_node_store();
    std::map<std::pair<int, int>, SearchNode*> stored;
    for (int pass = 0; pass < 2; ++pass) {
        // Rows 2 to 37 have 36 * 38 = 1368 squares; the two standing boxes take two, leaving 1366
        // * 4 = 5464 states. The players stand on row 38, below the walked rows, so box and player
        // never share a square.
        for (int s = sq(2, 1); s < sq(38, 0); ++s) {
            if (tb().search_map_b[s] != MAP_FREE) continue;
            tb().search_map_b[tb().box_squares_b[0]] = MAP_FREE;
            tb().box_squares_b[0] = s;
            tb().search_map_b[s] = MAP_BOX;
            for (int k = 0; k < 4; ++k) {
                const int player = sq(38, 1 + k);
                if (pass == 0) {
                    stored[{s, k}] = store(player, 2);
                } else {
                    // Comparing pointers also shows that growth leaves nodes where they were,
                    // which parent links and queues depend on.
                    ASSERT_EQ(tb().find_node(player), (stored[{s, k}])) << s << " " << k;
                }
            }
            tb().search_map_b[s] = MAP_FREE;
        }
    }
    EXPECT_GT(tb().nodes_used, static_cast<int32_t>(INDEX_MIN_SLOTS));
    // Equality shows that no state was stored twice and that the second pass's lookups used up no
    // nodes.
    EXPECT_EQ(tb().nodes_used, static_cast<int32_t>(stored.size()));
}

TEST_F(NodeStore, EmptyForwardQueueAfterResetDropsTopToMinusOne) {
    tb().forward_queue.top = 0;
    EXPECT_EQ(queue_pop(&tb().forward_queue), nullptr);
    EXPECT_EQ(tb().forward_queue.top, -1);
}

TEST_F(NodeStore, BucketsServeHighestFirstAndInArrivalOrderWithin) {
    SearchNode nodes[4] = {};
    BucketQueue q{};
    q.top = 0;
    queue_push(&q, &nodes[0], 2);
    queue_push(&q, &nodes[1], 2);
    queue_push(&q, &nodes[2], 2);
    EXPECT_EQ(queue_pop(&q), &nodes[0]);
    // A push above the current top must raise it, so this later node is served before the two
    // still waiting in bucket 2.
    queue_push(&q, &nodes[3], 5);
    EXPECT_EQ(q.top, 5);
    EXPECT_EQ(queue_pop(&q), &nodes[3]);
    EXPECT_EQ(queue_pop(&q), &nodes[1]);
    EXPECT_EQ(queue_pop(&q), &nodes[2]);
    EXPECT_EQ(queue_pop(&q), nullptr);
    EXPECT_EQ(q.top, -1);
    // An emptied bucket must also drop its tail, or the next push would be linked behind a node
    // already served.
    EXPECT_EQ(q.tails[2], nullptr);
}

}  // namespace

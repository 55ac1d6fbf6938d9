#pragma once
// Thread B's node store: the record of one search state, the hashes, the
// index entry format and the bucket priority queues threaded through the
// records. The store itself (the nodes in arena B, their index, the lookups
// and the per-level reset) is part of the thread-B object (thread_b.h).

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/position_keys.h"

namespace search_b {

// One search state. The slot is the node: queues link through `next`, paths
// through `parent`. Natural x86-64 layout, no packing needed.
struct SearchNode {
    int16_t boxes[board::MAX_BOXES_B];  // box squares in box_squares_b order (0: box taken out)
    int16_t player;                     // normalized player square; 0 marks an empty slot
    int8_t moved_box;                   // box the producing move moved; box_count_b for roots
    int8_t tag;                         // bidirectional: 1 backward, 2 forward; else boxes present
    SearchNode* parent;
    SearchNode* next;
};
static_assert(sizeof(SearchNode) == 72, "23,574,751 nodes must fill the node region exactly");

constexpr uint32_t NODE_TABLE_SIZE = 23574751u;
constexpr uint32_t NODE_PROBE_STEP = 491u;
constexpr uint32_t HASH_SEED = 0x55555555u;
constexpr int32_t NODE_LIMIT = 19700000;
constexpr int BUCKET_COUNT = 59;

struct BucketQueue {
    SearchNode* heads[BUCKET_COUNT];
    SearchNode* tails[BUCKET_COUNT];
    int32_t top;  // at least the highest priority whose bucket may be non-empty; -1 empty
};

// Index slots: a power of two that grows with the nodes (load at most one half).
constexpr uint32_t INDEX_MIN_SLOTS = 1u << 12;
constexpr uint32_t INDEX_MAX_SLOTS = 1u << 26;
// Nodes that fit in front of the largest index.
constexpr int64_t NODE_CAPACITY =
    (static_cast<int64_t>(NODE_TABLE_SIZE) * 72 - static_cast<int64_t>(INDEX_MAX_SLOTS) * 4) / 72;
static_assert(NODE_CAPACITY > NODE_LIMIT + 1000, "the node region must hold every node a search may store");

// Index entries: 0 empty, else the node number + 1 in the low bits and the
// high bits of the node's hash above them, which spare most mismatching node
// reads. ENTRY_NODE_BITS is the split of the store above.
constexpr uint32_t ENTRY_NODE_BITS = 25;
constexpr uint32_t ENTRY_NODE_MASK = (1u << ENTRY_NODE_BITS) - 1;

// The size of a thread-B node store. The program's thread B has
// DEFAULT_STORE; a store made for a larger node limit (an extra search that
// takes the bidirectional search on past thread B's limit) has a larger
// region, a larger index and node numbers of more bits, and stores exactly
// the nodes the default store would up to the default limit, in the same
// order: matching is exact, and nothing but the limit depends on the size.
struct StoreSize {
    uint32_t table_nodes;      // records the node region holds, the index included
    int32_t node_limit;        // nodes a search may store
    uint32_t index_max_slots;  // slots of the largest index (load at most one half below it)
    uint32_t entry_node_bits;  // low bits of an index entry that hold the node number
};
constexpr StoreSize DEFAULT_STORE{NODE_TABLE_SIZE, NODE_LIMIT, INDEX_MAX_SLOTS, ENTRY_NODE_BITS};
// The store for `node_limit` nodes: DEFAULT_STORE for NODE_LIMIT or less (the
// default region never shrinks), else a region of the same make-up scaled to
// the limit. Limits beyond what an index entry of 32 bits can name are cut to
// the largest it can.
constexpr StoreSize store_for_limit(int64_t node_limit) {
    if (node_limit <= NODE_LIMIT) return DEFAULT_STORE;
    // Node numbers of at most 30 bits leave two bits of the hash in an entry.
    constexpr int64_t MOST_NODES = int64_t{1} << 29;
    if (node_limit > MOST_NODES) node_limit = MOST_NODES;
    // The index grows by four from INDEX_MIN_SLOTS while its load passes one
    // half; the largest is the first that keeps the load at the limit below it.
    uint64_t index = INDEX_MIN_SLOTS;
    while (index < 2 * static_cast<uint64_t>(node_limit)) index *= 4;
    // The same room above the limit as the default store leaves.
    constexpr int64_t SPARE_NODES = NODE_CAPACITY - NODE_LIMIT;
    const uint64_t index_nodes = (index * sizeof(uint32_t) + sizeof(SearchNode) - 1) / sizeof(SearchNode);
    const uint64_t table = static_cast<uint64_t>(node_limit + SPARE_NODES) + index_nodes;
    uint32_t bits = ENTRY_NODE_BITS;
    while ((uint64_t{1} << bits) <= table) ++bits;
    return {static_cast<uint32_t>(table), static_cast<int32_t>(node_limit), static_cast<uint32_t>(index), bits};
}

// Sum + product + exclusive-or of the player square and the non-zero squares,
// mixed with HASH_SEED, in wrapping 32-bit arithmetic: order-independent.
uint32_t set_hash(int player, const int32_t* squares, int count);
// The plain set hash of a state: sum, product and exclusive-or of the squares.
// Order-independent; absent boxes (0) change nothing.
uint32_t node_hash(int player, const int32_t* boxes, int count);
// The hash the index uses: an order-independent sum of mixed square keys, well
// spread where the product term above collapses to 0 (many boxes, even squares).
// All 32 bits: the index's home slot is the low bits, its entry tag the high bits.
uint32_t node_slot_hash(int player, const int32_t* boxes, int count);

// node_slot_hash in two steps, for callers that move one box at a time: the
// sum of the boxes' square keys (wrapping) and the final mix with the player.
// A box moved from g to t changes the sum by square_key(t) - square_key(g).
using board::mix32;
// Per-square keys of the slot hash, fixed at compile time.
inline constexpr std::array<uint32_t, board::MAX_CELLS> square_keys = board::make_square_keys(HASH_SEED);
inline uint32_t square_key(int s) { return square_keys[s]; }
inline uint32_t hash_of_key_sum(uint32_t sum, int player) {
    // Unreduced: the index takes its home slot from the low bits and its entry
    // tag from the high bits, so all 32 must stay spread.
    return mix32(sum ^ mix32(static_cast<uint32_t>(player) + HASH_SEED));
}

void queue_push(BucketQueue* queue, SearchNode* node, int priority);
SearchNode* queue_pop(BucketQueue* queue);

}  // namespace search_b

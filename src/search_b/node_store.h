#pragma once
// Thread B's node store: the record of one search state, the hashes, the
// index entry format and the bucket priority queues threaded through the
// records. The store itself (the nodes in arena B, their index, the lookups
// and the per-level reset) is part of the thread-B object (thread_b.h).

#include <array>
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
// Index entries: 0 empty, else the node number + 1 in the low 25 bits and the top 7 bits of the node's hash,
// which spare most mismatching node reads.
constexpr uint32_t ENTRY_NODE_BITS = 25;
constexpr uint32_t ENTRY_NODE_MASK = (1u << ENTRY_NODE_BITS) - 1;

void queue_push(BucketQueue* queue, SearchNode* node, int priority);
SearchNode* queue_pop(BucketQueue* queue);

}  // namespace search_b

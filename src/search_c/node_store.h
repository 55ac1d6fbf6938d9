#pragma once
// Search C's node store: one record per position (a fixed-size node and a box
// list of box_count squares beside it), an open-addressing index that finds a
// position's node from its hash, and the open list, a bucket per priority with
// its entries apart from the nodes. All of it lies in the arena the store is
// given; the regions are carved for each level from its box count, so a level
// of few boxes gets more nodes out of the same bytes. Nothing is allocated
// while a search runs: a store that is full says so and the search ends with
// MemoryFull.

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/position_keys.h"

namespace search_c {

constexpr uint32_t NO_NODE = 0xffffffffu;

// Kinds of the move that made a node.
constexpr uint8_t MOVE_PUSH = 0;    // one push
constexpr uint8_t MOVE_TUNNEL = 1;  // pushes on in one direction
constexpr uint8_t MOVE_GOAL = 2;    // pushes to a goal of an area (found again when the text is written)

// One position. Its boxes are the node's box list (`box_count` squares in
// ascending order, so that a position has one list whatever the order of its
// pushes); the player is the smallest square of the player's area.
struct NodeC {
    uint32_t parent;    // the node it was pushed from; NO_NODE for the start
    uint32_t hash;      // position hash: the index's tag and its key when the index grows
    uint16_t pushes;    // pushes from the start on the best path known
    uint16_t bound;     // lower bound on the pushes still needed; 0 only when solved
    int16_t player;     // smallest square of the player's area
    int16_t push_from;  // square the box of the last move left; -1 for the start
    int16_t push_to;    // square it came to (after all pushes of a macro); -1 for the start
    uint8_t closed : 1;     // 1 once expanded
    uint8_t macro : 2;      // the last move: MOVE_PUSH, MOVE_TUNNEL or MOVE_GOAL (macros.cpp)
    uint8_t first_dir : 2;  // the direction of its first push
    uint8_t stuck : 3;      // boxes off goals that no push open to the player moves (at most 7)
    uint8_t out_of_order;  // goals filled before a goal that must be filled earlier (packing.cpp)
};
static_assert(sizeof(NodeC) == 20, "the store's per-node bytes (and so its capacity) rest on this size");

// One entry of the open list. A node whose path improves while it waits is
// entered again under its new priority; the old entry is skipped when popped.
struct OpenEntry {
    uint32_t node;  // the node it names
    uint32_t next;  // next entry of the same bucket; NO_NODE at its end
};
static_assert(sizeof(OpenEntry) == 8);

// Priorities beyond the last bucket wait in it, in arrival order.
constexpr int32_t PRIORITY_BUCKETS = 1 << 16;
// The index starts this small and doubles while the nodes grow, so that a
// small level touches a few pages of it and is emptied cheaply.
constexpr uint32_t INDEX_MIN_SLOTS = 1u << 14;

using board::mix32;
// A key per square: a position's hash mixes the sum of its boxes' keys with
// the player's square, so one push changes the sum by two keys.
inline constexpr std::array<uint32_t, board::MAX_CELLS> square_keys = board::make_square_keys(0x2545f491u);
inline uint32_t position_hash(uint32_t key_sum, int player) {
    return mix32(key_sum ^ mix32(static_cast<uint32_t>(player) * 0x85ebca6bu + 0x27d4eb2fu));
}

// The store over one arena. The arena is carved anew by `carve` for each
// level; `reset` empties what the last level wrote.
struct NodeStore {
    unsigned char* arena;  // the mapping (null: none)
    size_t arena_bytes;    // its size

    // Regions of the arena for the current level.
    uint64_t* index;        // slots: 0 empty, else the node's hash << 32 | (node + 1)
    uint32_t index_slots;   // slots in use, a power of two
    uint32_t index_limit;   // the most slots the index region holds
    uint32_t index_written; // slots that may hold entries: what a reset must clear
    NodeC* nodes;           // nodes[0 .. node_count - 1]
    int16_t* boxes;         // box lists, box_count squares per node
    OpenEntry* entries;     // open list entries
    int32_t box_count;      // squares per box list
    uint32_t node_capacity;   // the most nodes the regions hold
    uint32_t entry_capacity;  // the most open entries
    uint32_t node_count;      // nodes stored
    uint32_t entry_count;     // entries written

    // The open list.
    uint32_t bucket_head[PRIORITY_BUCKETS];  // last entry of each bucket (last in, first out)
    int32_t lowest_bucket;   // no entry lies in a bucket below it
    int32_t highest_bucket;  // nor above it (-1: none was filled since the reset)

    // Carves the arena for levels of `box_count` boxes and empties the store.
    void carve(int box_count_of_level);
    // The node of the position (sorted `list`, `player`) with hash `h`, or
    // NO_NODE; `slot` receives where a new node would be entered.
    uint32_t find(uint32_t h, const int16_t* list, int player, uint32_t* slot) const;
    // Stores a new node at the slot a find just returned (the index may
    // grow first); NO_NODE when the store is full.
    uint32_t add(uint32_t h, const int16_t* list, uint32_t slot);
    const int16_t* box_list(uint32_t node) const { return boxes + static_cast<size_t>(node) * box_count; }

    // Enters `node` into the bucket of `priority`; false when the entries are full.
    bool push(uint32_t node, int32_t priority);
    // The next entry (lowest bucket, last in first): its node and the bucket
    // it was in; false when the list is empty.
    bool pop(uint32_t* node, int32_t* priority);
    // The same from the lowest filled bucket at or above `bucket` (from the
    // lowest of all when none is filled there).
    bool pop_at_or_above(int32_t bucket, uint32_t* node, int32_t* priority);

  private:
    void grow_index();
};

}  // namespace search_c

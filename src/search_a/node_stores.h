#pragma once
// Thread A's node stores: the records of its searches, the tables carved out of
// arena A for them, their hashes, the probe rule, the forward search's store
// and the two kinds of open list threaded through the records.
//
// Every table is an array of records in arena A; a record's slot is found by
// hashing the position and probing with a step of 491 slots, and no probe looks
// at more slots than its table has. Tables are emptied when their search
// starts: only the slots written since the last emptying are touched (each
// table keeps a list of its used slots), which leaves the table exactly as a
// full clear would. Regions that change use (the check cluster table over the
// placement store, the fallback search over the whole arena) are emptied by the
// same lists before their new records are started. The two largest tables, the
// companion's and the fallback's, keep their records densely behind a slot map
// (dense_table.h): they probe the same slots, but a small search touches few
// pages.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "analysis/cluster_family.h"
#include "board/board.h"
#include "run/control.h"

namespace search_a {

// --- Table sizes and limits ---
constexpr uint32_t FORWARD_TABLE_SLOTS = 46219;
constexpr uint32_t PLACEMENT_TABLE_SLOTS = 372013;
constexpr uint32_t CHECK_TABLE_SLOTS = 1433;  // the first slots of the placement store
constexpr uint32_t CLUSTER_TABLE_SLOTS = 24001;
constexpr uint32_t PROBE_STEP = 491;
constexpr int32_t FORWARD_NODE_BUDGET = 38300;
constexpr int32_t PLACEMENT_NODE_LIMIT = 312490;
constexpr int32_t CHECK_NODE_LIMIT = 1024;
constexpr int MAX_CLUSTER_BOXES = 18;
constexpr int COMPANION_CLUSTER_BOXES = 6;
constexpr int PLACEMENT_BUCKETS = 322;  // scores 0 to 321
constexpr int CLUSTER_BUCKETS = MAX_CLUSTER_BOXES + 1;
// The forward table keeps one slot empty, so a probe always ends.
constexpr int32_t FORWARD_STORE_LIMIT = static_cast<int32_t>(FORWARD_TABLE_SLOTS) - 1;

// The companion and fallback searches' tables fill the rest of arena A; their
// records are theirs, the carving is here, so their sizes are fixed here too
// and each owner asserts its record against them.
constexpr uint32_t COMPANION_SLOTS = 24878263;
constexpr size_t COMPANION_NODE_SIZE = 64;
constexpr uint32_t COMPANION_CLUSTER_SLOTS = 24001;
constexpr uint32_t COMPANION_RECORD_LIMIT = 20897740;  // the companion's node limit
constexpr uint32_t FALLBACK_SLOTS = 11628667;
constexpr size_t FALLBACK_NODE_SIZE = 152;
constexpr uint32_t FALLBACK_CLUSTER_SLOTS = 1868107;
constexpr uint32_t FALLBACK_RECORD_LIMIT = 9700000;  // the fallback's node limit

// One position of the forward macro-push search.
struct ForwardNode {
    int16_t box_square[board::MAX_BOXES];  // box i, for i < fwd_box_count, in fwd_box_squares order
    int16_t player;                        // normalized player square; 0 marks an empty slot
    int8_t moved_box;                      // box of the macro move that led here; -1 for the root
    uint8_t kept;                          // restart mark while the open list is pruned; else 0
    ForwardNode* parent;                   // node expanded when this one was stored; null: root
    ForwardNode* queue_next;               // next node of the open list; null at its end
};
static_assert(sizeof(ForwardNode) == 152,
              "46,219 forward nodes end where the placement store starts");

// One position of the placement search or of the inner check.
struct PlacementNode {
    uint64_t box_set[board::MAX_BOXES];  // start boxes goal-box i may still match (placement only)
    int16_t box_square[board::MAX_BOXES];  // square of box i; 0 for a retired goal-box
    uint8_t box_state[board::MAX_BOXES];   // state of box i (the searches give the values)
    int16_t player;                        // normalized player square; 0 marks an empty slot
    int8_t free_count;                     // boxes standing on the board as obstacles
    int8_t parked_count;                   // parked goal-boxes (placement only)
    int8_t moved_box;                      // goal-box moved to reach this node; -1: root
    PlacementNode* parent;                 // node expanded when this one was stored; null: root
    PlacementNode* bucket_next;            // next node of the same priority bucket
};
static_assert(sizeof(PlacementNode) == 728,
              "372,013 placement nodes end where the forward cluster table starts");

using ClusterNode = cluster::ClusterNode<MAX_CLUSTER_BOXES>;                 // 56 bytes
using CompanionClusterNode = cluster::ClusterNode<COMPANION_CLUSTER_BOXES>;  // 32 bytes
static_assert(sizeof(ClusterNode) == 56);
static_assert(sizeof(CompanionClusterNode) == 32);

// --- Carving of arena A (byte offsets from its start) ---
// The run control maps the arena's bytes and nothing more; thread A's tables
// are carved here from the record sizes and slot counts, and the checks below
// hold the carving to its fixed layout: any drift is a compile error.
constexpr size_t FORWARD_TABLE_OFFSET = 0;
constexpr size_t PLACEMENT_STORE_OFFSET =
    FORWARD_TABLE_OFFSET + FORWARD_TABLE_SLOTS * sizeof(ForwardNode);
// The check cluster table lies over the placement store from slot 1,433 on:
// the inner check runs only inside a target commit, never during a placement
// search, so the two never live at the same time.
constexpr size_t CHECK_CLUSTER_OFFSET =
    PLACEMENT_STORE_OFFSET + CHECK_TABLE_SLOTS * sizeof(PlacementNode);
constexpr size_t CHECK_CLUSTER_END =
    CHECK_CLUSTER_OFFSET + CLUSTER_TABLE_SLOTS * sizeof(ClusterNode);
constexpr size_t FORWARD_CLUSTER_OFFSET =
    PLACEMENT_STORE_OFFSET + PLACEMENT_TABLE_SLOTS * sizeof(PlacementNode);
constexpr size_t COMPANION_TABLE_OFFSET =
    FORWARD_CLUSTER_OFFSET + CLUSTER_TABLE_SLOTS * sizeof(ClusterNode);
// The companion's node table runs through region 5 up to region 6: region 5
// starts the fallback's cluster table, which never lives beside the companion.
constexpr size_t COMPANION_CLUSTER_OFFSET =
    COMPANION_TABLE_OFFSET + static_cast<size_t>(COMPANION_SLOTS) * COMPANION_NODE_SIZE;
// Inside that room the companion keeps its records densely from the start, up
// to its node limit, and its slot map (dense_table.h) in the rest, from a
// page boundary on.
constexpr size_t COMPANION_MAP_OFFSET =
    (COMPANION_TABLE_OFFSET + static_cast<size_t>(COMPANION_RECORD_LIMIT) * COMPANION_NODE_SIZE + 4095) /
    4096 * 4096;
constexpr uint32_t COMPANION_MAP_ENTRIES =
    static_cast<uint32_t>((COMPANION_CLUSTER_OFFSET - COMPANION_MAP_OFFSET) / 8);
static_assert(COMPANION_MAP_ENTRIES > COMPANION_RECORD_LIMIT + COMPANION_RECORD_LIMIT / 4,
              "the slot map keeps free entries at the node limit");
constexpr size_t COMPANION_CLUSTER_END =
    COMPANION_CLUSTER_OFFSET + COMPANION_CLUSTER_SLOTS * sizeof(CompanionClusterNode);
// The fallback search uses the whole arena after it has been zeroed.
constexpr size_t FALLBACK_TABLE_OFFSET = 0;
constexpr size_t FALLBACK_CLUSTER_OFFSET =
    FALLBACK_TABLE_OFFSET + static_cast<size_t>(FALLBACK_SLOTS) * FALLBACK_NODE_SIZE;
constexpr size_t FALLBACK_CLUSTER_END =
    FALLBACK_CLUSTER_OFFSET + static_cast<size_t>(FALLBACK_CLUSTER_SLOTS) * sizeof(ClusterNode);
// Its records lie densely from the start up to its node limit, its slot map
// in the rest of its table's room, from a page boundary on.
constexpr size_t FALLBACK_MAP_OFFSET =
    (FALLBACK_TABLE_OFFSET + static_cast<size_t>(FALLBACK_RECORD_LIMIT) * FALLBACK_NODE_SIZE + 4095) / 4096 * 4096;
constexpr uint32_t FALLBACK_MAP_ENTRIES =
    static_cast<uint32_t>((FALLBACK_CLUSTER_OFFSET - FALLBACK_MAP_OFFSET) / 8);
static_assert(FALLBACK_MAP_ENTRIES > FALLBACK_RECORD_LIMIT + FALLBACK_RECORD_LIMIT / 4,
              "the slot map keeps free entries at the node limit");
// Placement slots that share bytes with the check cluster table.
constexpr uint32_t CHECK_OVERLAY_FIRST_SLOT = CHECK_TABLE_SLOTS;
constexpr uint32_t CHECK_OVERLAY_END_SLOT =
    static_cast<uint32_t>((CHECK_CLUSTER_END - PLACEMENT_STORE_OFFSET + sizeof(PlacementNode) - 1) /
                          sizeof(PlacementNode));

static_assert(sizeof(void*) == 8, "the carving assumes 8-byte pointers");
static_assert(FORWARD_TABLE_OFFSET == 0 && PLACEMENT_STORE_OFFSET == 7025288 &&
              CHECK_CLUSTER_OFFSET == 8068512 && FORWARD_CLUSTER_OFFSET == 277850752 &&
              COMPANION_TABLE_OFFSET == 279194808 && FALLBACK_CLUSTER_OFFSET == 1767557384 &&
              COMPANION_CLUSTER_OFFSET == 1871403640,
              "thread A's tables keep their places in arena A");
static_assert(COMPANION_CLUSTER_END == run::ARENA_A_SIZE,
              "the companion's cluster table ends the arena");
static_assert(FALLBACK_CLUSTER_END <= run::ARENA_A_SIZE);
static_assert(CHECK_CLUSTER_END <= FORWARD_CLUSTER_OFFSET,
              "the check cluster table stays inside the placement store");
static_assert(PLACEMENT_STORE_OFFSET % alignof(PlacementNode) == 0 &&
                  CHECK_CLUSTER_OFFSET % alignof(ClusterNode) == 0 &&
                  FORWARD_CLUSTER_OFFSET % alignof(ClusterNode) == 0 &&
                  COMPANION_TABLE_OFFSET % 8 == 0 &&
                  FALLBACK_CLUSTER_OFFSET % alignof(ClusterNode) == 0 &&
                  COMPANION_CLUSTER_OFFSET % alignof(CompanionClusterNode) == 0,
              "every table starts on its record's alignment");
static_assert(CHECK_TABLE_SLOTS < CHECK_OVERLAY_END_SLOT &&
              CHECK_OVERLAY_END_SLOT <= PLACEMENT_TABLE_SLOTS);

// --- Used-slot lists (cluster::UsedSlots) over arena A ---
using cluster::UsedSlots;

// A used-slot list with room of its own for `capacity` slots, allocated once
// with the search that holds it and untouched until slots are noted.
struct OwnedUsedSlots : UsedSlots {
    explicit OwnedUsedSlots(size_t capacity)
        : UsedSlots{nullptr, 0, nullptr, 0}, storage_(new int32_t[capacity]) {
        slot = storage_.get();
    }

  private:
    std::unique_ptr<int32_t[]> storage_;
};
// Starts the lifetime of `count` records of type T at `base` without touching
// their bytes (the records are trivial, so no code runs). A region that
// changes use calls this before its new records are read.
template <class T>
T* start_records(unsigned char* base, size_t count) {
    for (size_t i = 0; i < count; ++i) ::new (static_cast<void*>(base + i * sizeof(T))) T;
    return std::launder(reinterpret_cast<T*>(base));
}

// The part of arena A asked to be backed by large pages: the companion's
// records and slot map, which also hold the fallback's slot map and cluster
// table. The two-sided searches look up millions of records and map entries
// there at random, and with small pages nearly every look-up also misses the
// address translation. Their records and maps fill from their starts, so
// large pages cost little memory they would not use. The plain tables below
// (forward, placement, inner check, cluster tables) are touched sparsely and
// stay on small pages.
constexpr size_t LARGE_PAGES_BEGIN = (COMPANION_TABLE_OFFSET + 4095) / 4096 * 4096;
constexpr size_t LARGE_PAGES_END = COMPANION_CLUSTER_OFFSET / 4096 * 4096;

// --- Thread A's arena ---
// The bytes thread A's node tables lie in, at the offsets above, and the count
// of their zeroings. Each thread A holds one; the process's thread A is given
// the mapping of the run control.
struct ArenaA {
    unsigned char* base = nullptr;  // ARENA_A_SIZE bytes of zero pages when mapped; null: none
    uint64_t epoch = 0;             // zeroings so far; a used-slot list of an older epoch is empty

    unsigned char* at(size_t offset) const { return base + offset; }
    // Takes `bytes` as its mapping; every used-slot list of the former one becomes empty.
    void use(unsigned char* bytes) {
        base = bytes;
        ++epoch;
        // Only a hint: where the system has no large pages, nothing changes.
        if (base != nullptr) madvise(at(LARGE_PAGES_BEGIN), LARGE_PAGES_END - LARGE_PAGES_BEGIN, MADV_HUGEPAGE);
    }
    // Makes every byte zero: the pages the system handed out are cleared
    // where they hold anything and kept (the next search reuses them instead
    // of faulting in fresh ones), the others read as zero already; the cost
    // follows what was touched. Every used-slot list becomes empty. Thread A
    // calls it where it needs a zero arena (before the incremental solve and
    // before the fallback search).
    void zero();
    // The same in pieces, with a look at the stop word and the deadline before
    // each: false, with the arena partly cleared and its lists untouched, when
    // the search must stop.
    bool zero_unless_stopped();
    // Whether `list` names records written into this arena as it is now.
    bool current(const UsedSlots* list) const {
        return list != nullptr && list->count > 0 && list->arena == base && list->epoch == epoch;
    }
    // Makes `list` current for this arena as it is now.
    void sync(UsedSlots* list) const { cluster::used_slots_sync(list, base, epoch); }

    // --- Table base pointers (valid once mapped) ---
    ForwardNode* forward_table() const { return reinterpret_cast<ForwardNode*>(at(FORWARD_TABLE_OFFSET)); }
    PlacementNode* placement_store() const {
        return reinterpret_cast<PlacementNode*>(at(PLACEMENT_STORE_OFFSET));
    }
    PlacementNode* check_table() const { return placement_store(); }
    ClusterNode* check_cluster_table() const { return reinterpret_cast<ClusterNode*>(at(CHECK_CLUSTER_OFFSET)); }
    ClusterNode* forward_cluster_table() const {
        return reinterpret_cast<ClusterNode*>(at(FORWARD_CLUSTER_OFFSET));
    }
    unsigned char* companion_table_bytes() const { return at(COMPANION_TABLE_OFFSET); }
    CompanionClusterNode* companion_cluster_table() const {
        return reinterpret_cast<CompanionClusterNode*>(at(COMPANION_CLUSTER_OFFSET));
    }
    unsigned char* fallback_table_bytes() const { return at(FALLBACK_TABLE_OFFSET); }
    ClusterNode* fallback_cluster_table() const {
        return reinterpret_cast<ClusterNode*>(at(FALLBACK_CLUSTER_OFFSET));
    }
};

// --- Hashes: 32-bit unsigned arithmetic with wrap-around, squares cast first ---
// (p + sum + p * product + (p XOR all)) over the box squares, mod 46,219.
uint32_t forward_hash(int player, const int32_t* boxes, int count);
// The same before the reduction, which the two-sided searches reduce by their
// own tables' slot counts: (p + sum + p * product + (p XOR all)).
inline uint32_t position_hash(int player, const int32_t* boxes, int count) {
    const uint32_t p = static_cast<uint32_t>(player);
    uint32_t sum = 0, product = 1, mix = p;
    for (int i = 0; i < count; ++i) {
        const uint32_t b = static_cast<uint32_t>(boxes[i]);
        sum += b;
        product *= b;
        mix ^= b;
    }
    return p + sum + p * product + mix;
}
// Three accumulators from p over the goal-boxes in index order: a box standing
// on the board (GBOX_AT_GOAL, GBOX_PULLED, GBOX_REPULLED) multiplies u, XORs v
// and adds to w; a parked one multiplies w, adds to v and XORs u; retired ones
// are left out. (u + v + w) mod 372,013.
uint32_t placement_hash(int player, const int16_t* squares, const uint8_t* states, int count);
// The inner check's hash: u = v = w = p; every box whose state is not `free_state`
// multiplies u, XORs v and adds to w; (u + v + w) mod 1,433.
uint32_t check_hash(int player, const int16_t* squares, const uint8_t* states, int count,
                    uint8_t free_state);
// The thread A cluster hash before reduction: S = 1 + sum, P = 1 * product,
// X = 1 XOR all, h * (X + 1) + P + (h XOR S); the caller reduces it by its
// own table's slot count.
uint32_t cluster_hash(int player, const int32_t* boxes, int count);
// The next slot of a probe.
inline uint32_t next_slot(uint32_t slot, uint32_t slots) {
    slot += PROBE_STEP;
    return slot >= slots ? slot % slots : slot;
}

// --- Placement store, inner check table and their bucket open list ---
struct PlacementBuckets {
    PlacementNode* bucket_head[PLACEMENT_BUCKETS];
    PlacementNode* bucket_tail[PLACEMENT_BUCKETS];
    int32_t top_bucket;  // highest score that may be non-empty; below 0 once found empty

    void clear();
    // Appends `node` at the tail of bucket `score` (its bucket_next is set to null).
    void append(PlacementNode* node, int score);
    // Head of the highest non-empty bucket, or null (top_bucket below 0) when empty.
    PlacementNode* pop();
};

}  // namespace search_a

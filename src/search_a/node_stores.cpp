#include "search_a/node_stores.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "search_a/incremental_solve.h"
#include "search_a/placement_state.h"

namespace search_a {

using namespace board;

namespace {

// Piece of the arena cleared between two looks at the stop: a gigabyte of
// touched pages takes tenths of a second to clear.
constexpr size_t ZERO_PIECE = size_t{64} << 20;
constexpr size_t ZERO_PAGE_BYTES = 4096;

// Whether the page at `p` holds only zero bytes.
bool page_is_zero(const unsigned char* p) {
    const uint64_t* const w = reinterpret_cast<const uint64_t*>(p);
    uint64_t any = 0;
    for (size_t i = 0; i < ZERO_PAGE_BYTES / 8; ++i) any |= w[i];
    return any == 0;
}

// Zeroes [from, from + bytes) of an arena (from on a page boundary, bytes at
// most a piece). The pages the system has not handed out read as zero; of
// the others, each holding a non-zero byte is cleared by hand, so that the
// pages stay with the arena: a fresh page costs microseconds to fault in and
// zero, many times what reading and clearing a resident one costs, and the
// next search (the next level's, as a rule) touches most of the same pages
// again. Where the system does not tell which pages it handed out, they are
// given back instead.
void zero_arena_range(unsigned char* base, size_t from, size_t bytes) {
    static_assert(ZERO_PIECE % ZERO_PAGE_BYTES == 0);
    unsigned char resident[ZERO_PIECE / ZERO_PAGE_BYTES];
    unsigned char* const begin = base + from;
    const size_t pages = (bytes + ZERO_PAGE_BYTES - 1) / ZERO_PAGE_BYTES;
    if (static_cast<size_t>(sysconf(_SC_PAGESIZE)) != ZERO_PAGE_BYTES || bytes > ZERO_PIECE ||
        mincore(begin, bytes, resident) != 0) {
        if (madvise(begin, bytes, MADV_DONTNEED) != 0) std::memset(begin, 0, bytes);
        return;
    }
    for (size_t k = 0; k < pages; ++k) {
        if ((resident[k] & 1) == 0) continue;
        unsigned char* const page = begin + k * ZERO_PAGE_BYTES;
        // The last page may reach past the range: only the range's part is
        // cleared (the rest of that page is the mapping's, never used).
        const size_t length = std::min(ZERO_PAGE_BYTES, bytes - k * ZERO_PAGE_BYTES);
        if (length == ZERO_PAGE_BYTES ? !page_is_zero(page) : true) std::memset(page, 0, length);
    }
}

}  // namespace

void ArenaA::zero() {
    if (base == nullptr) return;
    for (size_t from = 0; from < run::ARENA_A_SIZE; from += ZERO_PIECE)
        zero_arena_range(base, from, std::min(ZERO_PIECE, run::ARENA_A_SIZE - from));
    ++epoch;
}

bool ArenaA::zero_unless_stopped() {
    if (base == nullptr) return true;
    for (size_t from = 0; from < run::ARENA_A_SIZE; from += ZERO_PIECE) {
        // Half released, the arena is no zero arena: the lists stay as they
        // are, and whoever needs a zero arena next zeroes it whole.
        if (run::must_stop_after_deadline()) return false;
        zero_arena_range(base, from, std::min(ZERO_PIECE, run::ARENA_A_SIZE - from));
    }
    ++epoch;
    return true;
}

// --- Hashes ---

uint32_t forward_hash(int player, const int32_t* boxes, int count) {
    return position_hash(player, boxes, count) % FORWARD_TABLE_SLOTS;
}

uint32_t placement_hash(int player, const int16_t* squares, const uint8_t* states, int count) {
    uint32_t u = static_cast<uint32_t>(player), v = u, w = u;
    for (int i = 0; i < count; ++i) {
        const uint32_t h = static_cast<uint32_t>(squares[i]);
        switch (states[i]) {
            case GBOX_AT_GOAL:
            case GBOX_PULLED:
            case GBOX_REPULLED:
                u *= h;
                v ^= h;
                w += h;
                break;
            case GBOX_PARKED:
                w *= h;
                v += h;
                u ^= h;
                break;
            default:  // retired
                break;
        }
    }
    return (u + v + w) % PLACEMENT_TABLE_SLOTS;
}

uint32_t check_hash(int player, const int16_t* squares, const uint8_t* states, int count,
                    uint8_t free_state) {
    uint32_t u = static_cast<uint32_t>(player), v = u, w = u;
    for (int i = 0; i < count; ++i) {
        if (states[i] == free_state) continue;
        const uint32_t o = static_cast<uint32_t>(squares[i]);
        u *= o;
        v ^= o;
        w += o;
    }
    return (u + v + w) % CHECK_TABLE_SLOTS;
}

uint32_t cluster_hash(int player, const int32_t* boxes, int count) {
    const uint32_t h = static_cast<uint32_t>(player);
    uint32_t sum = 1, product = 1, mix = 1;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = static_cast<uint32_t>(boxes[i]);
        sum += c;
        product *= c;
        mix ^= c;
    }
    return h * (mix + 1) + product + (h ^ sum);
}

// --- Forward table ---

void IncrementalSolve::clear_forward_table() {
    ForwardNode* table =
        start_records<ForwardNode>(arena.at(FORWARD_TABLE_OFFSET), FORWARD_TABLE_SLOTS);
    arena.sync(&forward_used);
    for (int32_t i = 0; i < forward_used.count; ++i) {
        ForwardNode* node = &table[forward_used.slot[i]];
        node->player = 0;
        node->kept = 0;
    }
    forward_used.count = 0;
    fwd_head = fwd_tail = fwd_current = fwd_found = nullptr;
    fwd_node_count = 0;
}

int IncrementalSolve::store_forward_node(int moved_box, int player) {
    ForwardNode* table = arena.forward_table();
    const int n = fwd_box_count;
    uint32_t slot = forward_hash(player, fwd_box_squares, n);
    for (uint32_t looked = 0; looked < FORWARD_TABLE_SLOTS; ++looked) {
        ForwardNode* node = &table[slot];
        if (node->player == 0) {
            fwd_found = node;
            if (forward_used.count >= FORWARD_STORE_LIMIT) return 2;
            for (int i = 0; i < n; ++i)
                node->box_square[i] = static_cast<int16_t>(fwd_box_squares[i]);
            node->player = static_cast<int16_t>(player);
            node->moved_box = static_cast<int8_t>(moved_box);
            node->kept = 0;
            node->parent = fwd_current;
            node->queue_next = nullptr;
            if (fwd_tail != nullptr) {
                fwd_tail->queue_next = node;
            } else {
                fwd_head = node;
            }
            fwd_tail = node;
            cluster::used_slots_note(&forward_used, slot);
            ++fwd_node_count;
            return 1;
        }
        if (node->player == player) {
            bool same = true;
            for (int i = 0; i < n && same; ++i) same = fwd_map[node->box_square[i]] == MAP_BOX;
            if (same) {
                fwd_found = node;
                return 1;
            }
        }
        slot = next_slot(slot, FORWARD_TABLE_SLOTS);
    }
    // Unreachable while one slot stays empty; a full table reads as a spent budget.
    fwd_found = nullptr;
    return 2;
}

void IncrementalSolve::release_unkept_forward_nodes() {
    ForwardNode* table = arena.forward_table();
    int32_t kept = 0;
    for (int32_t i = 0; i < forward_used.count; ++i) {
        const int32_t slot = forward_used.slot[i];
        ForwardNode* node = &table[slot];
        if (node->kept != 0) {
            node->kept = 0;
            forward_used.slot[kept++] = slot;
        } else {
            node->player = 0;
            --fwd_node_count;
        }
    }
    forward_used.count = kept;
}

// --- Placement store and inner check table ---

void PlacementBuckets::clear() {
    for (int i = 0; i < PLACEMENT_BUCKETS; ++i) bucket_head[i] = bucket_tail[i] = nullptr;
    top_bucket = 0;
}

void PlacementBuckets::append(PlacementNode* node, int score) {
    node->bucket_next = nullptr;
    if (bucket_tail[score] != nullptr) {
        bucket_tail[score]->bucket_next = node;
    } else {
        bucket_head[score] = node;
        if (score > top_bucket) top_bucket = score;
    }
    bucket_tail[score] = node;
}

PlacementNode* PlacementBuckets::pop() {
    int i = top_bucket;
    while (i >= 0 && bucket_head[i] == nullptr) top_bucket = --i;
    if (i < 0) return nullptr;
    PlacementNode* node = bucket_head[i];
    bucket_head[i] = node->bucket_next;
    if (bucket_head[i] == nullptr) bucket_tail[i] = nullptr;
    return node;
}

void IncrementalSolve::clear_placement_store() {
    // The check cluster table's records go first: their bytes are placement
    // records again from here on.
    arena.sync(&check_cluster_used);
    cluster::used_slots_zero(&check_cluster_used, arena.check_cluster_table());
    PlacementNode* table =
        start_records<PlacementNode>(arena.at(PLACEMENT_STORE_OFFSET), PLACEMENT_TABLE_SLOTS);
    arena.sync(&placement_used);
    for (int32_t i = 0; i < placement_used.count; ++i) {
        const int32_t slot = placement_used.slot[i];
        if (slot >= static_cast<int32_t>(CHECK_OVERLAY_FIRST_SLOT) &&
            slot < static_cast<int32_t>(CHECK_OVERLAY_END_SLOT)) {
            // Once off the list, these bytes may next be read as cluster
            // records by an inner check, which takes every unlisted byte of
            // its table for zero: the whole record goes.
            std::memset(static_cast<void*>(&table[slot]), 0, sizeof(PlacementNode));
        } else {
            table[slot].player = 0;
        }
    }
    placement_used.count = 0;
    place_open.clear();
    place_found = nullptr;
}

void IncrementalSolve::clear_check_table() {
    arena.sync(&check_cluster_used);
    cluster::used_slots_zero(&check_cluster_used, arena.check_cluster_table());
    PlacementNode* table = arena.placement_store();
    arena.sync(&placement_used);
    int32_t kept = 0;
    for (int32_t i = 0; i < placement_used.count; ++i) {
        const int32_t slot = placement_used.slot[i];
        if (slot < static_cast<int32_t>(CHECK_TABLE_SLOTS)) {
            table[slot].player = 0;
        } else if (slot < static_cast<int32_t>(CHECK_OVERLAY_END_SLOT)) {
            // These bytes become cluster records: every field must read 0.
            std::memset(static_cast<void*>(&table[slot]), 0, sizeof(PlacementNode));
        } else {
            // Far from the check's regions; the next placement search empties it.
            placement_used.slot[kept++] = slot;
        }
    }
    placement_used.count = kept;
    start_records<PlacementNode>(arena.at(PLACEMENT_STORE_OFFSET), CHECK_TABLE_SLOTS);
    start_records<ClusterNode>(arena.at(CHECK_CLUSTER_OFFSET), CLUSTER_TABLE_SLOTS);
    place_open.clear();
    place_found = nullptr;
}

}  // namespace search_a

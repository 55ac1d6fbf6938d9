#include "search_b/node_store.h"

#include <sys/mman.h>

#include <array>
#include <cstring>

#include "run/control.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Entries hold the node number plus one, so the capacity must stay strictly below the mask.
static_assert(NODE_CAPACITY < ENTRY_NODE_MASK, "node numbers must fit an index entry");

uint32_t* ThreadB::index_base(uint32_t slots) const {
    unsigned char* end = b_region[1] + static_cast<size_t>(store.table_nodes) * sizeof(SearchNode);
    return reinterpret_cast<uint32_t*>(end) - slots;
}

void ThreadB::fill_node(SearchNode* slot, int player, int moved, int tag, SearchNode* parent) {
    for (int i = 0; i < box_count_b; ++i) slot->boxes[i] = static_cast<int16_t>(box_squares_b[i]);
    slot->player = static_cast<int16_t>(player);
    slot->moved_box = static_cast<int8_t>(moved);
    slot->tag = static_cast<int8_t>(tag);
    slot->parent = parent;
    // Comes last because registering may grow the index, which rehashes this record from its
    // stored player and boxes.
    note_node_filled(slot);
}

uint32_t set_hash(int player, const int32_t* squares, int count) {
    const uint32_t p = static_cast<uint32_t>(player);
    uint32_t sum = p + HASH_SEED;
    uint32_t product = p * HASH_SEED;
    uint32_t mix = p ^ HASH_SEED;
    for (int i = 0; i < count; ++i) {
        const uint32_t v = static_cast<uint32_t>(squares[i]);
        // An absent box would turn the product into 0 for good.
        if (v == 0) continue;
        sum += v;
        product *= v;
        mix ^= v;
    }
    return sum + product + mix;
}

uint32_t node_hash(int player, const int32_t* boxes, int count) {
    return set_hash(player, boxes, count) % NODE_TABLE_SIZE;
}

static uint32_t key_sum(const int32_t* boxes, int count) {
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (boxes[i] != 0) sum += square_keys[boxes[i]];
    }
    return sum;
}

uint32_t node_slot_hash(int player, const int32_t* boxes, int count) {
    return hash_of_key_sum(key_sum(boxes, count), player);
}

uint32_t ThreadB::box_key_sum() const { return key_sum(box_squares_b, box_count_b); }

// Must agree with state_hash, or a rebuilt index would file nodes where lookups do not start. This
// relies on box_count_b staying the same while the store holds nodes.
uint32_t ThreadB::hash_of_node(const SearchNode* node) const {
    int32_t boxes[MAX_BOXES_B];
    for (int i = 0; i < box_count_b; ++i) boxes[i] = node->boxes[i];
    return node_slot_hash(node->player, boxes, box_count_b);
}

static inline uint32_t make_entry(uint32_t hash, int32_t node, uint32_t node_mask) {
    return (hash & ~node_mask) | static_cast<uint32_t>(node + 1);
}

// The index grows in place at the end of the region: the larger index covers the
// smaller one, is cleared and rebuilt from the nodes themselves. The nodes go in
// in their own order, as they went into the smaller index, so every chain holds
// its entries in the same order; each node's hash is taken a few nodes ahead of
// its insertion so that its slot is fetched while earlier ones are written.
//
// The last growth rebuilds from 8.4 million nodes and took over a second, with
// no look at the clock: levels ran more than a second past their limit. So the
// rebuild looks at the stop word and the later deadline rule every 2^18 nodes;
// when either says stop, the nodes not yet entered stay out of the index. That
// only makes later probes miss them (a node stored twice, a meeting not seen),
// never find a wrong one, and every search over this store stops at its next
// look at the clock, which the same rule (or the earlier one) now answers.
void ThreadB::grow_index() {
    index_slots *= 4;
    node_index = index_base(index_slots);
    std::memset(node_index, 0, sizeof(uint32_t) * index_slots);
    const uint32_t mask = index_slots - 1;
    constexpr int32_t AHEAD = 16;
    constexpr int32_t POLL_EVERY = 1 << 18;
    uint32_t ahead[AHEAD];
    const int32_t count = nodes_used;
    for (int32_t i = 0; i < count && i < AHEAD; ++i) {
        ahead[i] = hash_of_node(&node_table[i]);
        __builtin_prefetch(&node_index[ahead[i] & mask], 1);
    }
    for (int32_t i = 0; i < count; ++i) {
        if ((i & (POLL_EVERY - 1)) == POLL_EVERY - 1 && run::must_stop_after_deadline()) return;
        const uint32_t h = ahead[i % AHEAD];
        if (i + AHEAD < count) {
            const uint32_t next = hash_of_node(&node_table[i + AHEAD]);
            ahead[i % AHEAD] = next;
            __builtin_prefetch(&node_index[next & mask], 1);
        }
        uint32_t slot = h & mask;
        while (node_index[slot] != 0) slot = (slot + 1) & mask;
        node_index[slot] = make_entry(h, i, entry_node_mask);
    }
}

// Probes the index for the state on box_squares_b / search_map_b; `present` < 0
// asks for a full state, else for a partial state with that many boxes.
SearchNode* ThreadB::probe(int player, int present, uint32_t h) {
    const int n = box_count_b;
    const uint32_t mask = index_slots - 1;
    const uint32_t node_mask = entry_node_mask;
    const uint32_t tag = h & ~node_mask;
    uint32_t slot = h & mask;
    for (;;) {
        const uint32_t e = node_index[slot];
        if (e == 0) {
            pending_slot = slot;
            pending_hash = h;
            return &node_table[nodes_used];
        }
        if ((e & ~node_mask) == tag) {
            SearchNode* node = &node_table[(e & node_mask) - 1];
            if (node->player == player && (present < 0 || node->tag == present)) {
                int i = 0;
                if (present < 0) {
                    while (i < n && search_map_b[node->boxes[i]] == MAP_BOX) ++i;
                } else {
                    while (i < n && (node->boxes[i] == 0 || search_map_b[node->boxes[i]] == MAP_BOX)) ++i;
                }
                if (i == n) return node;
            }
        }
        slot = (slot + 1) & mask;
    }
}

SearchNode* ThreadB::find_node(int player) { return probe(player, -1, state_hash(player)); }

SearchNode* ThreadB::find_partial_node(int player, int present) {
    return probe(player, present, state_hash(player));
}

uint32_t ThreadB::state_hash(int player) const { return node_slot_hash(player, box_squares_b, box_count_b); }

SearchNode* ThreadB::find_node_hashed(int player, uint32_t hash) { return probe(player, -1, hash); }

void ThreadB::note_node_filled(const SearchNode* slot) {
    const int32_t id = static_cast<int32_t>(slot - node_table);
    node_index[pending_slot] = make_entry(pending_hash, id, entry_node_mask);
    nodes_used = id + 1;
    if (static_cast<uint32_t>(nodes_used) * 2 > index_slots && index_slots < store.index_max_slots) grow_index();
}

// Returns [base, base + size) to zero. Large ranges go back to the system as
// zero pages (the cost follows the pages touched); only the partial pages at
// their ends are written.
static void zero_range(unsigned char* base, size_t size) {
    const uintptr_t page = 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(base);
    const uintptr_t end = begin + size;
    const uintptr_t inner_begin = (begin + page - 1) & ~(page - 1);
    const uintptr_t inner_end = end & ~(page - 1);
    if (size < (64u << 20) || inner_end <= inner_begin ||
        madvise(reinterpret_cast<void*>(inner_begin), inner_end - inner_begin, MADV_DONTNEED) != 0) {
        std::memset(base, 0, size);
        return;
    }
    std::memset(base, 0, inner_begin - begin);
    std::memset(reinterpret_cast<void*>(inner_end), 0, end - inner_end);
}

void ThreadB::reset_node_store() {
    node_table = reinterpret_cast<SearchNode*>(b_region[1]);
    // The arena came as zero pages; after that, what the last search wrote is cleared.
    if (store_written) {
        // Needs the old nodes_used, so it runs before the count is cleared. Zeroing also makes
        // each `next` null again, which fill_node does not do.
        zero_range(reinterpret_cast<unsigned char*>(node_table), sizeof(SearchNode) * static_cast<size_t>(nodes_used));
    }
    store_written = true;
    nodes_used = 0;
    // Only the smallest index is read before it grows, and growing clears.
    index_slots = INDEX_MIN_SLOTS;
    node_index = index_base(index_slots);
    std::memset(node_index, 0, sizeof(uint32_t) * index_slots);

    node_count = 0;
    solution_node = nullptr;
    // The queue's top may stay stale: too high costs queue_pop a walk over empty buckets, too low
    // is raised by the next push.
    for (int b = 0; b < BUCKET_COUNT; ++b) forward_queue.heads[b] = forward_queue.tails[b] = nullptr;
    goal_room_top = 0;
    reset_cluster_table_b();
}

bool ThreadB::enlarge_store(const StoreSize& size) {
    if (b_region[1] == nullptr || node_table == nullptr) return false;
    const size_t index_bytes = sizeof(uint32_t) * index_slots;
    const size_t old_end = sizeof(SearchNode) * static_cast<size_t>(store.table_nodes);
    const size_t new_end = sizeof(SearchNode) * static_cast<size_t>(size.table_nodes);
    // The moved index must lie past the old region's end, so that it never
    // covers the index it is copied from; and the index must be able to grow.
    if (new_end < old_end + index_bytes || size.entry_node_bits < store.entry_node_bits ||
        size.index_max_slots < index_slots)
        return false;
    uint32_t* const old_index = node_index;
    const uint32_t old_mask = entry_node_mask;
    store = size;
    entry_node_mask = (1u << size.entry_node_bits) - 1;
    node_index = index_base(index_slots);
    // An entry keeps its node number and as many of its hash bits as the
    // wider number leaves: the slots, and so every lookup's path, stay.
    for (uint32_t i = 0; i < index_slots; ++i) {
        const uint32_t e = old_index[i];
        node_index[i] = e == 0 ? 0 : (e & ~entry_node_mask) | (e & old_mask);
    }
    // Where the index was, nodes will be stored: slots read zero until filled.
    zero_range(reinterpret_cast<unsigned char*>(old_index), index_bytes);
    return true;
}

void ThreadB::restore_store(const StoreSize& size) {
    if (node_table != nullptr) {
        zero_range(reinterpret_cast<unsigned char*>(node_table), sizeof(SearchNode) * static_cast<size_t>(nodes_used));
        zero_range(reinterpret_cast<unsigned char*>(node_index), sizeof(uint32_t) * index_slots);
    }
    store_written = false;
    nodes_used = 0;
    store = size;
    entry_node_mask = (1u << size.entry_node_bits) - 1;
    node_limit = size.node_limit;
    index_slots = INDEX_MIN_SLOTS;
    node_index = node_table != nullptr ? index_base(index_slots) : nullptr;
    store_filled = false;
    limit_node = nullptr;
}

// Appends, so equal priorities leave in arrival order. The priority must lie in 0 to BUCKET_COUNT
// - 1 and the node's `next` must be null, since it becomes the end of the list.
void queue_push(BucketQueue* queue, SearchNode* node, int priority) {
    if (queue->tails[priority] != nullptr) {
        queue->tails[priority]->next = node;
    } else {
        queue->heads[priority] = node;
        if (priority > queue->top) queue->top = priority;
    }
    queue->tails[priority] = node;
}

SearchNode* queue_pop(BucketQueue* queue) {
    int i = queue->top;
    while (i >= 0 && queue->heads[i] == nullptr) queue->top = --i;
    if (i < 0) return nullptr;
    SearchNode* node = queue->heads[i];
    queue->heads[i] = node->next;
    // queue_push judges emptiness by the tail, so a stale tail would link new nodes behind one
    // already popped.
    if (queue->heads[i] == nullptr) queue->tails[i] = nullptr;
    return node;
}

}  // namespace search_b

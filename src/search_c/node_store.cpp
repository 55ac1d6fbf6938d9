/*
 * Keeps the positions a search has met, and the queue of those waiting, in one arena. carve lays
 * out the regions and must run before the other calls. find returns a known node or the empty slot
 * where add may enter a new one; that slot is stale once another node goes in between. push and
 * pop deal in node numbers and never look at the nodes, so the caller has to skip entries that a
 * better path has outdated. Nodes and entries are handed out by counters that go back to zero only
 * in carve.
 */
#include "search_c/node_store.h"

#include <cstring>

namespace search_c {

namespace {

// The next multiple of 8: 13 gives 16, and 16 stays 16.
size_t round_up8(size_t x) { return (x + 7) & ~static_cast<size_t>(7); }

}  // namespace

void NodeStore::carve(int box_count_of_level) {
    // The index region sits first and its size depends only on the arena, so
    // the slots a former level wrote lie where this level's index lies.
    if (index_written > 0) std::memset(index, 0, sizeof(uint64_t) * index_written);
    index_written = 0;
    node_count = 0;
    entry_count = 0;
    // Buckets outside this range are empty already: push widens it to take in each bucket it
    // fills, and pop raises the lower end past empty ones only.
    for (int32_t b = lowest_bucket; b <= highest_bucket; ++b) bucket_head[b] = NO_NODE;
    lowest_bucket = 0;
    highest_bucket = -1;
    box_count = box_count_of_level;
    node_capacity = 0;
    entry_capacity = 0;
    if (arena == nullptr) return;

    // A quarter of the arena for the index (load at most three quarters at
    // the node capacity), the rest for the nodes, their box lists and one and
    // a half open entries per node (an improved path enters its node again).
    uint32_t limit = INDEX_MIN_SLOTS;
    while (static_cast<size_t>(limit) * 2 * sizeof(uint64_t) <= arena_bytes / 4 && limit < (1u << 30)) limit *= 2;
    // True only when even INDEX_MIN_SLOTS is too much: 16384 slots take 131072 bytes, so an arena
    // under 262144 bytes keeps a node capacity of 0.
    if (static_cast<size_t>(limit) * sizeof(uint64_t) > arena_bytes / 2) return;  // too small an arena
    index = reinterpret_cast<uint64_t*>(arena);
    index_limit = limit;
    index_slots = INDEX_MIN_SLOTS;
    const size_t rest = arena_bytes - static_cast<size_t>(limit) * sizeof(uint64_t);
    // With 10 boxes: 20 bytes of node, 20 of box list and 12 for one and a half entries, 52 in
    // all.
    const size_t per_node = sizeof(NodeC) + sizeof(int16_t) * static_cast<size_t>(box_count) + sizeof(OpenEntry) * 3 / 2;
    size_t capacity = rest / per_node;
    // A quarter of the slots at full size stays empty, which is what ends a probe in find for an
    // unknown position.
    if (capacity > static_cast<size_t>(limit) / 4 * 3) capacity = static_cast<size_t>(limit) / 4 * 3;
    if (capacity > 0x7fffffffu) capacity = 0x7fffffffu;
    // Each region rounded up to whole 8-byte words costs at most 8 bytes: leave room.
    if (capacity > 0) capacity -= 1;
    node_capacity = static_cast<uint32_t>(capacity);
    entry_capacity = static_cast<uint32_t>(capacity + capacity / 2);
    size_t offset = static_cast<size_t>(limit) * sizeof(uint64_t);
    nodes = reinterpret_cast<NodeC*>(arena + offset);
    offset = round_up8(offset + sizeof(NodeC) * capacity);
    boxes = reinterpret_cast<int16_t*>(arena + offset);
    offset = round_up8(offset + sizeof(int16_t) * static_cast<size_t>(box_count) * capacity);
    entries = reinterpret_cast<OpenEntry*>(arena + offset);
    index_written = index_slots;  // zero already: fresh pages or cleared above
}

uint32_t NodeStore::find(uint32_t h, const int16_t* list, int player, uint32_t* slot) const {
    const uint32_t mask = index_slots - 1;
    uint32_t s = h & mask;
    const size_t bytes = sizeof(int16_t) * static_cast<size_t>(box_count);
    for (;;) {
        const uint64_t e = index[s];
        // Zero can't be a stored node, even node 0 with hash 0, since the low half holds the node
        // number plus one.
        if (e == 0) {
            *slot = s;
            return NO_NODE;
        }
        if (static_cast<uint32_t>(e >> 32) == h) {
            const uint32_t k = static_cast<uint32_t>(e) - 1;
            // Different positions can share a hash, so the player and the whole box list decide.
            // The lists compare bytewise because both are in ascending order.
            if (nodes[k].player == player && std::memcmp(box_list(k), list, bytes) == 0) return k;
        }
        s = (s + 1) & mask;
    }
}

void NodeStore::grow_index() {
    const uint32_t slots = index_slots * 2;
    std::memset(index, 0, sizeof(uint64_t) * slots);
    // Slots beyond the old mark are now in use, and carve clears only as far as this mark.
    if (slots > index_written) index_written = slots;
    index_slots = slots;
    const uint32_t mask = slots - 1;
    // The old slots are wiped, so the entries are rebuilt from the hashes kept in the nodes.
    // Stored positions differ from one another, so the first empty slot will do without comparing.
    for (uint32_t k = 0; k < node_count; ++k) {
        uint32_t s = nodes[k].hash & mask;
        while (index[s] != 0) s = (s + 1) & mask;
        index[s] = (static_cast<uint64_t>(nodes[k].hash) << 32) | (k + 1);
    }
}

uint32_t NodeStore::add(uint32_t h, const int16_t* list, uint32_t slot) {
    if (node_count >= node_capacity) return NO_NODE;
    // Doubles when the new node would fill more than half: with 16384 slots, on adding node number
    // 8193. At index_limit the load may rise further, up to the node capacity.
    if ((node_count + 1) * 2 > index_slots && index_slots < index_limit) {
        grow_index();
        const uint32_t mask = index_slots - 1;
        // The slot from find belonged to the smaller table, so it is probed for again.
        slot = h & mask;
        while (index[slot] != 0) slot = (slot + 1) & mask;
    }
    const uint32_t k = node_count++;
    std::memcpy(boxes + static_cast<size_t>(k) * box_count, list, sizeof(int16_t) * static_cast<size_t>(box_count));
    // Only the hash and box list are set here; the caller fills in the other fields, and player
    // must be there before the next find compares it.
    nodes[k].hash = h;
    index[slot] = (static_cast<uint64_t>(h) << 32) | (k + 1);
    return k;
}

bool NodeStore::push(uint32_t node, int32_t priority) {
    // Popped entries are not reused, so this limits the pushes since carve, not the entries
    // waiting.
    if (entry_count >= entry_capacity) return false;
    // A caller that checks a popped priority against a recomputed one must cap it the same way, as
    // the search loop does.
    if (priority >= PRIORITY_BUCKETS) priority = PRIORITY_BUCKETS - 1;
    if (priority < 0) priority = 0;
    const uint32_t e = entry_count++;
    entries[e].node = node;
    entries[e].next = bucket_head[priority];
    bucket_head[priority] = e;
    // pop may have moved the lower end past this bucket; without this step the entry would be
    // passed over.
    if (priority < lowest_bucket) lowest_bucket = priority;
    if (priority > highest_bucket) highest_bucket = priority;
    return true;
}

bool NodeStore::pop(uint32_t* node, int32_t* priority) {
    while (lowest_bucket <= highest_bucket && bucket_head[lowest_bucket] == NO_NODE) ++lowest_bucket;
    if (lowest_bucket > highest_bucket) return false;
    const uint32_t e = bucket_head[lowest_bucket];
    bucket_head[lowest_bucket] = entries[e].next;
    *node = entries[e].node;
    *priority = lowest_bucket;
    return true;
}

bool NodeStore::pop_at_or_above(int32_t bucket, uint32_t* node, int32_t* priority) {
    int32_t b = bucket > lowest_bucket ? bucket : lowest_bucket;
    while (b <= highest_bucket && bucket_head[b] == NO_NODE) ++b;
    // Nothing waits that high, so the lowest entry is taken; false thus still means that the whole
    // list is empty.
    if (b > highest_bucket) return pop(node, priority);
    const uint32_t e = bucket_head[b];
    // lowest_bucket stays put, since buckets below b may still hold entries. If b is now empty,
    // later pops step over it.
    bucket_head[b] = entries[e].next;
    *node = entries[e].node;
    *priority = b;
    return true;
}

}  // namespace search_c

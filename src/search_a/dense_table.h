#pragma once
// A node table that answers slot by slot exactly as a plain open-addressing
// table of records would, but keeps its records densely in arena A, in the
// order they were stored, and finds a slot's record through a slot map: a
// small open-addressing map from slot numbers to record numbers that grows
// with the records. The search probes the same slots and takes the same
// decisions; only where the bytes lie changes. A plain table of millions of
// slots puts nearly every node on a page of its own, so a search of a few
// hundred nodes pays a few hundred page faults; here it touches a few pages,
// and emptying the table costs what was stored.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "search_a/node_stores.h"

namespace search_a {

struct SlotMapEntry {
    uint32_t key;     // slot + 1; 0 marks a free entry
    uint32_t record;  // number of the record bound to the slot
};
static_assert(sizeof(SlotMapEntry) == 8);

// Entries of a freshly emptied map; it doubles whenever it would be more than
// half full, up to the room it was given.
constexpr uint32_t SLOT_MAP_FIRST_CAPACITY = 1024;
// Records and map bytes from which emptying gives the pages back to the
// system instead of clearing the map, so that a large level's memory does not
// stay resident; below it the next level reuses the pages without a fault.
constexpr size_t DENSE_RELEASE_BYTES = size_t{32} << 20;

// Zeroes [begin, begin + bytes): whole pages go back to the system (they read
// as zero afterwards), the parts of pages shared with neighbours are cleared
// by hand.
inline void release_bytes(unsigned char* begin, size_t bytes) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t end = first + bytes;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t lo = (first + page - 1) / page * page;
    const uintptr_t hi = end / page * page;
    if (lo >= hi || madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED) != 0) {
        std::memset(begin, 0, bytes);
        return;
    }
    std::memset(begin, 0, lo - first);
    std::memset(reinterpret_cast<void*>(hi), 0, end - hi);
}

// Home entry of a slot in a map of `capacity` entries.
inline uint32_t slot_map_home(uint32_t slot, uint32_t capacity) {
    const uint32_t mixed = slot * 0x9E3779B1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(mixed) * capacity) >> 32);
}

template <class Node>
struct DenseTable {
    size_t records_offset;  // arena A offset of record 0
    size_t map_offset;      // arena A offset of the slot map's first entry
    uint32_t record_limit;  // records that fit before the map
    uint32_t map_limit;     // map entries that fit in its room
    uint32_t capacity;      // entries the map uses now
    UsedSlots* used;        // used->slot[i] is the slot of record i; used->count the records
    const ArenaA* arena;    // the arena the table lies in

    Node* records() const { return reinterpret_cast<Node*>(arena->at(records_offset)); }
    SlotMapEntry* map() const { return reinterpret_cast<SlotMapEntry*>(arena->at(map_offset)); }

    // The record stored at `slot`, or null when the slot is empty.
    Node* at(uint32_t slot) const {
        const SlotMapEntry* const m = map();
        const uint32_t key = slot + 1;
        for (uint32_t e = slot_map_home(slot, capacity);;) {
            if (m[e].key == key) return records() + m[e].record;
            if (m[e].key == 0) return nullptr;
            if (++e == capacity) e = 0;
        }
    }

    // Fills the empty `slot` with the next record and returns it; its bytes
    // are the caller's to write. The caller keeps the records below
    // record_limit.
    Node* fill(uint32_t slot) {
        const uint32_t record = static_cast<uint32_t>(used->count);
        cluster::used_slots_note(used, slot);
        if ((record + 1) * uint64_t{2} > capacity && capacity < map_limit) {
            grow();
        } else {
            bind(slot, record);
        }
        return records() + record;
    }

    // Empties the table: no slot holds a record. Starts the lifetime of the
    // records and the map entries (no byte changes for that).
    void empty() {
        const bool current = used->arena == arena->base && used->epoch == arena->epoch;
        arena->sync(used);
        start_records<Node>(arena->at(records_offset), record_limit);
        start_records<SlotMapEntry>(arena->at(map_offset), map_limit);
        // A zeroed or new arena holds a zero map already.
        if (current) {
            const size_t record_bytes = static_cast<size_t>(used->count) * sizeof(Node);
            const size_t map_bytes = static_cast<size_t>(capacity) * sizeof(SlotMapEntry);
            if (record_bytes + map_bytes >= DENSE_RELEASE_BYTES) {
                release_bytes(arena->at(records_offset), record_bytes);
                release_bytes(arena->at(map_offset), map_bytes);
            } else {
                std::memset(static_cast<void*>(map()), 0, map_bytes);
            }
        }
        used->count = 0;
        capacity = SLOT_MAP_FIRST_CAPACITY < map_limit ? SLOT_MAP_FIRST_CAPACITY : map_limit;
    }

  private:
    void bind(uint32_t slot, uint32_t record) {
        SlotMapEntry* const m = map();
        uint32_t e = slot_map_home(slot, capacity);
        while (m[e].key != 0) {
            if (++e == capacity) e = 0;
        }
        m[e].key = slot + 1;
        m[e].record = record;
    }

    // Doubles the map (up to its room) and binds every record again, the
    // newest one included.
    void grow() {
        const uint32_t wider = capacity > map_limit / 2 ? map_limit : capacity * 2;
        std::memset(static_cast<void*>(map()), 0, static_cast<size_t>(wider) * sizeof(SlotMapEntry));
        capacity = wider;
        for (int32_t i = 0; i < used->count; ++i) bind(static_cast<uint32_t>(used->slot[i]), static_cast<uint32_t>(i));
    }
};

}  // namespace search_a

#pragma once
// A node table that answers slot by slot exactly as a plain open-addressing
// table of records would, but keeps its records densely in arena A, in the
// order they were stored, and finds a slot's record through a slot map: a
// small open-addressing map from slot numbers to record numbers that grows
// with the records. The search probes the same slots and takes the same
// decisions; only where the bytes lie changes. A plain table of millions of
// slots puts nearly every node on a page of its own, so a search of a few
// hundred nodes pays a few hundred page faults; here it touches a few pages,
// and emptying the table costs what was stored. Emptying keeps the pages: a
// page touched for the first time costs microseconds to fault in and zero,
// many times what clearing it costs once it is resident, so the next run of
// the table (the next level's, as a rule) works on pages it already has.


#include <cstddef>
#include <cstdint>
#include <cstring>

#include "search_a/node_stores.h"

namespace search_a {

// Each entry also keeps a mark of its record's position, a few bits the
// owner derives from the record's key, in the high bits of both fields: a
// probe that passes many filled slots on its way (the two-sided searches'
// position hash puts whole families of positions on one home slot) rejects
// a slot whose mark differs without loading the record, which is nearly
// always a cache miss.
struct SlotMapEntry {
    uint32_t key;     // low SLOT_MAP_INDEX_BITS: slot + 1, 0 marking a free entry; above: mark bits
    uint32_t record;  // low SLOT_MAP_INDEX_BITS: number of the record bound to the slot; above: mark bits
};
static_assert(sizeof(SlotMapEntry) == 8);

// Bits of an entry's field that hold the slot or the record number; the
// tables' slots and records stay below 1 << SLOT_MAP_INDEX_BITS.
constexpr int SLOT_MAP_INDEX_BITS = 25;
constexpr uint32_t SLOT_MAP_INDEX_MASK = (uint32_t{1} << SLOT_MAP_INDEX_BITS) - 1;
// A record's mark: the bits left over in the two fields.
constexpr int SLOT_MAP_MARK_HALF_BITS = 32 - SLOT_MAP_INDEX_BITS;
constexpr int SLOT_MAP_MARK_BITS = 2 * SLOT_MAP_MARK_HALF_BITS;
constexpr uint32_t SLOT_MAP_MARK_MASK = (uint32_t{1} << SLOT_MAP_MARK_BITS) - 1;
static_assert(SLOT_MAP_MARK_BITS <= 16, "a mark fits the owners' 16-bit lists");

// A 64-bit key of a two-sided search's position (normalized player square
// and box squares in any order): a sum of well-mixed words, one per square.
// Equal positions get equal keys; unequal ones nearly never do.
inline uint64_t position_scramble(uint64_t x) {
    x *= 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
}
// The player's word and a box's word of the sum.
inline uint64_t position_player_word(int player) {
    return position_scramble(static_cast<uint64_t>(static_cast<uint32_t>(player)) | (uint64_t{1} << 40));
}
inline uint64_t position_box_word(int square) {
    return position_scramble(static_cast<uint64_t>(static_cast<uint32_t>(square)));
}
template <class Square>
inline uint64_t position_key(int player, const Square* boxes, int count) {
    uint64_t sum = position_player_word(player);
    for (int i = 0; i < count; ++i) sum += position_box_word(boxes[i]);
    return sum;
}
// The home slot hash of a position key (the caller reduces it by its table's
// slot count) and its slot-map mark, taken from independent bits.
inline uint32_t key_slot_hash(uint64_t key) {
    return static_cast<uint32_t>((key * 0xD6E8FEB86659FD93ull) >> 32);
}
inline uint32_t key_mark(uint64_t key) {
    return static_cast<uint32_t>((key * 0x94D049BB133111EBull) >> (64 - SLOT_MAP_MARK_BITS));
}
template <class Square>
inline uint32_t position_mark(int player, const Square* boxes, int count) {
    return key_mark(position_key(player, boxes, count));
}

// Entries of a freshly emptied map; it doubles whenever it would be more than
// half full, up to the room it was given.
constexpr uint32_t SLOT_MAP_FIRST_CAPACITY = 1024;
// Binds ahead of the current one whose map entries a growth asks for early.
constexpr uint32_t GROW_PREFETCH_AHEAD = 32;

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
    // The owner's list of the records' marks (marks[i] of record i, room for
    // record_limit), or null: a growth then takes them from the records.
    uint16_t* marks = nullptr;
    // Records below this number may still hold the bytes of an earlier run
    // (emptying keeps its pages); fill clears such a record before handing
    // it out, so that every record reads as zero until written, as on a
    // zeroed arena. 0 once the arena was zeroed or mapped anew.
    uint32_t stale_records = 0;

    Node* records() const { return reinterpret_cast<Node*>(arena->at(records_offset)); }
    SlotMapEntry* map() const { return reinterpret_cast<SlotMapEntry*>(arena->at(map_offset)); }

    // Asks for the slot map's home entry of `slot` ahead of a probe there.
    void prefetch(uint32_t slot) const { __builtin_prefetch(&map()[slot_map_home(slot, capacity)]); }

    // Asks for the record a probe of `slot` with mark `mark` would read
    // there, when the slot holds a record of that mark. Only a hint: the map
    // is read (an earlier prefetch has brought the slot's entry as a rule),
    // nothing is written, and no later slot of the probe is looked at.
    void prefetch_record(uint32_t slot, uint32_t mark) const {
        bool filled = false;
        const Node* const n = find(slot, mark, &filled);
        if (n != nullptr) __builtin_prefetch(n);
    }
    // The two asked for the position of key `key` in a table of `slots` slots.
    void prefetch_key(uint64_t key, uint32_t slots) const { prefetch(key_slot_hash(key) % slots); }
    void prefetch_key_record(uint64_t key, uint32_t slots) const {
        prefetch_record(key_slot_hash(key) % slots, key_mark(key));
    }

    // The record stored at `slot`, or null when the slot is empty.
    Node* at(uint32_t slot) const {
        const SlotMapEntry* const m = map();
        const uint32_t key = slot + 1;
        for (uint32_t e = slot_map_home(slot, capacity);;) {
            if ((m[e].key & SLOT_MAP_INDEX_MASK) == key) return records() + (m[e].record & SLOT_MAP_INDEX_MASK);
            if (m[e].key == 0) return nullptr;
            if (++e == capacity) e = 0;
        }
    }

    // The record stored at `slot` when its mark is `mark`; else null, with
    // *filled telling whether the slot holds a record (of another mark) or
    // is empty. The record itself is not read.
    Node* find(uint32_t slot, uint32_t mark, bool* filled) const {
        const SlotMapEntry* const m = map();
        const uint32_t key = slot + 1;
        for (uint32_t e = slot_map_home(slot, capacity);;) {
            if ((m[e].key & SLOT_MAP_INDEX_MASK) == key) {
                *filled = true;
                if (entry_mark(m[e]) != mark) return nullptr;
                return records() + (m[e].record & SLOT_MAP_INDEX_MASK);
            }
            if (m[e].key == 0) {
                *filled = false;
                return nullptr;
            }
            if (++e == capacity) e = 0;
        }
    }

    // Fills the empty `slot` with the next record, whose mark is `mark`, and
    // returns it; its bytes are the caller's to write. `mark_of(record)`
    // gives the mark of a stored record (the map forgets its marks when it
    // grows and takes them from the records again). The caller keeps the
    // records below record_limit.
    template <class MarkOf>
    Node* fill(uint32_t slot, uint32_t mark, MarkOf mark_of) {
        const uint32_t record = static_cast<uint32_t>(used->count);
        if (record < stale_records) std::memset(static_cast<void*>(records() + record), 0, sizeof(Node));
        cluster::used_slots_note(used, slot);
        if (marks != nullptr) marks[record] = static_cast<uint16_t>(mark);
        if ((record + 1) * uint64_t{2} > capacity && capacity < map_limit) {
            grow(record, mark, mark_of);
        } else {
            bind(slot, record, mark);
        }
        return records() + record;
    }

    // Empties the table: no slot holds a record. Starts the lifetime of the
    // records and the map entries (no byte changes for that). The map is
    // cleared over the entries it used; the records are left for fill to
    // clear one by one as it hands them out again.
    void empty() {
        const bool current = used->arena == arena->base && used->epoch == arena->epoch;
        arena->sync(used);
        start_records<Node>(arena->at(records_offset), record_limit);
        start_records<SlotMapEntry>(arena->at(map_offset), map_limit);
        if (current) {
            // Only entries below the capacity are ever written (a growth
            // clears its wider map first).
            std::memset(static_cast<void*>(map()), 0, static_cast<size_t>(capacity) * sizeof(SlotMapEntry));
            if (static_cast<uint32_t>(used->count) > stale_records) stale_records = static_cast<uint32_t>(used->count);
        } else {
            // A zeroed or new arena holds zero records and a zero map already.
            stale_records = 0;
        }
        used->count = 0;
        capacity = SLOT_MAP_FIRST_CAPACITY < map_limit ? SLOT_MAP_FIRST_CAPACITY : map_limit;
    }

  private:
    static uint32_t entry_mark(const SlotMapEntry& entry) {
        return (entry.key >> SLOT_MAP_INDEX_BITS) | ((entry.record >> SLOT_MAP_INDEX_BITS) << SLOT_MAP_MARK_HALF_BITS);
    }

    void bind(uint32_t slot, uint32_t record, uint32_t mark) {
        SlotMapEntry* const m = map();
        uint32_t e = slot_map_home(slot, capacity);
        while (m[e].key != 0) {
            if (++e == capacity) e = 0;
        }
        const uint32_t low = mark & ((uint32_t{1} << SLOT_MAP_MARK_HALF_BITS) - 1);
        const uint32_t high = (mark >> SLOT_MAP_MARK_HALF_BITS) & ((uint32_t{1} << SLOT_MAP_MARK_HALF_BITS) - 1);
        m[e].key = (slot + 1) | (low << SLOT_MAP_INDEX_BITS);
        m[e].record = record | (high << SLOT_MAP_INDEX_BITS);
    }

    // Doubles the map (up to its room) and binds every record again, the
    // newest one (`newest`, marked `mark`, its bytes not written yet)
    // included; the older ones' marks come from the owner's list, or from
    // their records when it keeps none.
    template <class MarkOf>
    void grow(uint32_t newest, uint32_t mark, MarkOf mark_of) {
        const uint32_t wider = capacity > map_limit / 2 ? map_limit : capacity * 2;
        std::memset(static_cast<void*>(map()), 0, static_cast<size_t>(wider) * sizeof(SlotMapEntry));
        capacity = wider;
        const Node* const r = records();
        const SlotMapEntry* const m = map();
        // Each bind lands on a random entry of a map far larger than the
        // caches; the entries of the binds a little ahead are asked for
        // early, so that their misses overlap instead of coming one by one.
        for (uint32_t i = 0; i < newest; ++i) {
            if (i + GROW_PREFETCH_AHEAD < newest) {
                const uint32_t ahead = static_cast<uint32_t>(used->slot[i + GROW_PREFETCH_AHEAD]);
                __builtin_prefetch(&m[slot_map_home(ahead, capacity)], 1);
            }
            bind(static_cast<uint32_t>(used->slot[i]), i, marks != nullptr ? uint32_t{marks[i]} : mark_of(r[i]));
        }
        bind(static_cast<uint32_t>(used->slot[newest]), newest, mark);
    }
};

}  // namespace search_a

#pragma once
// The cluster deadlock test family: the record of one cluster position, its
// verdicts, the first-in first-out buckets that order a test's positions, the
// bounded probe of a cluster table, and the test itself (collection, search and
// store), shared by every instance. Each instance (thread A's forward search,
// inner check, companion and fallback searches, and thread B) owns a table of
// its own, a record size chosen by its box limit, and its limits and rules as
// data (ClusterParams). It lives below both search threads so that both can
// use it.

#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"
#include "board/bit_flood.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "run/control.h"

namespace cluster {

// The slots of one table written since it was last emptied, each once: a slot
// joins when its `player` goes from 0 to a square, so the list never holds
// more entries than the table has slots. The list belongs to one incarnation
// of its arena: once the arena is mapped anew or zeroed (a new epoch), every
// byte it names is zero again and the list is forgotten.
struct UsedSlots {
    int32_t* slot;  // slot numbers; room for the table's slot count
    int32_t count;
    const void* arena;  // the arena the list was started in
    uint64_t epoch;     // that arena's zeroing count then
};

// Makes `list` current for (arena, epoch): a list of another one is empty.
inline void used_slots_sync(UsedSlots* list, const void* arena, uint64_t epoch) {
    if (list->arena != arena || list->epoch != epoch) {
        list->count = 0;
        list->arena = arena;
        list->epoch = epoch;
    }
}
inline void used_slots_note(UsedSlots* list, uint32_t slot) {
    list->slot[list->count++] = static_cast<int32_t>(slot);
}
// Zeroes every listed record of `table` whole and empties the list.
template <class Record>
void used_slots_zero(UsedSlots* list, Record* table) {
    for (int32_t i = 0; i < list->count; ++i)
        std::memset(static_cast<void*>(&table[list->slot[i]]), 0, sizeof(Record));
    list->count = 0;
}

constexpr int8_t VERDICT_OPEN = 0;
constexpr int8_t VERDICT_FREE = 1;  // the cluster can be cleared
constexpr int8_t VERDICT_DEAD = 2;  // it cannot

constexpr uint32_t CLUSTER_PROBE_STEP = 491u;

// x mod d by two multiplications instead of a division, exact for every
// 32-bit x and d > 0 (the remainder's fraction x / d is carried in 64 bits):
// `magic` is reduction_magic(d).
inline uint64_t reduction_magic(uint32_t d) { return ~uint64_t{0} / d + 1; }
inline uint32_t reduce_by(uint32_t x, uint32_t d, uint64_t magic) {
    const uint64_t fraction = magic * x;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * d) >> 64);
}

// One cluster position. Natural layout: 6 boxes take 32 bytes, 12 boxes 40,
// 18 boxes 56 (the arena carvings rest on these sizes).
template <int BoxLimit>
struct ClusterNode {
    int32_t generation;            // test that stored the record
    int16_t box_square[BoxLimit];  // first box_count entries used
    int16_t player;                // 0 marks an empty slot
    int8_t box_count;
    int8_t verdict;
    ClusterNode* bucket_next;  // next record of the same bucket; null at its end
};
static_assert(sizeof(ClusterNode<6>) == 32);
static_assert(sizeof(ClusterNode<12>) == 40);
static_assert(sizeof(ClusterNode<18>) == 56);

// Positions with k boxes go into bucket BoxLimit - k, so the highest bucket
// holds the positions with the fewest bordering boxes. Bucket BoxLimit (no box
// at all) is never filled: such a position frees its area before it is stored.
template <int BoxLimit>
struct ClusterBuckets {
    static constexpr int COUNT = BoxLimit + 1;
    ClusterNode<BoxLimit>* head[COUNT];
    ClusterNode<BoxLimit>* tail[COUNT];
    int32_t top;  // highest bucket that may be non-empty; -1 once all were found empty

    void clear() {
        for (int i = 0; i < COUNT; ++i) head[i] = tail[i] = nullptr;
        top = 0;
    }
    void append(ClusterNode<BoxLimit>* rec) {
        const int b = BoxLimit - rec->box_count;
        rec->bucket_next = nullptr;
        if (tail[b]) {
            tail[b]->bucket_next = rec;
        } else {
            head[b] = rec;
            if (b > top) top = b;
        }
        tail[b] = rec;
    }
    // First record of the highest non-empty bucket, or null when all are empty.
    ClusterNode<BoxLimit>* pop() {
        int i = top;
        while (i >= 0 && head[i] == nullptr) top = --i;
        if (i < 0) return nullptr;
        ClusterNode<BoxLimit>* rec = head[i];
        head[i] = rec->bucket_next;
        if (head[i] == nullptr) tail[i] = nullptr;
        return rec;
    }
};

// Probes from slot `start` with the family's step of 491, looking at no more
// slots than the table has. The probe ends at an empty slot or at a slot of an
// earlier test that got no verdict (free space): *match is set to false and
// that slot is returned. A slot of this test, or one with a verdict, matches
// when it holds `count` boxes, `player`, and each of its squares holds 2 on
// `board` (which carries exactly the position's boxes). Null when every slot
// was looked at without finding either: the table is full.
template <int BoxLimit>
ClusterNode<BoxLimit>* cluster_probe(ClusterNode<BoxLimit>* table, uint32_t slots, uint32_t start,
                                     int32_t generation, const int32_t* board, int count,
                                     int player, bool* match) {
    uint32_t slot = start;
    for (uint32_t looked = 0; looked < slots; ++looked) {
        ClusterNode<BoxLimit>* rec = &table[slot];
        if (rec->player == 0 || (rec->generation != generation && rec->verdict == VERDICT_OPEN)) {
            *match = false;
            return rec;
        }
        if (rec->box_count == count && rec->player == player) {
            bool same = true;
            for (int i = 0; i < count; ++i) {
                if (board[rec->box_square[i]] != 2) {
                    same = false;
                    break;
                }
            }
            if (same) {
                *match = true;
                return rec;
            }
        }
        slot += CLUSTER_PROBE_STEP;
        // One step past the end wraps by one subtraction on any table longer than a step.
        if (slot >= slots) slot = slots > CLUSTER_PROBE_STEP ? slot - slots : slot % slots;
    }
    *match = false;
    return nullptr;
}

// Writes a new open record of this test into `rec` (its bucket link is set
// when it joins a bucket).
template <int BoxLimit>
void cluster_write(ClusterNode<BoxLimit>* rec, const int32_t* boxes, int count, int player,
                   int32_t generation) {
    for (int i = 0; i < count; ++i) rec->box_square[i] = static_cast<int16_t>(boxes[i]);
    rec->player = static_cast<int16_t>(player);
    rec->box_count = static_cast<int8_t>(count);
    rec->generation = generation;
    rec->verdict = VERDICT_OPEN;
    rec->bucket_next = nullptr;
}

// --- The test ---

// How a pushed box of the cluster search is judged frozen.
enum FreezeRule : uint8_t {
    // is_frozen: frozen off a goal is dropped; frozen on goals is dropped when,
    // as a wall, it freezes a ring neighbour off a goal.
    FREEZE_RING_CHECK,
    FREEZE_OFF_GOAL,  // check_frozen_box answers 1: dropped
    FREEZE_ANY,       // check_frozen_box answers anything but 0: dropped
};
// When the cluster search looks at the stop word and the clock (before every
// record it takes from a bucket).
enum StopRule : uint8_t {
    STOP_NEVER,          // not at all (bounded by its stores per test)
    STOP_AT_DEADLINE,    // stop word set, or the clock at or past the deadline
    STOP_PAST_DEADLINE,  // stop word set, or the clock past the deadline
};
// Which closed areas cluster_test examines for a pushed box.
enum AreaRule : uint8_t {
    AREAS_NEXT_TO_BOX,               // each closed area next to the pushed box
    AREAS_AND_PAIRS,                 // and each with every closed area next to its border boxes
    AREAS_AND_PAIRS_UNLESS_CROWDED,  // the same, no pairs for an area with too many border boxes
};
// The key of a stored position.
enum KeyRule : uint8_t {
    // The normalized player square h; slot h * (X + 1) + P + (h XOR S) with the
    // sum S, product P and exclusive-or X of the boxes, each started at 1.
    KEY_NORMALIZED,
    // The player square p as given; slot sum + product + exclusive-or, each
    // over p, the seed and the boxes.
    KEY_SEEDED,
};

// An instance's limits and rules: data, one constant per instance.
struct ClusterParams {
    int32_t box_limit;        // boxes one cluster may hold
    uint32_t slots;           // slots of the instance's table
    int32_t budget;           // records a test may leave, counted from the generation number
    int32_t stores_per_test;  // records one test may store
    FreezeRule freeze;
    StopRule stop;
    int32_t stop_result;     // what a stopped search answers
    int32_t crowded_result;  // what the collection answers for too many border boxes
    AreaRule areas;
    KeyRule key;
    uint32_t hash_seed;   // KEY_SEEDED only
    bool goal_mask_test;  // a box is pushed only onto squares with a non-empty goal set
};

template <int BoxLimit>
struct ClusterMemo;

// The player's areas of records a test stored, kept for the search that
// takes them from their bucket: it need not fill them again. One record per
// slot (by its address), the later one winning; a slot names its record, the
// record's test and the cache's life, so a slot of another life or test is
// never read.
struct ClusterReachCache {
    static constexpr uint32_t SLOTS = 1024;  // a power of two; a test stores at most a few hundred
    const void* rec[SLOTS];                  // the record the slot holds the area of; null: none
    int32_t generation[SLOTS];               // that record's test
    uint32_t life[SLOTS];                    // the cache's life when written
    uint64_t reach[SLOTS][board::BIT_WORDS];
    // Moves on whenever the table is emptied or the walls are built anew.
    uint32_t life_now = 0;
    bool started = false;  // every slot read as empty once
    static uint32_t slot_of(const void* r) {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(r) >> 3) * 0x9E3779B1u) >> 22;
    }
    void forget() {
        if (!started || ++life_now == 0) {
            for (uint32_t i = 0; i < SLOTS; ++i) rec[i] = nullptr;
            life_now = 1;
            started = true;
        }
    }
    void keep(const void* r, int32_t g, const uint64_t* area, int words) {
        if (!started) forget();
        const uint32_t k = slot_of(r);
        rec[k] = r;
        generation[k] = g;
        life[k] = life_now;
        for (int i = 0; i < words; ++i) reach[k][i] = area[i];
    }
    const uint64_t* find(const void* r, int32_t g) const {
        if (!started) return nullptr;
        const uint32_t k = slot_of(r);
        return rec[k] == r && generation[k] == g && life[k] == life_now ? reach[k] : nullptr;
    }
};


// One instance: its parameters, the caller's tables, its table of records and
// its working state. Each search that uses the test holds one.
template <int BoxLimit>
struct ClusterInstance {
    ClusterParams params;
    // The level the instance works on: geometry and goals; its holder's, set
    // before the first test.
    const board::Grid* grid = nullptr;
    // The caller's tables, set before a test: the search board (8 wall, 2 box,
    // 0 free) with the pushed position on it, its goal sets, and the boxes
    // that may border an area, in the caller's order.
    const int32_t* search_board;
    const uint64_t* goal_mask;
    const int32_t* boxes;
    int32_t box_count;
    // The search board's walls as bits (MAP_WALL squares), when the holder
    // keeps them because they stay the same over many tests; null: read off
    // the board at each test.
    const uint64_t* search_walls = nullptr;
    // The table and the list of its used slots.
    ClusterNode<BoxLimit>* table;
    UsedSlots* used;
    // Working state.
    int32_t cluster_board[board::MAX_CELLS];  // walls, plus 2 under the cluster position at hand
    // The walls cluster_board was last built from (the first wall_cells
    // squares; 0: never built): a search that finds them again clears only
    // the squares the last search left boxes on instead of the whole board.
    uint64_t wall_bits[board::BIT_WORDS];
    int32_t wall_cells = 0;
    // The squares free on cluster_board while no box is on it, as bits: with
    // the boxes of the position at hand taken off, the floor its fills cross.
    // Built with the walls (cluster_set_walls), which every search is preceded by.
    uint64_t floor_bits[board::BIT_WORDS];
    int32_t cluster_boxes[BoxLimit];
    int32_t cluster_box_count;
    ClusterBuckets<BoxLimit> buckets;
    ClusterNode<BoxLimit>* cluster_found;  // slot the last store looked at
    int32_t generation_counter;            // tests begun since the table was emptied
    int32_t generation;                    // the running test's number
    int32_t cluster_budget;
    int32_t cluster_test_stores;
    // reduction_magic of the table's slot count, for the home slot of a store
    // (0: not taken yet); reduced_slots is the count it was taken for.
    uint64_t slot_magic = 0;
    uint32_t reduced_slots = 0;
    // The holder's memo of splits (cluster_split_memo), or none; forgotten
    // whenever the walls are built anew or the table is emptied.
    ClusterMemo<BoxLimit>* memo = nullptr;
    // The holder's cache of the player's areas of stored records, or none.
    ClusterReachCache* reach_cache = nullptr;
    // Every fill from its one square, none grown from squares known to lie in
    // the area: the plain test, which the equivalence tests compare with.
    bool plain_fills = false;
    // Counts for the tools: searches begun, records stored, verdicts given.
    int64_t searches;
    int64_t records_stored;
    int64_t dead_verdicts;
    int64_t free_verdicts;
};

// Empties the instance's table (every record used since the last emptying,
// zeroed whole) and its generation counter; `table` is started as records of
// the instance's type. `arena` and `epoch` name the arena's incarnation.
template <int BoxLimit>
void cluster_reset(ClusterInstance<BoxLimit>* c, ClusterNode<BoxLimit>* table, const void* arena,
                   uint64_t epoch) {
    used_slots_sync(c->used, arena, epoch);
    used_slots_zero(c->used, table);
    // Trivial records: this starts their lifetime and changes no byte.
    for (uint32_t i = 0; i < c->params.slots; ++i)
        ::new (static_cast<void*>(&table[i])) ClusterNode<BoxLimit>;
    c->table = table;
    c->generation_counter = 0;
    c->cluster_found = nullptr;
    if (c->memo != nullptr) c->memo->forget();
    if (c->reach_cache != nullptr) c->reach_cache->forget();
}

// Slot of a kept set before reduction.
inline uint32_t cluster_key_hash(const ClusterParams& p, int player, const int32_t* boxes,
                                 int count) {
    const uint32_t h = static_cast<uint32_t>(player);
    if (p.key == KEY_NORMALIZED) {
        uint32_t sum = 1, product = 1, mix = 1;
        for (int i = 0; i < count; ++i) {
            const uint32_t b = static_cast<uint32_t>(boxes[i]);
            sum += b;
            product *= b;
            mix ^= b;
        }
        return h * (mix + 1) + product + (h ^ sum);
    }
    uint32_t sum = h + p.hash_seed, product = h * p.hash_seed, mix = h ^ p.hash_seed;
    for (int i = 0; i < count; ++i) {
        const uint32_t b = static_cast<uint32_t>(boxes[i]);
        sum += b;
        product *= b;
        mix ^= b;
    }
    return sum + product + mix;
}

// The squares free on cluster_board: the floor less the boxes of cluster_boxes,
// which are exactly the boxes on it whenever the test fills.
template <int BoxLimit>
void cluster_open_bits(const ClusterInstance<BoxLimit>* c, uint64_t* open, int words) {
    for (int i = 0; i < words; ++i) open[i] = c->floor_bits[i];
    for (int i = 0; i < c->cluster_box_count; ++i) board::bit_clear(open, c->cluster_boxes[i]);
}

// How a position splits its boxes: those that border floor the player
// cannot reach (kept, in cluster_boxes order) and the others (released),
// whether a kept one stands off a goal, and the player's square of the
// position with the released boxes off (normalized when the key is).
template <int BoxLimit>
struct ClusterSplit {
    int32_t kept[BoxLimit];
    int32_t released[BoxLimit];
    int32_t kept_count;
    int32_t released_count;
    bool off_goal;
    int32_t player;  // set only when off_goal
    // The player's area of the position with the released boxes off, when
    // the split was worked out from fills with a normalized key (and a kept
    // box is off a goal): the area a search that takes the position's
    // record fills again.
    bool reach_known;
    uint64_t reach[board::BIT_WORDS];
};

// The split of the position on cluster_board / cluster_boxes with the player
// at p, worked out from the fills (inside, joined, open and moved_to as for
// cluster_store).
template <int BoxLimit>
void cluster_split(ClusterInstance<BoxLimit>* c, int p, const uint64_t* inside, int joined,
                   ClusterSplit<BoxLimit>* out, const uint64_t* open_given = nullptr, int moved_to = -1) {
    using namespace board;
    const Grid& g = *c->grid;
    const int n = c->cluster_box_count;
    const int words = bit_word_count(g.cells);
    uint64_t open[BIT_WORDS];
    uint64_t* const reach = out->reach;
    uint64_t hidden[BIT_WORDS];  // floor the player cannot reach
    out->reach_known = false;
    if (open_given != nullptr) {
        for (int i = 0; i < words; ++i) open[i] = open_given[i];
    } else {
        cluster_open_bits(c, open, words);
    }
    if (inside != nullptr && !c->plain_fills && moved_to >= 0) {
        if (!bit_region_moved_box(g, open, inside, reach, joined, moved_to, words))
            bit_fill(open, reach, p, words, g.width);
    } else if (inside != nullptr && !c->plain_fills) {
        for (int i = 0; i < words; ++i) reach[i] = inside[i];
        if (joined >= 0) {
            bit_grow_by(open, reach, joined, words, g.width);
        } else {
            bit_flood(open, reach, words, g.width);
        }
    } else {
        bit_fill(open, reach, p, words, g.width);
    }
    for (int i = 0; i < words; ++i) hidden[i] = open[i] & ~reach[i];

    // A box stays while it borders floor the player cannot reach: while it
    // lies in that floor grown by a ring (a box is never floor itself).
    uint64_t near_hidden[BIT_WORDS];
    bit_dilate8(hidden, near_hidden, words, g.width);
    int32_t* const kept = out->kept;
    int32_t* const released = out->released;
    int kept_count = 0, released_count = 0;
    bool off_goal = false;
    for (int i = 0; i < n; ++i) {
        const int b = c->cluster_boxes[i];
        if (bit_has(near_hidden, b, g.cells)) {
            kept[kept_count++] = b;
            if (g.goal_map[b] == 0) off_goal = true;
        } else {
            released[released_count++] = b;
        }
    }
    out->kept_count = kept_count;
    out->released_count = released_count;
    out->off_goal = off_goal;
    if (!off_goal) return;

    int player = p;
    if (c->params.key == KEY_NORMALIZED) {
        // The player's area with the released boxes off grows out of the one
        // with them on; with none released it is that area.
        if (c->plain_fills) {
            if (released_count > 0) {
                for (int i = 0; i < released_count; ++i) bit_set(open, released[i]);
                bit_flood(open, reach, words, g.width);
            }
            player = bits_lowest(reach, words);
        } else {
            // A released box borders no floor hidden from the player, so the
            // area gains only the released squares themselves: those next to
            // it or to one that joined. The player's square is the smallest.
            player = bits_lowest(reach, words);
            bool in_area[BoxLimit] = {};
            for (bool grew = released_count > 0; grew;) {
                grew = false;
                for (int i = 0; i < released_count; ++i) {
                    if (in_area[i]) continue;
                    const int b = released[i];
                    bool next = false;
                    for (int d = 0; d < 4 && !next; ++d) next = bit_has(reach, b + g.dir_offset[d], g.cells);
                    if (!next) continue;
                    in_area[i] = true;
                    bit_set(reach, b);
                    if (b < player) player = b;
                    grew = true;
                }
            }
        }
        out->reach_known = true;
    }
    out->player = player;
}

// The split is a function of the walls, the cluster's squares and the
// player's area alone (not of the table), and a test meets the same
// cluster and player again and again: the memo keeps the split of the
// positions it saw, one per slot, its stamp telling which are current.
template <int BoxLimit>
struct ClusterMemoEntry {
    uint32_t stamp;                // the memo's stamp when written; any other: empty
    uint32_t kept_mask;            // bit k: square[k] is kept
    int16_t p;                     // the player's square the split was asked for
    int16_t player;                // ClusterSplit::player (when a kept box is off a goal)
    int16_t square[BoxLimit];      // the cluster's squares, in the order they were given
    int8_t count;                  // boxes in the cluster
    int8_t off_goal;               // ClusterSplit::off_goal
};

template <int BoxLimit>
struct ClusterMemo {
    static constexpr uint32_t SLOTS = 16384;  // a power of two
    ClusterMemoEntry<BoxLimit> entry[SLOTS];
    // Entries of other stamps are empty; it moves on whenever the cluster
    // board's walls may have changed.
    uint32_t stamp = 0;
    // The geometry the entries were written for (0: none yet): another one
    // clears every entry, so that no entry of an earlier life is ever read.
    int32_t cells = 0;
    int32_t width = 0;
    void clear() {
        for (uint32_t i = 0; i < SLOTS; ++i) entry[i].stamp = 0;
        stamp = 1;
    }
    void forget() {
        if (++stamp == 0) clear();
    }
};

// cluster_split through the instance's memo, when it has one: the splits of
// a push's child grown from its parent (joined given) are cheap already
// and are worked out.
template <int BoxLimit>
void cluster_split_memo(ClusterInstance<BoxLimit>* c, int p, const uint64_t* inside, int joined,
                        ClusterSplit<BoxLimit>* out, const uint64_t* open_given = nullptr, int moved_to = -1) {
    using namespace board;
    ClusterMemo<BoxLimit>* const memo = c->memo;
    if (memo == nullptr || c->plain_fills || joined >= 0) {
        cluster_split(c, p, inside, joined, out, open_given, moved_to);
        return;
    }
    if (memo->cells != c->grid->cells || memo->width != c->grid->width) {
        memo->clear();
        memo->cells = c->grid->cells;
        memo->width = c->grid->width;
    }
    int32_t* cb = c->cluster_board;
    const int n = c->cluster_box_count;
    uint32_t sum = 0, mix = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t b = static_cast<uint32_t>(c->cluster_boxes[i]);
        sum += b * 0x9E3779B1u;
        mix ^= b * 0x85EBCA77u + (b >> 3);
    }
    const uint32_t h = (sum ^ (mix * 0xC2B2AE3Du) ^ static_cast<uint32_t>(p) * 0x27D4EB2Fu) * 0x165667B1u;
    ClusterMemoEntry<BoxLimit>* e = &memo->entry[h >> 18 & (ClusterMemo<BoxLimit>::SLOTS - 1)];
    // The board holds exactly the cluster's boxes: an entry of as many
    // squares, each under a box, is the same set.
    bool hit = e->stamp == memo->stamp && e->p == p && e->count == n;
    for (int k = 0; k < n && hit; ++k) hit = cb[e->square[k]] == MAP_BOX;
    if (hit) {
        // Kept squares marked on the board for a moment, read in the
        // cluster's order.
        constexpr int32_t KEPT_MARK = 3;
        for (int k = 0; k < n; ++k)
            if ((e->kept_mask >> k) & 1u) cb[e->square[k]] = KEPT_MARK;
        int kept_count = 0, released_count = 0;
        for (int i = 0; i < n; ++i) {
            const int b = c->cluster_boxes[i];
            if (cb[b] == KEPT_MARK) {
                out->kept[kept_count++] = b;
                cb[b] = MAP_BOX;
            } else {
                out->released[released_count++] = b;
            }
        }
        out->kept_count = kept_count;
        out->released_count = released_count;
        out->off_goal = e->off_goal != 0;
        out->player = e->player;
        out->reach_known = false;
        return;
    }
    cluster_split(c, p, inside, joined, out, open_given);
    e->stamp = memo->stamp;
    e->p = static_cast<int16_t>(p);
    e->count = static_cast<int8_t>(n);
    e->off_goal = out->off_goal ? 1 : 0;
    e->player = static_cast<int16_t>(out->off_goal ? out->player : 0);
    uint32_t mask = 0;
    int next_kept = 0;
    for (int i = 0; i < n; ++i) {
        e->square[i] = static_cast<int16_t>(c->cluster_boxes[i]);
        // kept lists the kept boxes in cluster_boxes order.
        if (next_kept < out->kept_count && out->kept[next_kept] == c->cluster_boxes[i]) {
            mask |= uint32_t{1} << i;
            ++next_kept;
        }
    }
    e->kept_mask = mask;
}

// The position on cluster_board / cluster_boxes, with the player at p:
// 0 it frees its area (or a limit was met, or a cached free verdict),
// 1 a cached dead verdict, 2 stored now or earlier in this test.
// `inside`, when given, is a set of free squares that all lie in the
// player's area and are connected to p within it (such as the area of the
// position a push came from, when the push went into floor that area did
// not reach): the area is grown from it instead of being filled from p.
// `joined`, when not -1, is the one square of the area next to `inside`
// that may be all it lacks (the square the pushed box left). `open`, when
// given, is the squares free on cluster_board (cluster_open_bits), which a
// search knows from the position the push came from. `moved_to`, when not
// -1, says instead that `inside` is the whole area of the position the push
// came from and held moved_to, the square the box was pushed onto from
// `joined` (the area is then derived from it when the push cut nothing).
template <int BoxLimit>
int cluster_store(ClusterInstance<BoxLimit>* c, int p, const uint64_t* inside = nullptr, int joined = -1,
                  const uint64_t* open = nullptr, int moved_to = -1) {
    using namespace board;
    const Grid& g = *c->grid;
    int32_t* cb = c->cluster_board;
    const int n = c->cluster_box_count;
    // Only a kept box off a goal keeps the position: with every box on a
    // goal the answer is 0 whatever the player reaches.
    bool any_off_goal = false;
    for (int i = 0; i < n && !any_off_goal; ++i) any_off_goal = g.goal_map[c->cluster_boxes[i]] == 0;
    if (!any_off_goal) return 0;
    ClusterSplit<BoxLimit> split;
    cluster_split_memo(c, p, inside, joined, &split, open, moved_to);
    if (!split.off_goal) return 0;
    const int32_t* const kept = split.kept;
    const int32_t* const released = split.released;
    const int kept_count = split.kept_count, released_count = split.released_count;
    const int player = split.player;
    for (int i = 0; i < released_count; ++i) cb[released[i]] = MAP_FREE;
    if (c->reduced_slots != c->params.slots) {
        c->slot_magic = reduction_magic(c->params.slots);
        c->reduced_slots = c->params.slots;
    }
    const uint32_t start = reduce_by(cluster_key_hash(c->params, player, kept, kept_count), c->params.slots,
                                     c->slot_magic);
    bool match = false;
    ClusterNode<BoxLimit>* rec = cluster_probe(c->table, c->params.slots, start, c->generation, cb,
                                               kept_count, player, &match);
    c->cluster_found = rec;
    for (int i = 0; i < released_count; ++i) cb[released[i]] = MAP_BOX;

    if (rec == nullptr) return 0;  // a full table proves nothing
    if (match) return rec->verdict != VERDICT_OPEN ? rec->verdict - 1 : 2;
    if (c->cluster_budget >= c->params.budget ||
        c->cluster_test_stores >= c->params.stores_per_test)
        return 0;
    ++c->cluster_budget;
    // The buckets are emptied by the test's first store, not at its start:
    // most tests end on their first position's verdict and never use them.
    if (c->cluster_test_stores++ == 0) c->buckets.clear();
    ++c->records_stored;
    if (rec->player == 0) used_slots_note(c->used, static_cast<uint32_t>(rec - c->table));
    cluster_write(rec, kept, kept_count, player, c->generation);
    c->buckets.append(rec);
    if (c->reach_cache != nullptr && split.reach_known && !c->plain_fills)
        c->reach_cache->keep(rec, c->generation, split.reach, bit_word_count(g.cells));
    return 2;
}

inline bool cluster_must_stop(StopRule rule) {
    if (rule == STOP_NEVER) return false;
    return rule == STOP_AT_DEADLINE ? run::must_stop_at_deadline() : run::must_stop_after_deadline();
}

// Whether the push that put box i on t (2 on the cluster board) is kept.
template <int BoxLimit>
bool cluster_push_allowed(ClusterInstance<BoxLimit>* c, int t) {
    using namespace board;
    int32_t* cb = c->cluster_board;
    if (c->params.freeze != FREEZE_RING_CHECK) {
        const int frozen = check_frozen_box(*c->grid, cb, t);
        return c->params.freeze == FREEZE_OFF_GOAL ? frozen != 1 : frozen == 0;
    }
    int32_t off_goal = 0;
    if (analysis::is_frozen(*c->grid, cb, t, &off_goal) == 0) return true;
    if (off_goal != 0) return false;
    // Frozen on goals: as a wall it may still freeze a neighbour off a goal.
    cb[t] = MAP_WALL;
    bool allowed = true;
    for (int k = 0; k < 8 && allowed; ++k) {
        const int q = t + c->grid->ring_offset[k];
        if (cb[q] == MAP_BOX && c->grid->goal_map[q] == 0 && analysis::is_frozen(*c->grid, cb, q) != 0)
            allowed = false;
    }
    cb[t] = MAP_BOX;
    return allowed;
}

// cluster_search without leaving the board as it found it: boxes of the last
// position it looked at may stay on cluster_board, all of them among
// cluster_boxes.
template <int BoxLimit>
int cluster_search_unswept(ClusterInstance<BoxLimit>* c, int p, const uint64_t* player_area) {
    using namespace board;
    int32_t* cb = c->cluster_board;
    const int32_t g = c->generation_counter;
    c->generation = g;
    c->cluster_budget = g;
    c->cluster_test_stores = 0;
    c->generation_counter = g + 1;
    const Grid& grid = *c->grid;
    const int words = bit_word_count(grid.cells);
    // The count is read once: a store to the board could otherwise be taken
    // to change it, and it would be read again for every box.
    const int first_count = c->cluster_box_count;
    for (int i = 0; i < first_count; ++i) cb[c->cluster_boxes[i]] = MAP_BOX;

    const int r = cluster_store(c, p, player_area);
    if (r != 2) {
        c->generation_counter = g;  // the test left no trace
        return r;
    }
    // Later stores move cluster_found; the verdict belongs to this record.
    ClusterNode<BoxLimit>* const root = c->cluster_found;
    ++c->searches;
    if (c->cluster_budget >= c->params.budget) return 0;
    for (int i = 0; i < first_count; ++i) cb[c->cluster_boxes[i]] = MAP_FREE;

    uint64_t open[BIT_WORDS];
    uint64_t reach[BIT_WORDS];
    // Read once: the board stores below could otherwise be taken to change them.
    const int cells = grid.cells;
    const int dir_offset[4] = {grid.dir_offset[0], grid.dir_offset[1], grid.dir_offset[2], grid.dir_offset[3]};
    const bool goal_mask_test = c->params.goal_mask_test;
    const uint64_t* const goal_mask = c->goal_mask;
    for (;;) {
        if (cluster_must_stop(c->params.stop)) return c->params.stop_result;
        ClusterNode<BoxLimit>* rec = c->buckets.pop();
        if (rec == nullptr) {
            root->verdict = VERDICT_DEAD;
            ++c->dead_verdicts;
            return 1;
        }
        const int count = rec->box_count;
        c->cluster_box_count = count;
        for (int i = 0; i < count; ++i) {
            c->cluster_boxes[i] = rec->box_square[i];
            cb[c->cluster_boxes[i]] = MAP_BOX;
        }
        cluster_open_bits(c, open, words);
        const uint64_t* known = c->reach_cache != nullptr && !c->plain_fills
                                    ? c->reach_cache->find(rec, c->generation)
                                    : nullptr;
        if (known != nullptr) {
            for (int i = 0; i < words; ++i) reach[i] = known[i];
        } else {
            bit_fill(open, reach, rec->player, words, grid.width);
        }

        for (int i = 0; i < count; ++i) {
            const int e = c->cluster_boxes[i];
            cb[e] = MAP_FREE;
            for (int d = 0; d < 4; ++d) {
                const int from = e + dir_offset[d];
                const int to = e - dir_offset[d];
                if (!bit_has(reach, from, cells) || cb[to] != MAP_FREE) continue;
                if (goal_mask_test && goal_mask[to] == 0) continue;
                cb[to] = MAP_BOX;
                c->cluster_boxes[i] = to;
                // A push onto floor the player did not reach leaves the
                // player's whole area open (the box's old square joins it):
                // the child's area grows from it. A push onto floor it
                // reached keeps the area less `to` when that cuts nothing.
                const int moved_to = bit_has(reach, to, cells) ? to : -1;
                if (!cluster_push_allowed(c, to)) {
                    cb[to] = MAP_FREE;
                    continue;
                }
                // The child's free squares: the position's, with e freed and to taken.
                uint64_t child_open[BIT_WORDS];
                for (int w = 0; w < words; ++w) child_open[w] = open[w];
                bit_set(child_open, e);
                bit_clear(child_open, to);
                if (cluster_store(c, from, reach, e, child_open, moved_to) == 0) {
                    root->verdict = VERDICT_FREE;
                    ++c->free_verdicts;
                    return 0;
                }
                cb[to] = MAP_FREE;
            }
            // Back on its square, in the list as on the board.
            c->cluster_boxes[i] = e;
            cb[e] = MAP_BOX;
        }
        for (int i = 0; i < count; ++i) cb[c->cluster_boxes[i]] = MAP_FREE;
    }
}

// The search over pushes of the boxes in cluster_boxes (collected, not yet on
// cluster_board, whose walls are set: cluster_set_walls) with the player at p:
// 1 deadlock (or the stop result), 0 no deadlock proven, or the first store's
// result when it is not 2. cluster_board holds its walls alone afterwards.
// `player_area`, when given, is the player's area of p on a board that holds
// at least the cluster's boxes and the walls (the caller's search board): it
// lies inside the player's area of the first position, which grows from it.
template <int BoxLimit>
int cluster_search(ClusterInstance<BoxLimit>* c, int p, const uint64_t* player_area = nullptr) {
    const int r = cluster_search_unswept(c, p, player_area);
    const int count = c->cluster_box_count;
    for (int i = 0; i < count; ++i) c->cluster_board[c->cluster_boxes[i]] = board::MAP_FREE;
    return r;
}

// Makes cluster_board the walls of `board` (over the instance's grid) with
// every other square free. The board a search leaves holds its walls alone,
// so when they are the walls of the last call nothing needs to be written;
// the full build reads as the same board.
template <int BoxLimit>
void cluster_set_walls(ClusterInstance<BoxLimit>* c, const int32_t* board) {
    using namespace board;
    const int cells = c->grid->cells;
    const int words = bit_word_count(cells);
    uint64_t walls[BIT_WORDS];
    if (c->search_walls != nullptr && board == c->search_board) {
        for (int i = 0; i < words; ++i) walls[i] = c->search_walls[i];
    } else {
        bits_of_value(board, cells, MAP_WALL, walls);
    }
    bool same = c->wall_cells == cells;
    for (int i = 0; i < words && same; ++i) same = walls[i] == c->wall_bits[i];
    if (same) return;
    if (c->memo != nullptr) c->memo->forget();
    if (c->reach_cache != nullptr) c->reach_cache->forget();
    for (int s = 0; s < cells; ++s) c->cluster_board[s] = board[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    for (int i = 0; i < words; ++i) {
        c->wall_bits[i] = walls[i];
        c->floor_bits[i] = ~walls[i];
    }
    // No bit at or past cells.
    if ((cells & 63) != 0) c->floor_bits[words - 1] &= (uint64_t{1} << (cells & 63)) - 1;
    c->wall_cells = cells;
}

// The boxes of the caller's list that border `area` (a bit set) form the
// cluster; with more than the box limit the answer is the crowded result.
// Otherwise the cluster board is built from the search board's walls and the
// search runs with the player at p (player_area as for cluster_search).
template <int BoxLimit>
int cluster_collect_on_walls(ClusterInstance<BoxLimit>* c, const uint64_t* area, int p,
                             const uint64_t* player_area, bool walls_set);
template <int BoxLimit>
int cluster_collect(ClusterInstance<BoxLimit>* c, const uint64_t* area, int p,
                    const uint64_t* player_area = nullptr) {
    return cluster_collect_on_walls(c, area, p, player_area, false);
}

// cluster_collect, with the cluster board's walls already those of the
// search board when walls_set is true (a test sets them once for all its
// areas: the search board does not change while it runs).
template <int BoxLimit>
int cluster_collect_on_walls(ClusterInstance<BoxLimit>* c, const uint64_t* area, int p,
                             const uint64_t* player_area, bool walls_set) {
    using namespace board;
    const Grid& g = *c->grid;
    const int limit = c->params.box_limit < BoxLimit ? c->params.box_limit : BoxLimit;
    // A box borders the area when it lies in the area grown by one ring (a
    // box is never in the area itself).
    uint64_t near[BIT_WORDS];
    bit_dilate8(area, near, bit_word_count(g.cells), g.width);
    // Counted in a local: the stores into cluster_boxes would otherwise make
    // the count be written and read back for every box.
    int count = 0;
    const int32_t* const boxes = c->boxes;
    const int box_count = c->box_count;
    const int cells = g.cells;
    for (int j = 0; j < box_count; ++j) {
        const int b = boxes[j];
        if (!bit_has(near, b, cells)) continue;
        if (count == limit) {
            c->cluster_box_count = count;
            return c->params.crowded_result;
        }
        c->cluster_boxes[count++] = b;
    }
    c->cluster_box_count = count;
    if (!walls_set) cluster_set_walls(c, c->search_board);
    return cluster_search(c, p, player_area);
}

// The test for a box just pushed onto d (2 on the search board) with the player
// at pd: 1 when a closed area next to it is proven dead, else 0. `region`, when
// given, is the player's region on the search board (non-zero marks);
// otherwise it is flooded from pd. Areas are bit sets over the search board's
// free squares.
template <int BoxLimit>
int cluster_test_areas(ClusterInstance<BoxLimit>* c, int d, int pd, const uint64_t* free_squares,
                       const uint64_t* player);

// Only a free square next to d outside the player's region can start an
// area; a push with none needs no set at all. `in_region(b)` tells whether
// square b lies in the player's region.
template <int BoxLimit, class InRegion>
bool cluster_area_possible(const ClusterInstance<BoxLimit>* c, int d, InRegion in_region) {
    const board::Grid& g = *c->grid;
    for (int k = 0; k < 8; ++k) {
        const int b = d + g.ring_offset[k];
        if (c->search_board[b] == board::MAP_FREE && !in_region(b)) return true;
    }
    return false;
}

template <int BoxLimit>
int cluster_test(ClusterInstance<BoxLimit>* c, int d, int pd, const int32_t* region = nullptr) {
    using namespace board;
    const Grid& g = *c->grid;
    const int32_t* sb = c->search_board;
    if (!cluster_area_possible(c, d, [region](int b) { return region != nullptr && region[b] != 0; }))
        return 0;

    const int cells = g.cells;
    uint64_t free_squares[BIT_WORDS];  // of the search board
    uint64_t player[BIT_WORDS];
    bits_of_value(sb, cells, MAP_FREE, free_squares);
    if (region != nullptr) {
        bits_of_marks(region, cells, player);
    } else {
        bit_fill(free_squares, player, pd, bit_word_count(cells), g.width);
    }
    return cluster_test_areas(c, d, pd, free_squares, player);
}

// cluster_test with the player's region given as a bit set: the area of pd
// over the search board's free squares, as the caller flooded it already.
template <int BoxLimit>
int cluster_test_in_region(ClusterInstance<BoxLimit>* c, int d, int pd, const uint64_t* player) {
    using namespace board;
    const Grid& g = *c->grid;
    if (!cluster_area_possible(c, d, [player, &g](int b) { return bit_has(player, b, g.cells); })) return 0;
    uint64_t free_squares[BIT_WORDS];
    bits_of_value(c->search_board, g.cells, MAP_FREE, free_squares);
    return cluster_test_areas(c, d, pd, free_squares, player);
}

// The areas of cluster_test, given the search board's free squares and the
// player's region as bit sets. The cluster board holds only some of the
// search board's boxes, so each search's first area grows from the region.
template <int BoxLimit>
int cluster_test_areas(ClusterInstance<BoxLimit>* c, int d, int pd, const uint64_t* free_squares,
                       const uint64_t* player) {
    using namespace board;
    const Grid& g = *c->grid;
    const int32_t* sb = c->search_board;
    const int cells = g.cells;
    const int words = bit_word_count(cells);
    const int width = g.width;
    uint64_t done[BIT_WORDS];
    uint64_t area[BIT_WORDS];
    uint64_t seen[BIT_WORDS];
    uint64_t pair[BIT_WORDS];
    bool walls_set = false;  // the cluster board's walls are the search board's
    for (int i = 0; i < words; ++i) done[i] = player[i];
    for (int k = 0; k < 8; ++k) {
        const int b = d + g.ring_offset[k];
        if (sb[b] != MAP_FREE || bit_has(done, b, cells)) continue;
        bit_fill(free_squares, area, b, words, width);
        const int r = cluster_collect_on_walls(c, area, pd, player, walls_set);
        walls_set = walls_set || r != c->params.crowded_result;
        if (r == 1) return 1;
        // `done` takes b and what b reaches over free squares not yet done:
        // the area itself unless a caller's region is not a whole area.
        bits_fill_into(free_squares, done, area, b, seen, words, width);
        if (c->params.areas == AREAS_NEXT_TO_BOX) continue;
        if (c->params.areas == AREAS_AND_PAIRS_UNLESS_CROWDED && r == c->params.crowded_result)
            continue;

        // Pairs: this area with each closed area next to one of its border boxes.
        for (int i = 0; i < words; ++i) seen[i] = player[i] | area[i];
        uint64_t near[BIT_WORDS];  // the area grown by one ring: its border boxes lie in it
        bit_dilate8(area, near, words, width);
        for (int j = 0; j < c->box_count; ++j) {
            const int x = c->boxes[j];
            if (!bit_has(near, x, cells)) continue;
            for (int m = 0; m < 8; ++m) {
                const int f = x + g.ring_offset[m];
                if (sb[f] != MAP_FREE || bit_has(seen, f, cells)) continue;
                bit_fill(free_squares, pair, f, words, width);
                for (int i = 0; i < words; ++i) {
                    seen[i] |= pair[i];
                    pair[i] |= area[i];
                }
                const int rp = cluster_collect_on_walls(c, pair, pd, player, walls_set);
                if (rp == 1) return 1;
                walls_set = walls_set || rp != c->params.crowded_result;
            }
        }
    }
    return 0;
}

}  // namespace cluster

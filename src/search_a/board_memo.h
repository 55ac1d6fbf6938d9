#pragma once
// A memo of answers keyed by a board's free squares (a bit set over the
// level's squares) and two squares: one entry per slot, the later one
// winning, every entry of an earlier life empty. It holds no answer of its
// own making: its holder says what an answer means and when the answers it
// keeps stop holding (start begins a new life).

#include <sys/mman.h>

#include <cstdint>

#include "board/bit_flood.h"
#include "board/board.h"

namespace search_a {

// The table of a memo and its life: entries of `stride` words whose first
// word, the head, carries the life's stamp in its high half.
template <int Words>
struct MemoTable {
    static constexpr size_t LARGE_PAGE = size_t{1} << 21;
    // On a large-page boundary: its reads land anywhere in it, and with
    // small pages nearly every one would also miss the address cache.
    alignas(LARGE_PAGE) uint64_t table[Words];
    uint32_t stamp = 0;  // this life's stamp; heads of other stamps are empty
    uint32_t slots = 0;  // entries the table holds at this life's stride
    int32_t stride = 0;  // words of one entry in this life
    // A head holds a square in 12 bits.
    static_assert(board::MAX_CELLS <= 4096);

    // Asks for large pages under the table, before any of it is touched.
    void advise_large_pages() {
        if (sizeof(table) % LARGE_PAGE == 0) madvise(static_cast<void*>(table), sizeof(table), MADV_HUGEPAGE);
    }
    // A new life of entries of `s` words: no entry of an earlier one is read.
    void start_life(int s) {
        if (s != stride || ++stamp == 0) {
            // Heads of an earlier stamp could be read as this one's, and with
            // another stride a word of an old entry could be read as a head.
            for (int e = 0; e < Words; ++e) table[e] = 0;
            stamp = 1;
            stride = s;
            slots = static_cast<uint32_t>(Words / s);
        }
    }
};

template <int Words>
struct BoardMemo : MemoTable<Words> {
    // Entries of bit_word_count(cells) + 1 words: a head (the life's stamp
    // << 32, the answer at bit 24, square b at bit 12, square a at bit 0),
    // then the free squares.
    using MemoTable<Words>::table;
    using MemoTable<Words>::stamp;
    using MemoTable<Words>::slots;
    using MemoTable<Words>::stride;

    // A new life on a board of `cells` squares.
    void start(int cells) { this->start_life(board::bit_word_count(cells) + 1); }
    // The part of an entry's slot the free squares decide: worked out once
    // for the entries of one board.
    uint64_t board_key(const uint64_t* free_bits) const {
        const int words = stride - 1;
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < words; ++i) {
            x = (x ^ free_bits[i]) * 0xFF51AFD7ED558CCDull;
            x ^= x >> 32;
        }
        return x;
    }
    uint32_t slot(uint64_t key, int a, int b) const {
        const uint64_t x = (key ^ (static_cast<uint64_t>(b) << 12 | static_cast<uint64_t>(a))) * 0xC4CEB9FE1A85EC53ull;
        return static_cast<uint32_t>(((x >> 32) * slots) >> 32);
    }
    // The slot's first cache line asked for ahead of the read.
    void prefetch(uint32_t s) const { __builtin_prefetch(table + static_cast<size_t>(s) * stride); }
    // The answer (0 or 1) kept in slot s for (free_bits, a, b), or -1 when
    // the slot holds another key.
    int find(uint32_t s, const uint64_t* free_bits, int a, int b) const {
        const int words = stride - 1;
        const uint64_t head = (uint64_t{stamp} << 32) | (static_cast<uint64_t>(b) << 12) | static_cast<uint64_t>(a);
        const uint64_t* const entry = table + static_cast<size_t>(s) * stride;
        if ((entry[0] & ~(uint64_t{1} << 24)) != head) return -1;
        for (int i = 0; i < words; ++i)
            if (entry[1 + i] != free_bits[i]) return -1;
        return static_cast<int>((entry[0] >> 24) & 1u);
    }
    void keep(uint32_t s, const uint64_t* free_bits, int a, int b, int answer) {
        const int words = stride - 1;
        uint64_t* const entry = table + static_cast<size_t>(s) * stride;
        entry[0] = (uint64_t{stamp} << 32) | (static_cast<uint64_t>(answer) << 24) | (static_cast<uint64_t>(b) << 12) |
                   static_cast<uint64_t>(a);
        for (int i = 0; i < words; ++i) entry[1 + i] = free_bits[i];
    }
};

// A memo of what a store's freeing left, keyed by the player's square and
// the square of every box in order (a box off the board as none): the set
// of boxes it freed (bit i: box i) and a square it worked out after them.
// One entry per slot, the later one winning, every entry of an earlier life
// empty.
template <int Words>
struct FreeingMemo : MemoTable<Words> {
    // Entries of 2 + ceil(boxes / 4) words: a head (the life's stamp << 32,
    // the kept square at bit 12, the player's square at bit 0), the freed
    // set, then the boxes' squares, four to a word (0xFFFF: off the board).
    using MemoTable<Words>::table;
    using MemoTable<Words>::stamp;
    using MemoTable<Words>::slots;
    using MemoTable<Words>::stride;

    // A new life for positions of `boxes` boxes.
    void start(int boxes) { this->start_life(2 + (boxes + 3) / 4); }
    // The position packed as an entry's squares (stride - 2 words).
    void pack(const uint16_t* squares, int boxes, uint64_t* packed) const {
        for (int w = 0; w < stride - 2; ++w) packed[w] = 0;
        for (int i = 0; i < boxes; ++i) packed[i >> 2] |= static_cast<uint64_t>(squares[i]) << (16 * (i & 3));
        // The unused lanes of the last word read as off the board.
        for (int i = boxes; i < 4 * (stride - 2); ++i) packed[i >> 2] |= uint64_t{0xFFFF} << (16 * (i & 3));
    }
    uint32_t slot(const uint64_t* packed, int p) const {
        uint64_t x = static_cast<uint64_t>(p) * 0x9E3779B97F4A7C15ull;
        for (int w = 0; w < stride - 2; ++w) {
            x = (x ^ packed[w]) * 0xFF51AFD7ED558CCDull;
            x ^= x >> 32;
        }
        return static_cast<uint32_t>(((x >> 32) * slots) >> 32);
    }
    // The entry in slot s for (packed, p): true with its freed set and kept
    // square, or false when the slot holds another key.
    bool find(uint32_t s, const uint64_t* packed, int p, uint64_t* freed, int* kept) const {
        const uint64_t* const entry = table + static_cast<size_t>(s) * stride;
        if ((entry[0] >> 32) != stamp || static_cast<int>(entry[0] & 0xFFF) != p) return false;
        for (int w = 0; w < stride - 2; ++w)
            if (entry[2 + w] != packed[w]) return false;
        *freed = entry[1];
        *kept = static_cast<int>((entry[0] >> 12) & 0xFFF);
        return true;
    }
    void keep(uint32_t s, const uint64_t* packed, int p, uint64_t freed, int kept) {
        uint64_t* const entry = table + static_cast<size_t>(s) * stride;
        entry[0] = (uint64_t{stamp} << 32) | (static_cast<uint64_t>(kept) << 12) | static_cast<uint64_t>(p);
        entry[1] = freed;
        for (int w = 0; w < stride - 2; ++w) entry[2 + w] = packed[w];
    }
};

}  // namespace search_a

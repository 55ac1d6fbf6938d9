#pragma once
// Square sets as row-major bit sets (square s is bit s % 64 of word s / 64)
// and a flood over them that gives the same area as flood_free: a step is a
// shift by 1 (left, right) or by the board width (up, down). Shifting a whole
// row-major set by 1 carries a border column into the next row exactly as
// flood_free's left and right steps do, and a set has no bits outside
// [0, cell_count), so an index there stays a wall. A flood costs a few word
// operations per step of its depth instead of a queue entry and four tests per
// square, and no board-sized table has to be cleared before it.
//
// Sets hold BIT_WORDS words; only the first bit_word_count(cell_count) are
// used, and every bit at or past cell_count is kept 0.

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/board.h"

namespace board {

constexpr int BIT_WORDS = (MAX_CELLS + 63) / 64;
// A step by the width moves a bit at most into the next word.
static_assert(MAX_SIDE < 64);

inline int bit_word_count(int cells) { return (cells + 63) >> 6; }

// Outside [0, cells) reads as absent, like a wall.
inline bool bit_has(const uint64_t* set, int s, int cells) {
    if (static_cast<unsigned>(s) >= static_cast<unsigned>(cells)) return false;
    return (set[s >> 6] >> (s & 63)) & 1u;
}
inline void bit_set(uint64_t* set, int s) { set[s >> 6] |= uint64_t{1} << (s & 63); }

// The sides of the square s (direction bits 1, 2, 4, 8) whose neighbour lies
// in `region`: the push sides the player can take on a box there.
inline int32_t bit_side_mask(const Level& lv, const uint64_t* region, int s) {
    int32_t sides = 0;
    for (int bit = 1; bit <= 8; bit <<= 1)
        if (bit_has(region, s + lv.bit_offset[bit], lv.cell_count)) sides |= bit;
    return sides;
}
inline void bit_clear(uint64_t* set, int s) { set[s >> 6] &= ~(uint64_t{1} << (s & 63)); }

// Bit k: whether b[k] equals `value`, for the 16 squares from b.
inline uint32_t equal_mask16(const int32_t* b, int32_t value) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(value);
    const __m128i* p = reinterpret_cast<const __m128i*>(b);
    const __m128i e0 = _mm_cmpeq_epi32(_mm_loadu_si128(p), v);
    const __m128i e1 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), v);
    const __m128i e2 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 2), v);
    const __m128i e3 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), v);
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(e0, e1), _mm_packs_epi32(e2, e3));
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
#else
    uint32_t m = 0;
    for (int k = 0; k < 16; ++k) m |= uint32_t{b[k] == value} << k;
    return m;
#endif
}

// Squares 0 .. cells - 1 of `b` that hold `value` (Equal) or do not (!Equal).
template <bool Equal>
inline void bits_where(const int32_t* b, int cells, int32_t value, uint64_t* set) {
    const int words = bit_word_count(cells);
    for (int i = 0; i < words; ++i) set[i] = 0;
    int s = 0;
    for (; s + 16 <= cells; s += 16) {
        const uint32_t m = Equal ? equal_mask16(b + s, value) : ~equal_mask16(b + s, value) & 0xFFFFu;
        set[s >> 6] |= uint64_t{m} << (s & 63);
    }
    for (; s < cells; ++s) set[s >> 6] |= uint64_t{(b[s] == value) == Equal} << (s & 63);
}

// The squares of `b` (cells squares) that hold `value`.
inline void bits_of_value(const int32_t* b, int cells, int32_t value, uint64_t* set) {
    bits_where<true>(b, cells, value, set);
}

// The squares marked non-zero in `mark` (cells squares).
inline void bits_of_marks(const int32_t* mark, int cells, uint64_t* set) {
    bits_where<false>(mark, cells, 0, set);
}

// Smallest square of a non-empty set.
inline int bits_lowest(const uint64_t* set, int words) {
    for (int i = 0; i < words; ++i)
        if (set[i] != 0) return (i << 6) + std::countr_zero(set[i]);
    return -1;
}

// Grows `reach` to every square that can be reached from one of its squares by
// steps onto squares of `open`. Squares of `reach` outside `open` (the start of
// a fill) stay and are stepped from. With one start square and `open` the
// free squares not yet marked, this is the set reach_fill marks.
//
// The words are worked through a list of the ones that may still grow (a bit
// each): a word is grown in registers until it stops, and then hands its
// steps across the word ends to the words before and after it. Only a word
// that gains a square from that is listed again, so a word is taken up as
// often as it grows and no sweep over the whole set has to run to find that
// nothing moves any more. The area is the least one closed under the steps,
// whatever the order the words are taken in.
inline void bit_flood(const uint64_t* open, uint64_t* reach, int words, int width) {
    static_assert(BIT_WORDS <= 64, "the list of words is one word");
    uint64_t listed = 0;
    for (int i = 0; i < words; ++i) listed |= uint64_t{reach[i] != 0} << i;
    // A step by the width moves a bit at most into the next word (width < 64).
    const int up = 64 - width;
    while (listed != 0) {
        const int i = std::countr_zero(listed);
        listed &= listed - 1;
        const uint64_t o = open[i];
        uint64_t n = reach[i];
        for (;;) {
            const uint64_t m = n | (((n << 1) | (n >> 1) | (n << width) | (n >> width)) & o);
            if (m == n) break;
            n = m;
        }
        reach[i] = n;
        // The steps off the word's low end land in the word before, those
        // off its high end in the word after.
        if (i > 0) {
            const uint64_t gained = ((n << 63) | (n << up)) & open[i - 1] & ~reach[i - 1];
            if (gained != 0) {
                reach[i - 1] |= gained;
                listed |= uint64_t{1} << (i - 1);
            }
        }
        if (i + 1 < words) {
            const uint64_t gained = ((n >> 63) | (n >> up)) & open[i + 1] & ~reach[i + 1];
            if (gained != 0) {
                reach[i + 1] |= gained;
                listed |= uint64_t{1} << (i + 1);
            }
        }
    }
}

// `out` becomes `set` and every square with one of its eight neighbours in
// `set` (neighbours by index, as ring_offset steps: -W, -W+1, +1, W+1, W,
// W-1, -1, -W-1), so that whether square b borders `set` is one bit: b lies
// in `out` exactly when a ring step from b lands on a square of `set`, or b
// is in `set` itself. Bits past the last square may be set in `out`.
inline void bit_dilate8(const uint64_t* set, uint64_t* out, int words, int width) {
    // The set and its left and right steps, word i at row[i + 1]; a word on
    // either side holds the steps off the ends (index -1 and one past the
    // last word), through which a diagonal step may still land on a square.
    uint64_t row[BIT_WORDS + 2];
    row[0] = (set[0] & 1u) << 63;
    for (int i = 0; i < words; ++i) {
        const uint64_t prev = i > 0 ? set[i - 1] : 0;
        const uint64_t next = i + 1 < words ? set[i + 1] : 0;
        row[i + 1] = set[i] | (set[i] << 1) | (prev >> 63) | (set[i] >> 1) | (next << 63);
    }
    row[words + 1] = set[words - 1] >> 63;
    const int back = 64 - width;
    for (int i = 0; i < words; ++i) {
        const uint64_t r = row[i + 1];
        out[i] = r | (r << width) | (row[i] >> back) | (r >> width) | (row[i + 2] << back);
    }
}

// Grows `reach`, an area over `open` that is whole but for the square s of
// `open` next to it, by s and all that s reaches. When every square of `open`
// next to s lies in `reach` already, s is all it gains and no flood runs.
inline void bit_grow_by(const uint64_t* open, uint64_t* reach, int s, int words, int width) {
    bit_set(reach, s);
    const int cells = words << 6;  // open holds no square at or past cell_count
    const int next[4] = {s - width, s + 1, s + width, s - 1};
    for (const int n : next) {
        if (bit_has(open, n, cells) && !bit_has(reach, n, cells)) {
            bit_flood(open, reach, words, width);
            return;
        }
    }
}

// reach_fill in bits: `area` becomes `start` and the squares reached from it
// over `open`; returns the smallest square of the area.
inline int bit_fill(const uint64_t* open, uint64_t* area, int start, int words, int width) {
    for (int i = 0; i < words; ++i) area[i] = i == start >> 6 ? uint64_t{1} << (start & 63) : 0;
    bit_flood(open, area, words, width);
    return bits_lowest(area, words);
}

// reach_fill(board, done, b) in bits, given `area`, b's whole area over
// `open` (the board's free squares): `done` takes b and the squares b reaches
// over free squares not yet in it. When the area misses `done` that is the
// area itself; otherwise it is filled over what `done` leaves open, with
// `scratch` as its table.
inline void bits_fill_into(const uint64_t* open, uint64_t* done, const uint64_t* area, int b,
                           uint64_t* scratch, int words, int width) {
    bool meets = false;
    for (int i = 0; i < words; ++i) meets = meets || (area[i] & done[i]) != 0;
    if (!meets) {
        for (int i = 0; i < words; ++i) done[i] |= area[i];
        return;
    }
    uint64_t rest[BIT_WORDS];
    for (int i = 0; i < words; ++i) rest[i] = open[i] & ~done[i];
    bit_fill(rest, scratch, b, words, width);
    for (int i = 0; i < words; ++i) done[i] |= scratch[i];
}

// Whether the side neighbours of d that lie in `area` all join round d
// through the corners between them, so that taking d out of `area` leaves
// them in one piece.
inline bool bit_sides_joined_round(const Grid& g, const uint64_t* area, int d) {
    const int cells = g.cells;
    // Two sides next to each other round d join through the corner between
    // them. Ring order: up, up-right, right, down-right, down, down-left,
    // left, up-left; sides at the even places.
    bool in[8];
    for (int r = 0; r < 8; ++r) in[r] = bit_has(area, d + g.ring_offset[r], cells);
    int group[4];
    for (int k = 0; k < 4; ++k) group[k] = k;
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) & 3;
        if (in[2 * k] && in[2 * k + 1] && in[2 * next]) {
            const int from = group[next], to = group[k];
            for (int m = 0; m < 4; ++m)
                if (group[m] == from) group[m] = to;
        }
    }
    int first = -1;
    for (int k = 0; k < 4; ++k) {
        if (!in[2 * k]) continue;
        if (first < 0) first = group[k];
        if (group[k] != first) return false;
    }
    return true;
}

// A box moved from c to its neighbour d, `region` the player's area with the
// box on c (a whole area over the free squares then, d in it) and `open` the
// free squares with the box on d: true with `child` the player's area that
// holds every other square of the region and c, when that follows without a
// flood (c opens onto no free square outside the region, and d's side
// neighbours in it stay joined round d); false otherwise, `child` left to be
// filled.
inline bool bit_region_moved_box(const Grid& g, const uint64_t* open, const uint64_t* region, uint64_t* child,
                                 int c, int d, int words) {
    const int cells = g.cells;
    for (int dir = 0; dir < 4; ++dir) {
        const int q = c + g.dir_offset[dir];
        if (bit_has(open, q, cells) && !bit_has(region, q, cells)) return false;
    }
    for (int i = 0; i < words; ++i) child[i] = region[i];
    bit_set(child, c);
    if (!bit_sides_joined_round(g, child, d)) return false;
    bit_clear(child, d);
    return true;
}

// bit_region_moved_box that also takes the case where c opens onto free
// squares outside the region: the region without d and with c is still one
// piece then, so the flood grows it from there instead of from one square,
// and its sweeps only cross the squares c lets the player into. False only
// when d's side neighbours may fall apart, `child` left to be filled.
inline bool bit_region_moved_box_grown(const Grid& g, const uint64_t* open, const uint64_t* region,
                                       uint64_t* child, int c, int d, int words, int width) {
    const int cells = g.cells;
    bool opens = false;
    for (int dir = 0; dir < 4; ++dir) {
        const int q = c + g.dir_offset[dir];
        if (bit_has(open, q, cells) && !bit_has(region, q, cells)) opens = true;
    }
    for (int i = 0; i < words; ++i) child[i] = region[i];
    bit_set(child, c);
    if (!bit_sides_joined_round(g, child, d)) return false;
    bit_clear(child, d);
    if (opens) bit_flood(open, child, words, width);
    return true;
}

}  // namespace board

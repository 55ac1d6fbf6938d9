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

#include "board/board.h"

namespace board {

constexpr int BIT_WORDS = (MAX_CELLS + 63) / 64;

inline int bit_word_count(int cells) { return (cells + 63) >> 6; }

inline bool bit_has(const uint64_t* set, int s) {
    // Outside the tables reads as absent, like a wall.
    if (static_cast<unsigned>(s) >= static_cast<unsigned>(BIT_WORDS * 64)) return false;
    return (set[s >> 6] >> (s & 63)) & 1u;
}
inline void bit_set(uint64_t* set, int s) { set[s >> 6] |= uint64_t{1} << (s & 63); }
inline void bit_clear(uint64_t* set, int s) { set[s >> 6] &= ~(uint64_t{1} << (s & 63)); }

inline void bits_zero(uint64_t* set, int words) {
    for (int i = 0; i < words; ++i) set[i] = 0;
}

// The squares of `b` (cells squares) that hold `value`.
inline void bits_of_value(const int32_t* b, int cells, int32_t value, uint64_t* set) {
    const int words = bit_word_count(cells);
    for (int i = 0; i < words; ++i) {
        const int base = i << 6;
        const int end = base + 64 < cells ? base + 64 : cells;
        uint64_t w = 0;
        for (int s = base; s < end; ++s) w |= uint64_t{b[s] == value} << (s - base);
        set[i] = w;
    }
}

// The squares marked non-zero in `mark` (cells squares).
inline void bits_of_marks(const int32_t* mark, int cells, uint64_t* set) {
    const int words = bit_word_count(cells);
    for (int i = 0; i < words; ++i) {
        const int base = i << 6;
        const int end = base + 64 < cells ? base + 64 : cells;
        uint64_t w = 0;
        for (int s = base; s < end; ++s) w |= uint64_t{mark[s] != 0} << (s - base);
        set[i] = w;
    }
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
inline void bit_flood(const uint64_t* open, uint64_t* reach, int words, int width) {
    // Every reached bit lies in the words lo..hi; a step moves at most one word
    // (width < 64), so each sweep looks one word further on either side.
    int lo = 0;
    while (lo < words && reach[lo] == 0) ++lo;
    if (lo == words) return;
    int hi = words - 1;
    while (reach[hi] == 0) --hi;
    const int up = 64 - width;
    for (;;) {
        bool changed = false;
        const int first = lo > 0 ? lo - 1 : 0;
        const int last = hi + 1 < words ? hi + 1 : hi;
        uint64_t below = 0;  // the word before `first` is empty
        for (int i = first; i <= last; ++i) {
            const uint64_t r = reach[i];
            const uint64_t above = i + 1 < words ? reach[i + 1] : 0;
            const uint64_t step = (r << 1) | (below >> 63) | (r << width) | (below >> up) |
                                  (r >> 1) | (above << 63) | (r >> width) | (above << up);
            const uint64_t n = r | (step & open[i]);
            // The grown word feeds the next one at once: a sweep carries an
            // area forward across the words it passes.
            below = n;
            if (n != r) {
                reach[i] = n;
                changed = true;
                if (i < lo) lo = i;
                if (i > hi) hi = i;
            }
        }
        if (!changed) return;
    }
}

// reach_fill in bits: `area` becomes `start` and the squares reached from it
// over `open`; returns the smallest square of the area.
inline int bit_fill(const uint64_t* open, uint64_t* area, int start, int words, int width) {
    bits_zero(area, words);
    bit_set(area, start);
    bit_flood(open, area, words, width);
    return bits_lowest(area, words);
}

}  // namespace board

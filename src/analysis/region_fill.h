#pragma once
// Helpers shared by the analysis files: border-safe neighbours and a player
// area fill whose marks are generation stamps, so that a search which floods
// thousands of times per call pays for clearing its mark table only once.

#include <cstdint>
#include <cstring>

#include "board/board.h"

namespace analysis {

// The neighbour of s in direction d (up, right, down, left), or -1 when it
// lies outside the grid. Decided by row and column, so a square on the border
// never wraps to the other side of the board.
inline int neighbour_or_none(const board::Grid& g, int s, int d) {
    const int w = g.width;
    switch (d) {
        case board::DIR_UP: return s >= w ? s - w : -1;
        case board::DIR_RIGHT: return (s % w) != w - 1 ? s + 1 : -1;
        case board::DIR_DOWN: return s + w < g.cells ? s + w : -1;
        default: return (s % w) != 0 ? s - 1 : -1;
    }
}

// Direction index of a direction bit 1, 2, 4 or 8.
inline int dir_of_bit(int bit) { return bit == 1 ? 0 : bit == 2 ? 1 : bit == 4 ? 2 : 3; }

// Board value of the neighbour of s in direction d; outside the grid reads as a wall.
inline int32_t value_towards(const board::Grid& g, const int32_t* board, int s, int d) {
    const int n = neighbour_or_none(g, s, d);
    return n < 0 ? board::MAP_WALL : board[n];
}

// Marks of player areas. A square belongs to the current area when its stamp
// equals `gen`; starting a new area is one increment instead of a clear.
struct AreaMarks {
    int32_t stamp[board::MAX_CELLS];
    int32_t gen;
};

// Clears the stamps of the first `cells` squares.
inline void marks_reset(AreaMarks& m, int cells) {
    std::memset(m.stamp, 0, sizeof(int32_t) * static_cast<size_t>(cells));
    m.gen = 0;
}

// Starts a fresh, empty area.
// After INT32_MAX - 1 areas every stamp is cleared: all MAX_CELLS of them, as
// the table does not know how many squares its users stamped.
inline void marks_new_area(AreaMarks& m) {
    if (++m.gen == INT32_MAX) {
        marks_reset(m, board::MAX_CELLS);
        m.gen = 1;
    }
}

inline bool marked(const AreaMarks& m, int s) { return s >= 0 && m.stamp[s] == m.gen; }

// Marks the start square and every square reachable from it over 0-squares of
// board that are not yet marked in the current area; returns the smallest
// square marked by this call. Same contract as board::reach_fill on a mark
// table that holds the current area, without ever reading outside the grid.
int area_fill(const board::Grid& g, const int32_t* board, AreaMarks& m, int start);

// Direction bits of the sides of square s whose neighbour is in the current area.
inline int32_t sides_in_area(const board::Grid& g, const AreaMarks& m, int s) {
    int32_t sides = 0;
    for (int d = 0; d < 4; ++d) {
        if (marked(m, neighbour_or_none(g, s, d))) sides |= 1 << d;
    }
    return sides;
}

}  // namespace analysis

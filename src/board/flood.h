#pragma once
// The board's one breadth-first flood over free squares. The rule of the fill
// is written here once: from each square in queue order the four neighbours
// are tried in direction order (up, right, down, left); a neighbour is entered
// when it lies inside the tables, holds 0 on the board and is not yet seen.
// An index outside [0, cell_count) reads as a wall; left and right steps from
// a border column wrap into the next row, which stays inside the tables (levels
// are closed, so a fill never gets there on a well-formed board).
//
// The callers own what "seen" means (a 1-mark, a distance, a generation stamp)
// and what entering a square records; the start square is marked by the caller.

#include <cstdint>

#include "board/board.h"

namespace board {

// Floods from `start` over `queue` (MAX_CELLS entries). `seen(n)` tells whether
// n is already in the area; `enter(n, from)` records n, reached from `from`,
// and returns false to end the fill at once. Returns the number of squares
// queued, the start included.
// The grid `g` gives the size and the steps.
template <class Seen, class Enter>
inline int flood_free(const Grid& g, const int32_t* b, int32_t* queue, int start, Seen seen, Enter enter) {
    const unsigned cells = static_cast<unsigned>(g.cells);
    const int o0 = g.dir_offset[0], o1 = g.dir_offset[1], o2 = g.dir_offset[2], o3 = g.dir_offset[3];
    int head = 0;
    int tail = 0;
    queue[tail++] = start;
    while (head < tail) {
        const int s = queue[head++];
        const int step[4] = {s + o0, s + o1, s + o2, s + o3};
        for (int k = 0; k < 4; ++k) {
            const int n = step[k];
            if (static_cast<unsigned>(n) >= cells || b[n] != 0 || seen(n)) continue;
            queue[tail++] = n;
            if (!enter(n, s)) return tail;
        }
    }
    return tail;
}

}  // namespace board

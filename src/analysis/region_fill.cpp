#include "analysis/region_fill.h"

namespace analysis {

int area_fill(const board::Grid& g, const int32_t* board, AreaMarks& m, int start) {
    const int w = g.width;
    const int n = g.cells;
    const int32_t gen = m.gen;
    // Each entry is a square with its column beside it (square << 6 | column,
    // a side being below 64): the border tests then need no division.
    static_assert(board::MAX_SIDE < 64);
    int32_t queue[board::MAX_CELLS];
    int head = 0, tail = 0;
    int smallest = start;
    m.stamp[start] = gen;
    queue[tail++] = start << 6 | start % w;
    while (head < tail) {
        const int e = queue[head++];
        const int s = e >> 6, c = e & 63;
        if (s < smallest) smallest = s;
        int t;
        if (s >= w && board[t = s - w] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t << 6 | c;
        }
        if (c != w - 1 && board[t = s + 1] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t << 6 | (c + 1);
        }
        if (s + w < n && board[t = s + w] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t << 6 | c;
        }
        if (c != 0 && board[t = s - 1] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t << 6 | (c - 1);
        }
    }
    return smallest;
}

}  // namespace analysis

#include "analysis/region_fill.h"

namespace analysis {

int area_fill(const board::Grid& g, const int32_t* board, AreaMarks& m, int start) {
    const int w = g.width;
    const int n = g.cells;
    const int32_t gen = m.gen;
    int32_t queue[board::MAX_CELLS];
    int head = 0, tail = 0;
    int smallest = start;
    m.stamp[start] = gen;
    queue[tail++] = start;
    while (head < tail) {
        const int s = queue[head++];
        if (s < smallest) smallest = s;
        const int c = s % w;
        int t;
        if (s >= w && board[t = s - w] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t;
        }
        if (c != w - 1 && board[t = s + 1] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t;
        }
        if (s + w < n && board[t = s + w] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t;
        }
        if (c != 0 && board[t = s - 1] == 0 && m.stamp[t] != gen) {
            m.stamp[t] = gen;
            queue[tail++] = t;
        }
    }
    return smallest;
}

}  // namespace analysis

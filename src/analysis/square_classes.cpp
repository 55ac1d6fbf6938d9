#include "analysis/square_classes.h"

#include "analysis/analysis.h"

namespace analysis {

using namespace board;

void mark_gates(Level& lv) {
    const int w = lv.board_width, h = lv.board_height, n = lv.cell_count;
    // The eight neighbours clockwise from up, as row and column steps.
    static constexpr int ring_dr[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    static constexpr int ring_dc[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int s = 0; s < n; ++s) lv.square_class[s] = SQUARE_OPEN;
    for (int s = 0; s < n; ++s) {
        if (lv.search_map[s] != MAP_FREE) continue;
        const int r = s / w, c = s % w;
        bool wall[8];
        for (int k = 0; k < 8; ++k) {
            const int rr = r + ring_dr[k], cc = c + ring_dc[k];
            wall[k] = rr < 0 || rr >= h || cc < 0 || cc >= w || lv.search_map[s + lv.ring_offset[k]] != 0;
        }
        // A diagonal square between two walls is cut off from this square's
        // point of view even when it is free itself.
        for (int k = 1; k < 8; k += 2) {
            if (wall[k - 1] && wall[(k + 1) & 7]) wall[k] = true;
        }
        int openings = 0;
        for (int k = 0; k < 8; ++k) {
            if (wall[k] && !wall[(k + 1) & 7]) ++openings;
        }
        if (openings >= 2) lv.square_class[s] = SQUARE_GATE;
    }
}

namespace {

// One closed run of a corridor, in scan order. A box pushed into a corridor
// without a goal only needs one place to rest: the last box already there, or
// else the middle square.
void classify_run(Level& lv, const int* run, int len) {
    if (len < 2) return;
    bool has_goal = false;
    for (int i = 0; i < len; ++i) {
        if (lv.goal_map[run[i]] == 1) has_goal = true;
    }
    if (has_goal) {
        for (int i = 0; i < len; ++i) {
            const int s = run[i];
            lv.square_class[s] =
                (lv.search_map[s] == MAP_BOX || lv.goal_map[s] == 1) ? SQUARE_GATE : SQUARE_TUNNEL;
        }
        return;
    }
    int rest = len / 2;
    for (int i = 0; i < len; ++i) {
        if (lv.search_map[run[i]] == MAP_BOX) rest = i;
    }
    for (int i = 0; i < len; ++i) {
        const int s = run[i];
        lv.square_class[s] = (i == rest || lv.search_map[s] == MAP_BOX) ? SQUARE_GATE : SQUARE_TUNNEL;
    }
}

}  // namespace

void mark_tunnels(Level& lv) {
    const int w = lv.board_width, h = lv.board_height;
    int run[MAX_SIDE];
    // Vertical corridors: walls left and right. A run that reaches the last
    // inner row without being closed is not a corridor with two ends.
    for (int c = 1; c <= w - 2; ++c) {
        int len = 0;
        for (int r = 1; r <= h - 2; ++r) {
            const int s = r * w + c;
            if (lv.search_map[s] != MAP_WALL && lv.search_map[s - 1] == MAP_WALL &&
                lv.search_map[s + 1] == MAP_WALL) {
                run[len++] = s;
            } else {
                classify_run(lv, run, len);
                len = 0;
            }
        }
    }
    // Horizontal corridors: walls above and below.
    for (int r = 1; r <= h - 2; ++r) {
        int len = 0;
        for (int c = 1; c <= w - 2; ++c) {
            const int s = r * w + c;
            if (lv.search_map[s] != MAP_WALL && lv.search_map[s - w] == MAP_WALL &&
                lv.search_map[s + w] == MAP_WALL) {
                run[len++] = s;
            } else {
                classify_run(lv, run, len);
                len = 0;
            }
        }
    }
}

}  // namespace analysis

// Tunnel marks of the bidirectional search: squares of one-wide straight
// passages on which a box move may not end, and for each tunnel mouth the
// square a box pushed into the tunnel first may stop on.

#include <cstring>

#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Closes a run of squares start, start + step, ... below `end`: a run that holds a
// box or a goal keeps those squares as stops no more; any other run releases its
// middle square, so that a box can still wait inside a long empty tunnel.
void ThreadB::close_run(int start, int end, int step, bool box_or_goal) {
    if (box_or_goal) {
        for (int s = start; s < end; s += step) {
            if (search_map_b[s] == MAP_BOX || goal_map[s] != 0) tunnel_stop[s] = 0;
        }
    } else {
        tunnel_stop[start + ((end - start) / step / 2) * step] = 0;
    }
}

// One scan line of the horizontal or vertical pass: `count` squares from
// `first` in steps of `step`; `side` is the offset of the two walls that make a
// square a tunnel square on this line.
void ThreadB::scan_line(int first, int count, int step, int side, bool sides_inside) {
    bool open = false, note = false;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int s = first + i * step;
        const bool tunnel = sides_inside && search_map_b[s] != MAP_WALL &&
                            search_map_b[s - side] == MAP_WALL && search_map_b[s + side] == MAP_WALL;
        if (tunnel) {
            if (open) {
                tunnel_stop[s] = tunnel_stop[s - step] = 1;
                run_mark[s] = run_mark[s - step] = 1;
            } else {
                open = true;
                start = s;
            }
            if (search_map_b[s] == MAP_BOX || goal_map[s] != 0) note = true;
        } else if (open) {
            close_run(start, s, step, note);
            open = false;
            note = false;
        }
    }
}

void ThreadB::mark_tunnels_b() {
    const int w = grid.width, h = grid.height;
    std::memset(tunnel_stop, 0, sizeof(int32_t) * grid.cells);
    std::memset(tunnel_exit, 0, sizeof(int32_t) * grid.cells);
    std::memset(run_mark, 0, sizeof(int32_t) * grid.cells);

    // Squares on the border have a wall side outside the grid; in a closed level
    // they are walls anyway, so they are never taken for tunnel squares.
    for (int r = 0; r < h; ++r) scan_line(r * w, w, 1, w, r > 0 && r < h - 1);
    for (int c = 0; c < w; ++c) scan_line(c, h, w, 1, c > 0 && c < w - 1);

    auto wall = [this](int s) { return (search_map_b[s] & MAP_WALL) != 0; };
    for (int r = 1; r < h - 1; ++r) {
        for (int c = 1; c < w - 1; ++c) {
            const int s = r * w + c;
            if (wall(s)) continue;
            const bool U = wall(s - w), D = wall(s + w), L = wall(s - 1), R = wall(s + 1);
            const bool UL = wall(s - w - 1), UR = wall(s - w + 1), DL = wall(s + w - 1),
                       DR = wall(s + w + 1);
            int counted = 0, dir = -1;
            if (U != D && !L && !R) {
                if (UR && DR) { ++counted; dir = DIR_RIGHT; }
                if (UL && DL) { ++counted; dir = DIR_LEFT; }
            } else if (L != R && !U && !D) {
                if (UL && UR) { ++counted; dir = DIR_UP; }
                if (DL && DR) { ++counted; dir = DIR_DOWN; }
            }
            if (counted != 1) continue;
            const int step = grid.dir_offset[dir];
            int e = s + step;
            if (square_box_mask_b[e] == 0) continue;
            if (run_mark[e] == 1) {
                while (tunnel_stop[e] == 1) {
                    e += step;
                    if (run_mark[e] == 0) break;
                }
            }
            tunnel_exit[s] = e;
        }
    }
}

}  // namespace search_b

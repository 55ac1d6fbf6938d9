#include <cstring>

#include "analysis/analysis.h"
#include "analysis/region_fill.h"

namespace analysis {

using namespace board;

namespace {

// Breadth-first search over the states (box square, player side set) of one
// box, every other box standing still. A state is entered once per (square,
// side) pair: the new state's side set always holds the side the player came
// from, so the test against `out` below bounds the queue by 4 * cell_count.
int box_reach(int32_t* b, int32_t* out, int s, int player, bool pull) {
    std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(cell_count));
    AreaMarks area;
    marks_reset(area);
    marks_new_area(area);
    const int start_norm = area_fill(b, area, player);
    const int32_t start_sides = sides_in_area(area, s);
    out[s] |= start_sides;
    reach_queue.square[0] = s;
    reach_queue.player_norm[0] = start_norm;
    reach_queue.sides[0] = start_sides;
    reach_queue_len = 1;
    if (start_sides == 0) return 1;

    const int32_t saved = b[s];
    b[s] = MAP_FREE;  // the box travels; its start square is floor meanwhile
    for (int i = 0; i < reach_queue_len; ++i) {
        const int q = reach_queue.square[i];
        const int32_t sides = reach_queue.sides[i];
        for (int d = 0; d < 4; ++d) {
            const int e = 1 << d;
            if ((sides & e) == 0) continue;
            const int player_side = q + dir_offset[d];  // in the player's area, so on the grid
            int to, walk_from;
            if (pull) {
                // The player backs away from the box and drags it onto its own square.
                to = player_side;
                walk_from = neighbour_or_none(player_side, d);
                if (walk_from < 0 || b[walk_from] != MAP_FREE) continue;
            } else {
                to = neighbour_or_none(q, (d + 2) & 3);
                walk_from = player_side;
                if (to < 0 || b[to] != MAP_FREE) continue;
            }
            if (out[to] & e) continue;
            if (reach_queue_len == REACH_QUEUE_SIZE) continue;  // unreachable by the bound above
            b[to] = MAP_BOX;
            marks_new_area(area);
            const int norm = area_fill(b, area, walk_from);
            b[to] = MAP_FREE;
            const int32_t to_sides = sides_in_area(area, to);
            out[to] |= to_sides;
            if (!pull) push_sides_used |= e;
            const int k = reach_queue_len++;
            reach_queue.square[k] = to;
            reach_queue.player_norm[k] = norm;
            reach_queue.sides[k] = to_sides;
        }
    }
    b[s] = saved;
    return reach_queue_len;
}

}  // namespace

int pull_reach(int32_t* b, int32_t* out, int s, int player) {
    return box_reach(b, out, s, player, true);
}

int push_reach(int32_t* b, int32_t* out, int s, int player) {
    push_sides_used = 0;
    return box_reach(b, out, s, player, false);
}

}  // namespace analysis

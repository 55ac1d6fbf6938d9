#include "search_b/lifted_areas.h"

#include <cstring>

#include "board/board_utils.h"

namespace search_b {

using namespace board;

LiftedAreas lifted;

NodeAreas node_areas;

namespace {

// Depth-first walk of the free squares connected to s (free, unlabelled) as
// area `area`, discovery numbers from `discovered`; returns the next number.
// The stack is the chain of parents: the square on top keeps its walk state
// (next direction, low link, subtree minimum, cut children) in locals and
// writes it back when it steps down or finishes.
int32_t walk_area(int s, int32_t area, int32_t discovered) {
    LiftedAreas& a = lifted;
    const int32_t* map = search_map_b;
    int32_t* const label = a.label;
    int32_t* const order = a.order;
    int32_t* const low = a.low;
    int32_t* const parent = a.parent;
    int32_t* const sub_min = a.sub_min;
    int32_t* const next_dir = a.next_dir;
    int32_t* const cut_children = a.cut_children;
    const int off[4] = {dir_offset[0], dir_offset[1], dir_offset[2], dir_offset[3]};
    int v = s;
    int dir = 0;
    int32_t v_low = discovered;
    int32_t v_min = s;
    int32_t v_cuts = 0;
    int v_parent = -1;
    label[s] = area;
    order[s] = discovered++;
    parent[s] = -1;
    for (;;) {
        if (dir < 4) {
            const int n = v + off[dir++];
            if (map[n] != MAP_FREE) continue;
            if (label[n] == 0) {
                next_dir[v] = dir;
                low[v] = v_low;
                sub_min[v] = v_min;
                cut_children[v] = v_cuts;
                label[n] = area;
                order[n] = discovered;
                parent[n] = v;
                v_low = discovered++;
                v_min = n;
                v_cuts = 0;
                v_parent = v;
                v = n;
                dir = 0;
            } else if (n != v_parent && order[n] < v_low) {
                v_low = order[n];
            }
            continue;
        }
        a.finish[v] = discovered;
        low[v] = v_low;
        sub_min[v] = v_min;
        cut_children[v] = v_cuts;
        const int u = v_parent;
        if (u < 0) return discovered;
        const int u_parent = parent[u];
        int32_t u_low = low[u];
        int32_t u_min = sub_min[u];
        int32_t u_cuts = cut_children[u];
        if (v_low < u_low) u_low = v_low;
        if (v_min < u_min) u_min = v_min;
        // Every subtree of the first square is cut off from the others.
        if (v_low >= order[u] || u_parent < 0) ++u_cuts;
        v = u;
        dir = next_dir[u];
        v_low = u_low;
        v_min = u_min;
        v_cuts = u_cuts;
        v_parent = u_parent;
    }
}

}  // namespace

void walk_lifted_areas() {
    LiftedAreas& a = lifted;
    const int cells = cell_count;
    std::memset(a.label, 0, sizeof(int32_t) * cells);
    a.count = 0;
    int32_t discovered = 0;
    for (int s = 0; s < cells; ++s) {
        if (search_map_b[s] != MAP_FREE || a.label[s] != 0) continue;
        const int32_t area = ++a.count;
        a.first[area] = s;
        discovered = walk_area(s, area, discovered);
    }
}

int label_node_areas(int player) {
    NodeAreas& n = node_areas;
    const int cells = cell_count;
    std::memset(n.label, 0, sizeof(int32_t) * cells);
    n.first[1] = reach_fill(search_map_b, n.label, player);
    int32_t next = 2;
    for (int s = 0; s < cells; ++s) {
        if (search_map_b[s] != MAP_FREE || n.label[s] != 0) continue;
        n.first[next] = s;
        label_area_b(n.label, s, next++);
    }
    n.count = next - 1;
    return n.first[1];
}

void walk_lifted_box_area(int g) {
    const NodeAreas& n = node_areas;
    LiftedAreas& a = lifted;
    // Lifting the box joins g and the areas around it into one; every other
    // area stays as it is and only counts.
    int32_t joined[4];
    int joined_count = 0;
    int first = g;
    for (int d = 0; d < 4; ++d) {
        const int x = g + dir_offset[d];
        if (search_map_b[x] != MAP_FREE) continue;
        const int32_t l = n.label[x];
        bool known = false;
        for (int i = 0; i < joined_count; ++i) known = known || joined[i] == l;
        if (known) continue;
        joined[joined_count++] = l;
        if (n.first[l] < first) first = n.first[l];
    }
    std::memset(a.label, 0, sizeof(int32_t) * cell_count);
    a.count = n.count - joined_count + 1;
    a.first[1] = first;
    walk_area(first, 1, 0);
}

int lifted_player_square(int t, int from) {
    const int piece = lifted_piece(t, from);
    // The piece that holds the area's first square starts there (t is not that
    // square: when t is, every piece is a cut-off subtree).
    return piece >= 0 ? lifted.sub_min[piece] : lifted.first[lifted.label[from]];
}

int lifted_sides(int n, int from) {
    const LiftedAreas& a = lifted;
    const int32_t area = a.label[from];
    if (area == 0 || a.label[n] != area) return 0;
    int sides = 0;
    if (a.cut_children[n] == 0 || (a.parent[n] < 0 && a.cut_children[n] == 1)) {
        // A box on n splits nothing: every free neighbour in the area is reached.
        for (int d = 0; d < 4; ++d) {
            if (a.label[n + dir_offset[d]] == area) sides |= 1 << d;
        }
        return sides;
    }
    const int piece = lifted_piece(n, from);
    for (int d = 0; d < 4; ++d) {
        const int m = n + dir_offset[d];
        if (m == from || (a.label[m] == area && lifted_piece(n, m) == piece)) sides |= 1 << d;
    }
    return sides;
}

int lifted_area_count(int t) {
    const LiftedAreas& a = lifted;
    const int pieces = a.cut_children[t] + (a.parent[t] < 0 ? 0 : 1);
    return a.count - 1 + pieces;
}

namespace {

template <bool Pull>
int lifted_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links) {
    const LiftedAreas& a = lifted;
    const int start_sides = lifted_sides(s, q);
    if (start_sides == 0) return 0;
    const int cells = cell_count;
    const int cap = 4 * cells;
    std::memset(sides, 0, sizeof(int32_t) * cells);
    if (record_start) sides[s] = start_sides;
    uint8_t state_sides[4 * MAX_CELLS];
    squares[0] = s;
    links[0] = q;
    state_sides[0] = static_cast<uint8_t>(start_sides);
    int count = 1;
    for (int i = 0; i < count; ++i) {
        const int at = squares[i];
        const int t = state_sides[i];
        for (int d = 0; d < 4; ++d) {
            const int bit = 1 << d;
            if (!(t & bit)) continue;
            const int off = dir_offset[d];
            int n, player;
            if (Pull) {
                n = at + off;
                player = n + off;
                if (a.label[player] == 0 || a.label[n] == 0) continue;
            } else {
                n = at - off;
                player = at;
                if (a.label[n] == 0) continue;
            }
            if (sides[n] & bit) continue;
            const int u = lifted_sides(n, player);
            sides[n] |= u;
            if (count < cap) {
                squares[count] = n;
                links[count] = player;
                state_sides[count] = static_cast<uint8_t>(u);
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

int lifted_push_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links) {
    return lifted_list<false>(s, q, record_start, sides, squares, links);
}

int lifted_pull_list(int s, int q, int32_t* sides, int32_t* squares, int32_t* links) {
    return lifted_list<true>(s, q, true, sides, squares, links);
}

}  // namespace search_b

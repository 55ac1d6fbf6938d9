#include <algorithm>
#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/reach_internal.h"
#include "analysis/region_fill.h"

namespace analysis {

using namespace board;

// Clears `out` and enters the start state: the box on s with the player's area
// around `player`, which `area` then holds. Returns the start side set (0: the
// player touches no side of the box).
static int32_t seed_reach(const Grid& g, ReachQueue& rq, AreaMarks& area, int32_t* b, int32_t* out, int s, int player) {
    std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(g.cells));
    marks_reset(area, g.cells);
    marks_new_area(area);
    const int start_norm = area_fill(g, b, area, player);
    const int32_t start_sides = sides_in_area(g, area, s);
    out[s] |= start_sides;
    rq.square[0] = s;
    rq.player_norm[0] = start_norm;
    rq.sides[0] = start_sides;
    rq.length = 1;
    return start_sides;
}

// Appends a found state to the queue and its sides to `out`; a push records its side.
static void enter_reach_state(ReachQueue& rq, int32_t* out, int to, int norm, int32_t to_sides, int32_t push_side) {
    out[to] |= to_sides;
    rq.push_sides_used |= push_side;
    const int k = rq.length++;
    rq.square[k] = to;
    rq.player_norm[k] = norm;
    rq.sides[k] = to_sides;
}

// Breadth-first search over the states (box square, player side set) of one
// box, every other box standing still. A state is entered once per (square,
// side) pair: the new state's side set always holds the side the player came
// from, so the test against `out` below bounds the queue by 4 * g.cells.
int box_reach_by_fills(const Grid& g, ReachQueue& rq, int32_t* b, int32_t* out, int s, int player, bool pull) {
    AreaMarks area;
    if (seed_reach(g, rq, area, b, out, s, player) == 0) return 1;

    const int32_t saved = b[s];
    b[s] = MAP_FREE;  // the box travels; its start square is floor meanwhile
    for (int i = 0; i < rq.length; ++i) {
        const int q = rq.square[i];
        const int32_t sides = rq.sides[i];
        for (int d = 0; d < 4; ++d) {
            const int e = 1 << d;
            if ((sides & e) == 0) continue;
            const int player_side = q + g.dir_offset[d];  // in the player's area, so on the grid
            int to, walk_from;
            if (pull) {
                // The player backs away from the box and drags it onto its own square.
                to = player_side;
                walk_from = neighbour_or_none(g, player_side, d);
                if (walk_from < 0 || b[walk_from] != MAP_FREE) continue;
            } else {
                to = neighbour_or_none(g, q, (d + 2) & 3);
                walk_from = player_side;
                if (to < 0 || b[to] != MAP_FREE) continue;
            }
            if (out[to] & e) continue;
            if (rq.length == REACH_QUEUE_SIZE) continue;  // unreachable by the bound above
            b[to] = MAP_BOX;
            marks_new_area(area);
            const int norm = area_fill(g, b, area, walk_from);
            b[to] = MAP_FREE;
            const int32_t to_sides = sides_in_area(g, area, to);
            enter_reach_state(rq, out, to, norm, to_sides, pull ? 0 : e);
        }
    }
    b[s] = saved;
    return rq.length;
}

namespace {

// Depth-first numbering of the free squares connected to a square. With it
// the player's area beside a box standing on any square v of that area is
// known without a fill: taking v out splits the area into one piece per
// child subtree of v that has no back edge above v, and the rest.
struct CutTree {
    int32_t disc[MAX_CELLS];    // discovery index; -1 outside the area
    int32_t end[MAX_CELLS];     // one past the last discovery index of the subtree
    int32_t low[MAX_CELLS];     // smallest discovery index reachable by one back edge
    int32_t parent[MAX_CELLS];
    int32_t submin[MAX_CELLS];  // smallest square of the subtree
    int32_t order[MAX_CELLS];   // squares by discovery index
    int32_t prefix_min[MAX_CELLS + 1];  // [i]: smallest square with discovery index < i
    int32_t suffix_min[MAX_CELLS + 1];  // [i]: smallest square with discovery index >= i
    int32_t next_dir[MAX_CELLS];
    int32_t stack[MAX_CELLS];
    uint8_t free_sides[MAX_CELLS];  // direction bits of the free neighbours, for squares of the area
};

uint8_t free_sides_of(const Grid& g, const int32_t* b, int v) {
    const int w = g.width, c = v % w;
    uint8_t m = 0;
    if (v >= w && b[v - w] == MAP_FREE) m |= 1;
    if (c != w - 1 && b[v + 1] == MAP_FREE) m |= 2;
    if (v + w < g.cells && b[v + w] == MAP_FREE) m |= 4;
    if (c != 0 && b[v - 1] == MAP_FREE) m |= 8;
    return m;
}

void build_cut_tree(const Grid& g, CutTree& t, const int32_t* b, int root) {
    std::memset(t.disc, 0xff, sizeof(int32_t) * static_cast<size_t>(g.cells));
    int count = 0, top = 0;
    t.disc[root] = t.low[root] = count;
    t.parent[root] = -1;
    t.submin[root] = root;
    t.free_sides[root] = free_sides_of(g, b, root);
    t.order[count++] = root;
    t.next_dir[root] = 0;
    t.stack[top++] = root;
    while (top > 0) {
        const int v = t.stack[top - 1];
        if (t.next_dir[v] < 4) {
            const int d = t.next_dir[v]++;
            if ((t.free_sides[v] & (1 << d)) == 0) continue;
            const int u = v + g.dir_offset[d];
            if (t.disc[u] < 0) {
                t.parent[u] = v;
                t.disc[u] = t.low[u] = count;
                t.submin[u] = u;
                t.free_sides[u] = free_sides_of(g, b, u);
                t.order[count++] = u;
                t.next_dir[u] = 0;
                t.stack[top++] = u;
            } else if (u != t.parent[v] && t.disc[u] < t.low[v]) {
                t.low[v] = t.disc[u];
            }
            continue;
        }
        --top;
        t.end[v] = count;
        const int p = t.parent[v];
        if (p >= 0) {
            if (t.low[v] < t.low[p]) t.low[p] = t.low[v];
            if (t.submin[v] < t.submin[p]) t.submin[p] = t.submin[v];
        }
    }
    t.prefix_min[0] = INT32_MAX;
    for (int i = 0; i < count; ++i) t.prefix_min[i + 1] = std::min(t.prefix_min[i], t.order[i]);
    t.suffix_min[count] = INT32_MAX;
    for (int i = count - 1; i >= 0; --i) t.suffix_min[i] = std::min(t.suffix_min[i + 1], t.order[i]);
}

// The child of v whose subtree holds x, or -1 when x is not below v.
int child_towards(const Grid& g, const CutTree& t, int v, int x) {
    if (t.disc[x] <= t.disc[v] || t.disc[x] >= t.end[v]) return -1;
    for (int d = 0; d < 4; ++d) {
        if ((t.free_sides[v] & (1 << d)) == 0) continue;
        const int c = v + g.dir_offset[d];
        if (t.parent[c] != v) continue;
        if (t.disc[c] <= t.disc[x] && t.disc[x] < t.end[c]) return c;
    }
    return -1;
}

// The piece of the area that holds x (x != v) once v is taken out: a child
// whose subtree is cut off, or -1 for the piece that holds everything else.
int piece_of(const Grid& g, const CutTree& t, int v, int x) {
    const int c = child_towards(g, t, v, x);
    return (c >= 0 && t.low[c] >= t.disc[v]) ? c : -1;
}

int piece_min(const Grid& g, const CutTree& t, int v, int piece) {
    if (piece >= 0) return t.submin[piece];
    int m = std::min(t.prefix_min[t.disc[v]], t.suffix_min[t.end[v]]);
    for (int d = 0; d < 4; ++d) {
        if ((t.free_sides[v] & (1 << d)) == 0) continue;
        const int c = v + g.dir_offset[d];
        if (t.parent[c] == v && t.low[c] < t.disc[v]) m = std::min(m, t.submin[c]);
    }
    return m;
}

// box_reach_by_fills with the player's area of each state read off the cut
// tree of the board without the box. Needs a free player square, so that
// every area of the search is made of free squares.
int box_reach_by_cuts(const Grid& g, ReachQueue& rq, int32_t* b, int32_t* out, int s, int player, bool pull) {
    AreaMarks area;
    if (seed_reach(g, rq, area, b, out, s, player) == 0) return 1;

    const int32_t saved = b[s];
    b[s] = MAP_FREE;
    CutTree tree;
    build_cut_tree(g, tree, b, s);
    for (int i = 0; i < rq.length; ++i) {
        const int q = rq.square[i];
        const int32_t sides = rq.sides[i];
        for (int d = 0; d < 4; ++d) {
            const int e = 1 << d;
            if ((sides & e) == 0) continue;
            // Every square met here belongs to the area, so its free
            // neighbours are known from the tree.
            const int player_side = q + g.dir_offset[d];
            int to, walk_from;
            if (pull) {
                if ((tree.free_sides[player_side] & e) == 0) continue;
                to = player_side;
                walk_from = player_side + g.dir_offset[d];
            } else {
                if ((tree.free_sides[q] & (1 << ((d + 2) & 3))) == 0) continue;
                to = q - g.dir_offset[d];
                walk_from = player_side;
            }
            if (out[to] & e) continue;
            if (rq.length == REACH_QUEUE_SIZE) continue;
            const int piece = piece_of(g, tree, to, walk_from);
            const int norm = piece_min(g, tree, to, piece);
            int32_t to_sides = 0;
            for (int f = 0; f < 4; ++f) {
                if ((tree.free_sides[to] & (1 << f)) == 0) continue;
                if (piece_of(g, tree, to, to + g.dir_offset[f]) == piece) to_sides |= 1 << f;
            }
            enter_reach_state(rq, out, to, norm, to_sides, pull ? 0 : e);
        }
    }
    b[s] = saved;
    return rq.length;
}

}  // namespace

int pull_reach(const Grid& g, ReachQueue& rq, int32_t* b, int32_t* out, int s, int player) {
    if (b[player] != MAP_FREE) return box_reach_by_fills(g, rq, b, out, s, player, true);
    return box_reach_by_cuts(g, rq, b, out, s, player, true);
}

int push_reach(const Grid& g, ReachQueue& rq, int32_t* b, int32_t* out, int s, int player) {
    rq.push_sides_used = 0;
    if (b[player] != MAP_FREE) return box_reach_by_fills(g, rq, b, out, s, player, false);
    return box_reach_by_cuts(g, rq, b, out, s, player, false);
}

}  // namespace analysis

#include "search_b/lifted_areas.h"

#include <bit>
#include <cstring>

#include "board/board_utils.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Bits (1 << d) of the free neighbours of s on `map`; a neighbour outside the
// tables is no floor.
uint32_t ThreadB::free_sides_of(const int32_t* map, int s) const {
    const unsigned cells = static_cast<unsigned>(grid.cells);
    uint32_t sides = 0;
    for (int d = 0; d < 4; ++d) {
        const int n = s + grid.dir_offset[d];
        sides |= static_cast<uint32_t>(static_cast<unsigned>(n) < cells && map[n] == MAP_FREE) << d;
    }
    return sides;
}

// free_sides_of for every square of search_map_b, in straight loops over the
// rows off the border and the bounded reads only on the first and last row.
void ThreadB::mark_free_sides(uint8_t* sides) const {
    const int cells = grid.cells;
    const int w = grid.width;
    uint8_t is_free[MAX_CELLS];
    for (int s = 0; s < cells; ++s) is_free[s] = search_map_b[s] == MAP_FREE;
    for (int s = w; s < cells - w; ++s) {
        sides[s] = static_cast<uint8_t>(is_free[s - w] | is_free[s + 1] << 1 | is_free[s + w] << 2 |
                                        is_free[s - 1] << 3);
    }
    for (int s = 0; s < w && s < cells; ++s) sides[s] = static_cast<uint8_t>(free_sides_of(search_map_b, s));
    for (int s = cells - w > w ? cells - w : w; s < cells; ++s)
        sides[s] = static_cast<uint8_t>(free_sides_of(search_map_b, s));
}

// Depth-first walk of the free squares connected to s (free, unlabelled) as
// area `area`, discovery numbers from `discovered`; returns the next number.
// Neighbours are taken from lifted.free_sides, lowest direction first, so the
// walk meets them in direction order; a square's parent is left out. The stack is the chain of parents: the
// square on top keeps its walk state (directions left, low link, subtree
// minimum, cut children) in locals and writes it back when it steps down or
// finishes.
int32_t ThreadB::walk_area(int s, int32_t area, int32_t discovered) {
    LiftedAreas& a = lifted;
    const uint8_t* const free_sides = a.free_sides;
    int32_t* const label = a.label;
    int32_t* const order = a.order;
    int32_t* const low = a.low;
    int32_t* const parent = a.parent;
    int32_t* const sub_min = a.sub_min;
    int32_t* const sides_left = a.next_dir;
    int32_t* const cut_children = a.cut_children;
    const int off[4] = {grid.dir_offset[0], grid.dir_offset[1], grid.dir_offset[2], grid.dir_offset[3]};
    int v = s;
    uint32_t left = free_sides[s];
    int32_t v_low = discovered;
    int32_t v_min = s;
    int32_t v_cuts = 0;
    int v_parent = -1;
    label[s] = area;
    order[s] = discovered++;
    parent[s] = -1;
    for (;;) {
        if (left != 0) {
            const int d = std::countr_zero(left);
            const int n = v + off[d];
            left &= left - 1;
            if (label[n] == 0) {
                sides_left[v] = static_cast<int32_t>(left);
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
                // The side back to the parent is no back edge: never tried.
                left = free_sides[n] & ~(1u << ((d + 2) & 3));
            } else if (order[n] < v_low) {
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
        left = static_cast<uint32_t>(sides_left[u]);
        v_low = u_low;
        v_min = u_min;
        v_cuts = u_cuts;
        v_parent = u_parent;
    }
}

void ThreadB::walk_lifted_areas() {
    LiftedAreas& a = lifted;
    const int cells = grid.cells;
    std::memset(a.label, 0, sizeof(int32_t) * cells);
    mark_free_sides(a.free_sides);
    bits_of_value(search_map_b, cells, MAP_FREE, a.free_bits);
    a.count = 0;
    int32_t discovered = 0;
    for (int s = 0; s < cells; ++s) {
        if (search_map_b[s] != MAP_FREE || a.label[s] != 0) continue;
        const int32_t area = ++a.count;
        a.first[area] = s;
        discovered = walk_area(s, area, discovered);
    }
}

int ThreadB::label_node_areas(int player) {
    NodeAreas& n = node_areas;
    const int cells = grid.cells;
    std::memset(n.label, 0, sizeof(int32_t) * cells);
    n.first[1] = reach_fill(grid, search_map_b, n.label, player);
    mark_free_sides(n.free_sides);
    bits_of_value(search_map_b, cells, MAP_FREE, n.free_bits);
    int32_t next = 2;
    for (int s = 0; s < cells; ++s) {
        if (search_map_b[s] != MAP_FREE || n.label[s] != 0) continue;
        n.first[next] = s;
        label_area(grid, search_map_b, n.label, s, next++);
    }
    n.count = next - 1;
    return n.first[1];
}

void ThreadB::walk_lifted_box_area(int g) {
    const NodeAreas& n = node_areas;
    LiftedAreas& a = lifted;
    // Lifting the box joins g and the areas around it into one; every other
    // area stays as it is and only counts.
    int32_t joined[4];
    int joined_count = 0;
    int first = g;
    for (int d = 0; d < 4; ++d) {
        const int x = g + grid.dir_offset[d];
        if (search_map_b[x] != MAP_FREE) continue;
        const int32_t l = n.label[x];
        bool known = false;
        for (int i = 0; i < joined_count; ++i) known = known || joined[i] == l;
        if (known) continue;
        joined[joined_count++] = l;
        if (n.first[l] < first) first = n.first[l];
    }
    std::memset(a.label, 0, sizeof(int32_t) * grid.cells);
    // The node's free sides, with g free: g's neighbours gain their side
    // towards g.
    std::memcpy(a.free_sides, n.free_sides, grid.cells);
    for (int d = 0; d < 4; ++d) a.free_sides[g + grid.dir_offset[d]] |= static_cast<uint8_t>(1u << ((d + 2) & 3));
    for (int w = 0; w < bit_word_count(grid.cells); ++w) a.free_bits[w] = n.free_bits[w];
    bit_set(a.free_bits, g);
    a.count = n.count - joined_count + 1;
    a.first[1] = first;
    walk_area(first, 1, 0);
}

int ThreadB::lifted_player_square(int t, int from) const {
    const int piece = lifted_piece(t, from);
    // The piece that holds the area's first square starts there (t is not that
    // square: when t is, every piece is a cut-off subtree).
    return piece >= 0 ? lifted.sub_min[piece] : lifted.first[lifted.label[from]];
}

int ThreadB::lifted_sides(int n, int from) const {
    const LiftedAreas& a = lifted;
    const int32_t area = a.label[from];
    if (area == 0 || a.label[n] != area) return 0;
    // A box on n splits nothing: every free neighbour is reached (a free
    // neighbour of n lies in n's area).
    if (a.cut_children[n] == 0 || (a.parent[n] < 0 && a.cut_children[n] == 1)) return a.free_sides[n];
    int sides = 0;
    const int piece = lifted_piece(n, from);
    for (int d = 0; d < 4; ++d) {
        const int m = n + grid.dir_offset[d];
        if (m == from || (a.label[m] == area && lifted_piece(n, m) == piece)) sides |= 1 << d;
    }
    return sides;
}

int ThreadB::lifted_area_count(int t) const {
    const LiftedAreas& a = lifted;
    const int pieces = a.cut_children[t] + (a.parent[t] < 0 ? 0 : 1);
    return a.count - 1 + pieces;
}

template <bool Pull>
int ThreadB::lifted_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links) const {
    const LiftedAreas& a = lifted;
    const int start_sides = lifted_sides(s, q);
    if (start_sides == 0) return 0;
    const int cells = grid.cells;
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
        // The sides the player stands on that have floor to move the box
        // onto: for a pull the square on the side itself, for a push the
        // square opposite (the walked area's squares are exactly the free
        // squares next to its squares). Taken in direction order.
        const uint32_t free_at = a.free_sides[at];
        uint32_t dirs = state_sides[i] & (Pull ? free_at : ((free_at >> 2) | (free_at << 2)));
        for (; dirs != 0; dirs &= dirs - 1) {
            const int d = std::countr_zero(dirs);
            const int bit = 1 << d;
            const int off = grid.dir_offset[d];
            int n, player;
            if (Pull) {
                n = at + off;
                player = n + off;
                if (!(a.free_sides[n] & bit)) continue;
            } else {
                n = at - off;
                player = at;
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

int ThreadB::lifted_push_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares,
                              int32_t* links) const {
    return lifted_list<false>(s, q, record_start, sides, squares, links);
}

int ThreadB::lifted_pull_list(int s, int q, int32_t* sides, int32_t* squares, int32_t* links) const {
    return lifted_list<true>(s, q, true, sides, squares, links);
}

}  // namespace search_b

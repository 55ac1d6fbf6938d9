#pragma once
// Areas of a search position with one box lifted. Every box move of an
// expansion starts from the same board: the expanded position without the box
// that moves. One depth-first walk of that board's free squares finds, per
// area, its cut squares (low links) and the smallest square of every subtree;
// with the box put back on any square t, the player's area around t then follows
// without a fill: it is the piece of the lifted area that the player's square
// lies in once t is taken out. The push and pull lists of the moving box, the
// normalized player square of each child and its other areas are read off it.
// The lists are those of box_push_reach, box_push_reach_b and box_pull_reach,
// entry for entry; only their cost differs.

#include <cstdint>

#include "board/board.h"

namespace search_b {

struct LiftedAreas {
    int32_t label[board::MAX_CELLS];      // area number from 1, 0 for blocked squares
    int32_t order[board::MAX_CELLS];      // depth-first discovery number
    int32_t finish[board::MAX_CELLS];     // one past the last discovery number of the subtree
    int32_t low[board::MAX_CELLS];        // lowest discovery number reached from the subtree
    int32_t parent[board::MAX_CELLS];     // -1 at the area's first (smallest) square
    int32_t sub_min[board::MAX_CELLS];    // smallest square of the subtree
    int32_t next_dir[board::MAX_CELLS];   // walk state: directions not yet tried
    uint8_t free_sides[board::MAX_CELLS];  // bits (1 << d) of the free neighbours, on the walked board
    int32_t first[board::MAX_CELLS + 1];  // smallest square of each area, where its walk began
    int32_t cut_children[board::MAX_CELLS];  // subtrees cut off when a box stands on the square
    int32_t count;                        // number of areas
};

extern LiftedAreas lifted;

// The areas of the search position itself, every box on search_map_b: the
// player's area is 1, the others 2, 3, ... in the order of their smallest
// squares, which `first` holds.
struct NodeAreas {
    int32_t label[board::MAX_CELLS];
    uint8_t free_sides[board::MAX_CELLS];  // bits (1 << d) of the free neighbours, every square but walls
    int32_t first[board::MAX_CELLS + 1];
    int32_t count;
};

extern NodeAreas node_areas;

// Walks the free squares (0) of search_map_b, which must not hold the moving box.
void walk_lifted_areas();
// Labels node_areas for the position on search_map_b with the player on
// `player`; returns the normalized player square.
int label_node_areas(int player);
// What walk_lifted_areas gives for the box on g lifted (g free on search_map_b,
// node_areas labelled with the box on it), for every question asked about g's
// area: only that area is walked. Squares of the other areas keep label 0 and
// are only counted; g's area is area 1.
void walk_lifted_box_area(int g);
// With a box on t: the piece of t's area that x (free, same area, not t) lies in;
// a child square of t whose subtree is cut off, or -1 for the piece that holds
// the area's first square.
inline int lifted_piece(int t, int x);
// Normalized square of the player on `from` with a box on t (from in t's area).
int lifted_player_square(int t, int from);
// Side bits of a box on n whose neighbour the player on `from` reaches.
int lifted_sides(int n, int from);
// Number of areas of the board with a box on t, t in an area.
int lifted_area_count(int t);

// Push (pull) list of the lifted box standing on s with the player on q, as the
// board utilities build it on search_map_b with the box on s. `record_start`
// false gives box_push_reach_b's variant. Lists need 4 * cell_count entries.
int lifted_push_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links);
int lifted_pull_list(int s, int q, int32_t* sides, int32_t* squares, int32_t* links);

// Asked for every list entry and its ring squares: inline.
inline int lifted_piece(int t, int x) {
    const LiftedAreas& a = lifted;
    // No subtree cut off: everything but t is the piece of the first square.
    if (a.cut_children[t] == 0) return -1;
    const bool root = a.parent[t] < 0;
    for (int d = 0; d < 4; ++d) {
        const int c = t + board::dir_offset[d];
        if (a.label[c] == 0 || a.parent[c] != t) continue;
        if (a.order[x] < a.order[c] || a.order[x] >= a.finish[c]) continue;
        // A subtree hanging below t is cut off unless it reaches above t.
        return root || a.low[c] >= a.order[t] ? c : -1;
    }
    return -1;
}

}  // namespace search_b

#pragma once
// Areas of a search position with one box lifted. Every box move of an
// expansion starts from the same board: the expanded position without the box
// that moves. One depth-first walk of that board's free squares finds, per
// area, its cut squares (low links) and the smallest square of every subtree;
// with the box put back on any square t, the player's area around t then follows
// without a fill: it is the piece of the lifted area that the player's square
// lies in once t is taken out. The push and pull lists of the moving box, the
// normalized player square of each child and its other areas are read off it.
// The lists are those of box_push_reach, box_push_reach_unrecorded and
// box_pull_reach, entry for entry; only their cost differs. The walks and the
// questions asked of them are members of the thread-B object (thread_b.h).

#include <cstdint>

#include "board/bit_flood.h"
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
    uint64_t free_bits[board::BIT_WORDS];  // the walked board's free squares as a bit set
};

// The areas of the search position itself, every box on search_map_b: the
// player's area is 1, the others 2, 3, ... in the order of their smallest
// squares, which `first` holds.
struct NodeAreas {
    int32_t label[board::MAX_CELLS];
    uint8_t free_sides[board::MAX_CELLS];  // bits (1 << d) of the free neighbours, every square but walls
    int32_t first[board::MAX_CELLS + 1];
    int32_t count;
    uint64_t free_bits[board::BIT_WORDS];  // the position's free squares as a bit set
};

}  // namespace search_b

#pragma once
// Tunnel marks of the bidirectional search: squares of one-wide straight
// passages on which a box move may not end, and for each tunnel mouth the
// square a box pushed into the tunnel first may stop on.

#include <cstdint>

#include "board/board.h"

namespace search_b {

extern int32_t tunnel_stop[board::MAX_CELLS];  // 1: a box move may not end here
extern int32_t tunnel_exit[board::MAX_CELLS];  // mouth square: first stop inside; else 0
extern int32_t run_mark[board::MAX_CELLS];     // every square of a run of two or more

// Rewrites tunnel_stop and tunnel_exit from search_map_b (start boxes on it),
// goal_map and square_box_mask_b.
void mark_tunnels_b();

}  // namespace search_b

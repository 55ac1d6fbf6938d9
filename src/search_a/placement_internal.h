#pragma once
// Helpers that the placement search, the plan extraction and the inner check
// share over the placement search's working state.

#include <cstdint>

#include "analysis/region_fill.h"
#include "board/board.h"

namespace search_a {

extern int32_t start_box_at[board::MAX_CELLS];  // index of the start box on a square, else -1
extern analysis::AreaMarks place_region;        // the player's region of the last flood

// Floods the player's region on place_map from `from` into place_region (a
// fresh area); returns its smallest square, the normalized player square.
int flood_place_region(int from);
// Direction bits of the sides of s whose neighbour lies in place_region.
int32_t side_mask_in_region(int s);
// Smallest square at or above `from` in place_region that is not parked; 0 if none.
int first_unparked_at_or_above(int from);
// When place_player stands under a parked box, moves it to the smallest square
// at or above it in its region that is not parked (when there is one).
void move_player_off_parked();
// Row of a 64-column matrix from a start-box set (column j = bit box_count-1-j).
void unpack_set(int32_t* row, uint64_t set);

}  // namespace search_a

#pragma once
// The plain form of the one-box reach search: one fill of the player's area
// per state. push_reach and pull_reach give the same results faster; this
// form serves as their reference and as their fallback for player squares
// that are not free.

#include <cstdint>

#include "analysis/analysis.h"

namespace analysis {

int box_reach_by_fills(const board::Grid& g, ReachQueue& rq, int32_t* board, int32_t* out, int s, int player, bool pull);

}  // namespace analysis

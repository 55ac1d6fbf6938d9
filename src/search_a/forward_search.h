#pragma once
// The forward macro-push search of the incremental solve: breadth-first over
// whole positions, one macro move (one box pushed any number of times while
// the others stand) per step, until a box reaches a target of the plan in a
// way the target commit accepts. When its node budget runs out it keeps only
// the branches of the least explored boxes and goes on.

#include <cstdint>

#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t MAX_RESTARTS = 40;
// Queue of one box's pushes in expand_box; pushes past it are not generated.
constexpr int32_t EXPAND_QUEUE_SIZE = 10000;

// Pair limit of the third restart pick: 1,100 for levels of at most 20 boxes
// (as parsed), else 1,500.
inline int32_t prune_pair_limit(int32_t box_count_parsed) { return box_count_parsed <= 20 ? 1100 : 1500; }

}  // namespace search_a

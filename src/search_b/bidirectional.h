#pragma once
// Thread B's bidirectional search: pushes forward from the start position and
// pulls backward from the solved positions, both sides storing their states in
// the one node table, until a state reached by one side is met by the other.

#include <cstdint>

#include "board/board.h"
#include "search_b/node_store.h"

namespace search_b {

constexpr int32_t OCCUPIED_VISIT_WEIGHT = 90000;
constexpr int32_t PHASE_SWITCH_NODES = 1970000;
constexpr int32_t BACKWARD_SCORE_CAP = 53;

extern int32_t square_visits[board::MAX_CELLS];
// Nodes after which the forward phase hands over to the backward phase;
// PHASE_SWITCH_NODES unless a tool or test lowers it.
extern int32_t phase_switch_nodes;
extern double pull_weight;

// Returned by an expansion that met a solution whose box moves could not be
// recorded; the search then ends at once with 9.
constexpr int EXPAND_HANDOVER_FAILED = -1;

// 7 the forward side ran dry having generated every position the start leads
// to (unsolvable), 8 solved (handover filled), 9 nothing found within the node
// limit, the backward side ran dry, arenas not available or a solution that
// cannot be handed over, 10 stopped.
int bidirectional_search();
// 2 node expanded, 7 queue empty, 8 solved, 9 node limit,
// EXPAND_HANDOVER_FAILED. A forward child with every box on a goal is a
// solution whether or not its player region is a final region.
int expand_forward();
int expand_backward();
// Priorities of the state on search_map_b with the player's region at p.
int forward_priority(int p);
int backward_priority(int p);
// Append the box moves read off the parent chains; 1 on success, 0 when a
// move cannot be determined or does not fit the handover.
int record_forward_path(const SearchNode* m);
int record_backward_chain();

}  // namespace search_b

// Searches of one level taking turns (LANE_SETTINGS): the weight's own
// (lane 0), a greedy one (lane 1, PORTFOLIO_WEIGHT: the bound alone) and a
// greedy one that never explores (lane 2). Each keeps a store of its own in
// a part of the mapping, a cluster table of its own, a drawing of explored
// priorities and a count of rounds of its own; a turn lasts its units of
// portfolio_turn expansions, then the next lane goes on where it stopped.
// What the lanes share is the position at hand, loaded anew from the store
// at each expansion, and tables found once per level. So each lane searches
// as it would alone, at its share of the speed: with a shared cluster table
// or a shared count of rounds, the tests' stored records and the exploring
// turns fell differently and lane 0 missed levels it solves alone in a
// second (two of 90 classic levels at 10 s). The turns count expansions, not
// time: a level is searched the same way each time.

#include <type_traits>
#include <utility>

#include "search_c/search_c.h"

namespace search_c {

// A lane's store is parked and another's taken up by copies (a store holds
// its open list's bucket heads, 256 KB a copy, once a turn).
static_assert(std::is_trivially_copyable_v<NodeStore>);

void SearchC::switch_lane(int next) {
    parked_[lane_] = store_;
    parked_draw_[lane_] = draw_state_;
    parked_rounds_[lane_] = lane_rounds_;
    store_ = parked_[next];
    draw_state_ = parked_draw_[next];
    lane_rounds_ = parked_rounds_[next];
    lane_weight_ = LANE_SETTINGS[next].own_weight ? weight : PORTFOLIO_WEIGHT;
    lane_explores_ = LANE_SETTINGS[next].explores;
    lane_ = next;
    limit_lane_nodes();
}

void SearchC::limit_lane_nodes() {
    uint32_t waiting = 0;
    for (int l = 0; l < lane_count_; ++l)
        if (l != lane_) waiting += parked_[l].node_count;
    uint32_t room = node_limit > waiting ? node_limit - waiting : 0;
    if (room > lane_capacity_) room = lane_capacity_;
    store_.node_capacity = room;
}

}  // namespace search_c

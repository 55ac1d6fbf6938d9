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
    parked_seed_[lane_] = lane_seed_;
    parked_run_left_[lane_] = lane_run_left_;
    store_ = parked_[next];
    draw_state_ = parked_draw_[next];
    lane_rounds_ = parked_rounds_[next];
    lane_seed_ = parked_seed_[next];
    lane_run_left_ = parked_run_left_[next];
    lane_restarts_ = restarts && restart_unit > 0 && (LANE_SETTINGS[next].restarts || lane_stalled_[next]);
    lane_steers_ = stuck_steer && LANE_SETTINGS[next].steers;
    lane_lazy_ = lazy_clusters && LANE_SETTINGS[next].lazy;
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

// Luby's sequence, from i = 1: 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 ... Runs of
// these lengths lose at most a small factor against the best fixed length,
// whatever that is for a level, and still come to long runs now and then.
static int64_t luby(int64_t i) {
    for (;;) {
        int k = 1;
        while ((int64_t{1} << k) - 1 < i) ++k;
        if (i == (int64_t{1} << k) - 1) return int64_t{1} << (k - 1);
        i -= (int64_t{1} << (k - 1)) - 1;
    }
}

bool SearchC::restart_lane() {
    ++restart_count;
    lane_run_left_ = restart_unit * luby(++lane_runs_[lane_] + 1);
    lane_seed_ = mix32(lane_seed_ + 0x9e3779b9u);
    dropped_nodes_ += store_.node_count;
    store_.carve(box_count_);
    limit_lane_nodes();
    return add_start();  // an empty store has room for it, unless the node limit leaves none
}

}  // namespace search_c

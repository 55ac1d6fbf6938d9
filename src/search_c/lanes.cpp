// Two searches of one level taking turns. The weight's search (lane 0) and a
// greedy one (lane 1, PORTFOLIO_WEIGHT: the bound alone) each keep a store
// of their own in one half of the mapping, a cluster table of their own, a
// drawing of explored priorities and a count of rounds of their own; every
// PORTFOLIO_TURN expansions the other lane goes on where it stopped. What
// the lanes share is the position at hand, loaded anew from the store at
// each expansion, and tables found once per level. So each lane searches as
// it would alone, at half the speed: with a shared cluster table or a shared
// count of rounds, the tests' stored records and the exploring turns fell
// differently and lane 0 missed levels it solves alone in a second (two of
// 90 classic levels at 10 s). The turns count expansions, not time: a level
// is searched the same way each time.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "search_c/search_c.h"

namespace search_c {

// The stores trade places byte by byte: a store holds its open list's bucket
// heads (256 KB), too much for a temporary on a search thread's stack.
static_assert(std::is_trivially_copyable_v<NodeStore>);

void SearchC::switch_lane() {
    unsigned char* a = reinterpret_cast<unsigned char*>(&store_);
    std::swap_ranges(a, a + sizeof(NodeStore), reinterpret_cast<unsigned char*>(&lane_store_));
    std::swap(lane_weight_, other_weight_);
    std::swap(draw_state_, other_draw_);
    std::swap(lane_rounds_, other_rounds_);
    lane_ ^= 1;
    limit_lane_nodes();
}

void SearchC::limit_lane_nodes() {
    const uint32_t waiting = lanes_on_ ? lane_store_.node_count : 0;
    uint32_t room = node_limit > waiting ? node_limit - waiting : 0;
    if (room > lane_capacity_) room = lane_capacity_;
    store_.node_capacity = room;
}

}  // namespace search_c

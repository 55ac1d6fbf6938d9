// Search C's cluster deadlock test: after a push that closes floor off from
// the player next to the pushed box, the boxes bordering that floor (and
// those bordering the floor next to them) are searched alone, walls as the
// level's and every other box lifted off; when no sequence of their pushes
// ever frees them while one of them stands off a goal, the position is dead
// and is not generated. Such positions have low bounds (each box alone can
// still reach a goal) and would otherwise fill the open list for good.
//
// Search C's instance of the cluster test family: its table lies in the
// object, its verdicts stay for the level (emptied per solve at the cost of
// the slots used), and the test stops with the search's deadline.

#include "search_c/search_c.h"

namespace search_c {

using namespace board;

// Search C keys a position by its player's area (the normalized square), as
// its store does, so a cluster met with the player anywhere in one area is
// found again; a stopped or crowded search proves nothing. Pairs of areas
// catch boxes that block each other around two pockets; an area with more
// border boxes than the limit gets none.
constexpr cluster::ClusterParams C_CLUSTER_PARAMS = {
    .box_limit = C_CLUSTER_BOXES,
    .slots = C_CLUSTER_SLOTS,
    .budget = C_CLUSTER_BUDGET,
    .stores_per_test = C_CLUSTER_STORES,
    .freeze = cluster::FREEZE_OFF_GOAL,
    .stop = cluster::STOP_AT_DEADLINE,
    .stop_result = 10,
    .crowded_result = 9,
    .areas = cluster::AREAS_AND_PAIRS_UNLESS_CROWDED,
    .key = cluster::KEY_NORMALIZED,
    .hash_seed = 0,
    .goal_mask_test = false,
};

void SearchC::reset_cluster(int lane) {
    ClusterLane& c = cluster_lanes_[lane];
    c.instance.params = C_CLUSTER_PARAMS;
    c.used.slot = c.used_slots;
    c.instance.used = &c.used;
    c.instance.grid = &grid_;
    c.instance.reach_cache = &c.reach;
    c.instance.search_board = board_;
    c.instance.goal_mask = nullptr;
    c.instance.boxes = cluster_box_list_;
    // The table belongs to the object for its whole life: one arena, one epoch.
    cluster::cluster_reset(&c.instance, c.table, &c, 0);
    // A new level may have other walls on the same grid size: built anew.
    c.instance.wall_cells = 0;
}

bool SearchC::cluster_dead(int t, int player_sq) {
    // Only floor next to t that the player cannot reach can start an area:
    // a push that closes none leaves every area as it was before.
    bool closed = false;
    for (int k = 0; k < 8 && !closed; ++k) {
        const int q = t + grid_.ring_offset[k];
        closed = board_[q] == MAP_FREE && child_area_[q] != child_area_gen_;
    }
    if (!closed) return false;
    // The family's records count from the generation number: once its tests
    // have spent the budget the table is emptied, which forgets the verdicts
    // but lets the test go on.
    cluster::ClusterInstance<C_CLUSTER_BOXES>& instance = cluster_lanes_[lane_].instance;
    if (instance.generation_counter >= C_CLUSTER_BUDGET - C_CLUSTER_STORES) {
        reset_cluster(lane_);
        ++cluster_resets;
    }
    ++cluster_tests;
    instance.box_count = box_count_;
    for (int i = 0; i < box_count_; ++i) cluster_box_list_[i] = child_boxes_[i];
    return cluster::cluster_test(&instance, t, player_sq) == 1;
}

}  // namespace search_c

#include "search_b/cluster_b.h"

#include <cstring>

#include "board/board_utils.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Thread B keeps the player square as given and hashes with its seed; any
// free square takes a pushed box; the freeze rule follows goal_room_mode.
constexpr cluster::ClusterParams B_CLUSTER_PARAMS = {
    .box_limit = B_CLUSTER_BOXES,
    .slots = B_CLUSTER_TABLE_SLOTS,
    .budget = B_CLUSTER_BUDGET,
    .stores_per_test = B_CLUSTER_STORES,
    .freeze = cluster::FREEZE_OFF_GOAL,
    .stop = cluster::STOP_AT_DEADLINE,
    .stop_result = 10,
    .crowded_result = 9,
    .areas = cluster::AREAS_NEXT_TO_BOX,  // unused: thread B finds its areas by labels
    .key = cluster::KEY_SEEDED,
    .hash_seed = HASH_SEED,
    .goal_mask_test = false,
};

void ThreadB::reset_cluster_table_b() {
    cluster_b.params = B_CLUSTER_PARAMS;
    cluster_used_b.slot = cluster_used_slots_b;
    cluster_b.used = &cluster_used_b;
    cluster_b.grid = &grid;
    cluster::cluster_reset(&cluster_b, reinterpret_cast<ClusterNode*>(b_region[0]), arena_b, 0);
}

ClusterAnswer ThreadB::cluster_search_b(int p, const int32_t* labels, int u, int v) {
    cluster::ClusterInstance<B_CLUSTER_BOXES>* c = &cluster_b;
    const int n = box_count_b;
    c->cluster_box_count = 0;
    for (int i = 0; i < n; ++i) {
        const int b = box_squares_b[i];
        for (int k = 0; k < 8; ++k) {
            const int32_t l = labels[b + grid.ring_offset[k]];
            if (l == u || l == v) {
                if (c->cluster_box_count == B_CLUSTER_BOXES) return ClusterAnswer::Crowded;
                c->cluster_boxes[c->cluster_box_count++] = b;
                break;
            }
        }
    }
    c->params.freeze = goal_room_mode == 1 ? cluster::FREEZE_ANY : cluster::FREEZE_OFF_GOAL;
    cluster::cluster_set_walls(c, search_map_b);
    // The family answers 1 for a dead cluster, its stop result when the stop
    // word or the deadline ended the search, and 0 when nothing was proven.
    const int r = cluster::cluster_search(c, p);
    if (r == B_CLUSTER_PARAMS.stop_result) return ClusterAnswer::Stopped;
    return r == 1 ? ClusterAnswer::Dead : ClusterAnswer::Open;
}


// The closed-area test with the player's area given by `in_player_area` (a
// floor square in the player's area or not). Only the player's area, the
// areas next to t and the areas next to the boxes bordering those are ever
// looked at, so an area is labelled when it is first met instead of labelling
// the whole board up front, and the player's area is never labelled. Labels
// serve only to tell areas apart and an area is always labelled whole before
// it is compared, so the answers are those of the whole-board labelling; a
// square left at 0 lies in no area that is compared.
template <class InPlayerArea>
int ThreadB::closed_test(int t, int o, InPlayerArea in_player_area) {
    int32_t labels[MAX_CELLS];
    std::memset(labels, 0, sizeof(int32_t) * grid.cells);
    int32_t next_label = 2;
    auto label_at = [&](int q) -> int32_t {
        if (labels[q] == 0) {
            if (in_player_area(q)) return 1;
            label_area(grid, search_map_b, labels, q, next_label++);
        }
        return labels[q];
    };
    int32_t areas[8];
    int area_count = 0;
    for (int k = 0; k < 8; ++k) {
        const int q = t + grid.ring_offset[k];
        if (search_map_b[q] != MAP_FREE) continue;
        const int32_t l = label_at(q);
        if (l == 1) continue;
        bool known = false;
        for (int i = 0; i < area_count; ++i) known = known || areas[i] == l;
        if (!known) areas[area_count++] = l;
    }
    if (area_count == 0) return 0;

    for (int i = 0; i < area_count; ++i) {
        const ClusterAnswer r = cluster_search_b(o, labels, areas[i], -1);
        if (r == ClusterAnswer::Dead) return 1;
        if (r == ClusterAnswer::Crowded) areas[i] = 0;
    }

    const int n = box_count_b;
    for (int i = 0; i < area_count; ++i) {
        const int32_t u = areas[i];
        if (u == 0) continue;
        int32_t partners[B_MAX_PARTNERS];
        int partner_count = 0;
        for (int j = 0; j < n && partner_count < B_MAX_PARTNERS; ++j) {
            const int b = box_squares_b[j];
            bool touches = false;
            for (int k = 0; k < 8 && !touches; ++k) touches = labels[b + grid.ring_offset[k]] == u;
            if (!touches) continue;
            for (int k = 0; k < 8 && partner_count < B_MAX_PARTNERS; ++k) {
                const int q = b + grid.ring_offset[k];
                if (search_map_b[q] != MAP_FREE) continue;
                const int32_t l = label_at(q);
                if (l == 1 || l == u) continue;
                bool known = false;
                for (int m = 0; m < partner_count; ++m) known = known || partners[m] == l;
                if (!known) partners[partner_count++] = l;
            }
        }
        for (int m = 0; m < partner_count; ++m) {
            if (cluster_search_b(o, labels, u, partners[m]) == ClusterAnswer::Dead) return 1;
        }
    }
    return 0;
}

int ThreadB::cluster_test_b(int t, int o, const int32_t* reach) {
    int32_t own_reach[MAX_CELLS];
    const bool own = reach == nullptr;
    if (own) {
        std::memset(own_reach, 0, sizeof(int32_t) * grid.cells);
        reach_fill(grid, search_map_b, own_reach, o);
        reach = own_reach;
    }
    bool closed = false;
    for (int k = 0; k < 8 && !closed; ++k) {
        const int q = t + grid.ring_offset[k];
        closed = search_map_b[q] == MAP_FREE && reach[q] == 0;
    }
    if (!closed) return 0;
    // The own fill is the player's area itself; a caller's reach only gates.
    if (own) return closed_test(t, o, [&](int q) { return own_reach[q] != 0; });
    return cluster_test_closed_b(t, o);
}

int ThreadB::cluster_test_closed_b(int t, int o) {
    int32_t reach[MAX_CELLS];
    std::memset(reach, 0, sizeof(int32_t) * grid.cells);
    reach_fill(grid, search_map_b, reach, o);
    return closed_test(t, o, [&](int q) { return reach[q] != 0; });
}

int ThreadB::cluster_test_closed_lifted_b(int t, int o) {
    const int piece = lifted_piece(t, o);
    const int32_t area = lifted.label[o];
    return closed_test(t, o, [&](int q) { return lifted.label[q] == area && lifted_piece(t, q) == piece; });
}

}  // namespace search_b

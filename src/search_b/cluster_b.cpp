#include "search_b/cluster_b.h"

#include <cstring>

#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

static int32_t cluster_used_slots_b[B_CLUSTER_TABLE_SLOTS];
static cluster::UsedSlots cluster_used_b = {cluster_used_slots_b, 0, nullptr, 0};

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

cluster::ClusterInstance<B_CLUSTER_BOXES> cluster_b;
ClusterNode*& cluster_table_b = cluster_b.table;
int32_t& generation_counter_b = cluster_b.generation_counter;

void reset_cluster_table_b() {
    cluster_b.params = B_CLUSTER_PARAMS;
    cluster_b.used = &cluster_used_b;
    cluster::cluster_reset(&cluster_b, reinterpret_cast<ClusterNode*>(run::b_region[0]),
                           run::arena_b, 0);
}

int cluster_search_b(int p, const int32_t* labels, int u, int v) {
    cluster::ClusterInstance<B_CLUSTER_BOXES>* c = &cluster_b;
    const int n = box_count_b;
    c->cluster_box_count = 0;
    for (int i = 0; i < n; ++i) {
        const int b = box_squares_b[i];
        for (int k = 0; k < 8; ++k) {
            const int32_t l = labels[b + ring_offset[k]];
            if (l == u || l == v) {
                if (c->cluster_box_count == B_CLUSTER_BOXES) return 9;
                c->cluster_boxes[c->cluster_box_count++] = b;
                break;
            }
        }
    }
    c->params.freeze = goal_room_mode == 1 ? cluster::FREEZE_ANY : cluster::FREEZE_OFF_GOAL;
    for (int s = 0; s < cell_count; ++s) {
        c->cluster_board[s] = search_map_b[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    }
    return cluster::cluster_search(c, p);
}

int cluster_test_b(int t, int o, const int32_t* reach) {
    int32_t own_reach[MAX_CELLS];
    if (reach == nullptr) {
        std::memset(own_reach, 0, sizeof(int32_t) * cell_count);
        reach_fill(search_map_b, own_reach, o);
        reach = own_reach;
    }
    bool closed = false;
    for (int k = 0; k < 8 && !closed; ++k) {
        const int q = t + ring_offset[k];
        closed = search_map_b[q] == MAP_FREE && reach[q] == 0;
    }
    if (!closed) return 0;
    return cluster_test_closed_b(t, o);
}

int cluster_test_closed_b(int t, int o) {
    int32_t labels[MAX_CELLS];
    std::memset(labels, 0, sizeof(int32_t) * cell_count);
    label_area_b(labels, o, 1);
    int32_t next_label = 2;
    for (int s = 0; s < cell_count; ++s) {
        if (search_map_b[s] == MAP_FREE && labels[s] == 0) label_area_b(labels, s, next_label++);
    }

    int32_t areas[8];
    int area_count = 0;
    for (int k = 0; k < 8; ++k) {
        const int q = t + ring_offset[k];
        if (search_map_b[q] != MAP_FREE || labels[q] == 1) continue;
        bool known = false;
        for (int i = 0; i < area_count; ++i) known = known || areas[i] == labels[q];
        if (!known) areas[area_count++] = labels[q];
    }
    if (area_count == 0) return 0;

    for (int i = 0; i < area_count; ++i) {
        const int r = cluster_search_b(o, labels, areas[i], -1);
        if (r == 1) return 1;
        if (r == 9) areas[i] = 0;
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
            for (int k = 0; k < 8 && !touches; ++k) touches = labels[b + ring_offset[k]] == u;
            if (!touches) continue;
            for (int k = 0; k < 8 && partner_count < B_MAX_PARTNERS; ++k) {
                const int q = b + ring_offset[k];
                const int32_t l = labels[q];
                if (search_map_b[q] != MAP_FREE || l == 1 || l == u) continue;
                bool known = false;
                for (int m = 0; m < partner_count; ++m) known = known || partners[m] == l;
                if (!known) partners[partner_count++] = l;
            }
        }
        for (int m = 0; m < partner_count; ++m) {
            if (cluster_search_b(o, labels, u, partners[m]) == 1) return 1;
        }
    }
    return 0;
}

}  // namespace search_b

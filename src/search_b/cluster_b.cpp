#include "search_b/cluster_b.h"

#include <cstring>

#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

ClusterNode* cluster_table_b = nullptr;
int32_t generation_counter_b = 0;
int32_t cluster_budget_b = 0;
int32_t cluster_test_stores_b = 0;
int32_t cluster_boxes_b[B_CLUSTER_BOXES];
int32_t cluster_box_count_b = 0;
int32_t cluster_board_b[MAX_CELLS];
cluster::ClusterBuckets<B_CLUSTER_BOXES> cluster_buckets_b;
ClusterNode* cluster_found_b = nullptr;

// Slots written since the last reset. A slot is logged when it goes from empty
// to used, so the log never holds more entries than the table has slots.
static int32_t cluster_fill_log[B_CLUSTER_TABLE_SLOTS];
static int32_t cluster_fill_count = 0;
static unsigned char* cluster_fill_arena = nullptr;

void reset_cluster_table_b() {
    cluster_table_b = reinterpret_cast<ClusterNode*>(run::b_region[0]);
    if (cluster_fill_arena == run::arena_b) {
        for (int32_t i = 0; i < cluster_fill_count; ++i)
            std::memset(&cluster_table_b[cluster_fill_log[i]], 0, sizeof(ClusterNode));
    }
    cluster_fill_arena = run::arena_b;
    cluster_fill_count = 0;
    generation_counter_b = 0;
}

int cluster_store_b(int p) {
    const int n = cluster_box_count_b;
    int32_t reach[MAX_CELLS];
    std::memset(reach, 0, sizeof(int32_t) * cell_count);
    reach_fill(cluster_board_b, reach, p);

    // A box stays when it still borders floor that the player cannot reach.
    int32_t staying[B_CLUSTER_BOXES];
    int32_t released[B_CLUSTER_BOXES];
    int stay_count = 0, release_count = 0;
    bool off_goal = false;
    for (int i = 0; i < n; ++i) {
        const int b = cluster_boxes_b[i];
        bool borders = false;
        for (int k = 0; k < 8; ++k) {
            const int q = b + ring_offset[k];
            if (cluster_board_b[q] == MAP_FREE && reach[q] == 0) {
                borders = true;
                break;
            }
        }
        if (borders) {
            staying[stay_count++] = b;
            if (goal_map[b] == 0) off_goal = true;
        } else {
            released[release_count++] = b;
        }
    }
    if (!off_goal) return 0;

    // Box squares are never 0, so the set hash sees every staying box.
    const uint32_t start = set_hash(p, staying, stay_count) % B_CLUSTER_TABLE_SLOTS;

    for (int i = 0; i < release_count; ++i) cluster_board_b[released[i]] = MAP_FREE;
    const int32_t generation = generation_counter_b - 1;
    bool match = false;
    ClusterNode* rec = cluster::cluster_probe(cluster_table_b, B_CLUSTER_TABLE_SLOTS, start,
                                              generation, cluster_board_b, stay_count, p, &match);
    cluster_found_b = rec;
    for (int i = 0; i < release_count; ++i) cluster_board_b[released[i]] = MAP_BOX;

    if (match) return rec->verdict != cluster::VERDICT_OPEN ? rec->verdict - 1 : 2;
    if (cluster_test_stores_b >= B_CLUSTER_STORES || cluster_budget_b >= B_CLUSTER_BUDGET) return 0;
    ++cluster_test_stores_b;
    ++cluster_budget_b;
    if (rec->player == 0) cluster_fill_log[cluster_fill_count++] = static_cast<int32_t>(rec - cluster_table_b);
    cluster::cluster_write(rec, staying, stay_count, p, generation);
    cluster_buckets_b.append(rec);
    return 2;
}

static bool cluster_must_stop() {
    return run::stop_flag.load(std::memory_order_relaxed) != 0 ||
           run::clock_seconds() >= run::deadline.load(std::memory_order_relaxed);
}

int cluster_search_b(int p, const int32_t* labels, int u, int v) {
    const int n = box_count_b;
    cluster_box_count_b = 0;
    for (int i = 0; i < n; ++i) {
        const int b = box_squares_b[i];
        for (int k = 0; k < 8; ++k) {
            const int32_t l = labels[b + ring_offset[k]];
            if (l == u || l == v) {
                if (cluster_box_count_b == B_CLUSTER_BOXES) return 9;
                cluster_boxes_b[cluster_box_count_b++] = b;
                break;
            }
        }
    }

    const int32_t g = generation_counter_b;
    cluster_budget_b = g;
    cluster_test_stores_b = 0;
    generation_counter_b = g + 1;
    cluster_buckets_b.clear();

    for (int s = 0; s < cell_count; ++s) cluster_board_b[s] = search_map_b[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    for (int i = 0; i < cluster_box_count_b; ++i) cluster_board_b[cluster_boxes_b[i]] = MAP_BOX;

    const int r = cluster_store_b(p);
    if (r != 2) {
        generation_counter_b = g;
        return r;
    }
    // Later stores overwrite cluster_found_b; the verdict belongs to this record.
    ClusterNode* const root = cluster_found_b;
    if (cluster_budget_b >= B_CLUSTER_BUDGET) return 0;
    for (int i = 0; i < cluster_box_count_b; ++i) cluster_board_b[cluster_boxes_b[i]] = MAP_FREE;

    int32_t reach[MAX_CELLS];
    for (;;) {
        if (cluster_must_stop()) return 10;
        ClusterNode* rec = cluster_buckets_b.pop();
        if (rec == nullptr) {
            root->verdict = cluster::VERDICT_DEAD;
            return 1;
        }
        const int count = rec->box_count;
        cluster_box_count_b = count;
        for (int i = 0; i < count; ++i) {
            cluster_boxes_b[i] = rec->box_square[i];
            cluster_board_b[cluster_boxes_b[i]] = MAP_BOX;
        }
        std::memset(reach, 0, sizeof(int32_t) * cell_count);
        reach_fill(cluster_board_b, reach, rec->player);

        for (int i = 0; i < count; ++i) {
            const int b = cluster_boxes_b[i];
            cluster_board_b[b] = MAP_FREE;
            for (int d = 0; d < 4; ++d) {
                const int from = b + dir_offset[d];
                const int to = b - dir_offset[d];
                if (reach[from] == 0 || cluster_board_b[to] != MAP_FREE) continue;
                cluster_board_b[to] = MAP_BOX;
                cluster_boxes_b[i] = to;
                const int frozen = check_frozen_box(cluster_board_b, to);
                if (frozen == 1 || (goal_room_mode == 1 && frozen != 0) || cluster_store_b(from) != 0) {
                    cluster_board_b[to] = MAP_FREE;
                    continue;
                }
                root->verdict = cluster::VERDICT_FREE;
                return 0;
            }
            cluster_boxes_b[i] = b;
            cluster_board_b[b] = MAP_BOX;
        }
        for (int i = 0; i < count; ++i) cluster_board_b[cluster_boxes_b[i]] = MAP_FREE;
    }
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

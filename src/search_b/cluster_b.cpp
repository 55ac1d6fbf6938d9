#include "search_b/cluster_b.h"

#include <cstring>

#include "board/bit_flood.h"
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
    return run_cluster_search_b(p, false);
}

// cluster_search_b with the areas as one bit set: a box borders them when it
// lies in the set grown by a ring (a box is never in an area itself), which
// is one bit per box instead of its eight ring squares.
ClusterAnswer ThreadB::cluster_search_bits_b(int p, const uint64_t* areas, bool walls_set) {
    cluster::ClusterInstance<B_CLUSTER_BOXES>* c = &cluster_b;
    const int cells = grid.cells;
    uint64_t near[BIT_WORDS];
    bit_dilate8(areas, near, bit_word_count(cells), grid.width);
    const int n = box_count_b;
    c->cluster_box_count = 0;
    for (int i = 0; i < n; ++i) {
        const int b = box_squares_b[i];
        if (!bit_has(near, b, cells)) continue;
        if (c->cluster_box_count == B_CLUSTER_BOXES) return ClusterAnswer::Crowded;
        c->cluster_boxes[c->cluster_box_count++] = b;
    }
    return run_cluster_search_b(p, walls_set);
}

ClusterAnswer ThreadB::run_cluster_search_b(int p, bool walls_set) {
    cluster::ClusterInstance<B_CLUSTER_BOXES>* c = &cluster_b;
    c->params.freeze = goal_room_mode == 1 ? cluster::FREEZE_ANY : cluster::FREEZE_OFF_GOAL;
    if (!walls_set && !walls_on_cluster_board) {
        cluster::cluster_set_walls(c, search_map_b);
        walls_on_cluster_board = walls_steady;
    }
    // The family answers 1 for a dead cluster, its stop result when the stop
    // word or the deadline ended the search, and 0 when nothing was proven.
    const int r = cluster::cluster_search(c, p);
    if (r == B_CLUSTER_PARAMS.stop_result) return ClusterAnswer::Stopped;
    return r == 1 ? ClusterAnswer::Dead : ClusterAnswer::Open;
}

// search_map_b's free squares as a bit set, in a table of the object.
const uint64_t* ThreadB::board_free_bits() {
    bits_of_value(search_map_b, grid.cells, MAP_FREE, board_free);
    return board_free;
}

// The closed-area test with the player's area given by `in_player_area` (a
// floor square in the player's area or not). Only the player's area, the
// areas next to t and the areas next to the boxes bordering those are ever
// looked at, so an area is filled when it is first met instead of labelling
// the whole board up front, and the player's area is never filled. Areas are
// told apart by their place in closed_areas, and an area is always filled
// whole before it is compared, so the answers are those of the whole-board
// labelling. The areas are bit sets over the free squares: a fill is a few
// word operations per step of its depth, and whether a box borders an area
// is one bit of the area grown by a ring.
template <class InPlayerArea>
int ThreadB::closed_test(int t, int o, const uint64_t* free_bits, InPlayerArea in_player_area) {
    const int cells = grid.cells;
    const int words = bit_word_count(cells);
    const int width = grid.width;
    int area_total = 0;
    auto area_of = [&](int i) { return closed_areas + static_cast<size_t>(i) * words; };
    // Squares already found in the player's area: the ring squares of
    // neighbouring boxes overlap, and a bit is cheaper than asking again.
    // And the squares of every area filled so far: a square outside them
    // needs no look through the areas. Only the board's words are cleared.
    uint64_t in_player[BIT_WORDS];
    uint64_t filled[BIT_WORDS];
    for (int w = 0; w < words; ++w) in_player[w] = filled[w] = 0;
    // The area of the free square q: its place in closed_areas, filled when
    // first met, or -1 for the player's area.
    auto area_at = [&](int q) -> int {
        if (bit_has(in_player, q, cells)) return -1;
        if (bit_has(filled, q, cells)) {
            int i = 0;
            while (!bit_has(area_of(i), q, cells)) ++i;
            return i;
        }
        if (in_player_area(q)) {
            bit_set(in_player, q);
            return -1;
        }
        uint64_t* const area = area_of(area_total);
        bit_fill(free_bits, area, q, words, width);
        for (int w = 0; w < words; ++w) filled[w] |= area[w];
        return area_total++;
    };
    int32_t areas[8];
    int area_count = 0;
    for (int k = 0; k < 8; ++k) {
        const int q = t + grid.ring_offset[k];
        if (search_map_b[q] != MAP_FREE) continue;
        const int l = area_at(q);
        if (l < 0) continue;
        bool known = false;
        for (int i = 0; i < area_count; ++i) known = known || areas[i] == l;
        if (!known) areas[area_count++] = l;
    }
    if (area_count == 0) return 0;

    // The board's walls do not change while the test runs: once a search has
    // set them on the cluster board, the later ones need not look again.
    bool walls_set = false;
    bool crowded[8] = {};
    for (int i = 0; i < area_count; ++i) {
        const ClusterAnswer r = cluster_search_bits_b(o, area_of(areas[i]), walls_set);
        if (r == ClusterAnswer::Dead) return 1;
        if (r == ClusterAnswer::Crowded) crowded[i] = true;
        walls_set = walls_set || r != ClusterAnswer::Crowded;
    }

    const int n = box_count_b;
    for (int i = 0; i < area_count; ++i) {
        if (crowded[i]) continue;
        const int u = areas[i];
        uint64_t near_u[BIT_WORDS];  // u grown by a ring: the boxes bordering u lie in it
        bit_dilate8(area_of(u), near_u, words, width);
        int32_t partners[B_MAX_PARTNERS];
        int partner_count = 0;
        for (int j = 0; j < n && partner_count < B_MAX_PARTNERS; ++j) {
            const int b = box_squares_b[j];
            if (!bit_has(near_u, b, cells)) continue;
            for (int k = 0; k < 8 && partner_count < B_MAX_PARTNERS; ++k) {
                const int q = b + grid.ring_offset[k];
                if (search_map_b[q] != MAP_FREE) continue;
                const int l = area_at(q);
                if (l < 0 || l == u) continue;
                bool known = false;
                for (int m = 0; m < partner_count; ++m) known = known || partners[m] == l;
                if (!known) partners[partner_count++] = l;
            }
        }
        for (int m = 0; m < partner_count; ++m) {
            uint64_t pair[BIT_WORDS];
            const uint64_t* a = area_of(u);
            const uint64_t* b = area_of(partners[m]);
            for (int w = 0; w < words; ++w) pair[w] = a[w] | b[w];
            const ClusterAnswer r = cluster_search_bits_b(o, pair, walls_set);
            if (r == ClusterAnswer::Dead) return 1;
            walls_set = walls_set || r != ClusterAnswer::Crowded;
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
    if (own) return closed_test(t, o, board_free_bits(), [&](int q) { return own_reach[q] != 0; });
    return cluster_test_closed_b(t, o);
}

int ThreadB::cluster_test_closed_b(int t, int o) {
    int32_t reach[MAX_CELLS];
    std::memset(reach, 0, sizeof(int32_t) * grid.cells);
    reach_fill(grid, search_map_b, reach, o);
    return closed_test(t, o, board_free_bits(), [&](int q) { return reach[q] != 0; });
}

int ThreadB::cluster_test_closed_lifted_b(int t, int o) {
    const int piece = lifted_piece(t, o);
    const int32_t area = lifted.label[o];
    // The lifted board's free squares less t are search_map_b's.
    uint64_t free_bits[BIT_WORDS];
    for (int w = 0; w < bit_word_count(grid.cells); ++w) free_bits[w] = lifted.free_bits[w];
    bit_clear(free_bits, t);
    return closed_test(t, o, free_bits,
                       [&](int q) { return lifted.label[q] == area && lifted_piece(t, q) == piece; });
}

}  // namespace search_b

/*
 * Binds four instances of the cluster deadlock test to the searches that use them. A reset gives
 * an instance its parameters, its used-slot record and its table in the arena, and must run before
 * the first test. A test call then points the instance at a board, goal masks and a box list,
 * written afresh because the instance holds on to the pointers between calls. Results are narrowed
 * to 1 or 0: the forward and inner answer 3 becomes 0, while a stopped companion or fallback test
 * comes out as 1.
 */
#include "search_a/cluster_tests.h"

#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_state.h"

namespace search_a {

using namespace board;
using cluster::ClusterParams;

// The stopped and crowded results are both 3, and the callers below accept just 1 as a deadlock,
// so a test cut short never condemns a position here. The inner check copies this set: a change to
// it alters both tests.
constexpr ClusterParams FORWARD_CLUSTER_PARAMS = {
    .box_limit = MAX_CLUSTER_BOXES,
    .slots = CLUSTER_TABLE_SLOTS,
    .budget = CLUSTER_BUDGET,
    .stores_per_test = CLUSTER_STORES_PER_TEST,
    .freeze = cluster::FREEZE_OFF_GOAL,
    .stop = cluster::STOP_PAST_DEADLINE,
    .stop_result = CLUSTER_STOPPED,
    .crowded_result = CLUSTER_CROWDED,
    .areas = cluster::AREAS_AND_PAIRS_UNLESS_CROWDED,
    .key = cluster::KEY_NORMALIZED,
    .hash_seed = 0,
    .goal_mask_test = true,
};
// The inner check's tests are the forward ones on another board and table;
// they stop on the stop word and the deadline as the forward ones do: one
// store of the check may run many tests between two of its own stop checks.
constexpr ClusterParams INNER_CLUSTER_PARAMS = FORWARD_CLUSTER_PARAMS;
// A stopped companion or fallback test answers 1: the caller stops at the same check.
constexpr ClusterParams COMPANION_CLUSTER_PARAMS = {
    .box_limit = COMPANION_CLUSTER_BOXES,
    .slots = COMPANION_CLUSTER_SLOTS,
    .budget = CLUSTER_BUDGET,
    .stores_per_test = COMPANION_CLUSTER_STORES,
    .freeze = cluster::FREEZE_RING_CHECK,
    .stop = cluster::STOP_AT_DEADLINE,
    .stop_result = 1,
    .crowded_result = 0,
    .areas = cluster::AREAS_NEXT_TO_BOX,
    .key = cluster::KEY_NORMALIZED,
    .hash_seed = 0,
    .goal_mask_test = true,
};
// Takes its freeze and stop rules from the forward set but its answers from the companion's: a
// stopped test gives 1, a crowded area 0. Its budget of 1557000 is close to 78 times the 20000 of
// the others.
constexpr ClusterParams FALLBACK_CLUSTER_PARAMS = {
    .box_limit = MAX_CLUSTER_BOXES,
    .slots = FALLBACK_CLUSTER_SLOTS,
    .budget = FALLBACK_CLUSTER_BUDGET,
    .stores_per_test = FALLBACK_CLUSTER_STORES,
    .freeze = cluster::FREEZE_OFF_GOAL,
    .stop = cluster::STOP_PAST_DEADLINE,
    .stop_result = 1,
    .crowded_result = 0,
    .areas = cluster::AREAS_AND_PAIRS,
    .key = cluster::KEY_NORMALIZED,
    .hash_seed = 0,
    .goal_mask_test = true,
};

// BoxLimit ties the instance to the node type of its table, so a table of another node size does
// not compile. The box_limit in params is a separate value that the compiler does not compare with
// BoxLimit. Parameters and slot record are in place before cluster_reset runs.
template <int BoxLimit>
static void reset_instance(cluster::ClusterInstance<BoxLimit>* c, const ClusterParams& params,
                           UsedSlots* used, cluster::ClusterNode<BoxLimit>* table, const ArenaA& arena) {
    c->params = params;
    c->used = used;
    cluster::cluster_reset(c, table, arena.base, arena.epoch);
}

void IncrementalSolve::reset_forward_cluster() {
    forward_cluster.memo = &forward_memo;
    forward_cluster.reach_cache = &forward_reach_cache;
    reset_instance(&forward_cluster, FORWARD_CLUSTER_PARAMS, &forward_cluster_used,
                   arena.forward_cluster_table(), arena);
}

int IncrementalSolve::cluster_check_forward(int d, int pd, const int32_t* region) {
    cluster::ClusterInstance<MAX_CLUSTER_BOXES>* c = &forward_cluster;
    c->search_board = fwd_map;
    c->goal_mask = fwd_goal_mask;
    c->boxes = fwd_box_squares;
    c->box_count = fwd_box_count;
    return cluster::cluster_test(c, d, pd, region) == 1 ? 1 : 0;
}

int IncrementalSolve::cluster_check_forward_in_sets(int d, int pd, const uint64_t* free_squares,
                                                    const uint64_t* region) {
    cluster::ClusterInstance<MAX_CLUSTER_BOXES>* c = &forward_cluster;
    c->search_board = fwd_map;
    c->goal_mask = fwd_goal_mask;
    c->boxes = fwd_box_squares;
    c->box_count = fwd_box_count;
    const int cells = lv.cell_count;
    // The region is a bit set over the level's squares, read here one square at a time. A "no"
    // from this filter answers 0 without starting the area test, so region must already be
    // current.
    if (!cluster::cluster_area_possible(c, d, [region, cells](int b) { return board::bit_has(region, b, cells); }))
        return 0;
    return cluster::cluster_test_areas(c, d, pd, free_squares, region) == 1 ? 1 : 0;
}

void IncrementalSolve::reset_inner_cluster() {
    inner_cluster.memo = &inner_memo;
    inner_cluster.reach_cache = &inner_reach_cache;
    // Until the caller says otherwise the walls are read off the board.
    inner_cluster.search_walls = nullptr;
    reset_instance(&inner_cluster, INNER_CLUSTER_PARAMS, &check_cluster_used,
                   arena.check_cluster_table(), arena);
}

// Packs the boxes that still stand on the placement board into the caller's array, in their
// original order. With squares 12, 0, 30, 41 where 30 belongs to a freed box, the list becomes 12,
// 41 and the count 2. The instance borrows the array, so it must stay alive until the test
// returns, and it needs room for lv.box_count entries.
cluster::ClusterInstance<MAX_CLUSTER_BOXES>* IncrementalSolve::inner_cluster_inputs(int32_t* boxes) {
    int count = 0;
    for (int i = 0; i < lv.box_count; ++i) {
        // A box freed earlier in the same sweep is lifted already: no obstacle.
        if (pbox_square[i] == 0 || pbox_state[i] == CBOX_FREE || pbox_state[i] == GBOX_RETIRED ||
            place_map[pbox_square[i]] != MAP_BOX)
            continue;
        boxes[count++] = pbox_square[i];
    }
    cluster::ClusterInstance<MAX_CLUSTER_BOXES>* c = &inner_cluster;
    c->search_board = place_map;
    c->goal_mask = lv.square_goal_mask;
    c->boxes = boxes;
    c->box_count = count;
    return c;
}

int IncrementalSolve::cluster_check_inner(int d, int pd) {
    int32_t boxes[MAX_BOXES];
    return cluster::cluster_test(inner_cluster_inputs(boxes), d, pd) == 1 ? 1 : 0;
}

int IncrementalSolve::cluster_check_inner_in_sets(int d, int pd, const uint64_t* free_squares,
                                                  const uint64_t* region) {
    int32_t boxes[MAX_BOXES];
    // Called for the list it leaves in boxes and for its count; the call below sets the same
    // inputs again.
    const cluster::ClusterInstance<MAX_CLUSTER_BOXES>* c = inner_cluster_inputs(boxes);
    return cluster_check_inner_listed(d, pd, free_squares, region, boxes, c->box_count);
}

// For a caller that already holds the box list, which must agree with place_map. Passing true for
// area_possible skips the filter and goes straight to the area test, so it is right only when the
// caller has established that answer itself.
int IncrementalSolve::cluster_check_inner_listed(int d, int pd, const uint64_t* free_squares,
                                                 const uint64_t* region, const int32_t* boxes, int count,
                                                 bool area_possible) {
    cluster::ClusterInstance<MAX_CLUSTER_BOXES>* c = &inner_cluster;
    c->search_board = place_map;
    c->goal_mask = lv.square_goal_mask;
    c->boxes = boxes;
    c->box_count = count;
    const int cells = lv.cell_count;
    if (!area_possible &&
        !cluster::cluster_area_possible(c, d, [region, cells](int b) { return board::bit_has(region, b, cells); }))
        return 0;
    return cluster::cluster_test_areas(c, d, pd, free_squares, region) == 1 ? 1 : 0;
}

// companion_start calls this after zeroing the arena if fallback records were present, and before
// it inserts the first roots. cluster_used is also what companion_records_present asks about.
void Companion::reset_companion_cluster() {
    companion_cluster.memo = &companion_split_memo;
    companion_cluster.reach_cache = &companion_reach_cache;
    reset_instance(&companion_cluster, COMPANION_CLUSTER_PARAMS, &cluster_used, arena.companion_cluster_table(), arena);
}

// Unlike the other three resets, this one attaches no memo and no reach cache.
void Fallback::reset_fallback_cluster() {
    reset_instance(&fallback_cluster, FALLBACK_CLUSTER_PARAMS, &cluster_used, arena.fallback_cluster_table(), arena);
}

// The instance is shared with the in-walk test, which leaves its own wall bits set. Without the
// null, a later test of another board would still be given the walls of the walk.
template <int BoxLimit>
static int run_test(cluster::ClusterInstance<BoxLimit>* c, const int32_t* board,
                    const uint64_t* goal_mask, const int32_t* boxes, int box_count, int t, int h) {
    c->search_board = board;
    c->search_walls = nullptr;  // a board of the caller's: its walls are read off it
    c->goal_mask = goal_mask;
    c->boxes = boxes;
    c->box_count = box_count;
    return cluster::cluster_test(c, t, h) == 1 ? 1 : 0;
}

// run_test with the search board's free squares, its walls and the player's
// region (the area of h) as the caller's bit sets.
template <int BoxLimit>
static int run_test_in_sets(cluster::ClusterInstance<BoxLimit>* c, const int32_t* board,
                            const uint64_t* goal_mask, const int32_t* boxes, int box_count, int t, int h,
                            const uint64_t* free_squares, const uint64_t* region, const uint64_t* walls) {
    c->search_board = board;
    c->search_walls = walls;
    c->goal_mask = goal_mask;
    c->boxes = boxes;
    c->box_count = box_count;
    // No level is passed in, so the square count comes from the instance's grid, which must be
    // attached beforehand; the Companion constructor does this.
    const int cells = c->grid->cells;
    if (!cluster::cluster_area_possible(c, t, [region, cells](int b) { return board::bit_has(region, b, cells); }))
        return 0;
    return cluster::cluster_test_areas(c, t, h, free_squares, region) == 1 ? 1 : 0;
}

// Tests the walk's own board, so the free-square and region bits must match bidir_board and the
// player's area at the time of the call. A result of 1 can also mean the test was stopped, which
// the caller cannot tell from the value.
int Companion::companion_cluster_test_in_walk(int t, int h) {
    return run_test_in_sets(&companion_cluster, bidir_board, bidir_goal_mask, bidir_boxes, bidir_box_count, t, h,
                            move_free_bits, move_region_bits, bidir_wall_bits);
}

int Fallback::fallback_cluster_test_in_walk(int t, int h) {
    return run_test_in_sets(&fallback_cluster, bidir_board, bidir_goal_mask, bidir_boxes, bidir_box_count, t, h,
                            move_free_bits, move_region_bits, bidir_wall_bits);
}

// The board may differ from the walk's, but it must use the level's square numbering, since the
// instance keeps the level's grid.
int Companion::companion_cluster_test(const int32_t* board, const uint64_t* goal_mask, const int32_t* boxes,
                                      int box_count, int t, int h) {
    return run_test(&companion_cluster, board, goal_mask, boxes, box_count, t, h);
}

int Fallback::fallback_cluster_test(const int32_t* board, const uint64_t* goal_mask, const int32_t* boxes,
                                    int box_count, int t, int h) {
    return run_test(&fallback_cluster, board, goal_mask, boxes, box_count, t, h);
}

}  // namespace search_a

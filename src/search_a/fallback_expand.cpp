// The fallback search's expansion steps and pruning: the companion's scheme of
// carrying every box but the one moved last to every square it reaches, with
// the heat ranks recomputed before every expansion, no matching test while a
// box moves, and on the forward side the test for boxes frozen on goals and
// the fallback's cluster test (which also examines unions of closed areas).

#include "search_a/fallback.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/cluster_tests.h"

namespace search_a {

using namespace board;

int Fallback::frozen_goal_check(int t, int h) {
    const int frozen = check_frozen_box(lv.grid, bidir_board, t);
    if (frozen == 0) return 0;
    if (frozen == 1) return 1;
    if (bidir_square_class[t] == analysis::SQUARE_OPEN) return 0;

    // The box on t is as good as a wall on a square that matters: can the
    // other boxes, each alone, still reach different goals?
    int32_t boxes[MAX_BOXES];
    int32_t goals[MAX_CELLS];
    int box_total = 0, goal_total = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        reduced[s] = (bidir_board[s] == MAP_WALL || s == t) ? MAP_WALL : MAP_FREE;
        if (bidir_board[s] == MAP_BOX && s != t && box_total < MAX_BOXES) boxes[box_total++] = s;
    }
    for (int s = 0; s < lv.cell_count; ++s) {
        if (lv.goal_map[s] != 0 && reduced[s] != MAP_WALL) goals[goal_total++] = s;
    }
    const int columns = goal_total < 64 ? goal_total : 64;
    for (int r = 0; r < box_total; ++r) {
        const int b = boxes[r];
        reduced[b] = MAP_BOX;
        analysis::push_reach(lv.grid, rq, reduced, reach, b, h);
        reduced[b] = MAP_FREE;
        reach[b] = 1;  // a box already on a goal has reached it
        for (int j = 0; j < 64; ++j) matrix[r][j] = j < columns && reach[goals[j]] != 0 ? 1 : 0;
    }
    return matching_feasible(matrix, box_total, 0) == 0 ? 1 : 0;
}

BidirResult Fallback::fallback_backward_moves(int i) {
    const int s = bidir_boxes[i];
    if (!walk_box_moves<true>(i, bidir_box_mask, [](int, int, int) { return true; }))
        return BidirResult::GoOn;
    return store_node_box_moves(
        i, s, [this, i](int h, uint64_t key) { return fallback_insert(i, h, TAG_BACKWARD, 0, key); },
        [this](uint64_t key) { fallback_nodes.prefetch_key(key, FALLBACK_SLOTS); },
        [this](uint64_t key) { fallback_nodes.prefetch_key_record(key, FALLBACK_SLOTS); });
}

BidirResult Fallback::fallback_forward_moves(int i) {
    const int s = bidir_boxes[i];
    const bool lifted = walk_box_moves<false>(i, bidir_goal_mask, [this](int, int t, int h) {
        if (frozen_goal_check(t, h) == 1) return false;
        return fallback_cluster_test_in_walk(t, h) != 1;
    });
    if (!lifted) return BidirResult::GoOn;
    return store_node_box_moves(
        i, s, [this, i](int h, uint64_t key) { return fallback_insert(i, h, TAG_FORWARD, 0, key); },
        [this](uint64_t key) { fallback_nodes.prefetch_key(key, FALLBACK_SLOTS); },
        [this](uint64_t key) { fallback_nodes.prefetch_key_record(key, FALLBACK_SLOTS); });
}

// One expansion: the head of the side's highest bucket with its boxes on the
// board, the heat ranks taken from the other side, every box but the one
// moved last carried. The clock and the stop word are read before each box:
// one box's tests can take long on a large level.
template <BidirResult (Fallback::*Moves)(int)>
BidirResult Fallback::fallback_step(BidirBuckets<FallbackNode, FALLBACK_BUCKETS>* open, int32_t* open_count, int32_t* occupancy,
                  const int32_t* other_occupancy) {
    FallbackNode* n = open->pop();
    if (n == nullptr) {
        side_ran_dry = true;
        return BidirResult::Exhausted;
    }
    fallback_expanding = n;
    bidir_expanding_backward = open == &fallback_backward_open;
    --*open_count;
    rescale_heat(other_occupancy);
    for (int i = 0; i < bidir_box_count; ++i) {
        const int c = n->box_square[i];
        bidir_boxes[i] = c;
        --occupancy[c];
        bidir_board[c] = MAP_BOX;
    }
    bidir_node_bits(n->player);
    for (int i = 0; i < bidir_box_count; ++i) {
        if (i == n->moved_box) continue;
        if (run::must_stop_after_deadline()) return BidirResult::Stopped;
        const BidirResult r = (this->*Moves)(i);
        if (r != BidirResult::GoOn) return r;
    }
    for (int i = 0; i < bidir_box_count; ++i) bidir_board[bidir_boxes[i]] = MAP_FREE;
    return BidirResult::GoOn;
}

BidirResult Fallback::fallback_step_back() {
    return fallback_step<&Fallback::fallback_backward_moves>(&fallback_backward_open, &open_count_backward,
                                                  backward_occupancy, forward_occupancy);
}

BidirResult Fallback::fallback_step_forward() {
    return fallback_step<&Fallback::fallback_forward_moves>(&fallback_forward_open, &open_count_forward, forward_occupancy,
                                                 backward_occupancy);
}

}  // namespace search_a

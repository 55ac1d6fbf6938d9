// The companion search's expansion steps: every box of a node except the one
// moved last is carried by pulls (backward side) or pushes (forward side) of
// that box alone to every square it can reach, and each reachable resting
// square becomes a new node.

#include "search_a/companion.h"

#include <bit>
#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "search_a/cluster_tests.h"

namespace search_a {

using namespace board;

uint64_t Companion::hall_row(uint64_t set) const {
    const int n = bidir_box_count;
    const uint64_t used = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    uint64_t row = 0;
    for (uint64_t b = set & used; b != 0; b &= b - 1) row |= uint64_t{1} << (n - 1 - std::countr_zero(b));
    return row;
}

int BidirState::bidir_flood(int32_t* region, int from) {
    std::memset(region, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    return reach_fill(lv.grid, bidir_board, region, from);
}

// Whether the boxes can still be given different targets with box i's row
// set to `row`.
bool Companion::matching_holds(int i, uint64_t row) {
    matching_set_row(hall_rows, hall_cols, i, row);
    return matching_feasible_lines(hall_rows, hall_cols, bidir_box_count) != 0;
}

// The step's node, taken from `open`; its boxes go on the board, their
// occupancy is taken back and the matrix rows are filled from `rows`. Null
// when the open list is empty (no bucket is read once it was found empty).
CompanionNode* Companion::take_node(BidirBuckets<CompanionNode, COMPANION_BUCKETS>* open, int32_t* open_count) {
    if (open->top < 0) return nullptr;
    CompanionNode* n = open->pop();
    if (n == nullptr) return nullptr;
    companion_expanding = n;
    --*open_count;
    return n;
}

void Companion::load_node(const CompanionNode* n, int32_t* occupancy, const uint64_t* rows) {
    for (int i = 0; i < bidir_box_count; ++i) {
        const int c = n->box_square[i];
        bidir_boxes[i] = c;
        --occupancy[c];
        bidir_board[c] = MAP_BOX;
        hall_rows[i] = hall_rows_saved[i] = rows[c];
    }
    matching_columns(hall_rows, hall_cols, bidir_box_count);
}

template <BidirResult (Companion::*Moves)(int)>
BidirResult Companion::expand(const CompanionNode* n) {
    bidir_node_bits(n->player);
    for (int i = 0; i < bidir_box_count; ++i) {
        if (i == n->moved_box) continue;
        // A stopped step is left half done: the level ends with it.
        if (companion_stop_seen()) return BidirResult::GoOn;
        const BidirResult r = (this->*Moves)(i);
        if (r != BidirResult::GoOn) return r;
        matching_set_row(hall_rows, hall_cols, i, hall_rows_saved[i]);
    }
    for (int i = 0; i < bidir_box_count; ++i) bidir_board[bidir_boxes[i]] = MAP_FREE;
    return BidirResult::GoOn;
}

// Asks for the slot-map home entry of the position with box i's move onto t
// and the player at h, as soon as the walk keeps the move: the walk's work on
// the moves after it then covers the miss, where asking at the store would
// leave the first probe waiting for it. `others` is the node's sum of box
// words less box i's.
void Companion::prefetch_move(uint64_t others, int t, int h) const {
    if (bidir_square_class[t] == analysis::SQUARE_TUNNEL) return;  // never stored
    const uint64_t key = others + position_box_word(t) + position_player_word(h);
    companion_nodes.prefetch_key(key, COMPANION_SLOTS);
}

BidirResult Companion::backward_moves(int i) {
    const int s = bidir_boxes[i];
    const uint64_t others = node_box_words - position_box_word(s);
    // A move between squares with the same reach set needs no test: its source passed.
    const bool lifted = walk_box_moves<true>(i, bidir_box_mask, [this, i, others](int c, int t, int h) {
        if (bidir_box_mask[t] != bidir_box_mask[c] && !matching_holds(i, box_mask_rows[t])) return false;
        prefetch_move(others, t, h);
        return true;
    });
    if (!lifted) return BidirResult::GoOn;
    return store_node_box_moves(
        i, s, [this, i](int h, uint64_t key) { return companion_insert(i, h, TAG_BACKWARD, 0, key); },
        [this](uint64_t key) { companion_nodes.prefetch_key(key, COMPANION_SLOTS); },
        [this](uint64_t key) { companion_nodes.prefetch_key_record(key, COMPANION_SLOTS); });
}

BidirResult Companion::forward_moves(int i) {
    const int s = bidir_boxes[i];
    const uint64_t others = node_box_words - position_box_word(s);
    const bool lifted = walk_box_moves<false>(i, bidir_goal_mask, [this, i, others](int c, int t, int h) {
        if (check_frozen_box(lv.grid, bidir_board, t) == 1) return false;
        if (bidir_goal_mask[t] != bidir_goal_mask[c] && !matching_holds(i, goal_mask_rows[t])) return false;
        if (companion_cluster_test_in_walk(t, h) == 1) return false;
        prefetch_move(others, t, h);
        return true;
    });
    if (!lifted) return BidirResult::GoOn;
    return store_node_box_moves(
        i, s, [this, i](int h, uint64_t key) { return companion_insert(i, h, TAG_FORWARD, 0, key); },
        [this](uint64_t key) { companion_nodes.prefetch_key(key, COMPANION_SLOTS); },
        [this](uint64_t key) { companion_nodes.prefetch_key_record(key, COMPANION_SLOTS); });
}

BidirResult Companion::companion_step_a() {
    if (companion_stop_seen()) return BidirResult::GoOn;
    CompanionNode* n = take_node(&companion_backward_open, &open_count_backward);
    if (n == nullptr) return BidirResult::Exhausted;
    bidir_expanding_backward = true;
    heat_threshold = static_cast<int32_t>(open_count_forward * backward_heat_factor);
    load_node(n, backward_occupancy, box_mask_rows);
    return expand<&Companion::backward_moves>(n);
}

BidirResult Companion::companion_step_b() {
    if (companion_stop_seen()) return BidirResult::GoOn;
    // The forward side, with its costly tests, waits for a large backward side.
    if (open_count_backward < FORWARD_STEP_MIN_OPEN || (open_count_backward & FORWARD_STEP_MASK) == 0)
        return BidirResult::GoOn;
    CompanionNode* n = take_node(&companion_forward_open, &open_count_forward);
    if (n == nullptr) return BidirResult::Exhausted;
    bidir_expanding_backward = false;
    heat_threshold = static_cast<int32_t>(open_count_backward * forward_heat_factor);
    load_node(n, forward_occupancy, goal_mask_rows);
    return expand<&Companion::forward_moves>(n);
}

}  // namespace search_a

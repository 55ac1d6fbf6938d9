/*
 * Searches for pushes that bring a box onto one of the current plan's targets. forward_search
 * stores the root and runs passes; a pass takes nodes from the head of the open list, puts their
 * boxes on fwd_map and carries each box but the last moved one through the squares it can be
 * pushed to. The reached states are first offered to try_targets, and only if no commit ends the
 * search are they stored as new nodes. When the node budget is used, forward_restart thins the
 * open list and another pass follows. Board, free bits and box squares are shared and edited in
 * place, so each trial puts them back.
 */
#include "search_a/forward_search.h"

#include <bit>
#include <cstring>

#include "analysis/analysis.h"
#include "board/bit_flood.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/cluster_tests.h"
#include "search_a/commit.h"
#include "search_a/companion.h"
#include "search_a/incremental_solve.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/thread_a.h"

namespace search_a {

using board::MAP_BOX;
using board::MAP_FREE;
using board::MAP_WALL;

// Lists a square once, when its first bit is set, so clear_seen resets just the touched squares
// instead of the whole level. Setting seen_sides without this method would leave stale bits for
// the next box.
inline void IncrementalSolve::note_seen(int s, int32_t bits) {
    if (seen_sides[s] == 0 && bits != 0) seen_touched[seen_touched_count++] = s;
    seen_sides[s] |= bits;
}

void IncrementalSolve::clear_seen() {
    for (int32_t k = 0; k < seen_touched_count; ++k) seen_sides[seen_touched[k]] = 0;
    seen_touched_count = 0;
}

// Fills region_bits from the square p and returns the region's normalized square. fwd_free_bits
// must already match the board, as fwd_map is not read here.
int IncrementalSolve::flood_region(int p) {
    return board::bit_fill(fwd_free_bits, region_bits, p, board::bit_word_count(lv.cell_count), lv.grid.width);
}

// Tells on which sides of s the player can stand, judged by region_bits as last filled. Bit b
// stands for the neighbour at bit_offset[b]; a push from there moves the box the opposite way.
int32_t IncrementalSolve::side_mask(int s) {
    int32_t sides = 0;
    for (int32_t b = 1; b <= 8; b <<= 1)
        if (board::bit_has(region_bits, s + lv.bit_offset[b], lv.cell_count)) sides |= b;
    return sides;
}

// A row of the box-goal matrix from a goal set (column k = bit n-1-k of the set).
static uint64_t goal_row(uint64_t set, int n) {
    // Shifting a 64-bit value by 64 is undefined, so 64 boxes take the full mask directly.
    const uint64_t used = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    uint64_t row = 0;
    // With n = 4, the set 0011 has bits 0 and 1, which become bits 3 and 2: row 1100. Taking off
    // the lowest set bit each round makes one round per goal.
    for (uint64_t b = set & used; b != 0; b &= b - 1) row |= uint64_t{1} << (n - 1 - std::countr_zero(b));
    return row;
}

// Counts by the growth of forward_used, so a store that fills no slot adds nothing to the total.
int IncrementalSolve::store_node(int moved_box, int player) {
    const int32_t before = forward_used.count;
    const int r = store_forward_node(moved_box, player);
    forward_nodes_total += forward_used.count - before;
    return r;
}

// Leaves fwd_found on a node for the committed position even when the table did not give one. The
// stand-by node lies outside the table and hangs on fwd_current, so the chain of parents is whole;
// there is one such node, and the next use overwrites it.
void IncrementalSolve::store_committing_node(int i) {
    if (store_node(i, fwd_player) == 1 && fwd_found != nullptr) return;
    for (int k = 0; k < fwd_box_count; ++k)
        overflow_node.box_square[k] = static_cast<int16_t>(fwd_box_squares[k]);
    overflow_node.player = static_cast<int16_t>(fwd_player);
    overflow_node.moved_box = static_cast<int8_t>(i);
    overflow_node.kept = 0;
    overflow_node.parent = fwd_current;
    overflow_node.queue_next = nullptr;
    fwd_found = &overflow_node;
}

// Called with box i lifted off the board. A target fits when a queued state has the box there and
// the player on one of the wanted sides. Any result but GoOn leaves the box on the target.
ForwardResult IncrementalSolve::try_targets(int i, int c0) {
    for (int32_t t = 0; t < fwd_target_count; ++t) {
        if (fwd_target_boxes[t][i] == 0) continue;
        const int target = fwd_target_squares[t];
        const int32_t sides = fwd_target_sides[t];
        // A quick way out only: seen_sides also holds the sides of pushes that were rejected, so
        // the queue still has to be searched.
        if ((sides & seen_sides[target]) == 0) continue;
        // Entry 0 is the box where it already stood, which is no move.
        for (int32_t e = 1; e < push_queue_len; ++e) {
            const PushState& q = push_queue[e];
            if (q.square != target || (q.sides & sides) == 0) continue;
            fwd_player = q.player;
            // A commit works on the level: the node's bits are taken again after it.
            node_bits_ready = false;
            CommitResult r;
            if (fwd_plan_kind == 1) {
                // The box on a kind-1 target stays for good: the commit sees it as wall.
                fwd_map[target] = MAP_WALL;
                r = commit_target(0, 0);
                // Turned back into a box before the result is looked at, so both kinds of plan
                // leave the same board.
                fwd_map[target] = MAP_BOX;
            } else {
                fwd_map[target] = MAP_BOX;
                r = commit_target(c0, target);
            }
            switch (r) {
                case CommitResult::GaveUp: return ForwardResult::GaveUp;
                case CommitResult::Stopped: return ForwardResult::Stopped;
                case CommitResult::CompanionSolved:
                    // Counted as the commit it ended, as the statistics always have.
                    ++commits_total;
                    return ForwardResult::CompanionSolved;
                case CommitResult::Accepted:
                    ++commits_total;
                    fwd_box_squares[i] = target;
                    store_committing_node(i);
                    return ForwardResult::Committed;
                case CommitResult::Refused: break;
            }
            // A refused target is emptied again, since the next entry may be the same square with
            // the player in another region.
            fwd_map[target] = MAP_FREE;
        }
    }
    return ForwardResult::GoOn;
}

// Keeps only open nodes whose last moved box is among the two or three boxes with the fewest
// stored nodes. With counts 500, 900 and 4000 it picks the first two, and the third only if 1400
// is below prune_pair_limit. Returns 0 when no open node stays.
int IncrementalSolve::forward_restart() {
    const int n = fwd_box_count;
    int32_t count[board::MAX_BOXES] = {};
    bool open_box[board::MAX_BOXES] = {};
    // Only boxes that still have open nodes can be picked: a pick among
    // expanded nodes alone would keep nothing while open nodes remain.
    for (ForwardNode* node = fwd_head; node != nullptr; node = node->queue_next)
        if (node->moved_box >= 0) open_box[node->moved_box] = true;
    ForwardNode* table = arena.forward_table();
    for (int32_t k = 0; k < forward_used.count; ++k) {
        const ForwardNode& node = table[forward_used.slot[k]];
        if (node.moved_box >= 0) ++count[node.moved_box];
    }
    int pick[3] = {-1, -1, -1};
    auto least = [&](int skip1, int skip2) {
        int best = -1;
        for (int b = 0; b < n; ++b) {
            // A skip of -1 matches no box, so the same search serves all three picks. On equal
            // counts the lower index wins.
            if (b == skip1 || b == skip2 || !open_box[b] || count[b] == 0) continue;
            if (best < 0 || count[b] < count[best]) best = b;
        }
        return best;
    };
    pick[0] = least(-1, -1);
    pick[1] = least(pick[0], -1);
    if (pick[0] >= 0 && pick[1] >= 0 && count[pick[0]] + count[pick[1]] < prune_pair_limit(lv.box_count_parsed))
        pick[2] = least(pick[0], pick[1]);

    filter_forward_open([&pick](ForwardNode* node) {
        const int b = node->moved_box;
        // The root is dropped by b < 0, which also keeps an unused pick of -1 from matching it.
        if (b < 0 || (b != pick[0] && b != pick[1] && b != pick[2])) return false;
        // A kept node keeps its way back to the root.
        for (ForwardNode* up = node; up != nullptr && up->kept == 0; up = up->parent) up->kept = 1;
        return true;
    });
    if (fwd_head == nullptr) {
        // Nothing stays: the marks set on the way are dropped with the table.
        for (int32_t k = 0; k < forward_used.count; ++k) table[forward_used.slot[k]].kept = 0;
        return 0;
    }
    // Must wait until the whole list is filtered, since a later open node can still mark an
    // ancestor.
    release_unkept_forward_nodes();
    return 1;
}

int32_t IncrementalSolve::expand_queue_length() {
    return push_queue_len;
}

// Keeps copies of the free squares and the player's region with every box of the node on the
// board. The working sets are changed by each push, so each box starts again from these copies.
void IncrementalSolve::take_node_bits(int p) {
    const int words = board::bit_word_count(lv.cell_count);
    board::bits_of_value(fwd_map, lv.cell_count, MAP_FREE, fwd_free_bits);
    node_player_norm = flood_region(p);
    for (int w = 0; w < words; ++w) {
        node_free_bits[w] = fwd_free_bits[w];
        node_region_bits[w] = region_bits[w];
    }
}

ForwardResult IncrementalSolve::expand_box(int i, int p) {
    take_node_bits(p);
    return expand_box_from_node_bits(i);
}

// Walks box i breadth first over states of box square and player region. Needs the node's bits and
// matching rows to be current. On GoOn the box is back on c0, but its matching row may be that of
// another square; forward_pass restores it.
ForwardResult IncrementalSolve::expand_box_from_node_bits(int i) {
    const int n = fwd_box_count;
    const int c0 = fwd_box_squares[i];
    clear_seen();
    const int words = board::bit_word_count(lv.cell_count);
    for (int w = 0; w < words; ++w) {
        fwd_free_bits[w] = node_free_bits[w];
        region_bits[w] = node_region_bits[w];
        // Entry k of the queue has its region at k times words; this is entry 0.
        push_entry_regions[w] = node_region_bits[w];
    }
    const int pn = node_player_norm;
    const int32_t s0 = side_mask(c0);
    push_queue[0] = {c0, pn, s0};
    push_queue_len = 1;
    note_seen(c0, s0);
    // Nothing on the board has changed yet, so there is nothing to put back.
    if (s0 == 0) return ForwardResult::GoOn;

    // The box is lifted for the whole walk, so c0 counts as floor for the pushes and the player.
    // fwd_map and fwd_free_bits have to change together.
    fwd_map[c0] = MAP_FREE;
    board::bit_set(fwd_free_bits, c0);
    for (int32_t qi = 0; qi < push_queue_len; ++qi) {
        const int c = push_queue[qi].square;
        const int32_t sides = push_queue[qi].sides;
        const uint64_t* const parent = push_entry_regions + static_cast<size_t>(qi) * words;
        for (int32_t b = 1; b <= 8; b <<= 1) {
            if ((sides & b) == 0) continue;
            const int d = c - lv.bit_offset[b];
            // After the push the player stands on c, which is side b of d. Regions around a fixed
            // board are equal or disjoint, so a seen bit b means this very state was already
            // examined, whether it was kept or rejected.
            if (fwd_map[d] != MAP_FREE || fwd_goal_mask[d] == 0 || (seen_sides[d] & b) != 0 ||
                corner_goal_mark[d] != 0)
                continue;
            fwd_map[d] = MAP_BOX;
            board::bit_clear(fwd_free_bits, d);
            fwd_box_squares[i] = d;
            // The player, now on c, keeps the entry's region grown by c when
            // the box went onto floor it did not reach, or less d when that
            // cuts nothing; otherwise the region is filled.
            int pd;
            if (!board::bit_has(parent, d, lv.cell_count)) {
                for (int w = 0; w < words; ++w) region_bits[w] = parent[w];
                board::bit_grow_by(fwd_free_bits, region_bits, c, words, lv.grid.width);
                pd = board::bits_lowest(region_bits, words);
            } else if (board::bit_region_moved_box(lv.grid, fwd_free_bits, parent, region_bits, c, d, words)) {
                pd = board::bits_lowest(region_bits, words);
            } else {
                pd = flood_region(c);
            }
            const int32_t sd = side_mask(d);
            note_seen(d, sd);
            bool keep = board::check_frozen_box(lv.grid, fwd_map, d) != 1;
            // With the same goal set as on c the matching matrix is the same, so no new test is
            // needed.
            if (keep && fwd_goal_mask[d] != fwd_goal_mask[c]) {
                board::matching_set_row(fwd_rows, fwd_cols, i, goal_row(fwd_goal_mask[d], n));
                keep = board::matching_feasible_lines(fwd_rows, fwd_cols, n) != 0;
            }
            if (keep) keep = cluster_check_forward_in_sets(d, pd, fwd_free_bits, region_bits) != 1;
            if (keep && push_queue_len < EXPAND_QUEUE_SIZE) {
                // The region is copied because the next push overwrites region_bits.
                uint64_t* const entry = push_entry_regions + static_cast<size_t>(push_queue_len) * words;
                for (int w = 0; w < words; ++w) entry[w] = region_bits[w];
                push_queue[push_queue_len++] = {d, pd, sd};
            }
            // Kept or not, the box leaves d before the next side is tried.
            fwd_map[d] = MAP_FREE;
            board::bit_set(fwd_free_bits, d);
        }
    }

    // Comes before the stores, so a commit ends the search without first storing this box's other
    // squares.
    const ForwardResult r = try_targets(i, c0);
    if (r != ForwardResult::GoOn) return r;

    // The positions' home slots are asked for before the first store, so
    // that their misses overlap: a store's probe reads the slot's player
    // first, then its boxes, which lie on another line of the record.
    ForwardNode* const table = arena.forward_table();
    for (int32_t e = 1; e < push_queue_len; ++e) {
        const int s = push_queue[e].square;
        if (fwd_square_class[s] == analysis::SQUARE_TUNNEL) continue;
        fwd_box_squares[i] = s;
        const ForwardNode* const home = table + forward_hash(push_queue[e].player, fwd_box_squares, n);
        __builtin_prefetch(&home->player);
        __builtin_prefetch(home->box_square);
    }
    for (int32_t e = 1; e < push_queue_len; ++e) {
        const int s = push_queue[e].square;
        // A box is pushed on through a tunnel and may be committed there, but a position with it
        // resting there is not stored.
        if (fwd_square_class[s] == analysis::SQUARE_TUNNEL) continue;
        fwd_map[s] = MAP_BOX;
        fwd_box_squares[i] = s;
        store_node(i, push_queue[e].player);
        fwd_map[s] = MAP_FREE;
    }
    fwd_box_squares[i] = c0;
    fwd_map[c0] = MAP_BOX;
    return ForwardResult::GoOn;
}

// Expands open nodes until the list is empty, the budget is used, a commit succeeds or the search
// is stopped. Between nodes the board holds no boxes.
ForwardResult IncrementalSolve::forward_pass() {
    reset_forward_cluster();
    // An earlier pass or commit may have returned with boxes still on the board.
    for (int s = 0; s < lv.cell_count; ++s)
        if (fwd_map[s] == MAP_BOX) fwd_map[s] = MAP_FREE;
    const int n = fwd_box_count;
    for (;;) {
        if (run::must_stop_after_deadline()) return ForwardResult::Stopped;
        if (companion_.companion_poll()) return ForwardResult::CompanionSolved;
        // Tested once per node, so the count can pass the budget by what one node adds. It comes
        // before the test for an empty list; if both hold, forward_restart finds nothing to keep
        // and the search still ends as Exhausted.
        if (fwd_node_count >= FORWARD_NODE_BUDGET) return ForwardResult::BudgetUsed;
        ForwardNode* node = fwd_head;
        if (node == nullptr) return ForwardResult::Exhausted;
        // Taken off the list at once: a prune inside a commit walks the list
        // and must neither unlink this node nor leave the list pointing at it.
        fwd_head = node->queue_next;
        if (fwd_head == nullptr) fwd_tail = nullptr;
        node->queue_next = nullptr;
        fwd_current = node;
        // Old rows and columns are cleared first, as the rows are then set one by one.
        for (int i = 0; i < n; ++i) fwd_rows[i] = fwd_cols[i] = 0;
        for (int i = 0; i < n; ++i) {
            const int s = node->box_square[i];
            fwd_box_squares[i] = s;
            fwd_map[s] = MAP_BOX;
            fwd_rows_saved[i] = goal_row(fwd_goal_mask[s], n);
            board::matching_set_row(fwd_rows, fwd_cols, i, fwd_rows_saved[i]);
        }
        const int player = node->player;
        const int moved = node->moved_box;
        node_bits_ready = false;
        for (int i = 0; i < n; ++i) {
            // Where this box can go was already explored when its parent was expanded. The root
            // has -1 and tries every box.
            if (i == moved) continue;
            // Every box of the node starts from the same board and region.
            if (!node_bits_ready) {
                take_node_bits(player);
                node_bits_ready = true;
            }
            const ForwardResult r = expand_box_from_node_bits(i);
            if (r != ForwardResult::GoOn) {
                if (r == ForwardResult::Committed) {
                    record_path();
                    // A commit that repetition_check reports is given up as Exhausted, except for
                    // plans of kind 1.
                    if (fwd_plan_kind != 1 && repetition_check() == 1) return ForwardResult::Exhausted;
                }
                return r;
            }
            board::matching_set_row(fwd_rows, fwd_cols, i, fwd_rows_saved[i]);
        }
        for (int i = 0; i < n; ++i) fwd_map[fwd_box_squares[i]] = MAP_FREE;
    }
}

// The root is the position now in fwd_box_squares with the player on fwd_player. After
// MAX_RESTARTS restarts a further BudgetUsed goes to the caller.
ForwardResult IncrementalSolve::forward_search() {
    clear_forward_table();
    store_node(-1, fwd_player);
    ForwardResult r = forward_pass();
    for (int32_t restart = 0; r == ForwardResult::BudgetUsed && restart < MAX_RESTARTS; ++restart) {
        if (forward_restart() == 0) return ForwardResult::Exhausted;
        r = forward_pass();
    }
    return r;
}

}  // namespace search_a

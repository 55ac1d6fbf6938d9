/*
 * Decides whether a target the forward search has just reached may stand. The position is
 * analysed, the inner check tries it, and if the check reaches its end a new plan is searched for;
 * only a found plan accepts the commit on that path. A check that runs dry is used instead to thin
 * out the open forward nodes. A refusal also advances a running companion search and counts
 * towards a limit at which the solve gives up.
 */
#include "search_a/commit.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/companion.h"
#include "search_a/incremental_solve.h"
#include "search_a/thread_a.h"
#include "search_a/incremental_solve.h"
#include "search_a/inner_check.h"
#include "search_a/node_stores.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_state.h"
#include "search_a/plan.h"

namespace search_a {

using board::MAP_BOX;
using board::MAP_WALL;

// The node count is read after the search has returned, so the total takes in this run's nodes.
// Both rounds of a replan go through here and count separately.
PlacementResult IncrementalSolve::counted_placement_search() {
    const PlacementResult r = placement_search();
    ++placement_searches_total;
    placement_nodes_total += place_node_count;
    return r;
}

namespace {

// Index of square b among the boxes of the last analysis, or -1.
int box_index(const board::Level& lv, int b) {
    // The index is the box's column in target_boxes. Callers must handle -1, since the square may
    // hold no box of the last analysis.
    for (int j = 0; j < lv.box_count; ++j)
        if (lv.box_squares[j] == b) return j;
    return -1;
}

// A square with walls on two sides that meet at a corner.
bool corner_square(const board::Level& lv, int m) {
    // Reads the four neighbours unchecked, so m must not lie on the edge of the map. With width 10
    // and m = 23 these are 13, 33, 22 and 24; walls on 22 and 24 alone make no corner.
    const int w = lv.board_width;
    const int32_t* map = lv.search_map;
    return (map[m - w] == MAP_WALL && map[m - 1] == MAP_WALL) ||
           (map[m + w] == MAP_WALL && map[m - 1] == MAP_WALL) ||
           (map[m + w] == MAP_WALL && map[m + 1] == MAP_WALL) ||
           (map[m - w] == MAP_WALL && map[m + 1] == MAP_WALL);
}

}  // namespace

// Plans in up to two rounds, the first with strict_placement off. Here a is the square the
// committed box left and b the one it stands on, with b = 0 for no such box.
PlacementResult IncrementalSolve::replan(int a, int b) {
    plan_kind = 0;
    target_count = 0;
    build_fixed_map();
    clear_reserved_squares();
    strict_placement = 0;
    PlacementResult r = counted_placement_search();
    if (b != 0 && plan_kind != 0) {
        // The committed box stays where it is: no target may ask for it.
        const int j = box_index(lv, b);
        // Clears the box's column in every row, whatever target_count says.
        if (j >= 0)
            for (int k = 0; k < board::MAX_BOXES; ++k) target_boxes[k][j] = 0;
    }
    // The strict round runs only when the first one found a plan but left plan_kind at 0. Any
    // other outcome is final.
    if (plan_kind != 0 || r != PlacementResult::PlanFound) return r;
    strict_placement = 1;
    r = counted_placement_search();
    if (r == PlacementResult::PlanFound && b != 0) {
        // The box must not go back where it came from, nor into a corner.
        const int j = box_index(lv, b);
        if (j >= 0)
            for (int k = 0; k < target_count; ++k) {
                // If the box came from 23 and the targets are 23, 45 and a corner, only the entry
                // for 45 is left as the search set it.
                const int m = target_squares[k];
                if (m == a || corner_square(lv, m)) target_boxes[k][j] = 0;
            }
    }
    return r;
}

// Removes open forward nodes that contain a position of the exhausted check: all its remaining
// boxes, with the player in the same area. The forward node may have further boxes.
void IncrementalSolve::prune_by_check_nodes() {
    const int n = check_box_count;
    const size_t cells = static_cast<size_t>(lv.cell_count);
    for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS; ++slot) {
        const PlacementNode* node_of_check = check_node(arena, slot);
        if (node_of_check == nullptr) continue;
        const PlacementNode& check = *node_of_check;
        // A long prune must not hold up a stop.
        if (run::must_stop_at_deadline()) return;
        // The board is rebuilt for each check node, or the boxes of the previous one would remain
        // on it.
        for (size_t s = 0; s < cells; ++s)
            prune_board[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : 0;
        int k = 0;
        for (int i = 0; i < n; ++i) {
            if (check.box_state[i] == CBOX_FREE) continue;
            prune_board[check.box_square[i]] = MAP_BOX;
            ++k;
        }
        std::memset(prune_region, 0, sizeof(int32_t) * cells);
        // Only the check's boxes block this fill. Further boxes in a forward node can only shrink
        // its player's area, which therefore lies wholly inside or wholly outside this region, and
        // testing the one player square is enough.
        board::reach_fill(lv.grid, prune_board, prune_region, check.player);

        // True keeps a node. With k = 3, a node with the player in the region and three boxes on
        // marked squares goes, while one with two stays. Matching by square makes box order
        // irrelevant.
        filter_forward_open([this, k](const ForwardNode* node) {
            if (k == 0) return false;
            if (prune_region[node->player] == 0) return true;
            int on = 0;
            for (int i = 0; i < fwd_box_count; ++i)
                if (prune_board[node->box_square[i]] == MAP_BOX) ++on;
            return on != k;
        });
        if (fwd_head == nullptr) return;
    }
}

// Analysis result 8 accepts at once and 1 leads to the inner check; other results go straight to
// the refusal steps below.
CommitResult IncrementalSolve::commit_target(int a, int b) {
    const int r = analysis::analyse_level(lv, rq, fwd_map, fwd_player);
    if (r == 8) return CommitResult::Accepted;
    if (r == 1) {
        const CheckResult c = inner_check();
        if (c == CheckResult::Stopped) return CommitResult::Stopped;
        if (c == CheckResult::CompanionSolved) return CommitResult::CompanionSolved;
        if (c == CheckResult::Reached) {
            switch (replan(a, b)) {
                case PlacementResult::PlanFound: return CommitResult::Accepted;
                case PlacementResult::CompanionSolved: return CommitResult::CompanionSolved;
                case PlacementResult::Limit: return CommitResult::GaveUp;
                case PlacementResult::Stopped: return CommitResult::Stopped;
                default: break;  // no plan: the commit is refused
            }
        } else if (c == CheckResult::Exhausted) {
            // Only a check that ran dry proves its nodes dead; one stopped at
            // its node limit has proven nothing about them.
            prune_by_check_nodes();
        }
    }
    // Each refusal gives a running companion two steps. Only a meeting matters here; other answers
    // do not change the outcome.
    if (companion_.companion_mode == COMPANION_RUNNING) {
        for (int k = 0; k < 2; ++k)
            if (companion_.companion_advance() == BidirResult::Met) return CommitResult::CompanionSolved;
    }
    // Each kind of plan has its own failure counter, raised before the comparison: with a limit of
    // 3, three refusals return Refused and the fourth GaveUp.
    if (fwd_plan_kind == 1) {
        if (++commit_failures_kind1 > MAX_COMMIT_FAILURES_KIND1) return CommitResult::GaveUp;
    } else {
        if (++commit_failures > MAX_COMMIT_FAILURES) return CommitResult::GaveUp;
    }
    return CommitResult::Refused;
}

}  // namespace search_a

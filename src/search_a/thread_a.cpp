#include "search_a/thread_a.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/commit.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/forward_search.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/plan.h"

namespace search_a {

using board::MAP_BOX;
using board::MAP_FREE;
using board::MAP_WALL;

ThreadA::ThreadA()
    : incremental(level, reach, arena, companion), companion(level, reach, arena), fallback(level, reach, arena) {
    incremental.solution = &solution;
    companion.history = &incremental;
    companion.fallback_peer = &fallback;
    fallback.history = &incremental;
    fallback.companion_peer = &companion;
    fallback.incremental_peer = &incremental;
}

ThreadA& thread_a() {
    static ThreadA instance;
    // Arena A of the run control, mapped anew when a library call gave it back.
    if (instance.arena.base != run::arena_a) instance.arena.use(run::arena_a);
    return instance;
}

IncrementalSolve& incremental() {
    return thread_a().incremental;
}

Companion& companion() {
    return thread_a().companion;
}

Fallback& fallback() {
    return thread_a().fallback;
}

namespace {

int64_t elapsed_since_start() {
    return run::clock_seconds() - run::solve_start_time;
}

void finish(int status) {
    run::status_a.store(status, std::memory_order_release);
    run::notify_status_changed();
}

// The status for a method's result of 10: the time limit whenever the level
// ran to its deadline, whoever noticed it first (the driver's watch sets the
// stop word at the same second); 3 only when the driver stopped thread A
// before that, i.e. because thread B had solved the level.
int stopped_status() {
    if (run::deadline_reached()) return board::STATUS_TIME_UP;
    return run::stop_requested() ? board::STATUS_STOPPED : board::STATUS_TIME_UP;
}

}  // namespace

int IncrementalSolve::corner_goal_value(int f) {
    int32_t* map = lv.search_map;
    const int n = lv.box_count;
    int value = 0;
    int walled = 0;
    for (int d = 0; d < 4; ++d) {
        const int s = f + lv.dir_offset[d];
        if (map[s] != MAP_WALL && fwd_square_class[s] == analysis::SQUARE_OPEN) break;
        ++walled;
    }
    if (walled == 4) value = 2;
    // Fill every goal, then take away again and again each box (other than the
    // one on f) that a player could pull out; what stays is locked in.
    for (int g = 0; g < n; ++g) map[lv.goal_squares[g]] = MAP_BOX;
    bool removed = true;
    while (removed) {
        removed = false;
        for (int g = 0; g < n; ++g) {
            const int l = lv.goal_squares[g];
            if (l == f || map[l] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int o = lv.dir_offset[d];
                if (map[l - o] == MAP_FREE && map[l - 2 * o] == MAP_FREE) {
                    map[l] = MAP_FREE;
                    removed = true;
                    break;
                }
            }
        }
    }
    bool left = false;
    for (int g = 0; g < n; ++g) {
        const int l = lv.goal_squares[g];
        if (l != f && map[l] == MAP_BOX) left = true;
        map[l] = MAP_FREE;
    }
    if (left) value = 1;
    return value;
}

void IncrementalSolve::cycle_setup() {
    const int cells = lv.cell_count;
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(cells);
    std::memset(corner_goal_mark, 0, bytes);
    std::memcpy(fwd_square_class, lv.square_class, bytes);
    std::memcpy(fwd_goal_mask, lv.square_goal_mask,
                sizeof(uint64_t) * static_cast<size_t>(cells));
    std::memcpy(fwd_map, lv.search_map, bytes);
    const int n = lv.box_count;
    for (int i = 0; i < n; ++i) {
        fwd_box_squares[i] = lv.box_squares[i];
        lv.search_map[lv.box_squares[i]] = MAP_FREE;
    }
    fwd_player = lv.start_player_norm;
    fwd_box_count = n;
    fwd_plan_kind = plan_kind;
    fwd_target_count = target_count;
    for (int k = 0; k < target_count; ++k) {
        fwd_target_squares[k] = target_squares[k];
        fwd_target_sides[k] = (plan_kind == 1 && n <= 2) ? 15 : target_sides[k];
        for (int j = 0; j < n; ++j) fwd_target_boxes[k][j] = target_boxes[k][j];
    }
    std::memset(target_mark, 0, bytes);
    // A single fallback target (kind 2) is marked as well: left unmarked, a
    // target that walls alone would freeze could be closed to its box below.
    if (plan_kind == 1 || plan_kind == 2)
        for (int k = 0; k < target_count; ++k) target_mark[target_squares[k]] = 1;
    for (int g = 0; g < n; ++g) {
        const int f = lv.goal_squares[g];
        if (target_mark[f] != 0) continue;
        lv.search_map[f] = MAP_BOX;
        if (board::check_frozen_box(lv.grid, lv.search_map, f) == 2) {
            corner_goal_mark[f] = corner_goal_value(f);
        }
        lv.search_map[f] = MAP_FREE;
    }
}

namespace {

// The incremental solve's answer for a placement search that made no plan.
SolveResult unplanned(PlacementResult r) {
    switch (r) {
        case PlacementResult::CompanionSolved: return SolveResult::Solved;
        case PlacementResult::Limit: return SolveResult::Failed;
        case PlacementResult::Stopped: return SolveResult::Stopped;
        default: return SolveResult::GivenUp;
    }
}

// The incremental solve's answer for a forward search that committed nothing.
SolveResult uncommitted(ForwardResult r) {
    switch (r) {
        case ForwardResult::CompanionSolved: return SolveResult::Solved;
        case ForwardResult::BudgetUsed: return SolveResult::BudgetUsed;
        case ForwardResult::GaveUp: return SolveResult::Failed;
        case ForwardResult::Stopped: return SolveResult::Stopped;
        default: return SolveResult::GivenUp;
    }
}

}  // namespace

SolveResult IncrementalSolve::incremental_solve() {
    target_count = 0;
    plan_kind = 0;
    fwd_target_count = 0;
    fwd_plan_kind = 0;
    reset_macro_moves();
    const int analysed = analysis::analyse_level(lv, rq, lv.obstacle_map, lv.player_square);
    if (analysed == 0) {
        unsolvable_flag = 1;
        return SolveResult::Unsolvable;
    }
    if (analysed == 8) return SolveResult::Solved;
    companion_.companion_start_or_resync();
    plan_kind = 0;
    target_count = 0;
    build_fixed_map();
    clear_reserved_squares();
    strict_placement = 0;
    PlacementResult planned = counted_placement_search();
    if (plan_kind == 0 && planned == PlacementResult::PlanFound) {
        strict_placement = 1;
        planned = counted_placement_search();
    }
    if (planned != PlacementResult::PlanFound) return unplanned(planned);
    if (lv.box_count == 0) return SolveResult::Solved;
    for (;;) {
        // The companion takes in the moves committed so far; it may meet them.
        if (lv.box_count > 4 && companion_.companion_start_or_resync() == BidirResult::Met)
            return SolveResult::Solved;
        cycle_setup();
        commit_failures = 0;
        commit_failures_kind1 = 0;
        const ForwardResult committed = forward_search();
        if (committed != ForwardResult::Committed) return uncommitted(committed);
        if (lv.box_count == 0) return SolveResult::Solved;
    }
}

int ThreadA::solved_status() const {
    // The driver stops thread B as soon as thread A reports 8, so the text
    // is replayed here first: a text that fails leaves thread B its chance.
    return solution.replay_check() == 1 ? board::STATUS_SOLVED : board::STATUS_NO_SOLUTION;
}

int ThreadA::solve(const board::Level& prepared) {
    if (prepared.starts_solved == 1) {
        return board::STATUS_NO_SOLUTION;
    }
    if (arena_a_scrambled != 0) {
        arena.zero();
        arena_a_scrambled = 0;
    }
    take_level(prepared);
    IncrementalSolve& solve = incremental;
    solve.unsolvable_flag = 0;
    solve.reset_macro_moves();
    solve.forward_nodes_total = 0;
    solve.placement_nodes_total = 0;
    solve.placement_searches_total = 0;
    solve.commits_total = 0;
    solve.check_nodes_total = 0;
    companion.companion_nodes_total = 0;
    fallback.fallback_nodes_total = 0;
    companion.companion_mode = COMPANION_IDLE;

    const SolveResult r = solve.incremental_solve();
    solve.elapsed_s = elapsed_since_start();
    if (r == SolveResult::Solved) return solved_status();
    if (r == SolveResult::Stopped) return stopped_status();
    if (solve.unsolvable_flag == 1) return board::STATUS_NO_SOLUTION;

    if (companion.companion_mode == COMPANION_RUNNING) {
        BidirResult c = BidirResult::GoOn;
        while (c == BidirResult::GoOn) {
            if (run::must_stop_at_deadline()) {
                c = BidirResult::Stopped;
                break;
            }
            // A step is long on a large open level; the stop is looked at
            // between the steps too (a stopped step answers 1).
            c = companion.companion_step_a();
            if (c == BidirResult::GoOn) c = companion.companion_step_a();
            if (c == BidirResult::GoOn) c = companion.companion_step_b();
        }
        if (c == BidirResult::Met) {
            companion.companion_finish();
            companion.companion_mode = COMPANION_SOLVED;
        }
        solve.elapsed_s = elapsed_since_start();
        if (c == BidirResult::Met) return solved_status();
        if (c == BidirResult::Stopped) return stopped_status();
    } else {
        solve.elapsed_s = elapsed_since_start();
    }

    // The fallback search uses the whole arena. Giving back what the searches
    // before it touched takes long after a long companion run: a stop meanwhile
    // ends thread A at once.
    arena_a_scrambled = 1;
    if (!arena.zero_unless_stopped()) return stopped_status();
    const FallbackResult c = fallback.fallback_search();
    if (fallback.side_ran_dry) solve.unsolvable_flag = 1;
    solve.elapsed_s = elapsed_since_start();
    if (c == FallbackResult::Solved) return solved_status();
    if (c == FallbackResult::Stopped) return stopped_status();
    return board::STATUS_NO_SOLUTION;
}

int ThreadA::fallback_alone(const board::Level& prepared) {
    if (prepared.starts_solved == 1) return board::STATUS_NO_SOLUTION;
    take_level(prepared);
    // No incremental solve ran: the fallback starts from the level's start
    // position with an empty history.
    incremental.reset_macro_moves();
    companion.companion_mode = COMPANION_IDLE;
    arena_a_scrambled = 1;
    if (!arena.zero_unless_stopped()) return stopped_status();
    const FallbackResult c = fallback.fallback_search();
    if (c == FallbackResult::Solved) return solved_status();
    if (c == FallbackResult::Stopped) return stopped_status();
    return board::STATUS_NO_SOLUTION;
}

int64_t ThreadA::fallback_nodes() const {
    return fallback.bidir_node_count;
}

void ThreadA::run(const board::Level& prepared) {
    finish(solve(prepared));
}

}  // namespace search_a

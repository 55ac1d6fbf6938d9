/*
 * Makes a level's first plan without going on to the forward search, and prints it as text.
 * make_first_plan leaves the plan in the solver's own members, and plan_lines reads them from
 * there, so it has to be called afterwards, on the same object.
 */
#include <string>

#include "analysis/analysis.h"
#include "board/board.h"
#include "search_a/companion.h"
#include "search_a/thread_a.h"
#include "search_a/node_stores.h"
#include "search_a/incremental_solve.h"
#include "search_a/plan.h"

namespace search_a {

using namespace board;

int IncrementalSolve::make_first_plan(const board::Level& prepared, int64_t* nodes) {
    if (nodes != nullptr) *nodes = 0;
    lv = prepared;
    arena.zero();
    companion_.companion_mode = COMPANION_IDLE;
    // Cleared before the analysis, so that an early return leaves no targets of an earlier level
    // to print.
    target_count = 0;
    plan_kind = PLAN_NONE;
    const int analysed = analysis::analyse_level(lv, rq, lv.obstacle_map, lv.player_square);
    if (analysed != 1) return analysed;

    plan_kind = PLAN_NONE;
    target_count = 0;
    build_fixed_map();
    clear_reserved_squares();
    strict_placement = 0;
    PlacementResult r = placement_search();
    if (nodes != nullptr) *nodes += place_node_count;
    // The second run's result replaces the first's, while its nodes are added to the same total.
    if (plan_kind == PLAN_NONE && r == PlacementResult::PlanFound) {
        strict_placement = 1;
        r = placement_search();
        if (nodes != nullptr) *nodes += place_node_count;
    }
    return status_code(r);
}

// Row and column, both from 0: on a board 10 wide, square 23 gives (2,3).
static std::string square_text(const board::Level& lv, int s) {
    std::string text = "(";
    text += std::to_string(s / lv.board_width);
    text += ',';
    text += std::to_string(s % lv.board_width);
    text += ')';
    return text;
}

std::string IncrementalSolve::plan_lines(int result) {
    std::string text = "plan-result " + std::to_string(result) + "\n";
    text += "plan-kind " + std::to_string(plan_kind) + "\n";
    text += "plan-targets";
    for (int k = 0; k < target_count; ++k)
        text += " " + square_text(lv, target_squares[k]) + " sides " + std::to_string(target_sides[k]);
    text += "\nreserved";
    for (int s = 0; s < lv.cell_count; ++s)
        if (reserved_squares[s] != 0) text += " " + square_text(lv, s);
    text += "\n";
    return text;
}

}  // namespace search_a

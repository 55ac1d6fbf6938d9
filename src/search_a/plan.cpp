/*
 * Turns the placement search's winning chain of pulls into a plan for the forward search.
 * extract_plan copies the chain into the step arrays, replays it to learn the player's sides, then
 * picks targets, a fallback target or reserved squares. The replays share one placement state, so
 * each begins with placement_reset and walks the step list from its last entry down, the order in
 * which the pulls were made.
 */
#include "search_a/plan.h"

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_internal.h"

namespace search_a {

using namespace board;

void IncrementalSolve::build_fixed_map() {
    for (int s = 0; s < lv.cell_count; ++s) {
        fixed_map[s] = (lv.search_map[s] != MAP_FREE ||
                        lv.square_class[s] != analysis::SQUARE_OPEN || lv.goal_map[s] != 0)
                           ? 1
                           : 0;
    }
}

void IncrementalSolve::clear_reserved_squares() {
    for (int s = 0; s < lv.cell_count; ++s) reserved_squares[s] = 0;
}

// Folds a repeated pull into a plain one, so the step list needs only one pulled state to compare
// with.
static uint8_t plain_state(uint8_t state) {
    return state == GBOX_REPULLED ? GBOX_PULLED : state;
}

int IncrementalSolve::replay_step(int k) {
    const int b = step_box[k];
    const int h = pbox_square[b];
    const uint8_t e = pbox_state[b];
    const int p = place_player;
    if (e == GBOX_RETIRED) return 0;
    // A parked box is kept in parked_map, not on place_map, so it goes back on the board before
    // its pull; if its square is taken by now, the step fails with nothing changed.
    if (e == GBOX_PARKED) {
        if (place_map[h] != 0) return 0;
        place_map[h] = MAP_BOX;
        parked_map[h] = 0;
    }
    analysis::pull_reach(lv.grid, rq, place_map, reach_flags, h, place_player);
    place_map[h] = MAP_FREE;

    int ok = 0;
    int d = 0;
    if (step_from_state[k] == GBOX_RETIRED) {
        ok = retire_test(b, h);
    } else if (step_from_state[k] == GBOX_PARKED) {
        ok = park_test(b, 1) != 0 ? 1 : 0;
    } else {
        d = step_from[k];
        if (reach_flags[d] != 0) {
            place_map[d] = MAP_BOX;
            bool free_side = false;
            // Each bit of reach_flags[d] is a side to try: 5 tries bits 1 and 4. The side whose
            // region holds the recorded player ends the loop; if none does, the last free side
            // stays and the step still counts as done.
            for (int bit = 1; bit <= 8; bit <<= 1) {
                if ((reach_flags[d] & bit) == 0) continue;
                const int s = d + lv.bit_offset[bit];
                if (place_map[s] != 0) continue;
                free_side = true;
                place_player = s;
                flood_place_region(s);
                if (analysis::marked(place_region, step_player[k])) break;
            }
            if (free_side) {
                pbox_square[b] = static_cast<int16_t>(d);
                pbox_state[b] = GBOX_PULLED;
                pbox_set[b] = lv.square_box_mask[d];
                ok = 1;
            }
        }
    }
    if (ok == 1) return 1;

    // A step that cannot be replayed leaves the position as it was, so that no
    // later fill starts from a player square that is not on the board.
    if (d != 0 && place_map[d] == MAP_BOX) place_map[d] = MAP_FREE;
    if (e == GBOX_PARKED) {
        parked_map[h] = MAP_BOX;
    } else {
        place_map[h] = MAP_BOX;
    }
    place_player = p;
    return 0;
}

// Tests whether step k can be the very first forward move by making it the last pull: with four
// steps and k = 1 the order is 3, 2, 0, 1. If step k leaves its box pulled, the box's other steps
// are dropped, as it must stay there. The player must end in the start player's region.
int IncrementalSolve::target_check(int k) {
    const int a = step_from_state[k] == GBOX_PULLED ? step_box[k] : -1;
    placement_reset();
    for (int i = step_count - 1; i >= 0; --i) {
        if (i == k || step_box[i] == a) continue;
        if (replay_step(i) == 0) return 0;
        move_player_off_parked();
    }
    if (replay_step(k) == 0) return 0;
    flood_place_region(place_player);
    return analysis::marked(place_region, lv.start_player_norm) ? 1 : 0;
}

// Widens each target's start boxes: if an allowed box can be pushed, with only walls in the way,
// to another box's start square, that box is allowed too. All reaches are collected before
// target_boxes changes, so a box added here brings in no further ones.
void IncrementalSolve::refine_targets() {
    int32_t* const board_walls = refine_walls;
    int32_t* const reach = refine_reach;
    int32_t* const widened = refine_widened;
    const int n = lv.box_count;
    for (int s = 0; s < lv.cell_count; ++s)
        board_walls[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    for (int t = 0; t < target_count; ++t) {
        for (int s = 0; s < lv.cell_count; ++s) widened[s] = 0;
        for (int j = 0; j < n; ++j) {
            if (target_boxes[t][j] == 0) continue;
            const int sq = lv.box_squares[j];
            board_walls[sq] = MAP_BOX;
            analysis::push_reach(lv.grid, rq, board_walls, reach, sq, lv.start_player_norm);
            board_walls[sq] = MAP_FREE;
            for (int s = 0; s < lv.cell_count; ++s)
                if (reach[s] != 0) widened[s] = 1;
        }
        for (int j = 0; j < n; ++j)
            if (widened[lv.box_squares[j]] != 0) target_boxes[t][j] = 1;
    }
}

void IncrementalSolve::add_target(int k) {
    const int t = target_count++;
    target_squares[t] = step_to[k];
    target_sides[t] = step_sides[k];
    for (int j = 0; j < lv.box_count; ++j) target_boxes[t][j] = final_matrix[step_box[k]][j];
}

// The squares the strict run keeps free: the pull reach of the box whose run
// of repeated steps closes the marked prefix of the step list. 0 when a step
// could not be replayed (nothing is reserved then).
int IncrementalSolve::reserve_squares() {
    const int n = lv.box_count;
    int steps_of[MAX_BOXES] = {};
    int first_of[MAX_BOXES], last_of[MAX_BOXES];
    for (int i = 0; i < n; ++i) first_of[i] = last_of[i] = -1;
    for (int k = 0; k < step_count; ++k) {
        const int b = step_box[k];
        if (steps_of[b]++ == 0) first_of[b] = k;
        last_of[b] = k;
    }
    bool* const marked_step = reserve_marked_step;
    for (int k = 0; k < step_count; ++k) marked_step[k] = false;
    // A box with several steps marks everything from its first to its last. For step boxes 2, 0,
    // 2, 1, entries 0 to 2 are marked, s ends at 2, and only step 3 is replayed below.
    for (int b = 0; b < n; ++b) {
        if (steps_of[b] < 2) continue;
        for (int k = first_of[b]; k <= last_of[b]; ++k) marked_step[k] = true;
    }
    int s = 0;
    while (s < step_count && marked_step[s]) ++s;
    --s;
    if (s < 0) return 1;  // no run at the start of the list: nothing to reserve

    placement_reset();
    for (int k = step_count - 1; k >= s + 1; --k) {
        if (replay_step(k) == 0) return 0;
        move_player_off_parked();
    }
    const int b = step_box[s];
    // Pulled boxes already on a start-box square are lifted, so they do not block the pull reach.
    for (int i = 0; i < n; ++i) {
        if (pbox_state[i] == GBOX_PULLED && lv.search_map[pbox_square[i]] == MAP_BOX)
            place_map[pbox_square[i]] = MAP_FREE;
    }
    // The box itself stands on its square while its pull reach is taken.
    const int h = pbox_square[b];
    // The box may be parked or just lifted, so the map value is saved rather than assumed to be
    // MAP_BOX.
    const int32_t under = place_map[h];
    place_map[h] = MAP_BOX;
    analysis::pull_reach(lv.grid, rq, place_map, reserved_squares, h, place_player);
    place_map[h] = under;
    reserved_squares[h] = 0;
    return 1;
}

// Returns true even without a target, so callers must look at plan_kind. It and target_count are
// not reset here and must be cleared before the search.
bool IncrementalSolve::extract_plan() {
    const int n = lv.box_count;
    matching_feasible(final_matrix, n, 1);

    step_count = 0;
    const PlacementNode* r = place_found;
    while (r->parent != nullptr) {
        // A chain longer than the step list cannot be read into a plan.
        if (step_count == MAX_PLAN_STEPS) return false;
        const PlacementNode* p = r->parent;
        const int b = r->moved_box;
        const int k = step_count++;
        step_box[k] = static_cast<int8_t>(b);
        step_to[k] = p->box_square[b];
        step_from[k] = r->box_square[b];
        step_player[k] = r->player;
        step_to_state[k] = plain_state(p->box_state[b]);
        step_from_state[k] = plain_state(r->box_state[b]);
        r = p;
    }
    forced_start_square = r->player;
    placement_reset();

    for (int k = step_count - 1; k >= 0; --k) {
        // The sides are read before the replay, while the box still stands on step_to[k].
        flood_place_region(place_player);
        step_sides[k] = static_cast<uint8_t>(side_mask_in_region(step_to[k]));
        // A step that cannot be replayed leaves no position to plan from.
        if (replay_step(k) == 0) return true;
    }

    for (int k = 0; k < step_count; ++k) {
        // Only a pull off the goal that takes the box all the way, retired or onto a start-box
        // square, can give a target.
        if (step_to_state[k] != GBOX_AT_GOAL) continue;
        const bool leaves =
            step_from_state[k] == GBOX_RETIRED ||
            (step_from_state[k] == GBOX_PULLED && lv.search_map[step_from[k]] == MAP_BOX);
        if (!leaves) continue;
        // Step 0 already is the first forward move and needs no check.
        if (k > 0 && target_check(k) == 0) continue;
        add_target(k);
    }
    if (target_count > 0) {
        plan_kind = PLAN_TARGETS;
        refine_targets();
        return true;
    }

    // The strict run takes the earliest forward step that ends on a square without a start box,
    // with no target_check or widening.
    if (strict_placement == 1) {
        for (int k = 0; k < step_count; ++k) {
            if (lv.search_map[step_to[k]] != MAP_FREE) continue;
            add_target(k);
            plan_kind = PLAN_FALLBACK;
            return true;
        }
        return true;  // no free to-square: no target
    }

    // plan_kind stays PLAN_NONE here, which is what makes the caller start the strict run.
    reserve_squares();
    return true;
}

}  // namespace search_a

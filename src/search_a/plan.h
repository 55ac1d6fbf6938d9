#pragma once
// The plan that the placement search leaves for the forward search: the step
// list read off the winning chain of pulls, the targets (goal squares a box
// can fill as the very first forward step, with the sides the player can
// reach there and the start boxes allowed to go there) or, when there is no
// target, the squares a strict second placement run must keep free. Also the
// map of squares the placement search never parks a box on.
//
// A step is one stored pull: its to-square is the box's square in the parent
// node (where the matching forward move ends), its from-square the square in
// the child node (where that forward move starts). Entry 0 is the last pull
// of the chain, which is the first move in forward order.

#include <cstdint>

#include "board/board.h"

namespace search_a {

constexpr int MAX_PLAN_STEPS = 1000;  // longest chain a plan is read from
constexpr int MAX_TARGETS = 64;

// Plan kinds.
constexpr int32_t PLAN_NONE = 0;      // no target; reserved_squares computed (unless strict)
constexpr int32_t PLAN_TARGETS = 1;   // a target list
constexpr int32_t PLAN_FALLBACK = 2;  // the strict run's single fallback target

// --- The plan (written by extract_plan; copied by the forward search at its set-up) ---
extern int32_t plan_kind;                    // PLAN_NONE, PLAN_TARGETS or PLAN_FALLBACK
extern int32_t target_count;                 // targets, at most 64
extern int32_t target_squares[MAX_TARGETS];  // goal square of target k
extern int32_t target_sides[MAX_TARGETS];    // side mask of target k
extern int32_t target_boxes[MAX_TARGETS]
                           [board::MAX_BOXES];      // [k][j] != 0: start box j may go to target k
extern int32_t reserved_squares[board::MAX_CELLS];  // squares the strict run keeps free
extern int32_t
    forced_start_square;          // player square of the single root (0: one root per final region)
extern int32_t strict_placement;  // 1: the placement search keeps off reserved_squares
// 1 where search_map is not 0, square_class is not open, or the square is a goal.
extern int32_t fixed_map[board::MAX_CELLS];

// --- The step list of the last extraction ---
extern int32_t step_count;
extern int8_t step_box[MAX_PLAN_STEPS];        // goal-box moved by the step
extern int16_t step_to[MAX_PLAN_STEPS];        // its square in the parent node
extern int16_t step_from[MAX_PLAN_STEPS];      // its square in the child node (0: retired)
extern int16_t step_player[MAX_PLAN_STEPS];    // the child node's normalized player square
extern uint8_t step_to_state[MAX_PLAN_STEPS];  // parent state, GBOX_REPULLED written as GBOX_PULLED
extern uint8_t step_from_state[MAX_PLAN_STEPS];  // child state, the same way
extern uint8_t
    step_sides[MAX_PLAN_STEPS];  // sides of step_to in the player's region before the step

// Builds fixed_map over the cell_count squares from search_map, square_class
// and goal_map. The incremental solve and re-planning call it before each
// placement search pair.
void build_fixed_map();
// Clears reserved_squares over the cell_count squares.
void clear_reserved_squares();

// Reads the chain ending at place_found into the step list and writes the
// plan; plan_kind and target_count must be 0 when it starts. True when done
// (any plan kind), false when the chain is longer than the step list (no plan).
bool extract_plan();
// Applies step k to the placement search's working state: 1 when it could;
// 0 when it could not, with the box put back where it stood and the player
// unchanged.
int replay_step(int k);
// 1 when the box of step k can be brought home first, else 0.
int target_check(int k);
// Widens every row of target_boxes to the start boxes that can be pushed to
// a square some allowed box of the row can reach.
void refine_targets();

}  // namespace search_a

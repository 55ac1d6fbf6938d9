#include "search_a/plan.h"

namespace search_a {

int32_t plan_kind;
int32_t target_count;
int32_t target_squares[MAX_TARGETS];
int32_t target_sides[MAX_TARGETS];
int32_t target_boxes[MAX_TARGETS][board::MAX_BOXES];
int32_t reserved_squares[board::MAX_CELLS];
int32_t forced_start_square;
int32_t strict_placement;
int32_t fixed_map[board::MAX_CELLS];

int32_t step_count;
int8_t step_box[MAX_PLAN_STEPS];
int16_t step_to[MAX_PLAN_STEPS];
int16_t step_from[MAX_PLAN_STEPS];
int16_t step_player[MAX_PLAN_STEPS];
uint8_t step_to_state[MAX_PLAN_STEPS];
uint8_t step_from_state[MAX_PLAN_STEPS];
uint8_t step_sides[MAX_PLAN_STEPS];

// Not built yet: the interface only.
void build_fixed_map() {}
void clear_reserved_squares() {}
int extract_plan() { return 9; }
int replay_step(int) { return 0; }
int target_check(int) { return 0; }
void refine_targets() {}

}  // namespace search_a

/*
 * Gives the per-box squares and states and the square map static, zero-initialised storage.
 */
#include "search_a/placement_state.h"

namespace search_a {

int16_t pbox_square[board::MAX_BOXES];
uint8_t pbox_state[board::MAX_BOXES];
int32_t place_map[board::MAX_CELLS];

}  // namespace search_a

#pragma once
// Thread B's goal-room search, for levels whose goals form one room that the
// player must end in. A backward search pulls the boxes out of the solved room
// and yields a packing plan (room states from almost empty to full); forward
// searches over pushes then bring the real position from plan state to plan
// state, one stage at a time, and the last part of the plan is handed over
// directly as box moves. Its tables and steps are members of the thread-B
// object (thread_b.h); here are its plan entry and constants.

#include <cstdint>

#include "board/board.h"
#include "search_b/node_store.h"

namespace search_b {

// One state of the packing plan: the boxes at their indices (0 for a box taken
// out of the room state), the normalized player square, the boxes present.
struct PlanEntry {
    int16_t boxes[board::MAX_BOXES_B];
    int16_t player;
    int8_t present;
};

// An unpacking chain longer than this ends the search with 9.
constexpr int32_t MAX_PLAN_ENTRIES = 1000;
// Priority of a stage state that completes its stage; one above every bucket.
constexpr int STAGE_DONE_PRIORITY = 59;

}  // namespace search_b

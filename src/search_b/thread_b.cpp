#include "search_b/thread_b.h"

#include "analysis/analysis.h"
#include "driver/control.h"

namespace search_b {

int32_t box_move_count = 0;
int16_t box_move_to[MAX_BOX_MOVES];
int16_t box_move_player[MAX_BOX_MOVES];
int16_t box_move_from[MAX_BOX_MOVES];
int32_t replay_map_b[board::MAX_CELLS];
int32_t replay_player_b = 0;
int32_t node_count = 0;
int32_t goal_room_mode = 0;

MethodB choose_method_b() {
    if (board::box_count_b > board::MAX_BOXES_B) return METHOD_NONE;
    if (board::starts_solved == 0 && analysis::stuck_region_flag != 0 &&
        analysis::final_region_count == 1)
        return METHOD_GOAL_ROOM;
    return METHOD_BIDIRECTIONAL;
}

const char* method_name(MethodB m) {
    switch (m) {
        case METHOD_BIDIRECTIONAL: return "bidirectional";
        case METHOD_GOAL_ROOM: return "goal-room";
        default: return "none";
    }
}

// The searches are not built yet: thread B refuses what it cannot hold and
// reports that it found nothing otherwise.
void run_thread_b() {
    int status = choose_method_b() == METHOD_NONE ? board::STATUS_TOO_MANY_BOXES
                                                  : board::STATUS_NO_SOLUTION;
    driver::status_b.store(status, std::memory_order_release);
    driver::notify_status_changed();
}

}  // namespace search_b

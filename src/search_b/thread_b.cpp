#include "search_b/thread_b.h"

#include "analysis/analysis.h"
#include "driver/control.h"
#include "search_b/bidirectional.h"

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

int run_method_b() {
    const MethodB method = choose_method_b();
    if (method == METHOD_NONE) return board::STATUS_TOO_MANY_BOXES;
    // The goal-room search is not built yet: its levels run the bidirectional
    // search, with the cluster test's rule of that search.
    goal_room_mode = 0;
    return bidirectional_search();
}

void run_thread_b() {
    const int status = run_method_b();
    driver::status_b.store(status, std::memory_order_release);
    driver::notify_status_changed();
}

}  // namespace search_b

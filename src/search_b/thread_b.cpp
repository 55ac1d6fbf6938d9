#include "search_b/thread_b.h"

#include <cstring>

#include "analysis/analysis.h"
#include "run/control.h"
#include "search_b/bidirectional.h"
#include "search_b/goal_room.h"

namespace search_b {

int32_t box_move_count = 0;
int16_t box_move_to[MAX_BOX_MOVES];
int16_t box_move_player[MAX_BOX_MOVES];
int16_t box_move_from[MAX_BOX_MOVES];
int32_t replay_map_b[board::MAX_CELLS];
int32_t replay_player_b = 0;
int32_t node_count = 0;
int32_t goal_room_mode = 0;
int64_t nodes_searched_b = 0;

int append_box_move(int to, int player, int from) {
    if (box_move_count >= MAX_BOX_MOVES) return 0;
    box_move_to[box_move_count] = static_cast<int16_t>(to);
    box_move_player[box_move_count] = static_cast<int16_t>(player);
    box_move_from[box_move_count] = static_cast<int16_t>(from);
    ++box_move_count;
    replay_player_b = player;
    replay_map_b[from] = board::MAP_FREE;
    replay_map_b[to] = board::MAP_BOX;
    return 1;
}

int start_square_b(int32_t* seen, int32_t* queue) {
    using namespace board;
    const int start = player_square;
    if (search_map_b[start] == MAP_FREE) return start;
    std::memset(seen, 0, sizeof(int32_t) * cell_count);
    int head = 0, tail = 0;
    queue[tail++] = start;
    seen[start] = 1;
    while (head < tail) {
        const int s = queue[head++];
        for (int d = 0; d < 4; ++d) {
            const int t = s + dir_offset[d];
            if (seen[t] != 0 || obstacle_map[t] != MAP_FREE) continue;
            if (search_map_b[t] == MAP_FREE) return t;
            seen[t] = 1;
            queue[tail++] = t;
        }
    }
    return start;
}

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
    nodes_searched_b = 0;
    const MethodB method = choose_method_b();
    if (method == METHOD_NONE) return board::STATUS_TOO_MANY_BOXES;
    if (method == METHOD_GOAL_ROOM) {
        goal_room_mode = 1;
        const int status = goal_room_search();
        nodes_searched_b = goal_room_nodes;
        return status;
    }
    goal_room_mode = 0;
    const int status = bidirectional_search();
    nodes_searched_b = node_count;
    return status;
}

void run_thread_b() {
    const int status = run_method_b();
    run::status_b.store(status, std::memory_order_release);
    run::notify_status_changed();
}

}  // namespace search_b

#include "search_b/thread_b.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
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

int box_move_off_replay(const int32_t* board, int* to, int* from) {
    int to_count = 0, from_count = 0;
    for (int s = 0; s < board::cell_count; ++s) {
        if (board::search_map_b[s] == board::MAP_WALL) continue;
        const bool here = board[s] == board::MAP_BOX;
        const bool there = replay_map_b[s] == board::MAP_BOX;
        if (here && !there) {
            *to = s;
            ++to_count;
        } else if (there && !here) {
            *from = s;
            ++from_count;
        }
    }
    if (to_count == 0 && from_count == 0) return 0;
    return to_count == 1 && from_count == 1 ? 1 : -1;
}

namespace {

// The start position as the methods found it (obstacle_map and the player),
// kept for the check of the handover; and that check's working tables.
int32_t start_map_b[board::MAX_CELLS];
int32_t start_player_b = 0;
int32_t check_sides[board::MAX_CELLS];
int32_t check_squares[4 * board::MAX_CELLS];
int32_t check_links[4 * board::MAX_CELLS];
int32_t check_reach[board::MAX_CELLS];

void keep_start_position() {
    std::memcpy(start_map_b, board::obstacle_map, sizeof(int32_t) * board::cell_count);
    start_player_b = board::player_square;
}

// One box move on `map` with the player on `player`: some series of pushes
// takes the box from `from` to `to` (the square listed again for a loop) and
// leaves the player in the region of `end_player`. Plays it when it does.
bool play_box_move(int32_t* map, int* player, int to, int end_player, int from) {
    using namespace board;
    const int cells = cell_count;
    auto inside = [cells](int s) { return s >= 0 && s < cells; };
    if (!inside(to) || !inside(from) || !inside(end_player) || map[from] != MAP_BOX) return false;
    if (to != from && map[to] != MAP_FREE) return false;
    const int count = box_push_reach(map, check_sides, from, *player, check_squares, check_links);
    map[from] = MAP_FREE;
    for (int e = 1; e < count; ++e) {
        if (check_squares[e] != to) continue;
        map[to] = MAP_BOX;
        std::memset(check_reach, 0, sizeof(int32_t) * cells);
        reach_fill(map, check_reach, check_links[e]);
        if (check_reach[end_player] != 0) {
            *player = end_player;
            return true;
        }
        map[to] = MAP_FREE;
    }
    map[from] = MAP_BOX;
    return false;
}

}  // namespace

int box_moves_solve_level() {
    using namespace board;
    int32_t map[MAX_CELLS];
    std::memcpy(map, start_map_b, sizeof(int32_t) * cell_count);
    int player = start_player_b;
    for (int i = 0; i < box_move_count; ++i) {
        if (!play_box_move(map, &player, box_move_to[i], box_move_player[i], box_move_from[i])) {
            return 0;
        }
    }
    for (int s = 0; s < cell_count; ++s) {
        if (map[s] == MAP_BOX && goal_map[s] == 0) return 0;
    }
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

namespace {

// Runs one method and adds its nodes to nodes_searched_b; a solution counts
// only when its box moves pass box_moves_solve_level. The driver stops thread
// A as soon as this thread reports 8, so a list that the solution builder
// could not carry out would lose the level: it is checked here, while thread
// A still runs.
int run_checked(MethodB method) {
    int status;
    if (method == METHOD_GOAL_ROOM) {
        goal_room_mode = 1;
        status = goal_room_search();
        nodes_searched_b += goal_room_nodes;
    } else {
        goal_room_mode = 0;
        status = bidirectional_search();
        nodes_searched_b += node_count;
    }
    if (status == board::STATUS_SOLVED && box_moves_solve_level() == 0) {
        status = board::STATUS_NO_SOLUTION;
    }
    return status;
}

bool time_left() {
    return !run::must_stop_at_deadline();
}

}  // namespace

int run_method_b() {
    nodes_searched_b = 0;
    const MethodB method = choose_method_b();
    if (method == METHOD_NONE) return board::STATUS_TOO_MANY_BOXES;
    keep_start_position();
    int status = run_checked(method);
    // The goal-room search can fail quickly (no packing plan, a stage that runs
    // dry) on levels the bidirectional search solves; the time left goes to
    // that search. It leaves the working board as the preparation made it.
    if (method == METHOD_GOAL_ROOM && status == board::STATUS_NO_SOLUTION && time_left()) {
        status = run_checked(METHOD_BIDIRECTIONAL);
    }
    return status;
}

void run_thread_b() {
    const int status = run_method_b();
    run::status_b.store(status, std::memory_order_release);
    run::notify_status_changed();
}

}  // namespace search_b

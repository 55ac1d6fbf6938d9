#include "search_b/goal_room.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

int32_t fixed_start_box[MAX_CELLS];
int32_t room_exit[MAX_CELLS];
int32_t room_distance[MAX_CELLS];
double room_weight = 0.0;

PlanEntry plan[MAX_PLAN_ENTRIES];
int32_t plan_length = 0;

int32_t stage_count = 0;
int64_t goal_room_nodes = 0;

namespace {

int32_t reach_map[MAX_CELLS];
int32_t child_reach[MAX_CELLS];
int32_t label_map[MAX_CELLS];
int32_t work_board[MAX_CELLS];
int32_t pull_sides[MAX_CELLS];
int32_t pull_squares[4 * MAX_CELLS];
int32_t pull_links[4 * MAX_CELLS];

// Floods the player's region from `from` on search_map_b into `reach` (cleared
// first); the normalized square.
int flood(int32_t* reach, int from) {
    std::memset(reach, 0, sizeof(int32_t) * cell_count);
    return reach_fill(search_map_b, reach, from);
}

bool touches(int s, const int32_t* reach) {
    for (int d = 0; d < 4; ++d) {
        if (reach[s + dir_offset[d]] != 0) return true;
    }
    return false;
}

// Walls only: boxes (2) and any marks a table computation left behind go.
void clear_search_map() {
    for (int s = 0; s < cell_count; ++s) search_map_b[s] &= MAP_WALL;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

void put_state_boxes() {
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) search_map_b[box_squares_b[i]] = MAP_BOX;
    }
}

void lift_state_boxes() {
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) search_map_b[box_squares_b[i]] = MAP_FREE;
    }
}

void fill_room_node(SearchNode* slot, int player, int moved, int present, SearchNode* parent) {
    fill_node(slot, player, moved, present, parent);
    ++goal_room_nodes;
}

void room_push(SearchNode* node, int priority) {
    forward_queue.top = goal_room_top;
    queue_push(&forward_queue, node, priority);
    goal_room_top = forward_queue.top;
}

SearchNode* room_pop() {
    forward_queue.top = goal_room_top;
    SearchNode* node = queue_pop(&forward_queue);
    goal_room_top = forward_queue.top;
    return node;
}

bool room_must_stop() {
    return run::must_stop_at_deadline();
}

int region_score(int p, int32_t* label) {
    std::memset(label, 0, sizeof(int32_t) * cell_count);
    label_area_b(label, p, 1);
    int others = 0;
    // Five other regions already give the lowest score; the count stops there.
    for (int s = 0; s < cell_count && others <= 4; ++s) {
        if (search_map_b[s] == MAP_FREE && label[s] == 0) {
            ++others;
            label_area_b(label, s, others + 1);
        }
    }
    return others <= 4 ? 4 - others : 0;
}

// ---------------------------------------------------------------------------
// Room tables

void fill_fixed_start_boxes() {
    std::memset(fixed_start_box, 0, sizeof(int32_t) * cell_count);
    for (int j = 0; j < box_count_b; ++j) {
        const int s = start_box_squares_b[j];
        bool fixed = true;
        for (int d = 0; d < 4 && fixed; ++d) {
            const int a = s + dir_offset[d];
            // A push onto s comes from a with the player on the square beyond it.
            if (search_map_b[a] == MAP_WALL || square_box_mask_b[a] == 0) continue;
            if (search_map_b[a + dir_offset[d]] == MAP_WALL) continue;
            fixed = false;
        }
        if (fixed) fixed_start_box[s] = 1;
    }
}

void mark_room_exits() {
    // Goals hold boxes, the start boxes are absent, and the end region blocks
    // both box and player: a pull from the outside side of a room box shows
    // where the boxes of the room can leave it.
    for (int s = 0; s < cell_count; ++s) {
        work_board[s] = (search_map_b[s] & MAP_WALL) != 0 ? MAP_WALL : goal_map[s] != 0 ? MAP_BOX : MAP_FREE;
    }
    std::memset(reach_map, 0, sizeof(int32_t) * cell_count);
    reach_fill(work_board, reach_map, analysis::final_region_seeds[0]);
    for (int s = 0; s < cell_count; ++s) work_board[s] += reach_map[s];

    std::memset(room_exit, 0, sizeof(int32_t) * cell_count);
    for (int j = 0; j < box_count_b; ++j) {
        const int g = goal_squares_b[j];
        for (int d = 0; d < 4; ++d) {
            const int e = g + dir_offset[d];
            if (work_board[e] != MAP_FREE || room_exit[e] != 0) continue;
            if (box_pull_reach_count(work_board, pull_sides, g, e) == 0) continue;
            int reached = 0;
            for (int s = 0; s < cell_count; ++s) {
                if (pull_sides[s] != 0) ++reached;
            }
            if (reached <= 4) continue;
            pull_sides[g] = 0;
            bool start_box_reached = false;
            for (int s = 0; s < cell_count && !start_box_reached; ++s) {
                if (pull_sides[s] != 0 && search_map_b[s] == MAP_BOX) start_box_reached = true;
            }
            if (!start_box_reached) continue;
            for (int s = 0; s < cell_count; ++s) {
                if (pull_sides[s] != 0) room_exit[s] = 1;
            }
        }
    }
}

void measure_room() {
    for (int s = 0; s < cell_count; ++s) search_map_b[s] = (search_map_b[s] & MAP_WALL) | goal_map[s];
    std::memset(reach_map, 0, sizeof(int32_t) * cell_count);
    reach_fill(search_map_b, reach_map, analysis::final_region_seeds[0]);
    for (int s = 0; s < cell_count; ++s) {
        search_map_b[s] += reach_map[s];
        if (square_box_mask_b[s] == 0) reach_map[s] = 0;
    }

    std::memset(room_distance, 0, sizeof(int32_t) * cell_count);
    int32_t queue[MAX_CELLS];
    int head = 0, tail = 0;
    for (int j = 0; j < box_count_b; ++j) {
        const int g = goal_squares_b[j];
        for (int d = 0; d < 4; ++d) {
            const int a = g + dir_offset[d];
            if (reach_map[a] != 0 && room_distance[a] == 0) {
                room_distance[a] = 1;
                queue[tail++] = a;
            }
        }
    }
    int largest = 0;
    while (head < tail) {
        const int s = queue[head++];
        if (room_distance[s] > largest) largest = room_distance[s];
        for (int d = 0; d < 4; ++d) {
            const int a = s + dir_offset[d];
            if (reach_map[a] != 0 && room_distance[a] == 0) {
                room_distance[a] = room_distance[s] + 1;
                queue[tail++] = a;
            }
        }
    }
    // No square of the end region touches a goal: the distances add nothing.
    room_weight = largest == 0 ? 0.0 : 44.0 / largest / box_count_b;
}

// ---------------------------------------------------------------------------
// Unpacking

int room_priority(int p) {
    int sum = 0;
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) sum += room_distance[box_squares_b[i]];
    }
    int e = static_cast<int>(static_cast<double>(sum) * room_weight + 0.5);
    if (e >= 27) e = 26;
    return e + region_score(p, label_map);
}

int take_out_boxes(int p, int k) {
    int a = flood(reach_map, p);
    bool took_out = true;
    while (k != 0 && took_out) {
        took_out = false;
        for (int i = 0; i < box_count_b; ++i) {
            const int b = box_squares_b[i];
            if (b == 0 || !touches(b, reach_map)) continue;
            const int count = box_pull_reach(search_map_b, pull_sides, b, a, pull_squares, pull_links);
            bool leaves = false;
            for (int e = 0; e < count && !leaves; ++e) leaves = room_exit[pull_squares[e]] != 0;
            if (!leaves) continue;
            search_map_b[b] = MAP_FREE;
            box_squares_b[i] = 0;
            a = flood(reach_map, a);
            --k;
            took_out = true;
        }
    }
    return k;
}

int unpack_expand(SearchNode* r) {
    const int n = box_count_b;
    for (int i = 0; i < n; ++i) box_squares_b[i] = r->boxes[i];
    put_state_boxes();
    const int k = r->tag;
    const int q = r->player;

    const int m = take_out_boxes(q, k);
    if (m < k) {
        const int c = flood(reach_map, q);
        SearchNode* slot = find_partial_node(c, m);
        int result = 2;
        if (slot->player == 0) {
            if (node_count >= node_limit) {
                result = 9;
            } else {
                ++node_count;
                fill_room_node(slot, c, n, m, r);
                bool all_fixed = true;
                for (int i = 0; i < n && all_fixed; ++i) {
                    if (box_squares_b[i] != 0 && fixed_start_box[box_squares_b[i]] == 0) all_fixed = false;
                }
                if (all_fixed) {
                    solution_node = slot;
                    result = 8;
                } else {
                    room_push(slot, 58 - m);
                }
            }
        }
        lift_state_boxes();
        return result;
    }

    flood(reach_map, q);
    for (int i = 0; i < n; ++i) {
        if (i == r->moved_box) continue;
        const int e = box_squares_b[i];
        if (e == 0 || !touches(e, reach_map)) continue;
        const int count = box_pull_reach(search_map_b, pull_sides, e, q, pull_squares, pull_links);
        search_map_b[e] = MAP_FREE;
        for (int x = 1; x < count; ++x) {
            const int h = pull_squares[x];
            if (square_box_mask_b[h] == 0) continue;
            box_squares_b[i] = h;
            // The assignment test only holds while every box is in the state.
            if (k == n && square_box_mask_b[h] != square_box_mask_b[e] &&
                boxes_goals_matchable(square_box_mask_b, n) == 0)
                continue;
            search_map_b[h] = MAP_BOX;
            const int u = flood(child_reach, pull_links[x]);
            SearchNode* slot = find_partial_node(u, k);
            if (slot->player == 0) {
                if (node_count >= node_limit) {
                    search_map_b[h] = MAP_FREE;
                    box_squares_b[i] = e;
                    search_map_b[e] = MAP_BOX;
                    lift_state_boxes();
                    return 9;
                }
                ++node_count;
                fill_room_node(slot, u, i, k, r);
                room_push(slot, k == n ? room_priority(u) : 58 - k);
            }
            search_map_b[h] = MAP_FREE;
        }
        box_squares_b[i] = e;
        search_map_b[e] = MAP_BOX;
    }
    lift_state_boxes();
    return 2;
}

int build_plan() {
    const int n = box_count_b;
    const SearchNode* p = solution_node;
    bool empty = true;
    for (int i = 0; i < n && empty; ++i) empty = p->boxes[i] == 0;
    // A state with every box taken out says nothing about the room.
    if (empty) p = p->parent;
    plan_length = 0;
    for (; p != nullptr; p = p->parent) {
        if (plan_length == MAX_PLAN_ENTRIES) return 9;
        PlanEntry& e = plan[plan_length++];
        for (int i = 0; i < n; ++i) e.boxes[i] = p->boxes[i];
        for (int i = n; i < MAX_BOXES_B; ++i) e.boxes[i] = 0;
        e.player = p->player;
        e.present = p->tag;
    }
    return 8;
}

// ---------------------------------------------------------------------------
// Driver

namespace {

int unpack_and_stage() {
    const int n = box_count_b;
    fill_fixed_start_boxes();
    mark_room_exits();
    measure_room();
    reset_node_store();

    // Root: the solved position with the player in the end region.
    clear_search_map();
    for (int j = 0; j < n; ++j) box_squares_b[j] = goal_squares_b[j];
    put_state_boxes();
    const int c = flood(reach_map, analysis::final_region_seeds[0]);
    ++node_count;
    SearchNode* root = find_partial_node(c, n);
    fill_room_node(root, c, n, n, nullptr);
    room_push(root, room_priority(c));
    lift_state_boxes();

    solution_node = nullptr;
    if (run::stop_flag.load(std::memory_order_relaxed) != 0) return STATUS_TIME_UP;
    for (;;) {
        if (run::deadline_reached()) return STATUS_TIME_UP;
        SearchNode* r = room_pop();
        if (r == nullptr) return STATUS_NO_SOLUTION;
        const int result = unpack_expand(r);
        if (result == 8) break;
        if (result != 2) return result;
        if (run::stop_flag.load(std::memory_order_relaxed) != 0) return STATUS_TIME_UP;
    }
    if (build_plan() != 8) return STATUS_NO_SOLUTION;
    return run_stages();
}

}  // namespace

int goal_room_search() {
    if (run::arena_ready != 1) return STATUS_NO_SOLUTION;
    for (int s = 0; s < cell_count; ++s) replay_map_b[s] = obstacle_map[s];
    replay_player_b = player_square;
    box_move_count = 0;
    plan_length = 0;
    stage_count = 0;
    goal_room_nodes = 0;

    const int n = box_count_b;
    // Every box frozen on its goal: the start is the solution.
    if (n == 0) return STATUS_SOLVED;
    if (n > MAX_BOXES_B || analysis::final_region_count < 1) return STATUS_NO_SOLUTION;

    const int result = unpack_and_stage();

    // Leave the working board as the preparation made it (walls and start boxes),
    // so that the level can be searched again without preparing it anew.
    clear_search_map();
    for (int j = 0; j < n; ++j) box_squares_b[j] = start_box_squares_b[j];
    put_state_boxes();
    return result;
}

}  // namespace search_b

// The goal-room search's stages: forward searches over pushes that bring the
// position from plan state to plan state, and the plan's tail.

#include <cstring>

#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Walls of search_map_b plus a box on every non-zero square of `boxes`, on stage_board.
void ThreadB::build_entry_board(const int16_t* boxes) {
    for (int s = 0; s < grid.cells; ++s) stage_board[s] = search_map_b[s] & MAP_WALL;
    for (int i = 0; i < box_count_b; ++i) {
        if (boxes[i] != 0) stage_board[boxes[i]] = MAP_BOX;
    }
}

namespace {

// Selection sort of `squares` by `keys`, ascending: each position takes the
// first of the smallest keys after it when that key is smaller than its own.
void selection_sort(int32_t* squares, int32_t* keys, int count) {
    for (int i = 0; i < count - 1; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j) {
            if (best == i ? keys[j] < keys[i] : keys[j] < keys[best]) best = j;
        }
        if (best != i) {
            const int32_t k = keys[i], s = squares[i];
            keys[i] = keys[best];
            squares[i] = squares[best];
            keys[best] = k;
            squares[best] = s;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Stage setup

void ThreadB::order_stage_squares(const PlanEntry& e) {
    int32_t* const work_board = stage_board;
    int32_t listed[MAX_BOXES_B];
    int32_t keys[MAX_BOXES_B];
    int count = 0;
    for (int i = 0; i < box_count_b; ++i) {
        const int s = e.boxes[i];
        if (s == 0 || delivered[s] != 0) continue;
        listed[count] = s;
        keys[count] = goal_map[s] != 0 ? 1 : room_distance[s] + 1;
        ++count;
    }
    selection_sort(listed, keys, count);

    for (int s = 0; s < grid.cells; ++s) {
        work_board[s] = (search_map_b[s] & MAP_WALL) != 0 ? MAP_WALL : delivered[s] != 0 ? MAP_BOX : MAP_FREE;
    }
    for (int i = 0; i < count; ++i) work_board[listed[i]] = MAP_BOX;

    // Boxes in the order in which they can be pulled out of the room: the first
    // one pulled out is the last one the stage has to bring in.
    int placed = 0;
    while (placed < count) {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i) {
            const int b = listed[i];
            if (work_board[b] != MAP_BOX) continue;
            const int n = box_pull_reach(grid, work_board, move_sides, b, e.player, move_squares, move_links);
            for (int x = 1; x < n; ++x) {
                if (room_exit[move_squares[x]] != 0) {
                    found = b;
                    break;
                }
            }
        }
        if (found < 0) break;
        stage_squares[placed++] = found;
        work_board[found] = MAP_FREE;
    }
    stage_square_count = placed;
}

void ThreadB::setup_stage() {
    int32_t* const work_board = stage_board;
    const int n = box_count_b;
    if (stage_mode == 0) {
        std::memset(delivered, 0, sizeof(int32_t) * grid.cells);
        const PlanEntry* e = &plan[plan_index];
        build_entry_board(e->boxes);
        stage_target_player = e->player;
        int c = e->present;
        if (c < n) {
            bool all_on_start = true;
            for (int s = 0; s < grid.cells && all_on_start; ++s) {
                if (work_board[s] == MAP_BOX && obstacle_map[s] != MAP_BOX) all_on_start = false;
            }
            // Boxes that never left their start squares: nothing to search for.
            if (all_on_start) {
                for (int i = 0; i < n; ++i) {
                    if (e->boxes[i] != 0) delivered[e->boxes[i]] = 1;
                }
                ++plan_index;
                e = &plan[plan_index];
                stage_target_player = e->player;
                c = e->present;
            }
        }
        order_stage_squares(*e);
        stage_mode = c < n ? 1 : 2;
        ++plan_index;
        return;
    }

    for (int j = 0; j < stage_square_count; ++j) delivered[stage_squares[j]] = 1;
    const PlanEntry& e = plan[plan_index];
    build_entry_board(e.boxes);
    int d = 0;
    for (int s = 0; s < grid.cells; ++s) d += delivered[s];
    stage_target_player = e.player;
    const int c = e.present;
    if (d == c) {
        // The same number of boxes: one delivered box moves to the entry's new square.
        int s_new = -1, e_old = -1;
        for (int s = 0; s < grid.cells; ++s) {
            if (delivered[s] == 0 && work_board[s] == MAP_BOX) s_new = s;
            if (delivered[s] != 0 && work_board[s] != MAP_BOX) e_old = s;
        }
        if (s_new >= 0 && e_old >= 0) {
            stage_squares[0] = s_new;
            stage_square_count = 1;
            delivered[e_old] = 0;
        } else {
            // The entry holds the delivered boxes: only the player's region changes.
            stage_square_count = 0;
        }
    } else {
        order_stage_squares(e);
    }
    stage_mode = c < n ? 1 : 2;
    ++plan_index;
}

void ThreadB::build_stage_map() {
    for (int s = 0; s < grid.cells; ++s) stage_map[s] = goal_map[s] + (search_map_b[s] & MAP_WALL);
    flood(stage_map, node_reach, final_region_seeds[0]);
    for (int s = 0; s < grid.cells; ++s) {
        if (node_reach[s] != 0) stage_map[s] += 2;
    }
    for (int j = 0; j < stage_square_count; ++j) stage_map[stage_squares[j]] = 3;
}

// ---------------------------------------------------------------------------
// Stage search

int ThreadB::stage_priority(int p) {
    int filled = 0;
    for (int j = stage_square_count - 1; j >= 0; --j) {
        const int s = stage_squares[j];
        if (search_map_b[s] != MAP_BOX) break;
        // A stray box next to the square may still have to pass it.
        bool crowded = false;
        for (int k = 0; k < 8 && !crowded; ++k) {
            const int a = s + grid.ring_offset[k];
            crowded = search_map_b[a] == MAP_BOX && delivered[a] == 0 && stage_map[a] != 3;
        }
        if (crowded) break;
        ++filled;
    }
    const int r = region_score(p, stage_label_map);
    if (filled == stage_square_count && stage_label_map[stage_target_player] == 1) return STAGE_DONE_PRIORITY;
    return filled + r;
}

void ThreadB::sort_boxes_by_distance(int t) {
    if (t != distance_target) {
        for (int s = 0; s < grid.cells; ++s) stage_board[s] = search_map_b[s] & MAP_WALL;
        distance_fill(grid, stage_board, target_distance, t);
        distance_target = t;
    }
    int32_t keys[MAX_BOXES_B];
    for (int i = 0; i < box_count_b; ++i) keys[i] = target_distance[box_squares_b[i]];
    selection_sort(box_squares_b, keys, box_count_b);
}

Step ThreadB::expand_stage() {
    const int n = box_count_b;
    SearchNode* r = room_pop();
    if (r == nullptr) return Step::QueueEmpty;
    for (int i = 0; i < n; ++i) box_squares_b[i] = r->boxes[i];
    put_state_boxes();
    const int p = r->player;

    // Stage squares filled from the deepest one on stay as they are; the first
    // empty one is the target.
    int open = stage_square_count - 1;
    while (open >= 0 && search_map_b[stage_squares[open]] == MAP_BOX) --open;
    const int target = open >= 0 ? stage_squares[open] : -1;
    // With every stage square filled there is no target: the stored order stays.
    if (target >= 0) sort_boxes_by_distance(target);
    flood(search_map_b, node_reach, p);
    // The box that made this node already had all its moves generated; it is
    // known by its square, since the sort may have moved its index.
    const int made_by = r->moved_box < n ? r->boxes[r->moved_box] : -1;

    for (int i = 0; i < n; ++i) {
        const int c = box_squares_b[i];
        if (c == made_by || delivered[c] != 0) continue;
        bool locked = false;
        for (int j = open + 1; j < stage_square_count && !locked; ++j) locked = stage_squares[j] == c;
        if (locked || !touches(c, node_reach)) continue;
        const int count = box_push_reach(grid, search_map_b, move_sides, c, p, move_squares, move_links);
        search_map_b[c] = MAP_FREE;
        for (int x = 1; x < count; ++x) {
            const int f = move_squares[x];
            const int g = move_links[x];
            // A box from an ordinary square stops on no goal but the stage's own.
            if (stage_map[c] == 0 && stage_map[f] == 1) continue;
            box_squares_b[i] = f;
            search_map_b[f] = MAP_BOX;
            bool keep = (f == target || check_frozen_box(grid, search_map_b, f) == 0) &&
                        (square_goal_mask_b[f] == square_goal_mask_b[c] ||
                         boxes_goals_matchable(square_goal_mask_b, box_squares_b, n) != 0);
            int u = 0;
            if (keep) {
                u = flood(search_map_b, stage_child_reach, g);
                keep = cluster_test_b(f, g, stage_child_reach) != 1;
            }
            if (keep) {
                SearchNode* slot = find_partial_node(u, n);
                if (slot->player == 0) {
                    if (node_count >= node_limit) {
                        search_map_b[f] = MAP_FREE;
                        box_squares_b[i] = c;
                        search_map_b[c] = MAP_BOX;
                        lift_state_boxes();
                        return Step::NodeLimit;
                    }
                    ++node_count;
                    fill_room_node(slot, u, i, n, r);
                    const int b = stage_priority(u);
                    // The position stays on search_map_b for the next stage.
                    if (b == STAGE_DONE_PRIORITY) {
                        solution_node = slot;
                        return Step::Solved;
                    }
                    room_push(slot, b);
                }
            }
            search_map_b[f] = MAP_FREE;
        }
        box_squares_b[i] = c;
        search_map_b[c] = MAP_BOX;
    }
    lift_state_boxes();
    return Step::Expanded;
}

int ThreadB::record_stage_path(const SearchNode* m) {
    int length = 0;
    for (const SearchNode* x = m; x != nullptr && x->parent != nullptr; x = x->parent) {
        if (length == MAX_BOX_MOVES) return 0;
        stage_chain[length++] = x;
    }
    for (int i = length - 1; i >= 0; --i) {
        const SearchNode* x = stage_chain[i];
        build_entry_board(x->boxes);
        int to = 0, from = 0;
        const int found = box_move_off_replay(stage_board, &to, &from);
        if (found < 0) return 0;
        // The box travelled a loop back to its square; only the player's region changed.
        if (found == 0) to = from = x->boxes[x->moved_box];
        if (!append_box_move(to, x->player, from)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Stage loop and the plan's tail

Outcome ThreadB::run_plan_tail() {
    int32_t* const work_board = stage_board;
    int q = replay_player_b;
    // Nothing recorded yet: the player still stands where the level starts,
    // which the analysis may have walled.
    if (search_map_b[q] == MAP_WALL) q = start_square_b(stage_child_reach, move_squares);
    for (int k = plan_index; k < plan_length; ++k) {
        const PlanEntry& e = plan[k];
        build_entry_board(e.boxes);
        const int target_player = e.player;
        int to = 0, from = 0;
        const int found = box_move_off_replay(work_board, &to, &from);
        if (found < 0) return Outcome::NoSolution;
        if (found == 0) {
            // Same boxes, another region: a box pushed round a loop back to its
            // square lets the player over.
            flood(work_board, node_reach, target_player);
            int loop_box = -1;
            for (int i = 0; i < box_count_b && loop_box < 0; ++i) {
                const int b = e.boxes[i];
                const int count = box_push_reach(grid, work_board, move_sides, b, q, move_squares, move_links);
                for (int x = 1; x < count; ++x) {
                    if (move_squares[x] == b && node_reach[move_links[x]] != 0) {
                        loop_box = b;
                        break;
                    }
                }
            }
            if (loop_box < 0) return Outcome::NoSolution;
            to = from = loop_box;
        }
        if (!append_box_move(to, target_player, from)) return Outcome::NoSolution;
        q = target_player;
    }
    return Outcome::Solved;
}

Outcome ThreadB::run_stages() {
    const int n = box_count_b;
    distance_target = -1;
    reset_node_store();
    for (int s = 0; s < grid.cells; ++s) search_map_b[s] &= MAP_WALL;
    for (int j = 0; j < n; ++j) box_squares_b[j] = start_box_squares_b[j];
    put_state_boxes();
    int u = flood(search_map_b, node_reach, start_square_b(stage_child_reach, move_squares));

    SearchNode* root = find_partial_node(u, n);
    fill_room_node(root, u, n, n, nullptr);
    plan_index = 0;
    stage_mode = 0;

    for (;;) {
        ++node_count;
        ++stage_count;
        setup_stage();
        build_stage_map();
        solution_node = nullptr;
        const int b = stage_priority(u);
        Step r;
        if (b == STAGE_DONE_PRIORITY) {
            // The stage's start already completes it; its boxes stay on the board.
            solution_node = root;
            r = Step::Solved;
        } else {
            room_push(root, b);
            lift_state_boxes();
            do {
                if (room_must_stop()) return Outcome::TimeUp;
                r = expand_stage();
            } while (r == Step::Expanded);
        }
        // A stage that ran dry or met the node limit has no solution.
        if (r != Step::Solved) return Outcome::NoSolution;
        if (!record_stage_path(solution_node)) return Outcome::NoSolution;
        if (stage_mode == 2 || plan_index >= plan_length) break;

        // The next stage starts from the position reached, which is still on
        // search_map_b and in box_squares_b; its player is read before the
        // reset empties the table that holds it.
        const int reached_player = solution_node->player;
        reset_node_store();
        root = find_partial_node(reached_player, n);
        fill_room_node(root, reached_player, n, n, nullptr);
        u = reached_player;
    }

    if (plan_index >= plan_length) return Outcome::Solved;
    return run_plan_tail();
}

}  // namespace search_b

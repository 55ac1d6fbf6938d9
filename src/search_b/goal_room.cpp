/*
 * Works out how a goal room was filled by running the game backwards from the solved position.
 * goal_room_search checks the preconditions and resets the replay state, then unpack_and_stage
 * builds the room tables, seeds a priority search with the solved position and expands nodes until
 * the boxes left are all fixed start boxes. Each node lists box squares, with 0 for a box already
 * taken out of the room. build_plan turns the parent chain into plan entries for run_stages. The
 * steps share search_map_b and box_squares_b, which must agree, so each expansion puts its boxes
 * on the map and lifts them again before returning.
 */
#include "search_b/goal_room.h"

#include <cstring>

#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

// Floods the player's region from `from` on `board` into `reach` (cleared
// first); the normalized square.
int ThreadB::flood(const int32_t* board, int32_t* reach, int from) const {
    std::memset(reach, 0, sizeof(int32_t) * grid.cells);
    return reach_fill(grid, board, reach, from);
}

// Boxes block the flood, so a box square is never marked itself; the player can get at the box
// when one of its four neighbours is marked.
bool ThreadB::touches(int s, const int32_t* reach) const {
    for (int d = 0; d < 4; ++d) {
        if (reach[s + grid.dir_offset[d]] != 0) return true;
    }
    return false;
}

// Walls only: boxes (2) and any marks a table computation left behind go.
void ThreadB::clear_search_map() {
    for (int s = 0; s < grid.cells; ++s) search_map_b[s] &= MAP_WALL;
}

// ---------------------------------------------------------------------------
// Shared helpers

void ThreadB::put_state_boxes() {
    // Square 0 stands for a box already taken out, so it must not be written to the map.
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) search_map_b[box_squares_b[i]] = MAP_BOX;
    }
}

// Clears only the squares now in box_squares_b, so it has to run before that list is replaced;
// otherwise boxes of the old state stay on the map.
void ThreadB::lift_state_boxes() {
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) search_map_b[box_squares_b[i]] = MAP_FREE;
    }
}

// The number of boxes still present is passed as the node's tag; unpack_expand and build_plan read
// it back from there.
void ThreadB::fill_room_node(SearchNode* slot, int player, int moved, int present, SearchNode* parent) {
    fill_node(slot, player, moved, present, parent);
    ++goal_room_nodes;
}

// The room search borrows forward_queue but keeps its own top in goal_room_top, so the top is
// loaded before each queue call and saved after it. room_pop does the same, and a call that
// skipped either half would work from a stale top.
void ThreadB::room_push(SearchNode* node, int priority) {
    forward_queue.top = goal_room_top;
    queue_push(&forward_queue, node, priority);
    goal_room_top = forward_queue.top;
}

SearchNode* ThreadB::room_pop() {
    forward_queue.top = goal_room_top;
    SearchNode* node = queue_pop(&forward_queue);
    goal_room_top = forward_queue.top;
    return node;
}

bool ThreadB::room_must_stop() const {
    return run::must_stop_at_deadline();
}

// Rates how little the boxes split the floor: 4 when all free squares are in the player's region,
// one less for each other region, and 0 from four others on. Two cut-off regions give 2. The boxes
// of the state must be on search_map_b.
int ThreadB::region_score(int p, int32_t* label) const {
    std::memset(label, 0, sizeof(int32_t) * grid.cells);
    label_area(grid, search_map_b, label, p, 1);
    int others = 0;
    // Five other regions already give the lowest score; the count stops there.
    for (int s = 0; s < grid.cells && others <= 4; ++s) {
        if (search_map_b[s] == MAP_FREE && label[s] == 0) {
            ++others;
            label_area(grid, search_map_b, label, s, others + 1);
        }
    }
    return others <= 4 ? 4 - others : 0;
}

// ---------------------------------------------------------------------------
// Room tables

void ThreadB::fill_fixed_start_boxes() {
    // A start box is fixed when walls and square_box_mask_b rule out a push onto its square from
    // all four sides. A box found there in the backward search must therefore have stood there
    // from the start. Other boxes are ignored here. For example, with s = 50 and offset 1 the box
    // would come from 51 and the player from 52, so a wall on either rules that side out.
    std::memset(fixed_start_box, 0, sizeof(int32_t) * grid.cells);
    for (int j = 0; j < box_count_b; ++j) {
        const int s = start_box_squares_b[j];
        bool fixed = true;
        for (int d = 0; d < 4 && fixed; ++d) {
            const int a = s + grid.dir_offset[d];
            // A push onto s comes from a with the player on the square beyond it.
            if (search_map_b[a] == MAP_WALL || square_box_mask_b[a] == 0) continue;
            if (search_map_b[a + grid.dir_offset[d]] == MAP_WALL) continue;
            fixed = false;
        }
        if (fixed) fixed_start_box[s] = 1;
    }
}

void ThreadB::mark_room_exits() {
    // Goals hold boxes, the start boxes are absent, and the end region blocks
    // both box and player: a pull from the outside side of a room box shows
    // where the boxes of the room can leave it.
    int32_t* const work_board = room_board;
    for (int s = 0; s < grid.cells; ++s) {
        work_board[s] = (search_map_b[s] & MAP_WALL) != 0 ? MAP_WALL : goal_map[s] != 0 ? MAP_BOX : MAP_FREE;
    }
    std::memset(reach_map, 0, sizeof(int32_t) * grid.cells);
    reach_fill(grid, work_board, reach_map, final_region_seeds[0]);
    // Adding the marks makes the end region's squares differ from MAP_FREE, so the loop below also
    // passes over them as player squares.
    for (int s = 0; s < grid.cells; ++s) work_board[s] += reach_map[s];

    std::memset(room_exit, 0, sizeof(int32_t) * grid.cells);
    for (int j = 0; j < box_count_b; ++j) {
        const int g = goal_squares_b[j];
        for (int d = 0; d < 4; ++d) {
            const int e = g + grid.dir_offset[d];
            if (work_board[e] != MAP_FREE || room_exit[e] != 0) continue;
            if (box_pull_reach_count(grid, work_board, pull_sides, g, e) == 0) continue;
            int reached = 0;
            for (int s = 0; s < grid.cells; ++s) {
                if (pull_sides[s] != 0) ++reached;
            }
            // The count is taken before g is cleared, so a mark on g counts too. A pull area of
            // four squares or fewer is not accepted as a way out, and a larger one must also
            // contain the square of a start box.
            if (reached <= 4) continue;
            pull_sides[g] = 0;
            bool start_box_reached = false;
            for (int s = 0; s < grid.cells && !start_box_reached; ++s) {
                if (pull_sides[s] != 0 && search_map_b[s] == MAP_BOX) start_box_reached = true;
            }
            if (!start_box_reached) continue;
            for (int s = 0; s < grid.cells; ++s) {
                if (pull_sides[s] != 0) room_exit[s] = 1;
            }
        }
    }
}

void ThreadB::measure_room() {
    for (int s = 0; s < grid.cells; ++s) search_map_b[s] = (search_map_b[s] & MAP_WALL) | goal_map[s];
    std::memset(reach_map, 0, sizeof(int32_t) * grid.cells);
    reach_fill(grid, search_map_b, reach_map, final_region_seeds[0]);
    for (int s = 0; s < grid.cells; ++s) {
        search_map_b[s] += reach_map[s];
        // The full region has just been added to search_map_b; from here on reach_map keeps only
        // squares with a nonzero box mask, so the distances run over those alone.
        if (square_box_mask_b[s] == 0) reach_map[s] = 0;
    }

    // Breadth-first distances from the goals: squares next to a goal get 1 and 0 means not
    // visited. A square is queued only when its distance is first set, so the queue cannot outgrow
    // MAX_CELLS.
    std::memset(room_distance, 0, sizeof(int32_t) * grid.cells);
    int32_t queue[MAX_CELLS];
    int head = 0, tail = 0;
    for (int j = 0; j < box_count_b; ++j) {
        const int g = goal_squares_b[j];
        for (int d = 0; d < 4; ++d) {
            const int a = g + grid.dir_offset[d];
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
            const int a = s + grid.dir_offset[d];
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

int ThreadB::room_priority(int p) {
    // Adds the scaled distance of the boxes from the goals, capped at 26, to the region score, so
    // the result is at most 30. With a largest distance of 11 and 4 boxes the weight is 44 / 11 /
    // 4 = 1, so a distance sum of 20 counts 20 and a sum of 30 counts 26.
    int sum = 0;
    for (int i = 0; i < box_count_b; ++i) {
        if (box_squares_b[i] != 0) sum += room_distance[box_squares_b[i]];
    }
    int e = static_cast<int>(static_cast<double>(sum) * room_weight + 0.5);
    if (e >= 27) e = 26;
    return e + region_score(p, room_label_map);
}

// Takes out every box that can be pulled to a room exit and returns how many of the k boxes
// remain. Sweeps repeat until one removes nothing, because a removal can open the way to a box
// passed over earlier. Removed boxes leave both the map and box_squares_b.
int ThreadB::take_out_boxes(int p, int k) {
    int a = flood(search_map_b, reach_map, p);
    bool took_out = true;
    while (k != 0 && took_out) {
        took_out = false;
        for (int i = 0; i < box_count_b; ++i) {
            const int b = box_squares_b[i];
            if (b == 0 || !touches(b, reach_map)) continue;
            const int count = box_pull_reach(grid, search_map_b, pull_sides, b, a, pull_squares, pull_links);
            bool leaves = false;
            for (int e = 0; e < count && !leaves; ++e) leaves = room_exit[pull_squares[e]] != 0;
            if (!leaves) continue;
            search_map_b[b] = MAP_FREE;
            box_squares_b[i] = 0;
            // The flood is renewed at once so that the later boxes of this sweep already profit
            // from the freed square.
            a = flood(search_map_b, reach_map, a);
            --k;
            took_out = true;
        }
    }
    return k;
}

// Expands one node in one of two ways. If boxes can leave the room, the only child is the state
// without them; otherwise each reachable box is pulled to each square it can get to. Success is
// tested only in the first case.
Step ThreadB::unpack_expand(SearchNode* r) {
    const int n = box_count_b;
    for (int i = 0; i < n; ++i) box_squares_b[i] = r->boxes[i];
    put_state_boxes();
    const int k = r->tag;
    const int q = r->player;

    const int m = take_out_boxes(q, k);
    if (m < k) {
        const int c = flood(search_map_b, reach_map, q);
        SearchNode* slot = find_partial_node(c, m);
        Step result = Step::Expanded;
        if (slot->player == 0) {
            if (node_count >= node_limit) {
                result = Step::NodeLimit;
            } else {
                ++node_count;
                fill_room_node(slot, c, n, m, r);
                // With no box left nothing fails this test, so an emptied room counts as solved
                // too.
                bool all_fixed = true;
                for (int i = 0; i < n && all_fixed; ++i) {
                    if (box_squares_b[i] != 0 && fixed_start_box[box_squares_b[i]] == 0) all_fixed = false;
                }
                if (all_fixed) {
                    solution_node = slot;
                    result = Step::Solved;
                } else {
                    room_push(slot, 58 - m);
                }
            }
        }
        lift_state_boxes();
        return result;
    }

    flood(search_map_b, reach_map, q);
    for (int i = 0; i < n; ++i) {
        // The parent already tried this box on the squares of its pull reach, so moving it again
        // would only repeat siblings. A node made by taking boxes out has moved_box equal to n,
        // which skips none.
        if (i == r->moved_box) continue;
        const int e = box_squares_b[i];
        if (e == 0 || !touches(e, reach_map)) continue;
        const int count = box_pull_reach(grid, search_map_b, pull_sides, e, q, pull_squares, pull_links);
        search_map_b[e] = MAP_FREE;
        for (int x = 1; x < count; ++x) {
            const int h = pull_squares[x];
            if (square_box_mask_b[h] == 0) continue;
            // Set before the tests because the matching and the node lookup work on box_squares_b.
            // The matching is repeated only when the box mask changes, since equal masks leave the
            // assignment as it was.
            box_squares_b[i] = h;
            // The assignment test only holds while every box is in the state.
            if (k == n && square_box_mask_b[h] != square_box_mask_b[e] &&
                boxes_goals_matchable(square_box_mask_b, box_squares_b, n) == 0)
                continue;
            search_map_b[h] = MAP_BOX;
            // The child's flood goes into a separate map because reach_map, the region of r, is
            // still needed to test the remaining boxes.
            const int u = flood(search_map_b, room_child_reach, pull_links[x]);
            SearchNode* slot = find_partial_node(u, k);
            if (slot->player == 0) {
                if (node_count >= node_limit) {
                    search_map_b[h] = MAP_FREE;
                    box_squares_b[i] = e;
                    search_map_b[e] = MAP_BOX;
                    lift_state_boxes();
                    return Step::NodeLimit;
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
    return Step::Expanded;
}

// Follows the parents from the solution node, so plan[0] is the state furthest unpacked and the
// last entry is the solved position. Returns false when the chain is longer than MAX_PLAN_ENTRIES.
bool ThreadB::build_plan() {
    const int n = box_count_b;
    const SearchNode* p = solution_node;
    bool empty = true;
    for (int i = 0; i < n && empty; ++i) empty = p->boxes[i] == 0;
    // A state with every box taken out says nothing about the room.
    if (empty) p = p->parent;
    plan_length = 0;
    for (; p != nullptr; p = p->parent) {
        if (plan_length == MAX_PLAN_ENTRIES) return false;
        PlanEntry& e = plan[plan_length++];
        for (int i = 0; i < n; ++i) e.boxes[i] = p->boxes[i];
        for (int i = n; i < MAX_BOXES_B; ++i) e.boxes[i] = 0;
        e.player = p->player;
        e.present = p->tag;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Driver

Outcome ThreadB::unpack_and_stage() {
    const int n = box_count_b;
    // The order matters: mark_room_exits looks for the start boxes on search_map_b, and
    // measure_room then overwrites them with the goals.
    fill_fixed_start_boxes();
    mark_room_exits();
    measure_room();
    reset_node_store();

    // Root: the solved position with the player in the end region.
    clear_search_map();
    for (int j = 0; j < n; ++j) box_squares_b[j] = goal_squares_b[j];
    put_state_boxes();
    const int c = flood(search_map_b, reach_map, final_region_seeds[0]);
    ++node_count;
    SearchNode* root = find_partial_node(c, n);
    fill_room_node(root, c, n, n, nullptr);
    room_push(root, room_priority(c));
    lift_state_boxes();

    solution_node = nullptr;
    if (run::stop_flag.load(std::memory_order_relaxed) != 0) return Outcome::TimeUp;
    for (;;) {
        if (run::deadline_reached()) return Outcome::TimeUp;
        SearchNode* r = room_pop();
        if (r == nullptr) return Outcome::NoSolution;
        const Step result = unpack_expand(r);
        if (result == Step::Solved) break;
        if (result != Step::Expanded) return Outcome::NoSolution;
        if (run::stop_flag.load(std::memory_order_relaxed) != 0) return Outcome::TimeUp;
    }
    if (!build_plan()) return Outcome::NoSolution;
    return run_stages();
}

Outcome ThreadB::goal_room_search() {
    if (arena_b == nullptr) return Outcome::NoSolution;
    for (int s = 0; s < grid.cells; ++s) replay_map_b[s] = obstacle_map[s];
    replay_player_b = player_square;
    box_move_count = 0;
    plan_length = 0;
    stage_count = 0;
    goal_room_nodes = 0;

    const int n = box_count_b;
    // Every box frozen on its goal: the start is the solution.
    if (n == 0) return Outcome::Solved;
    // The tables and the root flood start from final_region_seeds[0], so at least one end region
    // is required.
    if (n > MAX_BOXES_B || final_region_count < 1) return Outcome::NoSolution;

    const Outcome result = unpack_and_stage();

    // Leave the working board as the preparation made it (walls and start boxes),
    // so that the level can be searched again without preparing it anew.
    clear_search_map();
    for (int j = 0; j < n; ++j) box_squares_b[j] = start_box_squares_b[j];
    put_state_boxes();
    return result;
}

}  // namespace search_b

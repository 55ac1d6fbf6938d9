#include "search_b/thread_b.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "board/board_utils.h"

namespace search_b {

int status_code(Outcome o) {
    switch (o) {
        case Outcome::Solved: return board::STATUS_SOLVED;
        case Outcome::Unsolvable: return board::STATUS_UNSOLVABLE;
        case Outcome::TimeUp: return board::STATUS_TIME_UP;
        case Outcome::TooManyBoxes: return board::STATUS_TOO_MANY_BOXES;
        case Outcome::NoSolution: break;
    }
    return board::STATUS_NO_SOLUTION;
}

void* ThreadB::operator new(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void ThreadB::operator delete(void* p, std::size_t bytes) {
    munmap(p, bytes);
}

std::unique_ptr<ThreadB> ThreadB::create(unsigned char* arena, const StoreSize& size) {
    // Its pages arrive zero from the system: every table reads zero, as the
    // searches expect of a table they have not written yet, and only the
    // member initializers touch a page (as the arena's records start their
    // lifetime over zero bytes). Zeroing the object by value-initialization
    // would make all of its megabytes resident at once.
    std::unique_ptr<ThreadB> b(new ThreadB);
    b->arena_b = arena;
    b->store = size;
    b->entry_node_mask = (1u << size.entry_node_bits) - 1;
    b->node_limit = size.node_limit;
    for (int i = 0; i < 2; ++i) b->b_region[i] = arena != nullptr ? arena + REGION_OFFSET[i] : nullptr;
    b->grid.goal_map = b->goal_map;
    b->cluster_used_b.slot = b->cluster_used_slots_b;
    b->cluster_b.used = &b->cluster_used_b;
    b->cluster_b.grid = &b->grid;
    return b;
}

void ThreadB::take_position(const board::Level& level, const int32_t* map, const int32_t* boxes, int count) {
    prepared_copy = level;
    grid = board::make_grid(level.board_width, level.board_height, goal_map);
    std::memcpy(goal_map, level.goal_map, sizeof(int32_t) * static_cast<size_t>(level.cell_count));
    std::memcpy(search_map_b, map, sizeof(search_map_b));
    std::memcpy(box_squares_b, boxes, sizeof(int32_t) * static_cast<size_t>(count));
    box_count_b = count;
    // A tool that takes one drawn position after another, each of its own
    // geometry, would have the memo emptied whole for every test (a new
    // geometry clears it) and meet no split twice: it tests without it.
    cluster_b.memo = nullptr;
}

void ThreadB::set_up_level(const board::Level& level) {
    prepared_copy = level;
    const int cells = level.cell_count;
    grid = board::make_grid(level.board_width, level.board_height, goal_map);
    std::memcpy(goal_map, level.goal_map, sizeof(int32_t) * cells);
    // The memo's splits read the goals, which the walls do not tell apart.
    cluster_b.memo = &cluster_memo_b;
    cluster_memo_b.forget();
    std::memcpy(obstacle_map, level.obstacle_map, sizeof(int32_t) * cells);
    player_square = level.player_square;
    starts_solved = level.starts_solved;
    for (int s = 0; s < cells; ++s) {
        search_map_b[s] = level.search_map[s];
        square_box_mask_b[s] = static_cast<int32_t>(level.square_box_mask[s] & 0xffffffffu);
        square_goal_mask_b[s] = static_cast<int32_t>(level.square_goal_mask[s] & 0xffffffffu);
    }
    const int boxes = level.box_count;
    box_count_b = boxes;
    for (int i = 0; i < boxes && i < board::MAX_BOXES; ++i) {
        goal_squares_b[i] = level.goal_squares[i];
        box_squares_b[i] = level.box_squares[i];
        start_box_squares_b[i] = level.box_squares[i];
    }
    final_region_count = level.final_region_count;
    for (int i = 0; i < final_region_count && i < board::MAX_FINAL_REGIONS; ++i) {
        final_region_seeds[i] = level.final_region_seeds[i];
    }
    stuck_region_flag = level.stuck_region_flag;
}

int ThreadB::append_box_move(int to, int player, int from) {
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

int ThreadB::box_move_off_replay(const int32_t* board, int* to, int* from) const {
    int to_count = 0, from_count = 0;
    for (int s = 0; s < grid.cells; ++s) {
        if (search_map_b[s] == board::MAP_WALL) continue;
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

void ThreadB::keep_start_position() {
    std::memcpy(start_map_b, obstacle_map, sizeof(int32_t) * grid.cells);
    start_player_b = player_square;
}

// One box move on `map` with the player on `player`: some series of pushes
// takes the box from `from` to `to` (the square listed again for a loop) and
// leaves the player in the region of `end_player`. Plays it when it does.
bool ThreadB::play_box_move(int32_t* map, int* player, int to, int end_player, int from) {
    using namespace board;
    const int cells = grid.cells;
    auto inside = [cells](int s) { return s >= 0 && s < cells; };
    if (!inside(to) || !inside(from) || !inside(end_player) || map[from] != MAP_BOX) return false;
    if (to != from && map[to] != MAP_FREE) return false;
    const int count = box_push_reach(grid, map, check_sides, from, *player, check_squares, check_links);
    map[from] = MAP_FREE;
    for (int e = 1; e < count; ++e) {
        if (check_squares[e] != to) continue;
        map[to] = MAP_BOX;
        std::memset(check_reach, 0, sizeof(int32_t) * cells);
        reach_fill(grid, map, check_reach, check_links[e]);
        if (check_reach[end_player] != 0) {
            *player = end_player;
            return true;
        }
        map[to] = MAP_FREE;
    }
    map[from] = MAP_BOX;
    return false;
}

int ThreadB::box_moves_solve_level() {
    using namespace board;
    int32_t map[MAX_CELLS];
    std::memcpy(map, start_map_b, sizeof(int32_t) * grid.cells);
    int player = start_player_b;
    for (int i = 0; i < box_move_count; ++i) {
        if (!play_box_move(map, &player, box_move_to[i], box_move_player[i], box_move_from[i])) {
            return 0;
        }
    }
    for (int s = 0; s < grid.cells; ++s) {
        if (map[s] == MAP_BOX && goal_map[s] == 0) return 0;
    }
    return 1;
}

int ThreadB::start_square_b(int32_t* seen, int32_t* queue) const {
    using namespace board;
    const int start = player_square;
    if (search_map_b[start] == MAP_FREE) return start;
    std::memset(seen, 0, sizeof(int32_t) * grid.cells);
    int head = 0, tail = 0;
    queue[tail++] = start;
    seen[start] = 1;
    while (head < tail) {
        const int s = queue[head++];
        for (int d = 0; d < 4; ++d) {
            const int t = s + grid.dir_offset[d];
            if (seen[t] != 0 || obstacle_map[t] != MAP_FREE) continue;
            if (search_map_b[t] == MAP_FREE) return t;
            seen[t] = 1;
            queue[tail++] = t;
        }
    }
    return start;
}

int ThreadB::write_solution_text() {
    solution.reset(prepared_copy);
    for (int i = 0; i < box_move_count; ++i) {
        if (!solution.move_box(box_move_to[i], box_move_player[i], box_move_from[i])) return 0;
    }
    return solution.solution_overflow == 0 && solution.replay_check() == 1 ? 1 : 0;
}

MethodB ThreadB::choose_method_b() const {
    if (box_count_b > board::MAX_BOXES_B) return METHOD_NONE;
    if (starts_solved == 0 && stuck_region_flag != 0 && final_region_count == 1)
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

// Runs one method and adds its nodes to nodes_searched_b; a solution counts
// only when its box moves pass box_moves_solve_level and the text written
// from them replays. The driver stops thread A as soon as this thread reports
// 8, so a list that the solution builder could not carry out would lose the
// level: it is checked here, while thread A still runs.
Outcome ThreadB::run_checked(MethodB method) {
    Outcome status;
    if (method == METHOD_GOAL_ROOM) {
        goal_room_mode = 1;
        status = goal_room_search();
        nodes_searched_b += goal_room_nodes;
    } else {
        goal_room_mode = 0;
        status = bidirectional_search();
        nodes_searched_b += node_count;
    }
    if (status == Outcome::Solved && (box_moves_solve_level() == 0 || write_solution_text() == 0))
        status = Outcome::NoSolution;
    return status;
}

Outcome ThreadB::run_method_b() {
    nodes_searched_b = 0;
    store_filled = false;
    const MethodB method = choose_method_b();
    if (method == METHOD_NONE) return Outcome::TooManyBoxes;
    keep_start_position();
    Outcome status = run_checked(method);
    // The goal-room search can fail quickly (no packing plan, a stage that runs
    // dry) on levels the bidirectional search solves; the time left goes to
    // that search. It leaves the working board as the preparation made it.
    if (method == METHOD_GOAL_ROOM && status == Outcome::NoSolution && !run::must_stop_at_deadline()) {
        status = run_checked(METHOD_BIDIRECTIONAL);
    }
    return status;
}

void ThreadB::run_thread_b() {
    const int status = status_code(run_method_b());
    run::status_b.store(status, std::memory_order_release);
    run::notify_status_changed();
}

}  // namespace search_b

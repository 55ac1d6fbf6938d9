#pragma once
// Search thread B: its entry point, its method choice and the solution
// handover that the orchestration replays through the solution builder.

#include <cstdint>

#include "board/board.h"

namespace search_b {

// Big enough for any solution the searches can produce; a move that still does
// not fit makes the search report 9, never 8.
constexpr int MAX_BOX_MOVES = 100000;

enum MethodB { METHOD_NONE = 0, METHOD_BIDIRECTIONAL = 1, METHOD_GOAL_ROOM = 2 };

// --- Handover (written by thread B, read by the orchestration after status_b) ---
extern int32_t box_move_count;
extern int16_t box_move_to[MAX_BOX_MOVES];
extern int16_t box_move_player[MAX_BOX_MOVES];
extern int16_t box_move_from[MAX_BOX_MOVES];
extern int32_t replay_map_b[board::MAX_CELLS];
extern int32_t replay_player_b;

extern int32_t node_count;      // nodes stored since the last reset of the node store
extern int32_t goal_room_mode;  // 1 while the goal-room search runs
// Nodes the last run of thread B stored, over every reset of its node store
// and both methods when the second one ran.
extern int64_t nodes_searched_b;

// Appends one box move to the handover and plays it on replay_map_b; 0 when it is full.
int append_box_move(int to, int player, int from);
// The box move from the position in replay_map_b to the position on `board`
// (boxes 2). Squares that are walls to the search are skipped: a box frozen on
// its goal is a wall there but a box in replay_map_b. 1 when exactly one box
// differs (to and from set), 0 when nothing differs, -1 when the difference is
// not one box move.
int box_move_off_replay(const int32_t* board, int* to, int* from);
// Plays the handover on the start position as the solution builder will:
// every box move must be a series of pushes of its box alone with the player
// walking between them and ending in the move's region, and every box must
// stand on a goal at the end. 1 when it does.
int box_moves_solve_level();
// The analysis walls dead-end corridors on the search board and moves the
// player out of one it starts in, so the start square itself may be a wall
// there. Thread B's searches start from the first square on the way out
// (breadth-first over the level's own free squares) that is free on
// search_map_b. `seen` and `queue` are the caller's scratch tables.
int start_square_b(int32_t* seen, int32_t* queue);

// The method thread B would choose for the prepared level (METHOD_NONE for 27+ boxes).
MethodB choose_method_b();
const char* method_name(MethodB m);

// Runs the chosen method on the prepared level and returns thread B's status
// (5, 7, 8, 9 or 10); the arena is touched only when a method runs. 8 only
// when the handover passed box_moves_solve_level, 9 when it did not. When the
// goal-room search ends with 9 before the deadline, the bidirectional search
// runs with the time left; nodes_searched_b counts both.
int run_method_b();
// Thread body: stores the final status in status_b and notifies the driver.
void run_thread_b();

}  // namespace search_b

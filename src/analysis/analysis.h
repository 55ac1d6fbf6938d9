#pragma once
// Static level analysis: freeze and reach primitives, analyse_level and the
// final player regions. Every call works on the level and the queue it is
// given; the solve preparation and thread A call these.

#include <cstdint>

#include "board/board.h"

namespace analysis {

constexpr int REACH_QUEUE_SIZE = 4 * board::MAX_CELLS;
constexpr int SQUARE_OPEN = 0;
constexpr int SQUARE_GATE = 1;
constexpr int SQUARE_TUNNEL = 2;
using board::MAX_FINAL_REGIONS;

// --- Reach primitives (pull_reach / push_reach / is_frozen) ---
// The states of one reach search, in discovery order. Each caller owns its
// queue, so that two searches can ask at once.
struct ReachQueue {
    int32_t square[REACH_QUEUE_SIZE];
    int32_t player_norm[REACH_QUEUE_SIZE];
    int32_t sides[REACH_QUEUE_SIZE];
    int32_t length = 0;           // states of the last reach search
    int32_t push_sides_used = 0;  // side bits of every push of the last push_reach
};

// 1 when the box on s is frozen, else 0. When `off_goal` is given, it is set
// to 1 (never cleared) as soon as a box of the frozen group stands off a goal:
// the caller's own word, so that two searches can ask at once.
int is_frozen(const board::Grid& g, int32_t* board, int s, int32_t* off_goal = nullptr);
int pull_reach(const board::Grid& g, ReachQueue& q, int32_t* board, int32_t* out, int s, int player);
int push_reach(const board::Grid& g, ReachQueue& q, int32_t* board, int32_t* out, int s, int player);

// Analyses the position `map` with the player on `player` into `level` (its
// lists, search board, goal and box sets, match matrix, square classes and the
// player's normalized start square), with `q` as the reach searches' queue.
// 1 complete, 0 unsolvable position, 8 already solved (box_count 0).
int analyse_level(board::Level& level, ReachQueue& q, const int32_t* map, int player);

// --- Final player regions ---
// Fills the level's final regions; raises stuck_region_flag (never clears it).
void find_final_regions(board::Level& level);

}  // namespace analysis

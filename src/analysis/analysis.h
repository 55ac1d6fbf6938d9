#pragma once
// Static level analysis: freeze and reach primitives, analyse_level and the
// final player regions. Outputs are process-wide; only the solve preparation
// and thread A call these.

#include <cstdint>

#include "board/board.h"

namespace analysis {

constexpr int REACH_QUEUE_SIZE = 4 * board::MAX_CELLS;
constexpr int SQUARE_OPEN = 0;
constexpr int SQUARE_GATE = 1;
constexpr int SQUARE_TUNNEL = 2;
constexpr int MAX_FINAL_REGIONS = board::MAX_FINAL_REGIONS;

// --- Reach primitives (pull_reach / push_reach / is_frozen) ---
struct ReachQueue {
    int32_t square[REACH_QUEUE_SIZE];
    int32_t player_norm[REACH_QUEUE_SIZE];
    int32_t sides[REACH_QUEUE_SIZE];
};
extern ReachQueue reach_queue;   // states of the last reach search, in discovery order
extern int32_t reach_queue_len;
extern int32_t push_sides_used;  // side bits of every push of the last push_reach

// 1 when the box on s is frozen, else 0. When `off_goal` is given, it is set
// to 1 (never cleared) as soon as a box of the frozen group stands off a goal:
// the caller's own word, so that two searches can ask at once.
int is_frozen(int32_t* board, int s, int32_t* off_goal = nullptr);
int pull_reach(int32_t* board, int32_t* out, int s, int player);
int push_reach(int32_t* board, int32_t* out, int s, int player);

// --- analyse_level outputs beyond the board model's lists ---
extern int32_t& start_player_norm;
extern int32_t (&match_matrix)[64][64];
extern int32_t (&square_class)[board::MAX_CELLS];

// 1 complete, 0 unsolvable position, 8 already solved (box_count 0).
int analyse_level(const int32_t* map, int player);

// --- Final player regions ---
extern int32_t& final_region_count;
extern int32_t (&final_region_seeds)[MAX_FINAL_REGIONS];
extern int32_t& stuck_region_flag;  // cleared for every level by the solve preparation

void find_final_regions();

}  // namespace analysis

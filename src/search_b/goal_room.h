#pragma once
// Thread B's goal-room search, for levels whose goals form one room that the
// player must end in. A backward search pulls the boxes out of the solved room
// and yields a packing plan (room states from almost empty to full); forward
// searches over pushes then bring the real position from plan state to plan
// state, one stage at a time, and the last part of the plan is handed over
// directly as box moves.

#include <cstdint>

#include "board/board.h"
#include "search_b/node_store.h"

namespace search_b {

// One state of the packing plan: the boxes at their indices (0 for a box taken
// out of the room state), the normalized player square, the boxes present.
struct PlanEntry {
    int16_t boxes[board::MAX_BOXES_B];
    int16_t player;
    int8_t present;
};

// An unpacking chain longer than this ends the search with 9.
constexpr int32_t MAX_PLAN_ENTRIES = 1000;
// Priority of a stage state that completes its stage; one above every bucket.
constexpr int STAGE_DONE_PRIORITY = 59;

// --- Room tables (goal_room_search, read by both phases) ---
extern int32_t fixed_start_box[board::MAX_CELLS];  // 1: start box no push can ever reach
extern int32_t room_exit[board::MAX_CELLS];        // 1: outer square a room box can be pulled to
extern int32_t room_distance[board::MAX_CELLS];    // steps from the goals inside the end region
extern double room_weight;                         // scale of room_priority

// --- Packing plan (written by the unpacking, read by the stages) ---
extern PlanEntry plan[MAX_PLAN_ENTRIES];
extern int32_t plan_length;

// --- Stage state (run_stages and its helpers) ---
extern int32_t plan_index;           // next plan entry to use as a stage target
extern int32_t stage_mode;           // 0 before the first stage, 1 more follow, 2 last stage
extern int32_t stage_target_player;  // normalized player square of the target entry
extern int32_t delivered[board::MAX_CELLS];  // 1: room square whose box stays put
extern int32_t stage_squares[board::MAX_BOXES_B];  // deepest square last
extern int32_t stage_square_count;
extern int32_t stage_map[board::MAX_CELLS];  // 8 wall, 1 goal, 2 end region, 3 stage square

// --- Run figures ---
extern int32_t stage_count;       // stages searched in the last run
extern int64_t goal_room_nodes;   // nodes stored over the unpacking and all stages

// 8 solved (handover filled), 9 no plan, no stage solution or a limit, 10 stopped.
int goal_room_search();

// Room tables.
void fill_fixed_start_boxes();
void mark_room_exits();
// Leaves search_map_b as walls, goals 1 and end region 1; the caller rebuilds it.
void measure_room();

// Unpacking.
int room_priority(int p);
int take_out_boxes(int p, int k);
int unpack_expand(SearchNode* r);
// Copies the unpacking path ending at solution_node into the plan; 9 when too long.
int build_plan();

// Stages.
int run_stages();
void setup_stage();
void order_stage_squares(const PlanEntry& e);
void build_stage_map();
int stage_priority(int p);
int expand_stage();
void sort_boxes_by_distance(int t);
// 1 on success, 0 when a move cannot be determined or does not fit the handover.
int record_stage_path(const SearchNode* m);
int run_plan_tail();

// --- Shared by both phases ---
// Every box of the state (non-zero entries of box_squares_b) on or off search_map_b.
void put_state_boxes();
void lift_state_boxes();
// Fills `slot` with the state in box_squares_b and logs it for the cheap reset.
void fill_room_node(SearchNode* slot, int player, int moved, int present, SearchNode* parent);
// The goal-room queue: forward_queue's buckets with goal_room_top as its top.
void room_push(SearchNode* node, int priority);
SearchNode* room_pop();
// stop_flag set, or the clock has reached the deadline.
bool room_must_stop();
// Labels the player's region from p with 1 and the other floor regions after it;
// returns 4 - k for k other regions (0 beyond four). `label` is cleared first.
int region_score(int p, int32_t* label);

}  // namespace search_b

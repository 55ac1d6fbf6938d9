/*
 * Holds a process-wide reach queue with two counters, and gives fields of board::process_level
 * second names that share its storage.
 */
#include "analysis/analysis.h"

namespace analysis {

ReachQueue reach_queue;
// Separate storage from reach_queue.length, as push_sides_used is from the queue's member: writing
// one leaves the other unchanged.
int32_t reach_queue_len = 0;
int32_t push_sides_used = 0;
int32_t& start_player_norm = board::process_level.start_player_norm;
int32_t (&match_matrix)[64][64] = board::process_level.match_matrix;
int32_t (&square_class)[board::MAX_CELLS] = board::process_level.square_class;
int32_t& final_region_count = board::process_level.final_region_count;
int32_t (&final_region_seeds)[MAX_FINAL_REGIONS] = board::process_level.final_region_seeds;
int32_t& stuck_region_flag = board::process_level.stuck_region_flag;

}  // namespace analysis

#include "analysis/analysis.h"

namespace analysis {

ReachQueue reach_queue;
int32_t reach_queue_len = 0;
int32_t push_sides_used = 0;
int32_t start_player_norm = 0;
int32_t match_matrix[64][64];
int32_t square_class[board::MAX_CELLS];
int32_t final_region_count = 0;
int32_t final_region_seeds[MAX_FINAL_REGIONS];
int32_t stuck_region_flag = 0;

}  // namespace analysis

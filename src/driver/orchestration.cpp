#include "driver/orchestration.h"
namespace driver {
int32_t level_result = 0;
int64_t elapsed_s = 0;
char level_winner = 0;
int64_t level_milliseconds = 0;
search_b::MethodB level_method_b = search_b::METHOD_NONE;
int64_t level_nodes_a = 0;
int64_t level_nodes_b = 0;
void dead_end_fill() {}
int prepare_level() { return 1; }
int solve_level() { return 0; }
}  // namespace driver

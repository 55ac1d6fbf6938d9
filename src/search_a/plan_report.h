#pragma once
// The first plan of a prepared level, made as the incremental solve makes it,
// and its lines for the inspect program.

#include <cstdint>
#include <string>

namespace search_a {

// Runs the incremental solve's planning start on the prepared level (arenas
// mapped, deadline set): the analysis again, the fixed map, the placement
// search and, when it found no target, the strict second run. The companion
// is not started. Returns the placement search's result as its status code,
// or the analysis' result when that is not 1 (no search then runs). `nodes`, when given,
// receives the nodes stored by the placement runs together.
int make_first_plan(int64_t* nodes = nullptr);
// "plan-result R", "plan-kind K", "plan-targets (r,c) sides S ..." and
// "reserved (r,c) ...", one line each.
std::string plan_lines(int result);

}  // namespace search_a

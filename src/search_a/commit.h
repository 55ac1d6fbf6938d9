#pragma once
// Target commit and re-planning: decides whether a box that the forward search
// brought onto a target may stay there, and plans the next cycle when it may.

#include <cstdint>

namespace search_a {

constexpr int32_t MAX_COMMIT_FAILURES = 50;            // plan kinds 0 and 2
constexpr int32_t MAX_COMMIT_FAILURES_KIND1 = 900000;  // plan kind 1

// Refused commits since the forward search was set up.
extern int32_t commit_failures;
extern int32_t commit_failures_kind1;

// Commit of the position on fwd_map / fwd_player (the box already on its
// target): 1 accepted (or the level is solved), 0 refused, 9 too many refusals
// or the re-plan gave up with 9, 10 stop flag or deadline. a is the square the
// box left and b the target (both 0 for a kind-1 plan, whose box is a wall).
int commit_target(int a, int b);

// placement_search, counted for the statistics.
int counted_placement_search();
extern int64_t placement_searches_total;
extern int64_t placement_nodes_total;

// Plans the next cycle on the position the last analysis left; the result of
// the placement search that decided (8, 0, 9 or 10).
int replan(int a, int b);

// Unlinks from the forward open list every node that a node of the failed inner
// check covers: player in the check node's region and a box on every square
// where the check node has a box that is not free.
void prune_by_check_nodes();

}  // namespace search_a

#pragma once
// Target commit and re-planning: decides whether a box that the forward search
// brought onto a target may stay there, and plans the next cycle when it may.

#include <cstdint>

#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t MAX_COMMIT_FAILURES = 50;            // plan kinds 0 and 2
constexpr int32_t MAX_COMMIT_FAILURES_KIND1 = 900000;  // plan kind 1

// Refused commits since the forward search was set up.
extern int32_t commit_failures;
extern int32_t commit_failures_kind1;

// Commit of the position on fwd_map / fwd_player (the box already on its
// target): Accepted (the level may now be solved), Refused, GaveUp (too many
// refusals, or the re-plan reached its node limit), Stopped, or
// CompanionSolved (inside the check, the re-plan or the companion steps run
// after a refusal). a is the square the box left and b the target (both 0 for
// a kind-1 plan, whose box is a wall).
CommitResult commit_target(int a, int b);

// placement_search, counted for the statistics.
PlacementResult counted_placement_search();
extern int64_t placement_searches_total;
extern int64_t placement_nodes_total;

// Plans the next cycle on the position the last analysis left; the result of
// the placement search that decided.
PlacementResult replan(int a, int b);

// Unlinks from the forward open list every node that a node of the failed inner
// check covers: player in the check node's region and a box on every square
// where the check node has a box that is not free.
void prune_by_check_nodes();

}  // namespace search_a

#pragma once
// Thread A's instances of the cluster deadlock test: the forward search's and
// the inner check's (which also examine each closed area together with the
// closed areas next to its border boxes), the companion search's (6 boxes,
// with the ring check) and the fallback search's (whole-arena table). Each is
// the family's code with its own table, limits and rules.

#include <cstdint>

#include "analysis/cluster_family.h"
#include "search_a/node_stores.h"

namespace search_a {

constexpr int32_t CLUSTER_BUDGET = 20000;         // forward, inner check and companion
constexpr int32_t CLUSTER_STORES_PER_TEST = 400;  // forward and inner check
constexpr int32_t COMPANION_CLUSTER_STORES = 200;
constexpr int32_t FALLBACK_CLUSTER_BUDGET = 1557000;
constexpr int32_t FALLBACK_CLUSTER_STORES = 200;
// What the forward and inner instances' collection answers for an area with
// more than 18 border boxes (no pairs are examined for it), and what a stopped
// forward test answers; neither is a deadlock.
constexpr int32_t CLUSTER_CROWDED = 3;
constexpr int32_t CLUSTER_STOPPED = 3;

extern const cluster::ClusterParams FORWARD_CLUSTER_PARAMS;
extern const cluster::ClusterParams INNER_CLUSTER_PARAMS;
extern const cluster::ClusterParams COMPANION_CLUSTER_PARAMS;
extern const cluster::ClusterParams FALLBACK_CLUSTER_PARAMS;

extern cluster::ClusterInstance<MAX_CLUSTER_BOXES> forward_cluster;  // forward cluster table
extern cluster::ClusterInstance<MAX_CLUSTER_BOXES> inner_cluster;    // check cluster table

// Empties the forward cluster table and its generation counter; at the start
// of every forward pass.
void reset_forward_cluster();
// 1 when the box just pushed onto d (2 on fwd_map, in fwd_box_squares) with the
// player's region `region` (reach_fill marks on fwd_map) and normalized square
// pd leaves a closed area dead; else 0 (also when stopped).
int cluster_check_forward(int d, int pd, const int32_t* region);

// Empties the check cluster table and its generation counter; at the start of
// every inner check, after clear_check_table.
void reset_inner_cluster();
// The same on place_map for the inner check's boxes (pbox_square of the
// box_count boxes whose square is not 0 and whose state is neither CBOX_FREE
// nor GBOX_RETIRED); the player's region is flooded from pd.
int cluster_check_inner(int d, int pd);

// The companion's and the fallback's instances are members of those searches
// (companion.h, fallback.h).

}  // namespace search_a

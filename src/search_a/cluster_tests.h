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





// The companion's and the fallback's instances are members of those searches
// (companion.h, fallback.h).

extern const cluster::ClusterParams FORWARD_CLUSTER_PARAMS;
extern const cluster::ClusterParams INNER_CLUSTER_PARAMS;
extern const cluster::ClusterParams COMPANION_CLUSTER_PARAMS;
extern const cluster::ClusterParams FALLBACK_CLUSTER_PARAMS;

}  // namespace search_a

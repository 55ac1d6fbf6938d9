#pragma once
// Thread B's cluster deadlock test: after a box move, the floor areas cut off
// from the player next to the moved box are examined; when the boxes around
// them can never be cleared away while one of them stands off a goal, the move
// is dead. Thread B's instance of the cluster test family: its own table
// (first region of arena B), limits and freeze rule, its areas found by
// labelling the floor, and its player squares kept as given. The instance and
// the tests are members of the thread-B object (thread_b.h).

#include <cstdint>

#include "analysis/cluster_family.h"
#include "board/board.h"

namespace search_b {

constexpr int B_CLUSTER_BOXES = 12;
constexpr uint32_t B_CLUSTER_TABLE_SLOTS = 99991u;
constexpr int32_t B_CLUSTER_BUDGET = 83400;
constexpr int32_t B_CLUSTER_STORES = 10000;
constexpr int B_MAX_PARTNERS = 12;

using ClusterNode = cluster::ClusterNode<B_CLUSTER_BOXES>;
static_assert(sizeof(ClusterNode) == 40, "99,991 records must fill the first region of arena B");

}  // namespace search_b

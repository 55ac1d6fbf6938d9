#pragma once
// Thread B's cluster deadlock test: after a box move, the floor areas cut off
// from the player next to the moved box are examined; when the boxes around
// them can never be cleared away while one of them stands off a goal, the move
// is dead. Thread B's instance of the cluster test family: its own table
// (first region of arena B), limits and freeze rule, its areas found by
// labelling the floor, and its player squares kept as given.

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

// Thread B's instance (its parameters are set when the instance is defined;
// the freeze rule follows goal_room_mode at every search).
extern cluster::ClusterInstance<B_CLUSTER_BOXES> cluster_b;
// Views of the instance's table and generation counter.
extern ClusterNode*& cluster_table_b;  // b_region[0] once reset_node_store has run
extern int32_t& generation_counter_b;

// 1 when the move that put a box on t (2 on search_map_b, every box of the state
// on it) with the player on o leaves a closed area dead, else 0. `reach`, when
// given, is the player's reach from o on search_map_b: with no floor square next
// to t outside it there is nothing to examine and the test answers at once.
int cluster_test_b(int t, int o, const int32_t* reach = nullptr);
// The same for a caller that knows already that some floor square next to t is
// outside the player's reach.
int cluster_test_closed_b(int t, int o);
// The same for a box moved to t by a move of the lifted box whose areas
// walk_lifted_areas or walk_lifted_box_area holds: the player's area is read
// off them instead of being filled.
int cluster_test_closed_lifted_b(int t, int o);
// 1 dead, 0 no deadlock proven, 9 more than 12 boxes border the areas, 10 stopped.
int cluster_search_b(int p, const int32_t* labels, int u, int v);
// Empties the cluster table (only the slots used since the last call) and the
// generation counter; part of reset_node_store.
void reset_cluster_table_b();

}  // namespace search_b

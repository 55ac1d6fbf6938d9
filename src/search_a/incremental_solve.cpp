/*
 * Binds the incremental solve to the level, reach queue, arena and companion it borrows, and
 * reports whether any of its used-slot lists is current in that arena.
 */
#include "search_a/incremental_solve.h"

#include "search_a/companion.h"

namespace search_a {

IncrementalSolve::IncrementalSolve(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena_a,
                                   Companion& companion)
    : lv(level),
      rq(reach),
      arena(arena_a),
      forward_used(FORWARD_TABLE_SLOTS),
      placement_used(PLACEMENT_TABLE_SLOTS),
      check_cluster_used(CLUSTER_TABLE_SLOTS),
      forward_cluster_used(CLUSTER_TABLE_SLOTS),
      companion_(companion) {
    // Both cluster instances keep the address of the working level's grid, so the level must
    // outlive this object.
    forward_cluster.grid = &lv.grid;
    inner_cluster.grid = &lv.grid;
    walk_memo.advise_large_pages();
    test_memo.advise_large_pages();
    freeing_memo.advise_large_pages();
}

bool IncrementalSolve::records_present() const {
    // One current list is enough for true.
    return arena.current(&forward_used) || arena.current(&placement_used) ||
           arena.current(&check_cluster_used) || arena.current(&forward_cluster_used);
}

}  // namespace search_a

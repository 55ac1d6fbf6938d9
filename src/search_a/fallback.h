#pragma once
// The fallback search: thread A's last resort, a two-sided search on a zeroed
// arena run when the incremental solve (and the companion) gave up. Its
// backward side pulls boxes from every solved position; its forward side
// pushes boxes from the start position and from the positions that ended the
// incremental solve's forward searches. Up to 64 boxes; priorities mix a fixed
// distance rank with a heat rank recomputed before every expansion.

#include <cstdint>

#include "board/board.h"
#include "analysis/cluster_family.h"
#include "search_a/bidir_state.h"
#include "search_a/companion.h"
#include "search_a/dense_table.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"

namespace search_a {

class IncrementalSolve;

constexpr int32_t FALLBACK_NODE_LIMIT = 9700000;  // nodes stored before an insert fails
constexpr int FALLBACK_BUCKETS = 897;             // priorities 0 to 896

// One position of the fallback search; fields as in CompanionNode.
struct FallbackNode {
    int16_t box_square[board::MAX_BOXES];
    int16_t player;
    int8_t moved_box;
    uint8_t tag;
    int32_t history;  // a forward root's exact history position (the padding)
    FallbackNode* parent;
    FallbackNode* bucket_next;
};
static_assert(sizeof(FallbackNode) == FALLBACK_NODE_SIZE, "the arena carving rests on 152-byte fallback nodes");
static_assert(FALLBACK_NODE_LIMIT <= static_cast<int32_t>(FALLBACK_RECORD_LIMIT),
              "the records stored up to the node limit fit before the slot map");
static_assert(FALLBACK_SLOTS < (uint32_t{1} << SLOT_MAP_INDEX_BITS) && FALLBACK_RECORD_LIMIT <= SLOT_MAP_INDEX_MASK,
              "slot and record numbers fit in the slot map's index bits");

class Fallback : public BidirState {
  public:
    // `level`, `reach` and `arena` are thread A's working level, reach queue and arena.
    Fallback(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena);

    int32_t fallback_node_limit = FALLBACK_NODE_LIMIT;  // nodes it may store; the bench tool lowers it
    // Nodes stored by every fallback run since thread A last cleared it; for the bench tool.
    int64_t fallback_nodes_total = 0;
    FallbackNode* fallback_expanding = nullptr;  // node being expanded; null while roots are stored
    FallbackNode* fallback_found = nullptr;      // node the last insert met or stored
    BidirBuckets<FallbackNode, FALLBACK_BUCKETS> fallback_forward_open;
    BidirBuckets<FallbackNode, FALLBACK_BUCKETS> fallback_backward_open;
    // Set when a side's open list ran empty: every position that side leads
    // to is known, so the level has no solution. Thread A takes it over.
    bool side_ran_dry = false;
    // Priority tables, per square.
    int32_t goal_distance_rank[board::MAX_CELLS];  // 0..7: summed goal distances, scaled
    int32_t heat_rank7[board::MAX_CELLS];          // 0..7: the other side's occupancy, scaled
    int32_t heat_rank14[board::MAX_CELLS];         // 0..14: the same, finer
    int32_t resting_squares[board::MAX_CELLS];     // squares with a goal set, not tunnel squares
    int32_t resting_square_count = 0;
    // The slots filled since the node table was last emptied, in the order
    // their records were stored.
    OwnedUsedSlots fallback_used;
    // The node table: FALLBACK_SLOTS slots, its records kept densely in the
    // order they were stored (dense_table.h).
    DenseTable<FallbackNode> fallback_nodes;
    // The marks of its records, in the order they were stored (untouched
    // until used): a growth of the slot map reads them instead of the records.
    std::unique_ptr<uint16_t[]> fallback_marks;
    // Its cluster deadlock test (whole-arena table, unions of closed areas)
    // and the slots its table has filled.
    OwnedUsedSlots cluster_used;
    cluster::ClusterInstance<MAX_CLUSTER_BOXES> fallback_cluster;
    // The searches whose tables the fallback's lie over, set by the owner:
    // the fallback zeroes the arena when they hold records.
    const Companion* companion_peer = nullptr;
    const IncrementalSolve* incremental_peer = nullptr;

    // Solved (the solution text holds the moves), Failed (a side's open list
    // ran empty, side_ran_dry is then set, or the node table is full), Stopped.
    FallbackResult fallback_search();
    // Stores the position on bidir_boxes / bidir_board: GoOn stored or known
    // on the same side, Met the other side has it, Full the table is full.
    BidirResult fallback_insert(int moved, int p, uint8_t tag, int32_t history);
    // The same with the position's key (bidir_key(p)) known.
    BidirResult fallback_insert(int moved, int p, uint8_t tag, int32_t history, uint64_t key);
    // The fixed distance ranks; the heat ranks from one side's occupancy.
    void fallback_init_ranks();
    void rescale_heat(const int32_t* occupancy);
    // Writes the fallback's solution into the solution text.
    void fallback_finish();
    // Whether fallback records lie in arena A since it was last zeroed (they
    // cover every other table there).
    bool fallback_records_present() const;

    // The expansion steps (fallback_expand.cpp): GoOn a node expanded, Met
    // the other side, Exhausted the side's open list is empty (side_ran_dry
    // set), Full the table is full, Stopped the stop word or the deadline.
    BidirResult fallback_step_back();
    BidirResult fallback_step_forward();

    // Empties the fallback's cluster table; when the fallback starts.
    void reset_fallback_cluster();
    // Its cluster test on a board, goal sets and box list, as the companion's.
    int fallback_cluster_test(const int32_t* board, const uint64_t* goal_mask, const int32_t* boxes,
                              int box_count, int t, int h);
    // The same for the move walk_box_moves asks about, as the companion's.
    int fallback_cluster_test_in_walk(int t, int h);
    // The moves of box i from the node on bidir_board / bidir_boxes whose
    // player's region is node_region_bits: GoOn, or the first insert result other than GoOn.
    BidirResult fallback_backward_moves(int i);
    BidirResult fallback_forward_moves(int i);
    // For a box just pushed onto t (2 on bidir_board) with the player's
    // normalized square h: 1 when the push is dropped (the box freezes off a
    // goal, or it freezes on a goal off open floor and the other boxes can
    // then no longer all reach different goals), else 0.
    int frozen_goal_check(int t, int h);

  private:
    // Whether the other searches left records in arena A.
    bool other_records_present() const;
    template <BidirResult (Fallback::*Moves)(int)>
    BidirResult fallback_step(BidirBuckets<FallbackNode, FALLBACK_BUCKETS>* open, int32_t* open_count,
                              int32_t* occupancy, const int32_t* other_occupancy);
    // Scratch tables of frozen_goal_check.
    int32_t reduced[board::MAX_CELLS];
    int32_t reach[board::MAX_CELLS];
    int32_t matrix[board::MAX_BOXES][64];
};

// The fallback search of the process's thread A (thread_a()), for the tools
// and the tests that run it alone.
Fallback& fallback();

}  // namespace search_a

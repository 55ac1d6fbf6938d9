#pragma once
// The companion search: a two-sided search that thread A steps from inside
// the incremental solve's loops, a few node expansions at a time, and runs
// alone when the incremental solve gives up. Its backward side pulls boxes
// from every solved position; its forward side pushes boxes from the positions
// the incremental solve has reached (its macro move history). Both sides share
// one hash table; a position stored by both joins the halves into a solution.
// Its expansion steps (companion_expand.cpp) carry every box of a node except
// the one moved last by pulls (backward side) or pushes (forward side) of that
// box alone to every square it can reach, pruned by the analysis' reach sets,
// a matching test over all boxes when a box's reach set changes, and on the
// forward side by the freeze test and the companion's own cluster test.

#include <cstdint>

#include "analysis/cluster_family.h"
#include "board/board.h"
#include "run/control.h"
#include "search_a/bidir_state.h"
#include "search_a/dense_table.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t COMPANION_IDLE = 0;     // not started
constexpr int32_t COMPANION_RUNNING = 1;  // started; stepped between nodes
constexpr int32_t COMPANION_SOLVED = 2;   // its solution is in the solution text
constexpr int32_t COMPANION_FAILED = 3;   // gave up for good

constexpr int COMPANION_MAX_BOXES = 20;            // larger levels never start it
constexpr int32_t COMPANION_NODE_LIMIT = 20897740; // nodes stored before an insert fails
constexpr int COMPANION_BUCKETS = 21;              // bucket k: nodes with k hot boxes
constexpr int32_t FORWARD_STEP_MIN_OPEN = 12288;   // backward open nodes before forward steps
constexpr int32_t FORWARD_STEP_MASK = 6144;        // ... and then for 3 of 4 open counts

// One position of the companion search.
struct CompanionNode {
    int16_t box_square[COMPANION_MAX_BOXES];  // forward side: box_squares order; backward: goal_squares order
    int16_t player;                           // normalized player square
    int8_t moved_box;                         // box of the move that produced the node; -1 for roots
    uint8_t tag;                              // TAG_BACKWARD, TAG_FORWARD, or root_tag() of a forward root
    int32_t history;                          // a forward root's exact history position (the padding)
    CompanionNode* parent;                    // node whose expansion produced this one; null for roots
    CompanionNode* bucket_next;               // next node of the same open-list bucket
};
static_assert(sizeof(CompanionNode) == COMPANION_NODE_SIZE, "the arena carving rests on 64-byte companion nodes");
static_assert(COMPANION_NODE_LIMIT <= static_cast<int32_t>(COMPANION_RECORD_LIMIT),
              "the records stored up to the node limit fit before the slot map");
static_assert(COMPANION_SLOTS < (uint32_t{1} << SLOT_MAP_INDEX_BITS) && COMPANION_RECORD_LIMIT <= SLOT_MAP_INDEX_MASK,
              "slot and record numbers fit in the slot map's index bits");

// The companion's own look at the stop word and the clock, between its steps
// and before each box of a step. It takes the later of the two deadline rules,
// so that every host loop, whichever rule it follows, sees the same stop at
// its next poll and reports it; a companion that answers 1 on a stop thus
// never lets a host go on with a half-done step.
inline bool companion_stop_seen() {
    return run::must_stop_after_deadline();
}

class Fallback;

class Companion : public BidirState {
  public:
    // `level`, `reach` and `arena` are thread A's working level, reach queue and arena.
    Companion(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena);

    int32_t companion_mode = COMPANION_IDLE;     // one of the values above; thread A writes it
    int32_t companion_steps = 1;                 // step pairs run per companion_advance (1, 2 or 4)
    int32_t companion_node_limit = COMPANION_NODE_LIMIT;  // nodes it may store; the bench tool lowers it
    // Nodes stored by every companion run since thread A last cleared it (a
    // restart clears bidir_node_count, not this); for the bench tool.
    int64_t companion_nodes_total = 0;
    CompanionNode* companion_expanding = nullptr;  // node being expanded; null while roots are stored
    CompanionNode* companion_found = nullptr;      // node the last insert met or stored
    BidirBuckets<CompanionNode, COMPANION_BUCKETS> companion_forward_open;
    BidirBuckets<CompanionNode, COMPANION_BUCKETS> companion_backward_open;
    int32_t heat_threshold = 0;         // occupancy from which a square is hot; set by every step
    double backward_heat_factor = 0.0;  // n * 0.8 / R
    double forward_heat_factor = 0.0;   // n * 5.0 / R
    int32_t companion_resting_count = 0;  // R: squares with a goal set that are not tunnel squares
    int32_t resync_position = 0;          // history entries taken in so far
    int32_t saved_boxes[board::MAX_BOXES];  // the incremental solve's boxes at resync_position
    // Row i belongs to box i of the node being expanded, as bits: bit k is 1
    // when start box k can be pushed to that box's square (backward side) or
    // goal k can be reached from it (forward side). The saved copy is the
    // node's; the working copy's row i changes while box i moves.
    uint64_t hall_rows[board::MAX_BOXES];
    uint64_t hall_rows_saved[board::MAX_BOXES];
    // The working rows' columns (bit i of column k: bit k of row i), kept in
    // step with every row change (board::matching_set_row).
    uint64_t hall_cols[board::MAX_BOXES];
    // The row of each square's reach set (hall_row of bidir_box_mask and of
    // bidir_goal_mask), made when the companion starts.
    uint64_t box_mask_rows[board::MAX_CELLS];
    uint64_t goal_mask_rows[board::MAX_CELLS];
    // The slots filled since the node table was last emptied, in the order
    // their records were stored: room for the records up to the node limit.
    OwnedUsedSlots companion_used;
    // The node table: COMPANION_SLOTS slots, its records kept densely in the
    // order they were stored (dense_table.h).
    DenseTable<CompanionNode> companion_nodes;
    // The marks of its records, in the order they were stored (untouched
    // until used): a growth of the slot map reads them instead of the records.
    std::unique_ptr<uint16_t[]> companion_marks;
    // Its cluster deadlock test (6 boxes, with the ring check) and the slots
    // its table has filled.
    OwnedUsedSlots cluster_used;
    cluster::ClusterInstance<COMPANION_CLUSTER_BOXES> companion_cluster;
    // Its memo of splits (cluster_split_memo) and its cache of stored
    // records' player areas, as the forward search's instance has them.
    cluster::ClusterMemo<COMPANION_CLUSTER_BOXES> companion_split_memo;
    cluster::ClusterReachCache companion_reach_cache;
    // The fallback search whose tables lie over the companion's, set by the
    // owner: the companion zeroes the arena when they hold records.
    Fallback* fallback_peer = nullptr;

    // Stores the position on bidir_boxes / bidir_board (its boxes, and only
    // they, hold 2 there) with the moved box, normalized player square p and
    // tag (and, for a forward root, its history position): GoOn stored, or
    // already stored on the same side; Met the other side has it (meeting_box
    // is set, or, while roots are stored, the met backward node now carries
    // the root's tag and history); Full the table is full.
    BidirResult companion_insert(int moved, int p, uint8_t tag, int32_t history);
    // The same with the position's key (bidir_key(p)) known.
    BidirResult companion_insert(int moved, int p, uint8_t tag, int32_t history, uint64_t key);

    // Starts the companion (at most 20 boxes, a history that never
    // overflowed) or takes in the macro moves recorded since its last start;
    // Met when it solved the level, Full when its table filled up, else GoOn.
    BidirResult companion_start_or_resync();
    // Runs companion_steps pairs of steps; GoOn (also when not running or on
    // a stop), else the result that stopped it: Met (the solution is written
    // and companion_mode is COMPANION_SOLVED), Full (COMPANION_FAILED),
    // Exhausted.
    BidirResult companion_advance();
    // One expansion step of each side (companion_expand.cpp): Met, Full, GoOn,
    // or Exhausted when nothing is left on that side.
    BidirResult companion_step_a();
    BidirResult companion_step_b();
    // Writes the companion's solution into the solution text, from the
    // meeting the last insert found.
    void companion_finish();

    // The companion steps the incremental solve's searches run between two of
    // their nodes: up to companion_steps pairs while the companion is running.
    // When the companion solves the level its solution is written,
    // companion_mode becomes COMPANION_SOLVED and the answer is true: the host
    // search then ends with its own CompanionSolved. A companion that fails
    // becomes COMPANION_FAILED. Otherwise false.
    bool companion_poll();

    // Whether companion records (nodes or cluster records) lie in arena A
    // since it was last zeroed.
    bool companion_records_present() const;

    // The row of a reach set of the bidir_box_count boxes (box or goal k at
    // bit bidir_box_count - 1 - k of the set, at bit k of the row).
    uint64_t hall_row(uint64_t set) const;
    // Empties the companion's cluster table; when the companion starts.
    void reset_companion_cluster();
    // Its cluster test on a board (8 wall, 2 box, 0 free, the pushed position
    // on it), goal sets and box list, for a box pushed onto t with the
    // normalized player square h: 1 deadlock, else 0.
    int companion_cluster_test(const int32_t* board, const uint64_t* goal_mask, const int32_t* boxes,
                               int box_count, int t, int h);
    // The same for the move walk_box_moves asks about (bidir_board, the goal
    // sets and bidir_boxes), with the walk's free squares and player region.
    int companion_cluster_test_in_walk(int t, int h);
    // The moves of box i from the node on bidir_board / bidir_boxes, whose
    // player's region is node_region_bits: each new resting square is inserted.
    // GoOn, or the first insert result other than GoOn (Met or Full).
    BidirResult backward_moves(int i);
    BidirResult forward_moves(int i);

  private:
    BidirResult companion_start();
    BidirResult companion_resync();
    bool matching_holds(int i, uint64_t row);
    void prefetch_move(uint64_t others, int t, int h) const;
    CompanionNode* take_node(BidirBuckets<CompanionNode, COMPANION_BUCKETS>* open, int32_t* open_count);
    void load_node(const CompanionNode* n, int32_t* occupancy, const uint64_t* rows);
    template <BidirResult (Companion::*Moves)(int)>
    BidirResult expand(const CompanionNode* n);
};

// The companion of the process's thread A (thread_a()), for the tools and the
// tests that run it alone.
Companion& companion();

}  // namespace search_a

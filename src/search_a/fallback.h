#pragma once
// The fallback search: thread A's last resort, a two-sided search on a zeroed
// arena run when the incremental solve (and the companion) gave up. Its
// backward side pulls boxes from every solved position; its forward side
// pushes boxes from the start position and from the positions that ended the
// incremental solve's forward searches. Up to 64 boxes; priorities mix a fixed
// distance rank with a heat rank recomputed before every expansion.

#include <cstdint>

#include "board/board.h"
#include "search_a/companion.h"
#include "search_a/dense_table.h"
#include "search_a/node_stores.h"

namespace search_a {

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

extern int32_t fallback_node_limit;           // FALLBACK_NODE_LIMIT; the bench tool lowers it
extern FallbackNode* fallback_expanding;      // node being expanded; null while roots are stored
extern FallbackNode* fallback_found;          // node the last insert met or stored
extern BidirBuckets<FallbackNode, FALLBACK_BUCKETS> fallback_forward_open;
extern BidirBuckets<FallbackNode, FALLBACK_BUCKETS> fallback_backward_open;
// Priority tables, per square.
extern int32_t goal_distance_rank[board::MAX_CELLS];  // 0..7: summed goal distances, scaled
extern int32_t heat_rank7[board::MAX_CELLS];          // 0..7: the other side's occupancy, scaled
extern int32_t heat_rank14[board::MAX_CELLS];         // 0..14: the same, finer
extern int32_t resting_squares[board::MAX_CELLS];     // squares with a goal set, not tunnel squares
extern int32_t resting_square_count;

// The fallback's node table: FALLBACK_SLOTS slots, its records kept densely
// in the order they were stored (dense_table.h).
extern DenseTable<FallbackNode> fallback_nodes;

// Solved (the solution text holds the moves), Failed (a side's open list ran
// empty, unsolvable_flag is then set, or the node table is full), Stopped.
FallbackResult fallback_search();
// Stores the position on bidir_boxes / bidir_board: GoOn stored or known on
// the same side, Met the other side has it, Full the table is full.
BidirResult fallback_insert(int moved, int p, uint8_t tag, int32_t history);
// The fixed distance ranks; the heat ranks from one side's occupancy.
void fallback_init_ranks();
void rescale_heat(const int32_t* occupancy);
// Writes the fallback's solution into the solution text.
void fallback_finish();
// Whether fallback records lie in arena A since it was last zeroed (they
// cover every other table there).
bool fallback_records_present();

// The expansion steps (fallback_expand.cpp): GoOn a node expanded, Met the
// other side, Exhausted the side's open list is empty (unsolvable_flag set),
// Full the table is full, Stopped the stop word or the deadline.
BidirResult fallback_step_back();
BidirResult fallback_step_forward();

}  // namespace search_a

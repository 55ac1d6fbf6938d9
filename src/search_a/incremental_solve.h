#pragma once
// The incremental solve of thread A as one object: the forward macro-push
// search, the placement search with its plan, the inner check, the target
// commit, the macro move history, the node stores they keep in arena A and
// their two cluster-test instances. It steps the companion search it is given
// between its nodes. Its parts are described in their own headers
// (forward_search.h, placement.h, plan.h, inner_check.h, commit.h,
// macro_moves.h, node_stores.h, cluster_tests.h), which hold their constants
// and record types; their state is here.

#include <cstdint>
#include <string>

#include "analysis/analysis.h"
#include "analysis/cluster_family.h"
#include "analysis/region_fill.h"
#include "board/board.h"
#include "search_a/board_memo.h"
#include "search_a/cluster_tests.h"
#include "search_a/commit.h"
#include "search_a/forward_search.h"
#include "search_a/inner_check.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"
#include "search_a/placement_state.h"
#include "search_a/plan.h"

namespace search_a {

class Companion;

// One state of a box's push walk in the forward search's expansion: where the
// box stands, the player's normalized square and the sides it can reach.
struct PushState {
    int32_t square;
    int32_t player;
    int32_t sides;
};

class IncrementalSolve : public MacroMoves {
   public:
    // `level` is the working level it analyses again after every commit,
    // `reach` the queue of its reach searches, `arena` where its tables lie,
    // `companion` the search stepped between this one's nodes.
    IncrementalSolve(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena, Companion& companion);
    board::Level& lv;          // thread A's working level
    analysis::ReachQueue& rq;  // thread A's reach queue
    ArenaA& arena;             // thread A's arena
    // Whether its tables hold records in arena A since it was last zeroed.
    bool records_present() const;
    IncrementalSolve(const IncrementalSolve&) = delete;
    IncrementalSolve& operator=(const IncrementalSolve&) = delete;

    // --- Node stores: the forward table and its FIFO open list ---
    ForwardNode* fwd_head = nullptr;     // first node of the open list; null when empty
    ForwardNode* fwd_tail = nullptr;     // last node of the open list
    ForwardNode* fwd_current = nullptr;  // node being expanded; null while the root is stored
    ForwardNode* fwd_found = nullptr;    // slot the last store_forward_node looked at
    int32_t fwd_node_count = 0;  // forward nodes stored since the search started or last pruned
    OwnedUsedSlots forward_used;  // used slots of the forward table
    // Empties the forward table (player and kept of every used slot), the open
    // list, fwd_current, fwd_found and fwd_node_count.
    void clear_forward_table();
    // Stores the position on fwd_box_squares / fwd_map (its boxes, and only they,
    // hold 2 there) with `player` and `moved_box`: 1 stored, or already known
    // (fwd_found points at the node either way); 2 when the table holds
    // FORWARD_STORE_LIMIT nodes and the position is new (the budget is used up).
    int store_forward_node(int moved_box, int player);
    // Walks the open list from its head, keeps in their order the nodes for which
    // keep(node) is true and unlinks the others; the first and last kept nodes
    // become the head and the tail. keep may mark the node it is asked about.
    template <class Keep>
    void filter_forward_open(Keep keep) {
        ForwardNode* head = nullptr;
        ForwardNode* tail = nullptr;
        for (ForwardNode* node = fwd_head; node != nullptr;) {
            ForwardNode* next = node->queue_next;
            if (keep(node)) {
                node->queue_next = nullptr;
                if (tail != nullptr) {
                    tail->queue_next = node;
                } else {
                    head = node;
                }
                tail = node;
            }
            node = next;
        }
        fwd_head = head;
        fwd_tail = tail;
    }
    // The restart sweep: every used slot marked `kept` loses the mark and stays;
    // every other used slot is freed and fwd_node_count drops by one for it.
    void release_unkept_forward_nodes();
    PlacementBuckets place_open;  // open list of the placement search and of the inner check
    PlacementNode* place_found = nullptr;  // slot the last placement or check store looked at
    OwnedUsedSlots placement_used;        // used slots of the placement store (check slots included)
    OwnedUsedSlots check_cluster_used;    // used slots of the check cluster table
    OwnedUsedSlots forward_cluster_used;  // used slots of the forward cluster table
    // Start of a placement search: empties every used slot of the placement store
    // (a slot that shares bytes with the check cluster table is zeroed whole, so
    // that the placement store's unlisted bytes there always read as zero), zeroes
    // the records of the check cluster table lying over it, starts the region as
    // placement records, and empties place_open.
    void clear_placement_store();
    // Start of an inner check: empties the check table's slots (the first 1,433),
    // zeroes every placement record that shares bytes with the check cluster
    // table and every record of that table, and empties place_open; the check
    // table and the check cluster table are started as their record types.
    void clear_check_table();
    // Notes a placement or check slot that a store has just filled (its `player`
    // was 0 before). Every store into the placement store calls it.
    void note_placement_slot(uint32_t slot) { cluster::used_slots_note(&placement_used, slot); }

    // --- Forward search: working state ---
    int32_t fwd_map[board::MAX_CELLS];           // walls 8, 2 under the boxes of the node at hand
    int32_t fwd_box_squares[board::MAX_BOXES];   // box squares of the node at hand
    int32_t fwd_box_count = 0;                   // number of boxes
    int32_t fwd_player = 0;                      // normalized player square at the start
    uint64_t fwd_goal_mask[board::MAX_CELLS];    // copy of square_goal_mask; 0 marks a dead square
    int32_t fwd_square_class[board::MAX_CELLS];  // copy of square_class
    // Box-goal matrix of the node at hand as bits: bit k of row i is 1 while
    // box i can still reach goal k; the saved rows are those of the node, the
    // columns (bit i of column k: bit k of row i) follow the working rows.
    uint64_t fwd_rows[board::MAX_BOXES];
    uint64_t fwd_rows_saved[board::MAX_BOXES];
    uint64_t fwd_cols[board::MAX_BOXES];
    // The plan the search works towards, copied when it is set up, so that a
    // re-plan during a commit does not disturb the running search.
    int32_t fwd_plan_kind = 0;
    int32_t fwd_target_count = 0;
    int32_t fwd_target_squares[board::MAX_BOXES];
    int32_t fwd_target_sides[board::MAX_BOXES];
    int32_t fwd_target_boxes[board::MAX_BOXES][board::MAX_BOXES];

    // --- Forward search ---
    // Committed a target was committed and the path recorded, Exhausted open list
    // empty / restart kept nothing / repetition, BudgetUsed in the last restart,
    // GaveUp a commit gave up, Stopped, or CompanionSolved.
    ForwardResult forward_search();
    // One expansion loop over the open list, with the results above.
    ForwardResult forward_pass();
    // Generates every macro move of box i from the node at hand with the player's
    // region containing p: GoOn all stored, Committed a target was committed, or
    // what the commit answered (GaveUp, Stopped, CompanionSolved).
    ForwardResult expand_box(int i, int p);
    // Takes the board and the region of player p into the node's bits.
    void take_node_bits(int p);
    // expand_box from the node's bits, taken on the present board.
    ForwardResult expand_box_from_node_bits(int i);
    // The restart of a search whose budget ran out: keeps the open nodes whose
    // moved box is one of the two or three least explored boxes that still have
    // open nodes, with their ancestors, and frees every other slot. 0 when nothing
    // is kept, else 1.
    int forward_restart();
    // Entries of the last expand_box's push queue (the box's own square included).
    int32_t expand_queue_length();
    // Counters for statistics and the bench tool: nodes stored and targets
    // committed since the counters were last cleared.
    int64_t forward_nodes_total = 0;
    int64_t commits_total = 0;
    int64_t check_nodes_total = 0;  // nodes the inner checks stored

    // --- Placement search: working state ---
    int16_t pbox_square[board::MAX_BOXES];  // square of each box (0: retired goal-box)
    uint8_t pbox_state[board::MAX_BOXES];   // state of each box
    int32_t place_map[board::MAX_CELLS];    // walls 8, 2 under boxes that stand on the board

    // --- Placement search: working state (the plan extraction replays on it) ---
    uint64_t pbox_set[board::MAX_BOXES];  // start boxes goal-box i may match (square_box_mask bits)
    int32_t parked_map[board::MAX_CELLS];        // 2 under parked goal-boxes
    int32_t place_matrix[board::MAX_BOXES][64];  // unpacked pbox_set; one row changed for a test
    int32_t place_matrix_saved[board::MAX_BOXES][64];  // the rows as unpacked, to restore from
    int32_t final_matrix[board::MAX_BOXES][64];        // matrix of the last goal test
    int32_t place_player = 0;                          // normalized player square
    PlacementNode* place_current = nullptr;            // node being expanded; null for roots
    int32_t place_node_count = 0;           // nodes stored since the search (or check) started
    int32_t reach_flags[board::MAX_CELLS];  // reach result of the last pull_reach
    // Runs the placement search on the current analysis: PlanFound (the plan
    // tables are written; a strict run that yields no target answers Exhausted
    // instead), Exhausted the open list ran empty, Limit the node limit or a
    // chain longer than the step list, Stopped, or CompanionSolved when a
    // companion step between two nodes solved the level (no plan is made).
    PlacementResult placement_search();
    // The solved position as the working state, the player on forced_start_square
    // when that is set.
    void placement_reset();
    // Stores the working position reached by moving goal-box m (-1: a root) with
    // the player at s: GoOn stored or known, Limit node limit, PlanFound stored
    // and passes the goal test (place_found points at it).
    PlacementResult store_placement(int m, int s);
    // Stores every successor of goal-box i: GoOn, or the first store result that is not.
    PlacementResult expand_goal_box(int i);
    // 1 when goal-box i on h (lifted, reach in reach_flags / reach_queue) was
    // retired in the working state, else 0.
    int retire_test(int i, int h);
    // The parking square for goal-box i, or 0; with park = 1 the box is parked.
    int park_test(int i, int park);

    // --- Placement search: helpers shared with the plan extraction and the inner check ---
    int32_t start_box_at[board::MAX_CELLS];  // index of the start box on a square, else -1
    analysis::AreaMarks place_region;        // the player's region of the last flood
    // Floods the player's region on place_map from `from` into place_region (a
    // fresh area); returns its smallest square, the normalized player square.
    int flood_place_region(int from);
    // Direction bits of the sides of s whose neighbour lies in place_region.
    int32_t side_mask_in_region(int s);
    // Smallest square at or above `from` in place_region that is not parked; 0 if none.
    int first_unparked_at_or_above(int from);
    // The same over the region `in_region(s)` tells.
    template <class InRegion>
    int first_unparked_in(int from, InRegion in_region) const {
        for (int s = from; s < lv.cell_count; ++s)
            if (in_region(s) && parked_map[s] == 0) return s;
        return 0;
    }
    // When place_player stands under a parked box, moves it to the smallest square
    // at or above it in its region that is not parked (when there is one).
    void move_player_off_parked();

    // --- The plan (written by extract_plan; copied by the forward search at its set-up) ---
    int32_t plan_kind = 0;                // PLAN_NONE, PLAN_TARGETS or PLAN_FALLBACK
    int32_t target_count = 0;             // targets, at most 64
    int32_t target_squares[MAX_TARGETS];  // goal square of target k
    int32_t target_sides[MAX_TARGETS];    // side mask of target k
    int32_t target_boxes[MAX_TARGETS]
                        [board::MAX_BOXES];      // [k][j] != 0: start box j may go to target k
    int32_t reserved_squares[board::MAX_CELLS];  // squares the strict run keeps free
    // Player square of the single root (0: one root per final region).
    int32_t forced_start_square = 0;
    int32_t strict_placement = 0;  // 1: the placement search keeps off reserved_squares
    // 1 where search_map is not 0, square_class is not open, or the square is a goal.
    int32_t fixed_map[board::MAX_CELLS];
    // --- The step list of the last extraction ---
    int32_t step_count = 0;
    int8_t step_box[MAX_PLAN_STEPS];          // goal-box moved by the step
    int16_t step_to[MAX_PLAN_STEPS];          // its square in the parent node
    int16_t step_from[MAX_PLAN_STEPS];        // its square in the child node (0: retired)
    int16_t step_player[MAX_PLAN_STEPS];      // the child node's normalized player square
    uint8_t step_to_state[MAX_PLAN_STEPS];    // parent state, GBOX_REPULLED written as GBOX_PULLED
    uint8_t step_from_state[MAX_PLAN_STEPS];  // child state, the same way
    uint8_t step_sides[MAX_PLAN_STEPS];  // sides of step_to in the player's region before the step
    // Builds fixed_map over the cell_count squares from search_map, square_class
    // and goal_map. The incremental solve and re-planning call it before each
    // placement search pair.
    void build_fixed_map();
    // Clears reserved_squares over the cell_count squares.
    void clear_reserved_squares();
    // Reads the chain ending at place_found into the step list and writes the
    // plan; plan_kind and target_count must be 0 when it starts. True when done
    // (any plan kind), false when the chain is longer than the step list (no plan).
    bool extract_plan();
    // Applies step k to the placement search's working state: 1 when it could;
    // 0 when it could not, with the box put back where it stood and the player
    // unchanged.
    int replay_step(int k);
    // 1 when the box of step k can be brought home first, else 0.
    int target_check(int k);
    // Widens every row of target_boxes to the start boxes that can be pushed to
    // a square some allowed box of the row can reach.
    void refine_targets();

    // --- Macro move history: the moves themselves are in MacroMoves ---
    // Records the path from the forward search's root to fwd_found: every box move
    // goes to the solution builder and, while there is room, into the list.
    void record_path();
    // 1 when the position after the whole list, player region included, equals
    // the position at the end of an earlier forward search's path; else 0. Always
    // 0 once the list overflowed.
    int repetition_check();

    // --- Inner check ---
    // 1 where a box from a goal arrives along one axis only.
    int32_t one_axis_reach[board::MAX_CELLS];
    int32_t check_seen_sides[board::MAX_CELLS];  // sides already reached in push_reach_guarded
    // The squares of check_seen_sides the last walk made non-zero (each once):
    // the next walk clears only those. Before the first walk the whole table
    // is cleared once (check_seen_clean false).
    int32_t check_seen_touched[board::MAX_CELLS];
    int32_t check_seen_touched_count = 0;
    bool check_seen_clean = false;
    // store_check's walks read place_map's free squares off the board each
    // time instead of taking the set it keeps in step, and list the cluster
    // tests' boxes afresh at every walk instead of taking the list the store
    // keeps: the plain walks, which the equivalence tests compare with.
    bool plain_walk_bits = false;
    // place_map's walls as bits while an inner check runs (its boxes come and
    // go, its walls stay): the inner cluster tests take them instead of
    // reading the walls off the board at every test.
    uint64_t check_wall_bits[board::BIT_WORDS];
    // push_reach_guarded's walk: place_map's free squares as bits, kept in
    // step with the squares it lifts and fills.
    uint64_t walk_free_bits[board::BIT_WORDS];
    // The player's region of each entry of the walk's queue (entry e at
    // e * bit_word_count(cell_count)), and room for one more: a push from an
    // entry grows its child's region from the entry's instead of flooding it.
    uint64_t walk_entry_regions[(analysis::REACH_QUEUE_SIZE + 1) * board::BIT_WORDS];
    // A push of the walk from c to d, d in the player's region `region` of
    // the box on c: true with `child` the region of the box on d when that
    // follows from `region`, grown on through c where c opens onto floor
    // outside it (d's neighbours in the region stay joined round it); false
    // otherwise, with `child` left to be filled.
    bool region_less_box(const uint64_t* region, uint64_t* child, int c, int d, int words);
    // The start of the last walk: the board's free squares and geometry
    // (cells 0: none yet), the player's region there and its smallest square.
    uint64_t walk_start_free[board::BIT_WORDS];
    uint64_t walk_start_region[board::BIT_WORDS];
    int32_t walk_start_norm = 0;
    int32_t walk_start_cells = 0;
    int32_t walk_start_width = 0;
    // The boxes the walk's cluster tests see, as inner_cluster_inputs lists
    // them, taken once per walk: only the walked box moves, so only its entry
    // (walk_moving_entry, -1 when it is no obstacle) changes from push to push.
    int32_t walk_cluster_boxes[board::MAX_BOXES];
    int32_t walk_cluster_count = 0;
    int32_t walk_moving_entry = -1;
    // The entry of each box in walk_cluster_boxes while walk_list_kept holds
    // (-1: not listed). A store's walks all see the same boxes but for the
    // ones it frees, so it lists them once per board and each walk takes
    // the list as it stands with its own box's entry.
    int32_t walk_box_entry[board::MAX_BOXES];
    // True while walk_cluster_boxes lists the boxes of the board store_check
    // walks on (every walk puts its own box's entry back when it ends).
    bool walk_list_kept = false;
    // The answers of store_check's walks so far in this inner check (square
    // a the box's, b the player's). A walk is a function of the board's free
    // squares, its box's square and the player's square but for its cluster
    // tests, and a test asked again in one check answers as it did and
    // leaves the table as it was: each of its searches finds the verdict its
    // first asking left on the same position (or meets again the permanent
    // reason it stored nothing). So a walk asked again needs no second run.
    // (Only a test the deadline stopped answers otherwise, and the check
    // ends at its next node then.)
    BoardMemo<WALK_MEMO_WORDS> walk_memo;
    // The answers of the walks' cluster tests so far in this inner check
    // (square a the pushed box's, b the player's normalized square), for the
    // same reason: the tests of the walks that do run meet many asked before.
    BoardMemo<WALK_MEMO_WORDS> test_memo;
    // What each store's freeing left so far in this inner check: the boxes
    // it freed and the player's normalized square after them, for the
    // player's square and the boxes' squares (square by box) it started
    // from. The freeing is its walks' answers in a fixed order, and a walk
    // asked again answers as it did and leaves the cluster table as it was,
    // so a store asked again frees the same boxes.
    FreeingMemo<WALK_MEMO_WORDS> freeing_memo;
    // Every walk, cluster test and freeing runs, none is answered from a
    // memo: the plain walks, which the equivalence test compares with.
    bool plain_walk_memo = false;
    int64_t walk_memo_hits = 0;  // walks answered from the memo, for the tests
    int64_t test_memo_hits = 0;  // cluster tests answered from the memo, for the tests
    int64_t freeing_memo_hits = 0;  // stores whose freeing was answered from the memo, for the tests
    // Lists the boxes the cluster tests see on place_map into
    // walk_cluster_boxes and walk_box_entry, as a walk of any listed box
    // would list them, and sets walk_list_kept.
    void list_walk_boxes();
    // Reached every box can reach a goal or be freed, Exhausted open list empty,
    // Limit CHECK_NODE_LIMIT nodes stored, Stopped, or CompanionSolved when a
    // companion step between two nodes solved the level.
    CheckResult inner_check();
    // Stores the working position with the player at p: GoOn stored or known,
    // Reached the relaxed goal is reached, Limit node limit.
    CheckResult store_check(int p);
    // The rest of store_check once its boxes are freed (the freed ones off
    // place_map, in state CBOX_FREE), with the player's normalized square a
    // and the states the store began with, which it puts back.
    CheckResult store_freed(int a, const uint8_t* states);
    // The push reach of box k on h with the player at p into reach_queue, pruned
    // by freeze and cluster tests; 1 when the box counts as free.
    // `board_free`, when given, is place_map's free squares as bits, which
    // the walk takes instead of reading the board; it is kept in step with
    // the board the walk leaves (box k back on h).
    int push_reach_guarded(int k, int h, int p, int full, uint64_t* board_free = nullptr);
    // The walk's cluster test of the box pushed onto d with the player's
    // region `region` (the area of pd over walk_free_bits), through test_memo.
    int cluster_check_in_walk(int d, int pd, const uint64_t* region, uint32_t slot);
    // 1 when a box on square a cuts its eight neighbours on place_map into two or
    // more free arcs.
    int splits_area(int a);
    // splits_area worked out arc by arc on the board instead of looked up:
    // the plain version, which the equivalence tests compare with.
    int splits_area_plain(int a);
    // matching_feasible on the reach of every box to the goals, with the unmoved
    // boxes (by `states`) as walls.
    int goal_reach_test(const uint8_t* states, int p);
    // Builds one_axis_reach for the current analysis.
    void mark_one_axis_reach();
    // --- Reading the check's nodes (after a failed check) ---
    // Boxes in each check node (box_count of the analysed position).
    int32_t check_box_count = 0;

    // --- Target commit and re-planning ---
    // Refused commits since the forward search was set up.
    int32_t commit_failures = 0;
    int32_t commit_failures_kind1 = 0;
    // Commit of the position on fwd_map / fwd_player (the box already on its
    // target): Accepted (the level may now be solved), Refused, GaveUp (too many
    // refusals, or the re-plan reached its node limit), Stopped, or
    // CompanionSolved (inside the check, the re-plan or the companion steps run
    // after a refusal). a is the square the box left and b the target (both 0 for
    // a kind-1 plan, whose box is a wall).
    CommitResult commit_target(int a, int b);
    // placement_search, counted for the statistics.
    PlacementResult counted_placement_search();
    int64_t placement_searches_total = 0;
    int64_t placement_nodes_total = 0;
    // Plans the next cycle on the position the last analysis left; the result of
    // the placement search that decided.
    PlacementResult replan(int a, int b);
    // Unlinks from the forward open list every node that a node of the failed inner
    // check covers: player in the check node's region and a box on every square
    // where the check node has a box that is not free.
    void prune_by_check_nodes();
    // Clears the words of prune_checks_at that a prune of `checks` checks set.
    void clear_prune_checks(int32_t checks);

    // --- Cluster tests of the forward search and the inner check ---
    cluster::ClusterInstance<MAX_CLUSTER_BOXES> forward_cluster;  // forward cluster table
    cluster::ClusterInstance<MAX_CLUSTER_BOXES> inner_cluster;    // check cluster table
    // The two instances' memos of splits (cluster_split_memo).
    cluster::ClusterMemo<MAX_CLUSTER_BOXES> forward_memo;
    cluster::ClusterMemo<MAX_CLUSTER_BOXES> inner_memo;
    // The two instances' caches of stored records' player areas.
    cluster::ClusterReachCache forward_reach_cache;
    cluster::ClusterReachCache inner_reach_cache;
    // Empties the forward cluster table and its generation counter; at the start
    // of every forward pass.
    void reset_forward_cluster();
    // 1 when the box just pushed onto d (2 on fwd_map, in fwd_box_squares) with the
    // player's region `region` (reach_fill marks on fwd_map) and normalized square
    // pd leaves a closed area dead; else 0 (also when stopped).
    int cluster_check_forward(int d, int pd, const int32_t* region);
    // cluster_check_forward with fwd_map's free squares (d a box) and the
    // player's region given as bit sets, as the expansion keeps them.
    int cluster_check_forward_in_sets(int d, int pd, const uint64_t* free_squares,
                                      const uint64_t* region);
    // Empties the check cluster table and its generation counter; at the start of
    // every inner check, after clear_check_table.
    void reset_inner_cluster();
    // The same on place_map for the inner check's boxes (pbox_square of the
    // box_count boxes whose square is not 0 and whose state is neither CBOX_FREE
    // nor GBOX_RETIRED); the player's region is flooded from pd.
    int cluster_check_inner(int d, int pd);
    // cluster_check_inner with place_map's free squares (d a box) and the
    // player's region (the area of pd) given as bit sets, as the inner
    // check's push walk keeps them: the test floods neither again.
    int cluster_check_inner_in_sets(int d, int pd, const uint64_t* free_squares, const uint64_t* region);
    // cluster_check_inner_in_sets with the boxes already listed (`count` of
    // them in `boxes`, in inner_cluster_inputs' order). `area_possible`: the
    // caller found already that a closed area may start next to d.
    int cluster_check_inner_listed(int d, int pd, const uint64_t* free_squares, const uint64_t* region,
                                   const int32_t* boxes, int count, bool area_possible = false);
    // Points the inner cluster instance at place_map, the square goal sets and
    // the boxes of the inner check that stand on the board, listed into `boxes`.
    cluster::ClusterInstance<MAX_CLUSTER_BOXES>* inner_cluster_inputs(int32_t* boxes);

    // --- The incremental solve ---
    // Set to 1 when the static analysis proves the level unsolvable (thread A
    // sets it too when a side of the fallback search ran dry); thread A then
    // reports 9 without further methods.
    int32_t unsolvable_flag = 0;
    // Seconds since the level's solve started, refreshed after each method.
    int64_t elapsed_s = 0;
    // 1 on the target squares of a kind-1 plan (kind 2 too: see thread_a.cpp).
    int32_t target_mark[board::MAX_CELLS];
    // Goals on which walls alone freeze a box: 2 when all four sides are walled or
    // not open, 1 when other goals then stay locked in; 0 elsewhere. The forward
    // search never pushes a box onto a marked square.
    int32_t corner_goal_mark[board::MAX_CELLS];
    // Solved (by the cycles, the companion, or the analysis at the start),
    // Stopped, GivenUp, BudgetUsed (in every restart), Failed (placement node
    // limit or too many refused commits), Unsolvable (the analysis proved the
    // start dead; unsolvable_flag is set).
    SolveResult incremental_solve();
    // Sets up the forward search for the next cycle from the analysis tables and
    // the plan that the last placement search left.
    void cycle_setup();

    // --- The first plan, for the inspect tool and the bench tool ---
    // Runs the incremental solve's planning start on a copy of the prepared level (arenas
    // mapped, deadline set): the analysis again, the fixed map, the placement
    // search and, when it found no target, the strict second run. The companion
    // is not started. Returns the placement search's result as its status code,
    // or the analysis' result when that is not 1 (no search then runs).
    // `nodes`, when given, receives the nodes stored by the placement runs.
    int make_first_plan(const board::Level& prepared, int64_t* nodes = nullptr);
    // "plan-result R", "plan-kind K", "plan-targets (r,c) sides S ..." and
    // "reserved (r,c) ...", one line each.
    std::string plan_lines(int result);

   private:
    Companion& companion_;

    // Forward search: the push walk of the box under examination.
    PushState push_queue[EXPAND_QUEUE_SIZE];
    int32_t push_queue_len = 0;
    // Side bits already reached per square by the box under examination, and
    // the squares written since the last call (so a call clears only those).
    int32_t seen_sides[board::MAX_CELLS];
    int32_t seen_touched[board::MAX_CELLS];
    int32_t seen_touched_count = 0;
    // The free squares of fwd_map as bits while expand_box walks a box: kept
    // in step with the squares it lifts and fills, so that a flood needs no
    // pass over the board.
    uint64_t fwd_free_bits[board::BIT_WORDS];
    // The player's region of the last flood, as bits over fwd_free_bits.
    uint64_t region_bits[board::BIT_WORDS];
    // The node being expanded (take_node_bits): fwd_map's free squares with
    // all its boxes on, the player's region over them and its smallest
    // square, which each box's expansion starts from; node_bits_ready while
    // they are the board's (a commit attempt may change the board).
    uint64_t node_free_bits[board::BIT_WORDS];
    uint64_t node_region_bits[board::BIT_WORDS];
    int32_t node_player_norm = 0;
    bool node_bits_ready = false;
    // The player's region of each push_queue entry (entry e at
    // e * bit_word_count(cell_count)): a push from an entry derives its
    // region from the entry's instead of flooding it when it can.
    uint64_t push_entry_regions[EXPAND_QUEUE_SIZE * board::BIT_WORDS];
    // A committing node that found the forward table full is kept here, so
    // that the path of an accepted commit can always be recorded.
    ForwardNode overflow_node;
    // The parent chain record_path walks, and repetition_check's two boards.
    ForwardNode* path_chain[FORWARD_TABLE_SLOTS];
    int32_t repetition_final_map[board::MAX_CELLS];
    int32_t repetition_step_map[board::MAX_CELLS];
    void note_seen(int s, int32_t bits);
    void clear_seen();
    // Floods the player's region from p over fwd_free_bits into region_bits;
    // its smallest square.
    int flood_region(int p);
    // Direction bits b whose neighbour s + bit_offset[b] lies in the flooded region.
    int32_t side_mask(int s);
    // store_forward_node, counting the new nodes for the statistics.
    int store_node(int moved_box, int player);
    // Stores the committing node; when the table is full the node is kept
    // outside it, linked to the node being expanded, so that record_path finds
    // its path.
    void store_committing_node(int i);
    // Tries the targets that box i (lifted from c0) reached in its queue: GoOn
    // when none was committed, else the value expand_box returns.
    ForwardResult try_targets(int i, int c0);

    // Placement search.
    bool done_on_start[board::MAX_BOXES];
    void restore_row(int i);
    // The start box under goal-box i when it may be matched with it alone,
    // else -1 (row i of place_matrix is its saved row afterwards). `rows`
    // and `cols` hold place_matrix's rows and columns as bits once
    // *rows_ready (it makes them on the first call that needs them) and are
    // kept in step with the matrix.
    int done_start_box(int i, uint64_t* rows, uint64_t* cols, bool* rows_ready);
    bool placement_match(const PlacementNode* node, int a, int free_count, int parked_count);

    // Inner check and its scratch tables.
    int32_t goal_reach_board[board::MAX_CELLS];
    int32_t goal_reach_reach[board::MAX_CELLS];
    int32_t goal_reach_matrix[board::MAX_BOXES][64];
    int32_t one_axis_scratch[board::MAX_CELLS];
    // The queue of one box's pushes, copied: the stores take the push reach
    // of the other boxes and overwrite the shared queue.
    int32_t check_push_square[analysis::REACH_QUEUE_SIZE];
    int32_t check_push_player[analysis::REACH_QUEUE_SIZE];
    bool frozen_for_good(int d);
    bool check_match(const PlacementNode* node, int a, int free_count);

    // Plan extraction and its scratch tables.
    int32_t refine_walls[board::MAX_CELLS];
    int32_t refine_reach[board::MAX_CELLS];
    int32_t refine_widened[board::MAX_CELLS];
    bool reserve_marked_step[MAX_PLAN_STEPS];
    void add_target(int k);
    int reserve_squares();

    // Target commit: the board and region of the prune.
    int32_t prune_board[board::MAX_CELLS];
    int32_t prune_region[board::MAX_CELLS];
    // The prune's check nodes that can cover a forward node, numbered in slot
    // order: the squares of check c's boxes as bits (bit_word_count(cells)
    // words from c times that count on), and for each square, as bits over
    // the check numbers, the checks whose player's region holds it. Zero but
    // for the words of the squares and checks the running prune has set,
    // which it clears again before it ends.
    uint64_t prune_check_boxes[CHECK_NODE_LIMIT * board::BIT_WORDS];
    static constexpr int PRUNE_CHECK_WORDS = (CHECK_NODE_LIMIT + 63) / 64;
    uint64_t prune_checks_at[board::MAX_CELLS * PRUNE_CHECK_WORDS] = {};

    // Cycle set-up: goal f, with walls alone freezing a box on it: 2 when none
    // of its four neighbours is open floor, 1 when a box there would lock
    // other goals in.
    int corner_goal_value(int f);
};

// The incremental solve of the process's thread A (thread_a()), for the tools
// and the tests that run its parts alone.
IncrementalSolve& incremental();

}  // namespace search_a

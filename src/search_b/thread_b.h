#pragma once
// Search thread B as one object: its copy of the prepared level, its node
// store in the arena it was given, its searches' tables, the cluster test
// instance, the box-move handover and the solution text it writes from it.
// Nothing of thread B lives in a process-wide variable,
// so two objects, each with its own arena, can search two levels at once; the
// program keeps one and sets it up for every level in turn.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/analysis.h"
#include "analysis/cluster_family.h"
#include "board/bit_flood.h"
#include "board/board.h"
#include "board/solution.h"
#include "run/control.h"
#include "search_b/bidirectional.h"
#include "search_b/cluster_b.h"
#include "search_b/goal_room.h"
#include "search_b/lifted_areas.h"
#include "search_b/node_store.h"

namespace search_b {

// Big enough for any solution the searches can produce; a move that still does
// not fit makes the search report 9, never 8.
constexpr int MAX_BOX_MOVES = 100000;

enum MethodB { METHOD_NONE = 0, METHOD_BIDIRECTIONAL = 1, METHOD_GOAL_ROOM = 2 };

// The arena an object claims: the cluster table in its first region, the
// nodes and their index in its second; arena B of the run has this layout.
constexpr size_t REGION_OFFSET[2] = {run::B_REGION_OFFSET[0], run::B_REGION_OFFSET[1]};
constexpr size_t ARENA_SIZE = run::ARENA_B_SIZE;
static_assert(REGION_OFFSET[1] - REGION_OFFSET[0] == sizeof(ClusterNode) * B_CLUSTER_TABLE_SLOTS,
              "the cluster table must fill the first region exactly");
static_assert(ARENA_SIZE - REGION_OFFSET[1] == sizeof(SearchNode) * static_cast<size_t>(NODE_TABLE_SIZE),
              "the node table must fill the second region exactly");
// Bytes of an arena with the store `size`: the cluster table, then the nodes.
constexpr size_t store_arena_bytes(const StoreSize& size) {
    return REGION_OFFSET[1] + sizeof(SearchNode) * static_cast<size_t>(size.table_nodes);
}
static_assert(store_arena_bytes(DEFAULT_STORE) == ARENA_SIZE, "the default store fills the arena");

// The answer of the cluster search on one area (or pair of areas).
enum class ClusterAnswer {
    Open,     // no deadlock proven
    Dead,     // the boxes around the area can never be cleared
    Crowded,  // more than B_CLUSTER_BOXES boxes border the area: not examined
    Stopped,  // the stop word or the deadline ended the search
};

// The end of one expansion step (forward, backward, unpacking or stage).
enum class Step {
    Expanded,        // the node's children are stored; the search goes on
    QueueEmpty,      // nothing left to expand
    Solved,          // a solution was met (and, where the step records, handed over)
    NodeLimit,       // the node store is at its limit
    HandoverFailed,  // a solution was met whose box moves could not be recorded
};

// The end of one search method (bidirectional or goal-room) or of thread B.
enum class Outcome {
    Solved,        // the handover holds the box moves (status 8)
    Unsolvable,    // proven: the forward side generated every position (status 7)
    NoSolution,    // a limit, a dry side, no plan, or no arena (status 9)
    TimeUp,        // stopped by the stop word or the deadline (status 10)
    TooManyBoxes,  // more boxes than the node record holds: no method runs (status 5)
};
// The status code of the run's status words for an outcome.
int status_code(Outcome o);

class ThreadB {
  public:
    // A new object, every table zero, whose node store and cluster table lie in
    // `arena` (store_arena_bytes(size) bytes of zero pages, ARENA_SIZE for the
    // default store, or null when no arena could be mapped: every search then
    // ends with NoSolution). Its node limit is the store's. The arena stays the
    // object's for its life and is reused from level to level; a reset returns
    // only the pages a search touched to zero. All the memory a search uses is
    // claimed here: nothing is allocated while it runs.
    static std::unique_ptr<ThreadB> create(unsigned char* arena, const StoreSize& size = DEFAULT_STORE);
    ThreadB(const ThreadB&) = delete;
    ThreadB& operator=(const ThreadB&) = delete;

    unsigned char* arena() const { return arena_b; }

    // Copies from the prepared level everything the searches read: the
    // geometry and goals, the start position, the searches' board, masks, box
    // and goal lists and the final regions, so that it keeps no reference to
    // a level another search may hold.
    void set_up_level(const board::Level& level);
    // Takes a drawn position as its own on the geometry and goals of `level`:
    // `map` (walls 8, boxes 2, MAX_CELLS entries) and `count` boxes on
    // `boxes`; for the tools and tests that run its cluster test alone.
    void take_position(const board::Level& level, const int32_t* map, const int32_t* boxes, int count);

    // --- Thread B as the program runs it ---

    // The method thread B would choose for the level set up (METHOD_NONE for 27+ boxes).
    MethodB choose_method_b() const;
    // Runs the chosen method on the level set up. Solved only when the
    // handover passed box_moves_solve_level, NoSolution when it did not. When
    // the goal-room search ends with NoSolution before the deadline, the
    // bidirectional search runs with the time left; nodes_searched_b counts both.
    Outcome run_method_b();
    // Thread body: stores the final status code in run::status_b and notifies the driver.
    void run_thread_b();

    // --- Handover ---

    // Appends one box move to the handover and plays it on replay_map_b; 0 when it is full.
    int append_box_move(int to, int player, int from);
    // The box move from the position in replay_map_b to the position on `board`
    // (boxes 2). Squares that are walls to the search are skipped: a box frozen on
    // its goal is a wall there but a box in replay_map_b. 1 when exactly one box
    // differs (to and from set), 0 when nothing differs, -1 when the difference is
    // not one box move.
    int box_move_off_replay(const int32_t* board, int* to, int* from) const;
    // Plays the handover on the start position as the solution builder will:
    // every box move must be a series of pushes of its box alone with the player
    // walking between them and ending in the move's region, and every box must
    // stand on a goal at the end. 1 when it does.
    int box_moves_solve_level();
    // Writes the handover's box moves into `solution` on the level set up:
    // 1 when every move was carried out and the text replays and solves it.
    int write_solution_text();
    // The analysis walls dead-end corridors on the search board and moves the
    // player out of one it starts in, so the start square itself may be a wall
    // there. Thread B's searches start from the first square on the way out
    // (breadth-first over the level's own free squares) that is free on
    // search_map_b. `seen` and `queue` are the caller's scratch tables.
    int start_square_b(int32_t* seen, int32_t* queue) const;

    // --- Node store ---

    // Empties the node store, the forward queue and the cluster table. Only
    // what was written since the last reset is cleared (arena pages never
    // touched are zero already), so the cost follows the previous use.
    void reset_node_store();
    // Takes the store on into a larger one over the same arena, which must
    // hold store_arena_bytes(size) writable bytes: the index moves to the new
    // region's end (its entries rewritten for the new node bits), the nodes
    // stay where they are. False, and nothing changed, when `size` is not
    // larger by at least the index. The node limit is left as it is.
    bool enlarge_store(const StoreSize& size);
    // Returns to `size` (the default store) after a larger one: everything
    // the larger store wrote is returned to zero, so that the arena beyond
    // store_arena_bytes(size) may be given back, and the next search starts
    // on an empty store.
    void restore_store(const StoreSize& size = DEFAULT_STORE);
    // The node holding (player, box_squares_b), or an empty node (player 0) where it
    // is to be written. The caller has the state's boxes, and only those, as 2 on
    // search_map_b. To insert, the caller fills the empty node (all fields but
    // `next`, which is null) and calls note_node_filled before the next lookup.
    SearchNode* find_node(int player);
    // The same for a state whose absent boxes are 0 in box_squares_b, `present` boxes kept.
    SearchNode* find_partial_node(int player, int present);
    // The same lookup split in steps, so that a caller with several states to look
    // up can start the memory reads of the next ones before it needs them: the
    // state's hash (box_squares_b and `player`), a prefetch of its index slot, a
    // prefetch of the first node that slot names, and the lookup itself, which must
    // see the same boxes as the hash.
    uint32_t state_hash(int player) const;
    void prefetch_index(uint32_t hash) const { __builtin_prefetch(&node_index[hash & (index_slots - 1)]); }
    void prefetch_candidate(uint32_t hash) const {
        const uint32_t e = node_index[hash & (index_slots - 1)];
        if (e != 0) __builtin_prefetch(&node_table[(e & entry_node_mask) - 1]);
    }
    SearchNode* find_node_hashed(int player, uint32_t hash);
    // Enters the node just filled into the index. Every insertion calls it.
    void note_node_filled(const SearchNode* slot);
    // Fills an empty slot with the state on box_squares_b (all fields but `next`)
    // and records it for the reset.
    void fill_node(SearchNode* slot, int player, int moved, int tag, SearchNode* parent);
    // Sum of the keys of box_squares_b (absent boxes, 0, add nothing).
    uint32_t box_key_sum() const;

    // --- Cluster test ---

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
    // The search on the boxes bordering area u (and v, unless -1) of `labels`.
    ClusterAnswer cluster_search_b(int p, const int32_t* labels, int u, int v);
    // The same on the boxes bordering the squares of `areas` (a bit set of
    // whole areas, board/bit_flood.h). `walls_set`: the cluster board's walls
    // are search_map_b's already (an earlier search of the same test set them).
    ClusterAnswer cluster_search_bits_b(int p, const uint64_t* areas, bool walls_set = false);
    // Empties the cluster table (only the slots used since the last call) and the
    // generation counter; part of reset_node_store.
    void reset_cluster_table_b();
    // Views of the instance's table and generation counter.
    ClusterNode* cluster_table_b() const { return cluster_b.table; }
    int32_t& generation_counter_b() { return cluster_b.generation_counter; }

    // --- Lifted areas ---

    // Walks the free squares (0) of search_map_b, which must not hold the moving box.
    void walk_lifted_areas();
    // Labels node_areas for the position on search_map_b with the player on
    // `player`; returns the normalized player square.
    int label_node_areas(int player);
    // What walk_lifted_areas gives for the box on g lifted (g free on search_map_b,
    // node_areas labelled with the box on it), for every question asked about g's
    // area: only that area is walked. Squares of the other areas keep label 0 and
    // are only counted; g's area is area 1.
    void walk_lifted_box_area(int g);
    // With a box on t: the piece of t's area that x (free, same area, not t) lies in;
    // a child square of t whose subtree is cut off, or -1 for the piece that holds
    // the area's first square.
    inline int lifted_piece(int t, int x) const;
    // Normalized square of the player on `from` with a box on t (from in t's area).
    int lifted_player_square(int t, int from) const;
    // Side bits of a box on n whose neighbour the player on `from` reaches.
    int lifted_sides(int n, int from) const;
    // Number of areas of the board with a box on t, t in an area.
    int lifted_area_count(int t) const;
    // Push (pull) list of the lifted box standing on s with the player on q, as the
    // board utilities build it on search_map_b with the box on s. `record_start`
    // false gives box_push_reach_unrecorded's variant. Lists need 4 * cell_count entries.
    int lifted_push_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links) const;
    int lifted_pull_list(int s, int q, int32_t* sides, int32_t* squares, int32_t* links) const;

    // --- Tunnels ---

    // Rewrites tunnel_stop and tunnel_exit from search_map_b (start boxes on it),
    // goal_map and square_box_mask_b.
    void mark_tunnels_b();

    // --- Bidirectional search ---

    // Unsolvable when the forward side ran dry having generated every position
    // the start leads to, Solved (handover filled), NoSolution when nothing was
    // found within the node limit, the backward side ran dry, there is no arena
    // or a solution cannot be handed over, TimeUp when stopped.
    Outcome bidirectional_search();
    // Takes the bidirectional search that ended with its store full (store_filled)
    // on up to `limit` nodes, as a search with that limit would have gone on:
    // the node the limit cut short is expanded whole, then the backward side
    // goes on from its queue. The store must have room for `limit` nodes
    // (enlarge_store). Solved only when the handover passed
    // box_moves_solve_level and its text replays; NoSolution at once when the
    // store was not full or `limit` is not above the node limit.
    Outcome continue_bidirectional(int32_t limit);
    // One node of each side. A forward child with every box on a goal is a
    // solution whether or not its player region is a final region.
    Step expand_forward();
    Step expand_backward();
    // The expansion of backward node r, popped already.
    Step expand_backward_node(SearchNode* r);
    // The backward side until it solves, runs dry, fills the store or stops.
    Outcome backward_phase();
    // Priorities of the state on search_map_b with the player's region at p.
    int forward_priority(int p);
    int backward_priority(int p);
    // Append the box moves read off the parent chains; 1 on success, 0 when a
    // move cannot be determined or does not fit the handover.
    int record_forward_path(const SearchNode* m);
    int record_backward_chain();

    // --- Goal-room search ---

    // Solved (handover filled), NoSolution (no plan, no stage solution or a
    // limit), TimeUp.
    Outcome goal_room_search();
    // Room tables.
    void fill_fixed_start_boxes();
    void mark_room_exits();
    // Leaves search_map_b as walls, goals 1 and end region 1; the caller rebuilds it.
    void measure_room();
    // Unpacking.
    int room_priority(int p);
    int take_out_boxes(int p, int k);
    Step unpack_expand(SearchNode* r);
    // Copies the unpacking path ending at solution_node into the plan; false when too long.
    bool build_plan();
    // Stages.
    Outcome run_stages();
    void setup_stage();
    void order_stage_squares(const PlanEntry& e);
    void build_stage_map();
    int stage_priority(int p);
    Step expand_stage();
    void sort_boxes_by_distance(int t);
    // 1 on success, 0 when a move cannot be determined or does not fit the handover.
    int record_stage_path(const SearchNode* m);
    Outcome run_plan_tail();
    // Shared by both phases: every box of the state (non-zero entries of
    // box_squares_b) on or off search_map_b.
    void put_state_boxes();
    void lift_state_boxes();
    // Fills `slot` with the state in box_squares_b and logs it for the cheap reset.
    void fill_room_node(SearchNode* slot, int player, int moved, int present, SearchNode* parent);
    // The goal-room queue: forward_queue's buckets with goal_room_top as its top.
    void room_push(SearchNode* node, int priority);
    SearchNode* room_pop();
    // stop_flag set, or the clock has reached the deadline.
    bool room_must_stop() const;
    // Labels the player's region from p with 1 and the other floor regions after it;
    // returns 4 - k for k other regions (0 beyond four). `label` is cleared first.
    int region_score(int p, int32_t* label) const;

    // ======================================================================
    // Tables. Public: the tools and tests look at them and set the limits.

    // --- The level, copied by set_up_level ---
    board::Grid grid;                                  // geometry; its goals are goal_map below
    int32_t goal_map[board::MAX_CELLS];                // 1 on a goal
    int32_t obstacle_map[board::MAX_CELLS];            // the start position after the dead-end fill
    int32_t player_square;                             // player in the start position
    int32_t starts_solved;                             // 1 when the level's text has no box off a goal
    int32_t box_count_b;                               // boxes in play
    int32_t box_squares_b[board::MAX_BOXES];           // the working list, in analysis order
    int32_t start_box_squares_b[board::MAX_BOXES];     // the start list, kept
    int32_t goal_squares_b[board::MAX_BOXES];          // goals in play, in analysis order
    int32_t search_map_b[board::MAX_CELLS];            // the searches' board: walls, boxes 2
    int32_t square_box_mask_b[board::MAX_CELLS];       // low 32 bits of square_box_mask
    int32_t square_goal_mask_b[board::MAX_CELLS];      // low 32 bits of square_goal_mask
    int32_t final_region_count;                        // final player regions
    int32_t final_region_seeds[analysis::MAX_FINAL_REGIONS];  // a square of each
    int32_t stuck_region_flag;                         // the analysis's stuck-region mark

    // --- Arena ---
    unsigned char* arena_b;      // the arena given at creation (null: none)
    unsigned char* b_region[2];  // its regions: cluster table, nodes and index

    // --- Handover (written by the searches; the text built from it is read after status_b) ---
    int32_t box_move_count;                  // box moves recorded
    int16_t box_move_to[MAX_BOX_MOVES];      // square each box move ends on
    int16_t box_move_player[MAX_BOX_MOVES];  // a square of the player's region after it
    int16_t box_move_from[MAX_BOX_MOVES];    // square the moved box started on
    int32_t replay_map_b[board::MAX_CELLS];  // the start position with the moves so far played
    int32_t replay_player_b;                 // the player's square after them
    // The level set up, copied whole as prepared: the level of the solution
    // text and its replay check.
    board::Level prepared_copy;
    // The solution text, written from the handover once a search solved the level.
    board::SolutionBuilder solution;

    // --- Run figures ---
    int32_t node_count;      // nodes stored since the last reset of the node store
    int32_t goal_room_mode;  // 1 while the goal-room search runs
    // Nodes the last run of thread B stored, over every reset of its node store
    // and both methods when the second one ran.
    int64_t nodes_searched_b;

    // --- Node store ---
    // The nodes sit in the arena's second region in the order they were stored
    // (node_table[0], [1], ...); a separate open-addressing index of node numbers
    // at the end of the region finds them. Matching is exact and nothing depends on
    // where a node sits, so this behaves as one hash table of slots, while a small
    // level touches only a few pages and a small, cache-resident index.
    SearchNode* node_table;      // b_region[1] once reset_node_store has run
    SearchNode* solution_node;   // the meeting node, or the node that completed a goal-room step
    BucketQueue forward_queue;   // forward side; the goal-room search's queue too
    BucketQueue backward_queue;  // backward side of the bidirectional search
    int32_t goal_room_top;       // the goal-room search's own top word over forward_queue
    StoreSize store = DEFAULT_STORE;  // the size of the store in the arena, set at creation
    uint32_t entry_node_mask = ENTRY_NODE_MASK;  // the node-number bits of an index entry, from `store`
    int32_t node_limit = NODE_LIMIT;  // nodes a search may store (the store's); lowered by tools and tests
    int32_t nodes_used;       // nodes written since the last reset (node_table[0 .. nodes_used - 1])
    uint32_t* node_index;     // the index, at the end of the node region
    uint32_t index_slots;     // its size, a power of two
    uint32_t pending_slot;    // where the last missed lookup would enter its node
    uint32_t pending_hash;    // and that lookup's hash
    bool store_written;       // the store holds nodes of an earlier search to clear

    // --- Cluster test (parameters set at creation; the freeze rule follows
    // goal_room_mode at every search) ---
    cluster::ClusterInstance<B_CLUSTER_BOXES> cluster_b;  // the instance; its table is b_region[0]
    int32_t cluster_used_slots_b[B_CLUSTER_TABLE_SLOTS];  // slots written since the table was emptied
    cluster::UsedSlots cluster_used_b;                     // their list
    // The instance's memo of splits: a search's first position is often one an
    // earlier test split already (same walls, cluster and player square), and
    // the split depends on nothing else, so it is read back instead of filled.
    // Forgotten with the table, with new walls and with a new level's goals;
    // the instance uses it from set_up_level on, not after take_position.
    cluster::ClusterMemo<B_CLUSTER_BOXES> cluster_memo_b;
    // The areas one closed-area test has filled, bit_word_count(cells) words
    // each, in the order it met them: at most the eight next to the moved box
    // and the partners of each.
    static constexpr int MAX_CLOSED_AREAS = 8 + 8 * B_MAX_PARTNERS;
    uint64_t closed_areas[MAX_CLOSED_AREAS * board::BIT_WORDS];
    uint64_t board_free[board::BIT_WORDS];  // board_free_bits' answer
    // Set while the bidirectional search runs, whose search_map_b keeps its walls.
    bool walls_steady;
    // Set while walls_steady once a cluster search has set those walls on the
    // cluster board: the later searches leave the board's walls alone.
    bool walls_on_cluster_board;

    // --- Lifted areas ---
    LiftedAreas lifted;     // the position with the moving box lifted
    NodeAreas node_areas;   // the position itself

    // --- Tunnels ---
    int32_t tunnel_stop[board::MAX_CELLS];  // 1: a box move may not end here
    int32_t tunnel_exit[board::MAX_CELLS];  // mouth square: first stop inside; else 0
    int32_t run_mark[board::MAX_CELLS];     // every square of a run of two or more

    // --- Bidirectional search ---
    int32_t square_visits[board::MAX_CELLS];  // boxes of stored forward nodes per square
    double pull_weight;                       // scale of the backward score
    // Nodes after which the forward phase hands over to the backward phase;
    // PHASE_SWITCH_NODES unless a tool or test lowers it.
    int32_t phase_switch_nodes = PHASE_SWITCH_NODES;
    int32_t child_reach[board::MAX_CELLS];      // player fills of the priorities and roots
    int32_t push_sides[board::MAX_CELLS];       // push or pull list of the moving box: sides,
    int32_t push_squares[4 * board::MAX_CELLS]; // squares
    int32_t push_links[4 * board::MAX_CELLS];   // and player squares
    // list_stamp[s] == list_stamp_value when s is an entry (1 or later) of the
    // current push or pull list.
    int32_t list_stamp[board::MAX_CELLS];  // stamps of the entries
    int32_t list_stamp_value;              // the current list's stamp
    int32_t move_board[board::MAX_CELLS];       // a node's boxes, for the recorders
    const SearchNode* chain[MAX_BOX_MOVES];     // a forward path, read root first
    // A child position: its box on t (2 on search_map_b), the player on o next to
    // t; lifted holds the areas of the board without the box.
    struct ChildArea {
        int t, o;
        int piece;   // lifted_piece(t, o)
        int player;  // normalized square
    };
    // Entries of one list that passed every drop test, looked up in a second pass
    // so that the memory reads of the next lookups overlap the current one. The
    // tests do not read the node table, so the result is that of one pass.
    struct Survivor {
        ChildArea child;
        uint32_t hash;
    };
    Survivor survivors[4 * board::MAX_CELLS];  // the entries of the list at hand that survived
    // Set when the last bidirectional search ended because its store reached
    // node_limit on the backward side: a larger store would have taken it on
    // (the extra search that continues thread B starts only then).
    bool store_filled;
    SearchNode* limit_node;   // the backward node whose expansion the limit cut short
    int32_t continued_nodes;  // nodes the last continue_bidirectional stored
    // Set when the forward side dropped a box move by a tunnel rule: those merge
    // positions rather than refute them, so a forward side that then runs dry has
    // not seen every position and proves nothing.
    bool forward_pruned;

    // --- Goal-room search: room tables (goal_room_search, read by both phases) ---
    int32_t fixed_start_box[board::MAX_CELLS];  // 1: start box no push can ever reach
    int32_t room_exit[board::MAX_CELLS];        // 1: outer square a room box can be pulled to
    int32_t room_distance[board::MAX_CELLS];    // steps from the goals inside the end region
    double room_weight;                         // scale of room_priority
    // --- Packing plan (written by the unpacking, read by the stages) ---
    PlanEntry plan[MAX_PLAN_ENTRIES];  // from the almost empty room to the full one
    int32_t plan_length;               // entries of plan
    // --- Stage state (run_stages and its helpers) ---
    int32_t plan_index;           // next plan entry to use as a stage target
    int32_t stage_mode;           // 0 before the first stage, 1 more follow, 2 last stage
    int32_t stage_target_player;  // normalized player square of the target entry
    int32_t delivered[board::MAX_CELLS];       // 1: room square whose box stays put
    int32_t stage_squares[board::MAX_BOXES_B]; // deepest square last
    int32_t stage_square_count;                // entries of stage_squares
    int32_t stage_map[board::MAX_CELLS];       // 8 wall, 1 goal, 2 end region, 3 stage square
    // --- Run figures ---
    int32_t stage_count;       // stages searched in the last run
    int64_t goal_room_nodes;   // nodes stored over the unpacking and all stages
    // --- Working tables of the unpacking ---
    int32_t reach_map[board::MAX_CELLS];         // the player's region of the node at hand
    int32_t room_child_reach[board::MAX_CELLS];  // the player's region of a child
    int32_t room_label_map[board::MAX_CELLS];    // region labels of room_priority
    int32_t room_board[board::MAX_CELLS];        // the board of the room exits
    int32_t pull_sides[board::MAX_CELLS];        // pull list of one box: sides,
    int32_t pull_squares[4 * board::MAX_CELLS];  // squares
    int32_t pull_links[4 * board::MAX_CELLS];    // and player squares
    // --- Working tables of the stages ---
    int32_t node_reach[board::MAX_CELLS];         // the player's region of the node at hand
    int32_t stage_child_reach[board::MAX_CELLS];  // the player's region of a child
    int32_t stage_label_map[board::MAX_CELLS];    // region labels of stage_priority
    int32_t stage_board[board::MAX_CELLS];        // a plan entry's board, or the walls alone
    int32_t move_sides[board::MAX_CELLS];         // push or pull list of one box: sides,
    int32_t move_squares[4 * board::MAX_CELLS];   // squares
    int32_t move_links[4 * board::MAX_CELLS];     // and player squares
    // Distances from the current target square over the walls alone; the walls do
    // not change during a run, so the table is rebuilt only when the target does.
    int32_t target_distance[board::MAX_CELLS];
    int32_t distance_target = -1;  // the square target_distance was filled from; -1 none
    const SearchNode* stage_chain[MAX_BOX_MOVES];  // a stage's path, read root first

    // --- The check of the handover ---
    // The start position as the methods found it (obstacle_map and the player),
    // kept for the check of the handover; and that check's working tables.
    int32_t start_map_b[board::MAX_CELLS];        // obstacle_map when the run began
    int32_t start_player_b;                       // the player's start square
    int32_t check_sides[board::MAX_CELLS];        // push list of the box at hand: sides,
    int32_t check_squares[4 * board::MAX_CELLS];  // squares
    int32_t check_links[4 * board::MAX_CELLS];    // and player squares
    int32_t check_reach[board::MAX_CELLS];        // the player's region after a push

    // The object lives on pages of its own mapping (see create), freed here.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes);

  private:
    // Not user-provided: create starts the object on fresh zero pages, and
    // only the initializers below write to it.
    ThreadB() = default;

    // Bidirectional steps.
    void stamp_list(int count);
    bool exit_also_reached(int t) const;
    void put_boxes_of(const SearchNode* r);
    void lift_all_boxes();
    int flood_player(int32_t* reach, int from);
    int priority_from_reach(int32_t* reach);
    ChildArea child_area(int t, int o) const;
    bool child_closes_area(const ChildArea& c) const;
    int child_priority(const ChildArea& c) const;
    int backward_score() const;
    void count_visits();
    int record_node_move(const SearchNode* x, int same_square);
    Step record_solved_child(SearchNode* r, int j, int g, int t, int o, bool start_level);
    Step push_children(SearchNode* r, int player, int skip, bool start_level);
    // Goal-room steps.
    Outcome unpack_and_stage();
    void clear_search_map();
    int flood(const int32_t* board, int32_t* reach, int from) const;
    bool touches(int s, const int32_t* reach) const;
    void build_entry_board(const int16_t* boxes);
    // Node store steps.
    uint32_t* index_base(uint32_t slots) const;
    uint32_t hash_of_node(const SearchNode* node) const;
    void grow_index();
    SearchNode* probe(int player, int present, uint32_t h);
    // Cluster test steps.
    // `free_bits`: search_map_b's free squares as a bit set.
    template <class InPlayerArea>
    int closed_test(int t, int o, const uint64_t* free_bits, InPlayerArea in_player_area);
    const uint64_t* board_free_bits();
    // The search on the boxes collected into the instance's list.
    ClusterAnswer run_cluster_search_b(int p, bool walls_set);
    // Lifted areas steps.
    void mark_free_sides(uint8_t* sides) const;
    uint32_t free_sides_of(const int32_t* map, int s) const;
    int32_t walk_area(int s, int32_t area, int32_t discovered);
    template <bool Pull>
    int lifted_list(int s, int q, bool record_start, int32_t* sides, int32_t* squares, int32_t* links) const;
    // Tunnel steps.
    void close_run(int start, int end, int step, bool box_or_goal);
    void scan_line(int first, int count, int step, int side, bool sides_inside);
    // Handover check steps.
    void keep_start_position();
    bool play_box_move(int32_t* map, int* player, int to, int end_player, int from);
    Outcome run_checked(MethodB method);
};

const char* method_name(MethodB m);

// Asked for every list entry and its ring squares: inline.
inline int ThreadB::lifted_piece(int t, int x) const {
    const LiftedAreas& a = lifted;
    // No subtree cut off: everything but t is the piece of the first square.
    if (a.cut_children[t] == 0) return -1;
    const bool root = a.parent[t] < 0;
    for (int d = 0; d < 4; ++d) {
        const int c = t + grid.dir_offset[d];
        if (a.label[c] == 0 || a.parent[c] != t) continue;
        if (a.order[x] < a.order[c] || a.order[x] >= a.finish[c]) continue;
        // A subtree hanging below t is cut off unless it reaches above t.
        return root || a.low[c] >= a.order[t] ? c : -1;
    }
    return -1;
}

}  // namespace search_b

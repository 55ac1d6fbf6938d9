#pragma once
// Search C: a forward best-first search over pushes. A position is the box
// squares and the player's area (its smallest square); each is stored once
// (node_store.h). Positions are taken from the open list by
//     priority = weight * bound + pushes
// where the bound is the minimum-cost assignment of boxes to goals over lone
// push distances (lower_bound.h). With weight 1 this is A* over the nearest
// side of each box (admissible), and a position a shorter path reaches after
// its expansion is opened again, so the first solution has the fewest pushes.
// The other weights trade length for speed: they price each box from the
// sides the player can reach, and never open a position twice; weight 0
// orders by the bound alone (greedy). Equal priorities are taken last in,
// first out, and the pushes of the box the last push moved are entered last,
// so the search keeps moving the same box while the bound lets it.
//
// Why weight 5 by default: at 10 s a level on the hard levels the current
// program misses, weights 0 and 1 solved none of 17, weight 3 one, weights
// 5, 7 and 10 two each (5 with the shortest solutions); on the small set
// weight 5 solves 153 of 155.
//
// A push is never generated onto a dead square (no goal reachable from it),
// nor one that leaves a frozen box off its goal (deadlock.cpp), nor one whose
// position has no perfect assignment. When the player's area leaves a set of
// corrals whose fence boxes can only be pushed into them, and all of those
// pushes are open to the player now, only those pushes are generated
// (deadlock.cpp explains why no solution, nor any solution length, is lost).
// A push that closes floor off from the player next to the pushed box is
// handed to the cluster deadlock test (cluster.cpp): the boxes about that
// floor, searched alone, and when they can never be cleared while one stands
// off a goal the position is not generated. Without it the search came to
// its lowest bound early and then stayed there on positions whose bound was
// low but whose boxes blocked each other about a closed area; with it, at
// 10 s a level alone, it solved every small level (155, one more) and 3 of
// the 23 hard levels the program's threads miss (2 before); at 5 s a level
// it solved 42 of the 90 classic levels, 11 before, and lost none.
//
// The bound has wide plateaus: a search that has come to the lowest bound
// it will see for long keeps expanding the region about it. So at weights
// other than 1, one node in explore_every is taken from a priority drawn
// between the lowest and the highest waiting (a fixed sequence per solve, so
// a level is searched the same each time); at 10 s a level that solved one
// small level more (154 of 155) and lost none.
//
// Weight 0 and weight 5 solve different levels, so at weights other than 1
// greedy searches (PORTFOLIO_WEIGHT) take turns with the weight's own, each
// with its own store and cluster table, so that each searches as it would
// alone at its share of the speed (lanes.cpp). Alone at 10 s a level, weight
// 5 stalled at bound 2 for 200,000 expansions on the many-box diagonal level
// of the second small set (its upper part filled over a corner the first
// pushes had locked), which the greedy search solves in 45 ms; at 5 s the
// greedy search solved 4 classic levels weight 5 misses, and weight 5 3 the
// greedy one misses and one more hard level. With the greedy lane, at 10 s a
// level alone: the diagonal level solved, 46 of the 90 classic levels against
// 45 (one lost, two gained), the small set still whole; at 5 s 42 classic
// levels as before (one lost, one gained) and one small level lost. A third
// lane, greedy without exploring, had half the others' turns (see below): alone it
// solved fewer classic levels (37 of 90 at 5 s) but one hard level none of
// the others does in a quarter second; with it the hard levels solved went
// from 3 of 17 to 4, and the classic and small sets at 10 s stayed as with
// two lanes; at 5 s, where each lane's share is short, 40 classic levels
// against 42 with two lanes or one (one small level lost as with two).
//
// A greedy search comes to a low bound within a few ten thousand
// expansions and then mostly stays in the region its first choices led to:
// the levels it solves it solves early, the others not in three times the
// time. So the exploring greedy lane starts afresh from the start position
// after runs of Luby's lengths (1 1 2 1 1 2 4 ... times RESTART_UNIT of its
// expansions), its store emptied (its cluster table kept: its verdicts hold
// for the level), and adds to each position's bound a number drawn from the
// position's hash and the run's seed (below RESTART_NOISE), so that each run
// takes other ways out of the start. Alone at 10 s a level: the classic
// levels solved went from 46 of 90 to 49 (none lost; one of them, level 23,
// one the program's threads miss), the small set stayed whole, the 17 hard
// levels stayed at 4 (their lowest bounds came down: level 45's greedy lane
// from 77 to 20, level 43's from 149 to 43). Runs of a fixed 20,000
// expansions lost two classic levels the one long run finds; the drawn
// addition without restarts solved no hard or classic level more.
//
// The weight's lane stalls as well, and early: on hard level 45 it came to
// bound 150 after 3,900 expansions and stayed above it to 10 s, on hard
// level 39 and classic level 88 likewise after a tenth of its share. So
// once it has expanded STALL_EXPANSIONS positions since it last came to a
// lower bound, it turns into a restarting lane for the rest of the solve
// (the same runs and drawn bounds, a seed of its own). With that, alone at
// 10 s a level, its lowest bounds came down (hard 45 from 150 to 15, hard
// 25 from 37 to 15, classic 88 from 114 to 13) and classic level 61 was
// solved by it; stalls of 15,000 and 20,000 expansions solved 61 too,
// 5,000 and 30,000 did not. Its fresh runs store more nodes per expansion,
// which slowed the plain lane's level 37 from 8.1 s to 9.4 to 9.96 s (lost
// in one run), so the plain lane has as many turns as the others now
// (2 units, not 1): level 37 at 6.1 s, and the plain lane's level 19 at
// 5.3 s, which the weight's lane solved at 2.2 s before it stalled there.
// Against the rules before it: classic-90 53 -> 54 (61 and 67 gained; 49,
// solved at 9.4 s by the exploring greedy lane, lost to that lane's smaller
// share; 11, which the weight's lane solved at 3.7 s before the stall cut
// its run, now at 9.1 s), hard-50 26 and small-155 155 the same levels. A
// plain lane of 2 units and an exploring greedy lane of 3 lost 11 instead.
//
// On the many-box pillar level of the hard set (level 37: goals on the
// crossings of a grid of pillars) the greedy lanes came down to bound 4 and
// stayed there to 30 s. The positions they reached had the player shut in
// by boxes on goals, and each box left off a goal waiting for a push from a
// square a box on a goal held: every way on goes through taking boxes off
// goals again, which the bound (each box alone, and a box the player cannot
// get beside priced as if it could) does not see. So the plain greedy lane
// steers: it adds STUCK_PRICE to a position's bound for each box off its
// goal that no push open to the player now moves (the bound itself and the
// goal test untouched: the order of the search alone changes). Alone, that
// lane solves level 37 in 3 s (46,000 expansions) at a price of 2, in 4 s
// at 3, and not in 20 s at 1, 4, 5, 6 or 8; counting instead the boxes the
// player's area touches on no side, or the boxes no open push brings nearer
// a goal, solved it at no price. The price in all three lanes lost classic
// level 23 at 1 to 3 (and hard level 31 at 1 and 3) and solved no more of
// the 23 levels the program's threads miss. With the plain
// lane's price, alone at 10 s a level: hard-50 26 of 50 against 25 (level
// 37 gained, at 9.6 s), classic-90 49 and small-155 155 as before.
//
// The plain greedy lane also asks the cluster test of a position when the
// open list gives it out, not when its push makes it: a greedy search
// stores about eight positions for each it expands, and most are never
// taken. A position dropped so takes no expansion, no turn unit and no
// draw, as if it had never been stored, so a lane that never explores
// takes the same positions as with the test when made, but for the
// verdicts the table keeps: on level 37 the same expansions and the same
// solution, the tests from 1.6 million to a quarter million, the level
// solved at 8.0 s instead of 9.9 s alone. In the exploring lanes the drawn
// priorities span the open list's buckets, which positions not yet tested
// widen, and their searches changed: with the lazy test in every lane,
// alone at 10 s a level, hard level 26 and classic level 12 were gained but
// classic level 23 lost (its greedy lane had solved it in one run of twelve
// that got a first box into its goal room; no run of twenty-four did), and
// with the price above hard level 31 (0.6 s before) as well. In the plain
// lane alone: hard-50 26, classic-90 49 and small-155 155 as with the price
// alone, level 37 at 8.0 s in place of 9.6 s beside six other runs.
//
// Two kinds of macro move make several pushes of one box in one node
// (macros.cpp): a box pushed into a corridor goes on to its end, and a box
// pushed onto a goal area's door goes on to the goal next in packing order.
// An optional steer (packing.cpp, off by default: it cost more than it gained
// on the small set) makes goals filled out of packing order dearer. On the
// two many-box goal-room levels of the hard set the search misses (levels 35
// and 47), the weight's lane stops lowering its bound early (315 after about
// 1,400 expansions, 563 after 2,900) and stays there to 10 s; the steer at
// 1 to 5 left it there, and so did two rules tried beside it: dropping a push
// from outside onto a goal while a goal of a higher layer of its area was
// open and in the player's area (worse: 318 and 557), and a price per box
// on an area's door while the area has an open goal (at 3 to 10 level 47's
// lane came to 478, still unsolved at 60 s at 5, where hard levels it
// solves took up to 13 times longer). On level 35 the goal room is not what
// holds it: its doors are free and its deep goals filled, and the boxes
// left stand packed in the far part of the level.
//
// All state is the object's: two objects search two levels at once. The
// memory for the nodes is claimed once, when the object is made.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/cluster_family.h"
#include "board/board.h"
#include "board/solution.h"
#include "search_c/lower_bound.h"
#include "search_c/node_store.h"

namespace search_c {

enum class ResultC {
    Solved,      // solution() holds the text
    Exhausted,   // every position the pruning leaves was searched: no solution
    Stopped,     // the stop word ended the search
    TimeUp,      // the deadline ended it
    TurnOver,    // its turn (turn_end) ended before the level's deadline
    MemoryFull,  // the node store is full
    Refused,     // a level it cannot take (an open square on the grid's border)
};
const char* result_name(ResultC r);

// The default weight (see above for why).
constexpr int32_t DEFAULT_WEIGHT = 5;
constexpr int32_t DEFAULT_PACKING_WEIGHT = 0;
// The searches that take turns (lanes.cpp): lane 0 the weight's own, then
// greedy ones; the expansions of one unit of turn, and each lane's units.
constexpr int C_LANES = 3;
constexpr int32_t PORTFOLIO_WEIGHT = 0;
constexpr int64_t PORTFOLIO_TURN = 2048;
struct LaneSetting {
    bool own_weight;  // the weight knob's (else PORTFOLIO_WEIGHT)
    bool explores;    // takes one node in explore_every from a drawn priority
    int32_t units;    // turn units a turn of its lasts
    bool restarts;    // starts afresh after runs of Luby's lengths, its bounds drawn up (see above)
    bool steers;      // prices each box off its goal that the player cannot push now (see above)
    bool lazy;        // asks the cluster test of a position when it is taken (see above)
    bool stall_restarts;  // turns into a restarting lane once it stalls (see above)
};
constexpr LaneSetting LANE_SETTINGS[C_LANES] = {{true, true, 2, false, false, false, true},
                                                {false, true, 2, true, false, false, false},
                                                {false, false, 2, false, true, true, false}};
// A lane that may stall has stalled when it has expanded this many
// positions since it last came to a lower bound than before (see above for
// why), and the seed its first run after that draws from (times its lane
// number plus 3, so that lanes would differ).
constexpr int64_t STALL_EXPANSIONS = 10000;
constexpr uint32_t STALL_SEED = 0x777u;
// What a steering lane adds to a position's bound per box off its goal
// that no push open to the player moves (see above for why 2).
constexpr int32_t STUCK_PRICE = 2;
// A restarting lane's shortest run (its expansions), and the bound it adds
// at most, less one, to a position (see above for why these).
constexpr int64_t RESTART_UNIT = 20000;
constexpr int32_t RESTART_NOISE = 6;
// One node in this many is taken from a drawn priority (see above for why).
constexpr int32_t DEFAULT_EXPLORE_EVERY = 8;
// Corral sets grow to at most this many corrals, and one expansion examines
// at most this many sets: a bound on the work, never on what is sound.
constexpr int CORRAL_SET_LIMIT = 16;
constexpr int CORRAL_WORK_LIMIT = 48;
// Squares one test of a goal beyond reach may flood in all: a bound on the
// work (past it the goal counts as reachable), never on what is sound.
constexpr int REACH_WORK_LIMIT = 4000;
// Solutions longer than a node's push count can hold are not searched for.
constexpr int32_t MAX_PUSHES = 0xfffe;
// The most pushes one macro move makes (macros.cpp).
constexpr int32_t MAX_MACRO_PUSHES = 255;
// Goal areas of fewer goals get no goal macro (macros.cpp).
constexpr int32_t GOAL_AREA_MIN_GOALS = 4;
// The cluster test's limits (cluster.cpp): boxes one cluster may hold, the
// slots of its table, the records all tests since the table was emptied may
// leave and the records one test may store. Why 1000 a test: at 5 s a level
// alone it solved one classic level more than 10000 (42 of 90) and lost
// none there, on the small set or on the hard levels; a cluster that needs
// more is mostly one the search would not have reached in time anyway.
// Fixed sets whose boxes' goals fixed_goals_block keeps: a bound on memory
// (about 30 KB each), never on what is found (at 16, nine calls in ten on
// the hard levels found their set kept).
constexpr int FIXED_CACHE_ENTRIES = 16;
constexpr int C_CLUSTER_BOXES = 12;
constexpr uint32_t C_CLUSTER_SLOTS = 99991u;
constexpr int32_t C_CLUSTER_BUDGET = 83400;
constexpr int32_t C_CLUSTER_STORES = 1000;
static_assert(sizeof(cluster::ClusterNode<C_CLUSTER_BOXES>) == 40, "the table takes 99,991 records of 40 bytes (4 MB)");

class SearchC {
  public:
    // Maps `memory_bytes` of its own (MAP_NORESERVE, pages touched only as
    // used) for its node store; null when the mapping fails.
    static std::unique_ptr<SearchC> create(size_t memory_bytes);
    ~SearchC();
    SearchC(const SearchC&) = delete;
    SearchC& operator=(const SearchC&) = delete;

    // Searches the prepared level (read only; as the driver's preparation
    // leaves it) until it is solved, the space is exhausted,
    // run::must_stop_at_deadline() says stop (asked every 4 expansions) or
    // the store is full. The level must outlive the solution text.
    ResultC solve(const board::Level& level);
    // The text when the last solve gave Solved.
    const board::SolutionBuilder& solution() const { return solution_; }
    // Nodes stored in the last solve (those a restart emptied among them).
    int64_t nodes() const {
        int64_t total = store_.node_count;
        for (int l = 0; l < lane_count_; ++l)
            if (l != lane_) total += parked_[l].node_count;
        return total + dropped_nodes_;
    }

    // --- Knobs (read at the start of a solve) ---
    int32_t weight = DEFAULT_WEIGHT;  // priority = weight * bound + pushes; 0: the bound alone
    bool prune_frozen = true;         // drop pushes that leave a frozen box off its goal
    bool prune_shut_goals = true;     // drop pushes whose frozen box shuts an empty goal
    bool prune_unreachable_goals = true;  // with prune_shut_goals: also those that leave an empty goal near it no box reaches
    bool prune_fixed_goals = true;    // drop pushes whose frozen boxes on goals leave a box no goal
    bool prune_corrals = true;        // generate only a corral's pushes when one allows it
    bool corral_settled = true;       // the corral test reads boxes frozen on their goals as walls
    int32_t packing_weight = DEFAULT_PACKING_WEIGHT;  // priority per goal filled out of packing order (weight != 1)
    uint32_t node_limit = 0xffffffffu;  // nodes a solve may store (below the arena's room: tools and tests)
    bool tunnel_macros = true;        // a box pushed into a corridor goes on (weight != 1; macros.cpp)
    bool goal_macros = true;          // a box entering a goal area goes on to its next goal (weight != 1)
    int32_t explore_every = DEFAULT_EXPLORE_EVERY;  // weight != 1: every so many nodes come from a drawn priority (0: never)
    bool prune_clusters = true;       // drop pushes after which boxes about a closed area can never all be cleared
    bool lazy_clusters = true;        // with the portfolio: the lanes LANE_SETTINGS marks ask the cluster test of a position when it is taken
    bool cache_fixed_reach = true;    // keep the goals a box reaches per fixed set (tests: off is the plain test)
    bool area_from_parent = true;     // a child's area from the parent's where a push changes only s and t (tests: off fills each)
    bool portfolio = true;            // weight != 1: greedy searches take turns with the weight's (lanes.cpp)
    bool plain_lane = true;           // with the portfolio: the third lane, greedy without exploring
    int64_t portfolio_turn = PORTFOLIO_TURN;  // expansions of a turn unit (tests: short turns)
    bool restarts = true;             // with the portfolio: the lanes LANE_SETTINGS marks start afresh
    int64_t restart_unit = RESTART_UNIT;  // a restarting lane's shortest run (tests: short runs)
    int64_t stall_expansions = STALL_EXPANSIONS;  // with restarts: a lane LANE_SETTINGS marks stalls after so many (0: never)
    bool stuck_steer = true;          // with the portfolio: the lanes LANE_SETTINGS marks price boxes the player cannot push
    int64_t turn_end = INT64_MAX;     // run::clock_seconds() at which a solve gives its core back (TurnOver)

    // --- Figures of the last solve ---
    int64_t expansions = 0;     // positions expanded
    int64_t corral_cuts = 0;    // expansions whose pushes a corral restricted
    int64_t corral_deads = 0;   // positions a corral proved dead
    int64_t frozen_drops = 0;   // pushes dropped for a frozen box off its goal
    int64_t shut_drops = 0;     // pushes dropped for a goal they shut for good
    int64_t fixed_drops = 0;    // pushes dropped since frozen boxes on goals leave a box no goal
    int64_t tunnel_moves = 0;   // children made by a tunnel macro
    int64_t goal_moves = 0;     // children made by a goal-area macro
    int64_t cluster_tests = 0;  // positions the cluster test examined (a closed area next to the pushed box)
    int64_t cluster_drops = 0;  // positions dropped since the test proved a cluster dead
    int64_t cluster_resets = 0; // times the cluster table was emptied within a solve, its budget spent
    int64_t restart_count = 0;  // times a lane started afresh
    // Per lane, the lowest bound of a position it expanded (0xffff: none):
    // how near each search came, and where a search stalls on a plateau.
    int32_t lowest_bound[C_LANES] = {};
    int32_t solution_pushes = 0;  // pushes of the solution found
    int32_t solved_by_lane = -1;  // the lane whose search found it (LANE_SETTINGS)

    static void* operator new(std::size_t bytes);
    static void operator delete(void* p, std::size_t bytes);

  private:
    SearchC() = default;

    // One push a position offers: box i of cur_boxes_ in direction d.
    struct Push {
        int8_t box;
        int8_t dir;
    };
    enum class Expansion { Done, Solved, MemoryFull };

    // Weight 1 is A* and stays so: the packing order steers only the other weights.
    // `hash` is the position's: a restarting lane draws its addition from it.
    int32_t priority(int pushes, int bound, int out_of_order, uint32_t hash, int stuck) const {
        if (lane_steers_) bound += STUCK_PRICE * stuck;
        if (lane_restarts_) bound += static_cast<int32_t>(mix32(hash ^ lane_seed_) % RESTART_NOISE);
        const int32_t w = lane_weight_;
        if (w == 1) return bound + pushes;
        return (w == 0 ? bound : w * bound + pushes) + packing_weight * out_of_order;
    }
    // The cost of box square s for goal j in the assignment. At weight 1 the
    // admissible one, the nearest side's distance; at the other weights the
    // nearest of the sides the player reaches (stamp `gen` in `area`), which
    // sees a box that must be pushed from a side the player cannot get to,
    // and the nearest side's where none of them leads to the goal.
    int32_t box_cost(int j, int s, const uint32_t* area, uint32_t gen) const {
        return box_cost_from(j, s, reached_sides(s, area, gen));
    }
    // The sides of the box on s (bit d: direction d) in the area stamped `gen`.
    int reached_sides(int s, const uint32_t* area, uint32_t gen) const {
        int sides = 0;
        for (int d = 0; d < 4; ++d) sides |= (area[s + grid_.dir_offset[d]] == gen) << d;
        return sides;
    }
    // box_cost with the sides the player reaches given (reached_sides), so
    // that a box's row looks at its neighbours once.
    int32_t box_cost_from(int j, int s, int sides) const {
        const uint16_t any = distances_.to_goal[j][s];
        if (any == NO_DISTANCE) return ASSIGN_INFINITY;
        if (weight == 1) return any;
        uint16_t best = NO_DISTANCE;
        const uint16_t* const side = distances_.side_to_goal[j][s];
        for (int d = 0; d < 4; ++d)
            if ((sides >> d & 1) != 0 && side[d] < best) best = side[d];
        return best == NO_DISTANCE ? any : best;
    }
    // Where the player may stand while it unpacks the goals.
    enum class PullFrom { Start, AnyFreeSquare, OutsideGoalAreas };
    // Unpacks a position with a box on every goal (packing.cpp): in rounds,
    // the player, flooding from the squares `from` names, pulls off every box
    // it can stand beside with a free square behind it. layer[j] is the round
    // goal j's box came off (0 first, so filled last); boxes never pulled get
    // the round count. With `widen`, a round that frees nothing from `from`
    // is tried again from every free square.
    void unpack_goals(PullFrom from, bool widen, int32_t* layer);
    // Gives each goal its packing layer (packing.cpp).
    void find_packing_layers();
    // Goals of the position on board_ filled out of packing order.
    int out_of_order_goals() const;
    // Boxes off goals of the position on board_ that no push open to the
    // player (its area stamped `gen` in `area`) moves, at most 7.
    int stuck_boxes(const int16_t* boxes, const uint32_t* area, uint32_t gen) const;
    // Numbers the goal areas, their doors and the goals' packing layers (macros.cpp).
    void find_goal_areas();
    // The pushes a tunnel macro makes from the push of the box on s in
    // direction d (1: none beyond it); `player_sq` where the player ends.
    int tunnel_end(int s, int d, int* player_sq) const;
    // The pushes of the goal-area macro from the push of the box on s in
    // direction d (the box lifted off board_), to `goal` or (-1) to the
    // nearest goal next in packing order; 0 when there is none beyond the
    // single push. `end`, `player_sq`: where the box and the player end;
    // `from`, `to` (when not null) receive the pushes.
    int goal_macro(int s, int d, int goal, int* end, int* player_sq, int32_t* from, int32_t* to);
    // The player's area from `start` on board_, stamped `gen` in `stamps`; its smallest square.
    int fill_area(int start, uint32_t* stamps, uint32_t gen);
    // The player's area from `start` on board_, stamped reach_gen_ in reach_; its smallest square.
    int fill_reach(int start);
    // The same into the child fill's own stamps, for a pushed position.
    int fill_child(int start);
    // For the single push of the box on s to t (direction d; the child on
    // board_) from the position at hand (its area in reach_, smallest square
    // parent_player): true when the child's area is the parent's with s in
    // and t out, and then its smallest square in `player`.
    bool area_after_push(int s, int t, int d, int parent_player, int* player) const;
    // The stamps of reach_ changed to a child's area (s in, t out), put back
    // when it goes out of scope, so that a child leaves by any path.
    struct ReachPatch {
        uint32_t* stamps = nullptr;
        int s = 0, t = 0;
        uint32_t old_s = 0, old_t = 0;
        void set(uint32_t* area, int in, int out, uint32_t gen) {
            stamps = area;
            s = in;
            t = out;
            old_s = area[in];
            old_t = area[out];
            area[in] = gen;
            area[out] = 0;  // stamps count from 1
        }
        ~ReachPatch() {
            if (stamps == nullptr) return;
            stamps[t] = old_t;
            stamps[s] = old_s;
        }
    };
    // Stamps (child_gen_ anew in child_) the player's area from `start` on
    // board_ only until the distinct squares targets[0 .. count - 1] are all
    // in it, or the whole area when some are not: of the other squares only
    // those it stamped are known.
    void fill_until(int start, const int* targets, int count);
    // Puts node k's boxes on board_ (taking the last node's off) and into cur_boxes_.
    void load_position(uint32_t k);
    // 1 when the box on s cannot move any more and it or a box holding it stands off a goal.
    bool frozen(int s, bool* off_goal);
    // Whether the box on goal square s is frozen there with every box holding
    // it on a goal too: it never moves again in any solution from here.
    bool settled_on_goal(int s) {
        bool off = false;
        return goal_[s] != 0 && frozen(s, &off) && !off;
    }
    // 1 when the empty goal g can never be filled (walls and frozen boxes about it).
    bool goal_shut(int g);
    // 1 when an empty goal within two squares of t (a box just frozen on its
    // goal) is shut, or no box can reach it any more (goal_beyond_reach).
    bool shuts_a_goal(int t);
    // Stamps sealed_gen_ anew in sealed_ on the child's boxes frozen on their goals for good.
    void seal_settled_boxes();
    // 1 when no box can be pushed onto the empty goal g any more, the boxes
    // sealed_ marks read as walls and the others taken off (deadlock.cpp).
    bool goal_beyond_reach(int g);
    // 1 when, with the frozen boxes on goals as walls, the other boxes cannot
    // each reach a goal of their own (box `moved` of cur_boxes_ now on t).
    bool fixed_goals_block(int moved, int t);
    // The cache entry of the fixed set `fixed_list` (ascending), taken anew
    // when the set is not kept.
    int fixed_reach_entry(const int16_t* fixed_list, int count);
    // Empties every entry (a new level).
    void reset_fixed_cache();
    // One augmenting path of that matching from loose box b; `tried` the goals seen.
    bool augment(int b, uint64_t* tried);
    // Fills pushes_ with the pushes of the position on board_ (reach_ filled);
    // when a corral restricts them, only its pushes. False when a corral
    // proves the position dead.
    bool list_pushes();
    bool restrict_to_corral();
    // Empties lane `lane`'s cluster table (the slots used since the last emptying).
    void reset_cluster(int lane);
    // 1 when, after a push that put a box on t and left the player on
    // player_sq (the child on board_, its area stamped child_area_gen_ in child_area_,
    // its boxes child_boxes_), the boxes about a closed area next to t can
    // never be cleared while one of them stands off a goal.
    bool cluster_dead(int t, int player_sq);
    // Loads node k onto board_ (its area in reach_) and, with lazy_clusters,
    // asks the cluster test of the push that made it: true when it is dead.
    bool taken_dead(uint32_t k);
    // Expands node k, which taken_dead loaded.
    Expansion expand(uint32_t k);
    // Parks the active lane and hands the search to lane `next` (lanes.cpp):
    // its store, weight, exploring and drawing.
    void switch_lane(int next);
    // The active lane's node room: what its carving holds, and no more than
    // node_limit leaves beside the other lanes' nodes.
    void limit_lane_nodes();
    // Empties the active lane's store and enters the start again, for the
    // lane's next run: its length (Luby's sequence) and its drawing's seed.
    // False when the node limit leaves no room for the start.
    bool restart_lane();
    // Enters the start position (start_* below) into the active lane's store; false when it is full.
    bool add_start();
    void write_solution(uint32_t k);
    ResultC search();

    // --- The level (set by solve) ---
    const board::Level* level_ = nullptr;  // the level of the last solve
    board::Grid grid_;                     // its geometry and goals
    int32_t box_count_ = 0;                // boxes in play
    int32_t walls_[board::MAX_CELLS];      // MAP_WALL or MAP_FREE: the search board without boxes
    int32_t board_[board::MAX_CELLS];      // walls_ with the boxes of the position at hand
    int8_t box_at_[board::MAX_CELLS];      // index into cur_boxes_ of the box on a square (board_ 2 there)
    uint8_t goal_[board::MAX_CELLS];       // 1 on a goal
    PushDistances distances_;              // lone push distances to every goal
    int32_t packing_layer_[board::MAX_BOXES];  // per goal: higher layers are filled earlier
    int32_t packing_work_[board::MAX_CELLS];   // the board of the unpacking

    // --- Goal areas and macros (macros.cpp; set by solve) ---
    int16_t goal_area_[board::MAX_CELLS];   // goal area of a goal square; -1 elsewhere
    int16_t area_door_[board::MAX_CELLS];   // goal area a free square off the goals borders; -1 none
    int32_t area_layer_[board::MAX_CELLS];  // per goal square: packing layer (higher: filled earlier)
    int32_t area_count_ = 0;                // goal areas of the level
    uint32_t macro_seen_[board::MAX_CELLS][4];  // == macro_gen_: (box square, push direction) reached
    uint32_t macro_gen_ = 0;
    int32_t macro_queue_[4 * board::MAX_CELLS];  // the goal macro's states, square * 4 + direction
    int32_t macro_prev_[4 * board::MAX_CELLS];   // per state: the state before it (-1: the first push)

    // --- The position at hand (expand) ---
    int16_t cur_boxes_[board::MAX_BOXES];    // its box list, ascending
    int16_t child_boxes_[board::MAX_BOXES];  // a child's list
    bool loaded_ = false;                    // cur_boxes_ stand on board_
    Assignment assignment_;                  // its assignment (costs of cur_boxes_)
    int32_t saved_u_[board::MAX_BOXES + 1];  // its solved potentials and matching,
    int32_t saved_v_[board::MAX_BOXES + 1];  // restored before each child's row change
    int32_t saved_row_of_[board::MAX_BOXES + 1];
    int32_t saved_row_[board::MAX_BOXES + 1];  // the row a child replaces
    int32_t child_row_[board::MAX_BOXES + 1];  // a child's costs of the row it changes
    int32_t column_of_[board::MAX_BOXES + 1];  // per row: its column in the position's optimum
    int16_t matched_square_[board::MAX_BOXES]; // per goal: the box square the last expansion's optimum gave it (-1 none)
    int32_t hint_[board::MAX_BOXES + 1];       // per column: the row of that square now (0 none), the solve's first pairs
    Push pushes_[4 * board::MAX_BOXES];        // the pushes to generate
    int32_t push_total_ = 0;                   // entries of pushes_
    int32_t last_push_to_ = -1;                // where the last push put its box (-1: the start)
    uint32_t solution_node_ = NO_NODE;         // the solved node of the last solve
    uint64_t draw_state_ = 0;                  // the drawing of explored priorities (xorshift), reset per solve

    // --- Fills ---
    uint32_t reach_[board::MAX_CELLS];  // == reach_gen_: the player's area of the position at hand
    uint32_t reach_gen_ = 0;
    uint32_t child_[board::MAX_CELLS];  // == child_gen_: the player's area of a child
    uint32_t child_gen_ = 0;
    const uint32_t* child_area_ = child_;  // the child at hand's area: child_, or reach_ changed by a ReachPatch
    uint32_t child_area_gen_ = 0;          // its stamp
    int32_t fill_queue_[board::MAX_CELLS];

    // --- Fixed boxes (fixed_goals_block) ---
    int8_t goal_index_[board::MAX_CELLS];  // on a goal: its index in the level's goal list
    uint32_t fixed_[board::MAX_CELLS];     // == fixed_gen_: a box frozen on its goal
    uint32_t fixed_gen_ = 0;
    uint32_t relax_seen_[board::MAX_CELLS];  // == relax_gen_: reached by the box at hand
    uint32_t relax_gen_ = 0;
    uint64_t loose_reach_[board::MAX_BOXES];  // per box not fixed: the goals it could reach (bits)
    int8_t match_of_goal_[board::MAX_BOXES];  // the loose box matched to a goal; -1 none
    int16_t fixed_list_[board::MAX_BOXES];    // the fixed boxes' squares, ascending
    // The goals a box could reach from each square, kept per fixed set (the
    // search meets few sets over and over), emptied at each solve.
    int16_t fixed_cache_squares_[FIXED_CACHE_ENTRIES][board::MAX_BOXES];  // each entry's fixed set, ascending
    int32_t fixed_cache_count_[FIXED_CACHE_ENTRIES];       // its size; -1: the entry is empty
    uint64_t fixed_cache_key_[FIXED_CACHE_ENTRIES];        // a sum over its squares, compared first
    uint32_t fixed_cache_entry_gen_[FIXED_CACHE_ENTRIES];  // the stamp its squares' goals carry
    uint32_t fixed_cache_stamp_[FIXED_CACHE_ENTRIES][board::MAX_CELLS];  // == the entry's stamp: square known
    uint64_t fixed_cache_reach_[FIXED_CACHE_ENTRIES][board::MAX_CELLS];  // the goals a box there could reach (bits)
    uint32_t fixed_cache_gen_ = 0;   // the last stamp given
    int32_t fixed_cache_next_ = 0;   // the entry a new set takes

    // --- Goals beyond reach (goal_beyond_reach) ---
    uint32_t sealed_[board::MAX_CELLS];        // == sealed_gen_: a box frozen on its goal for good
    uint32_t sealed_gen_ = 0;
    uint32_t reverse_seen_[board::MAX_CELLS];  // == reverse_gen_: reverse_sides_ holds the square's states
    uint8_t reverse_sides_[board::MAX_CELLS];  // bit e: from the box here, the player on side e, the goal is reached
    uint32_t reverse_gen_ = 0;
    int32_t reverse_queue_[4 * board::MAX_CELLS];  // the states to look at, square * 4 + side
    uint32_t flood_seen_[board::MAX_CELLS];    // == flood_gen_: joined to the player's side at hand
    uint32_t flood_gen_ = 0;

    // --- Corrals (restrict_to_corral) ---
    uint32_t corral_[board::MAX_CELLS];  // corral_base_ + c: square of corral c; below it: none
    uint32_t corral_base_ = 0;
    int16_t fence_of_[board::MAX_BOXES][4];  // the corrals (numbers) each box touches; -1 none
    int32_t corral_goals_[4 * board::MAX_BOXES];  // goals inside each corral
    uint64_t fence_mask_[4 * board::MAX_BOXES];   // the boxes beside each corral (bits by index)
    // What the push of a fence box in one direction meets, as far as no set
    // of corrals changes it: t the square it goes to, p the player's.
    struct FenceSide {
        int16_t t_corral, p_corral;  // the corral of a free square there that the player cannot reach; -1 none
        int8_t t_box, p_box;         // the box there (index into cur_boxes_); -1 none
        bool p_wall, p_reached;      // p a wall; p in the player's area
        bool t_wall, t_live, t_free; // t a wall; not a dead square; free
    };
    FenceSide fence_sides_[board::MAX_BOXES][4];  // per fence box and direction, for the call at hand
    int8_t settled_state_[board::MAX_BOXES];      // per box, for the call at hand: 0 not asked, 1 frozen on its goal for good, 2 not
    int32_t set_members_[4 * board::MAX_BOXES];   // the corrals of the set at hand
    int32_t best_members_[4 * board::MAX_BOXES];  // those of the set with the fewest pushes

    // --- The cluster test (cluster.cpp) ---
    // One per lane (lanes.cpp), so that each lane's tests, their stored
    // records and the emptyings of the table go as they would alone.
    struct ClusterLane {
        // The instance: its rules, the table's address and its working board;
        // search_board is board_, boxes is cluster_box_list_.
        cluster::ClusterInstance<C_CLUSTER_BOXES> instance;
        // Its table, part of the object: claimed when the object is made, zero
        // until touched; a verdict stays for the level, so a cluster met again
        // is answered from it.
        cluster::ClusterNode<C_CLUSTER_BOXES> table[C_CLUSTER_SLOTS];
        int32_t used_slots[C_CLUSTER_SLOTS];  // slots written since the table was emptied
        cluster::UsedSlots used;              // their list, so emptying costs what was used
        cluster::ClusterReachCache reach;     // the player's areas of records a test stored
    };
    ClusterLane cluster_lanes_[C_LANES];
    int32_t cluster_box_list_[board::MAX_BOXES];   // the child's boxes as the test reads them

    // --- The store ---
    NodeStore store_;  // the active lane's
    // --- The lanes (lanes.cpp) ---
    // Each lane's store while another lane searches (a part of the mapping
    // each; the active lane's entry is stale until it is parked again).
    NodeStore parked_[C_LANES];
    unsigned char* mapping_ = nullptr;  // the mapping the stores lie in, and its size
    size_t mapping_bytes_ = 0;
    uint32_t lane_capacity_ = 0;       // nodes one lane's carving holds
    int32_t lane_count_ = 1;           // lanes taking turns in this solve
    int32_t lane_ = 0;                 // the active lane
    int32_t lane_weight_ = DEFAULT_WEIGHT;  // the active lane's weight (priority reads it)
    bool lane_explores_ = true;        // the active lane explores
    int64_t lane_rounds_ = 0;          // the active lane's rounds of the open list (its exploring counts them)
    uint64_t parked_draw_[C_LANES];    // per lane, while parked: its drawing state
    int64_t parked_rounds_[C_LANES];   // and its rounds
    int64_t next_turn_ = 0;            // the expansion count at which the next lane takes over
    bool lane_restarts_ = false;       // the active lane restarts (and draws its bounds up)
    bool lane_steers_ = false;         // the active lane prices boxes the player cannot push (priority)
    bool lane_lazy_ = false;           // the active lane asks the cluster test when a position is taken
    uint32_t lane_seed_ = 0;           // the active lane's seed of the run at hand
    int64_t lane_run_left_ = 0;        // the active lane's expansions left in its run
    uint32_t parked_seed_[C_LANES];    // per lane, while parked: its seed
    int64_t parked_run_left_[C_LANES]; // and its expansions left
    int64_t lane_runs_[C_LANES];       // per lane: the runs it has ended (Luby's index)
    bool lane_stalled_[C_LANES];       // per lane: it has stalled and restarts from then on
    int64_t lane_expanded_[C_LANES];   // per lane: the positions it expanded in this solve
    int64_t lane_lowered_at_[C_LANES]; // per lane: its lane_expanded_ when it last came to a lower bound
    int64_t dropped_nodes_ = 0;        // nodes the restarts emptied from the stores
    // The start position, entered again by a restart.
    int16_t start_boxes_[board::MAX_BOXES];  // its box list, ascending
    int32_t start_player_ = 0;               // the smallest square of the player's area
    int32_t start_bound_ = 0;                // its bound
    int32_t start_disorder_ = 0;             // its goals filled out of packing order
    uint32_t start_hash_ = 0;                // its hash
    int32_t start_stuck_ = 0;                // its boxes the player cannot push (stuck_boxes)

    // --- Solution ---
    int32_t chain_from_[MAX_PUSHES + 1];  // the pushes, start first: from
    int32_t chain_to_[MAX_PUSHES + 1];    // and to
    uint32_t path_nodes_[MAX_PUSHES + 1];  // the nodes of the solution, start first
    board::SolutionBuilder solution_;
};

}  // namespace search_c

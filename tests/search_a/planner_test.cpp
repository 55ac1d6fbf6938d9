// The planner of thread A on small hand-drawn levels: the placement search
// with its plan extraction, and the inner check that vets a commit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_a/cluster_tests.h"
#include "search_a/companion.h"
#include "search_a/inner_check.h"
#include "search_a/node_stores.h"
#include "search_a/incremental_solve.h"
#include "search_a/plan.h"
#include "search_a/incremental_solve.h"
#include "../support/run_window.h"
#include "search_a/thread_a.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;

namespace {

class Planner : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        test_support::open_run_window();
        companion().companion_mode = COMPANION_IDLE;
    }
};

// Parses the level, runs the solve preparation and hands the prepared level
// to thread A; the analysis result.
int prepare(const char* text) {
    driver::load_input_text(text, std::strlen(text));
    if (!driver::open_first_level() || driver::parse_status != STATUS_OK) return -1;
    const int result = driver::prepare_level();
    search_a::thread_a().take_level(driver::level());
    return result;
}

std::string first_plan(const char* text) {
    if (const int r = prepare(text); r != 1)
        return "not analysed " + std::to_string(r) + " parse " +
               std::to_string(driver::parse_status) + "\n";
    return incremental().plan_lines(incremental().make_first_plan(driver::level()));
}

// Levels drawn for these tests.
// One box in a corridor with a room below: the box is pulled off its goal
// straight onto its start square.
const char* kCorridorWithRoom =
    "#######\n"
    "#@ $ .#\n"
    "#     #\n"
    "#######\n";
// The same corridor alone: every square between start and goal is a tunnel
// square, where a placement never stops, so no plan exists.
const char* kBareCorridor =
    "#######\n"
    "#@ $ .#\n"
    "#######\n";
// Four boxes, each pulled straight up from its goal onto a start square.
const char* kFourInARow =
    "########\n"
    "#@     #\n"
    "# $$$$ #\n"
    "# .... #\n"
    "#      #\n"
    "########\n";
// The box on (3,1) must step aside to (2,1) before the other can pass: no
// target in the first run, reserved squares, a fallback target in the strict run.
const char* kStepAside =
    "#######\n"
    "#  .###\n"
    "#   ###\n"
    "#*    #\n"
    "#  $@ #\n"
    "#  ####\n"
    "#######\n";
// Two boxes below two one-square shafts: box (3,1) goes up through the tunnel
// square (2,1), box (2,4) one square up.
const char* kTwoShafts =
    "#######\n"
    "#.##.##\n"
    "# ##$##\n"
    "#$    #\n"
    "#  @  #\n"
    "#######\n";
// The player is boxed in; the only push sends the top box against the top
// wall, where it is dead.
const char* kBoxedIn =
    "#######\n"
    "#     #\n"
    "#. $ .#\n"
    "##$@$##\n"
    "#. $ .#\n"
    "#######\n";
// Four boxes in an open room, goals in its corners: long pull reaches.
const char* kFourCorners =
    "##########\n"
    "#.      .#\n"
    "#  $  $  #\n"
    "#   @    #\n"
    "#  $  $  #\n"
    "#.      .#\n"
    "##########\n";
// Five boxes in an open room: enough boxes for the placement search to retire them.
const char* kFiveInARoom =
    "#########\n"
    "#@      #\n"
    "#  $$$  #\n"
    "#  $.$  #\n"
    "#  ....  #\n"
    "#########\n";

struct PlanCase {
    const char* name;
    const char* level;
    const char* lines;
};

TEST_F(Planner, FirstPlanOfDrawnLevels) {
    const PlanCase cases[] = {
        // The box on its goal (1,5) is reached from the left and from below.
        {"corridor with room", kCorridorWithRoom,
         "plan-result 8\nplan-kind 1\nplan-targets (1,5) sides 12\nreserved\n"},
        {"bare corridor", kBareCorridor, "plan-result 0\nplan-kind 0\nplan-targets\nreserved\n"},
        // Targets in step order, the first forward move first: (3,5) with all
        // sides open; (3,2) likewise; (3,4) with its right neighbour still on
        // its goal; (3,3) between two boxes, open above and below.
        {"four in a row", kFourInARow,
         "plan-result 8\nplan-kind 1\nplan-targets (3,5) sides 15 (3,2) sides 15 (3,4) sides 13 "
         "(3,3) sides 5\n"
         "reserved\n"},
        // Reserved: the pull reach of the box on (3,1) in the solved position,
        // less its own square. Strict run: the first step's square (2,1),
        // open above, right and below.
        {"step aside", kStepAside,
         "plan-result 8\nplan-kind 2\nplan-targets (2,1) sides 7\n"
         "reserved (2,1) (2,2) (3,2) (3,3) (3,4) (4,1) (4,2) (4,3) (4,4)\n"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_plan(c.level), c.lines);
    }
}

// Every used slot of the placement store.
template <class F>
void for_each_placement_node(F visit) {
    for (int32_t i = 0; i < incremental().placement_used.count; ++i) {
        const PlacementNode* node = search_a::thread_a().arena.placement_store() + incremental().placement_used.slot[i];
        if (node->player != 0) visit(node);
    }
}

TEST_F(Planner, RetireAndParkOnlyBeyondFourBoxesOrTenSquares) {
    // Five boxes: the search retires boxes (the plan is read from retirements).
    first_plan(kFiveInARoom);
    ASSERT_EQ(incremental().plan_kind, PLAN_TARGETS);
    int retired = 0;
    for_each_placement_node([&](const PlacementNode* node) {
        for (int i = 0; i < lv.box_count; ++i) retired += node->box_state[i] == GBOX_RETIRED;
    });
    EXPECT_GT(retired, 0);

    // Four boxes and a pull reach cut to ten states: neither rule applies.
    ASSERT_EQ(prepare(kFourCorners), 1);
    incremental().forced_start_square = lv.final_region_seeds[0];
    incremental().build_fixed_map();
    incremental().clear_reserved_squares();
    incremental().strict_placement = 0;
    incremental().placement_reset();
    // The first goal-box whose pull reach passes ten states.
    int i = 0;
    for (; i < lv.box_count; ++i) {
        analysis::pull_reach(lv.grid, search_a::thread_a().reach, incremental().place_map, incremental().reach_flags, incremental().pbox_square[i], incremental().place_player);
        if (search_a::thread_a().reach.length > 10) break;
    }
    ASSERT_LT(i, lv.box_count);
    const int h = incremental().pbox_square[i];
    incremental().place_map[h] = MAP_FREE;
    search_a::thread_a().reach.length = 10;
    EXPECT_EQ(incremental().retire_test(i, h), 0);
    EXPECT_EQ(incremental().park_test(i, 1), 0);
    EXPECT_EQ(incremental().pbox_state[i], GBOX_AT_GOAL);
    // The same reach at its full length retires the box.
    incremental().place_map[h] = MAP_BOX;
    analysis::pull_reach(lv.grid, search_a::thread_a().reach, incremental().place_map, incremental().reach_flags, h, incremental().place_player);
    incremental().place_map[h] = MAP_FREE;
    EXPECT_EQ(incremental().retire_test(i, h), 1);
    EXPECT_EQ(incremental().pbox_state[i], GBOX_RETIRED);
}

TEST_F(Planner, TunnelSquaresNeverHoldAStoredBox) {
    ASSERT_EQ(prepare(kTwoShafts), 1);
    const int tunnel = 2 * lv.board_width + 1;
    ASSERT_EQ(lv.square_class[tunnel], analysis::SQUARE_TUNNEL);
    first_plan(kTwoShafts);
    ASSERT_EQ(incremental().plan_kind, PLAN_TARGETS);
    int nodes = 0;
    for_each_placement_node([&](const PlacementNode* node) {
        ++nodes;
        for (int i = 0; i < lv.box_count; ++i) {
            if (node->box_state[i] != GBOX_RETIRED) {
                EXPECT_NE(node->box_square[i], tunnel);
            }
        }
    });
    EXPECT_GT(nodes, 1);

    ASSERT_EQ(prepare(kTwoShafts), 1);
    incremental().inner_check();
    for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS; ++slot) {
        if (const PlacementNode* node = check_node(search_a::thread_a().arena, slot)) {
            for (int i = 0; i < lv.box_count; ++i) {
                EXPECT_NE(node->box_square[i], tunnel);
            }
        }
    }
}

TEST_F(Planner, InnerCheckAcceptsAndRefusesCommitPositions) {
    struct {
        const char* level;
        CheckResult result;
    } const cases[] = {
        {kTwoShafts, CheckResult::Reached},    // each box is pushed up its shaft onto its goal
        {kFiveInARoom, CheckResult::Reached},  // every box is free at once in the open room
        {kBoxedIn, CheckResult::Exhausted},    // the only push is onto a dead square: nothing to expand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_EQ(prepare(c.level), 1);
        EXPECT_EQ(incremental().inner_check(), c.result);
    }
    // The refused check leaves its root for the forward search's pruning.
    int stored = 0;
    for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS; ++slot) stored += check_node(search_a::thread_a().arena, slot) != nullptr;
    EXPECT_EQ(stored, 1);
}

TEST_F(Planner, InnerCheckWalksItsOwnCopyOfThePushQueue) {
    // Box (3,1) is pushed to (1,1) (stored) and (2,1) (a tunnel square). The
    // store of (1,1) takes the push reach of box (2,4) into the shared queue;
    // walking that queue would put box (3,1) onto (1,4). Every child of the
    // root must hold its moved box on a square of that box's own push reach.
    ASSERT_EQ(prepare(kTwoShafts), 1);
    incremental().inner_check();
    int32_t board_copy[MAX_CELLS];
    int32_t reach[MAX_CELLS];
    int children = 0;
    for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS; ++slot) {
        const PlacementNode* node = check_node(search_a::thread_a().arena, slot);
        if (node == nullptr) continue;
        int moved = -1, moves = 0;
        for (int i = 0; i < lv.box_count; ++i) {
            if (node->box_state[i] == CBOX_MOVED) moved = i;
            moves += node->box_state[i] != CBOX_UNMOVED;
        }
        if (moves != 1 || moved < 0) continue;
        ++children;
        std::memcpy(board_copy, lv.search_map, sizeof(board_copy));
        analysis::push_reach(lv.grid, search_a::thread_a().reach, board_copy, reach, lv.box_squares[moved], lv.start_player_norm);
        EXPECT_NE(reach[node->box_square[moved]], 0)
            << "box " << moved << " on " << node->box_square[moved];
    }
    EXPECT_EQ(children, 2);
}

TEST_F(Planner, InnerClusterTestSeesOnlyBoxesOnTheBoard) {
    // The box pushed onto (2,3) closes the pocket (3,3); pushing it left or
    // right opens it again. A box on (2,2) would block both pushes. Here that
    // box is listed but lifted (freed earlier in the same sweep), or listed
    // beyond the box count: neither is an obstacle.
    const char* rows[] = {"#######", "#  p  #", "#  d  #", "### ###", "#######"};
    set_geometry(lv, 7, 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 7; ++c) {
            const int s = r * 7 + c;
            incremental().place_map[s] = rows[r][c] == '#' ? MAP_WALL : rows[r][c] == 'd' ? MAP_BOX : MAP_FREE;
            lv.square_goal_mask[s] = rows[r][c] == '#' ? 0 : 1;
            lv.goal_map[s] = 0;
        }
    }
    const int d = 2 * 7 + 3, beside = 2 * 7 + 2, player = 1 * 7 + 1;
    struct {
        const char* what;
        int count;
        bool standing;
        int verdict;
    } const cases[] = {
        {"the neighbour stands on the board", 2, true, 1},
        {"the neighbour was lifted", 2, false, 0},
        {"the neighbour is a leftover beyond the box count", 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        incremental().reset_inner_cluster();
        lv.box_count = c.count;
        incremental().pbox_square[0] = static_cast<int16_t>(d);
        incremental().pbox_state[0] = CBOX_MOVED;
        incremental().pbox_square[1] = static_cast<int16_t>(beside);
        incremental().pbox_state[1] = CBOX_MOVED;
        incremental().place_map[beside] = c.standing ? MAP_BOX : MAP_FREE;
        EXPECT_EQ(incremental().cluster_check_inner(d, player), c.verdict);
    }
}

// The placement search as the incremental solve starts it, on the prepared level.
PlacementResult run_placement_search() {
    companion().companion_mode = COMPANION_IDLE;
    incremental().plan_kind = PLAN_NONE;
    incremental().target_count = 0;
    incremental().build_fixed_map();
    incremental().clear_reserved_squares();
    incremental().strict_placement = 0;
    return incremental().placement_search();
}

// The bytes of the check cluster table, which lies over placement slots.
std::vector<unsigned char> check_cluster_bytes() {
    const unsigned char* from = reinterpret_cast<const unsigned char*>(search_a::thread_a().arena.check_cluster_table());
    return {from, from + CLUSTER_TABLE_SLOTS * sizeof(ClusterNode)};
}

// Eight boxes in two rows, each alone on its square with room around it: a
// placement search whose nodes fall partly into the slots that the check
// cluster table takes over.
const char* kEightSpacedBoxes =
    "############\n"
    "#@         #\n"
    "# $ $ $ $  #\n"
    "#          #\n"
    "# $ $ $ $  #\n"
    "#          #\n"
    "#. . . .   #\n"
    "#          #\n"
    "#. . . .   #\n"
    "#          #\n"
    "############\n";

// Twenty-nine boxes in a room: a box is often freed only once a box next to
// it has been.
const char* kCrowdedRoom =
    "##################\n"
    "#@               #\n"
    "#  $ .$.. $ .$#  #\n"
    "#   .$ .$ #.$.#  #\n"
    "#  $.. $.$ #...$ #\n"
    "#   $ $.#.$..$   #\n"
    "# $#   $#  # .$  #\n"
    "# .$ .#.$ # $.   #\n"
    "#   .$.  $.$.$.$ #\n"
    "#  $   $.   $ $. #\n"
    "#                #\n"
    "##################\n";

// A box in the room and one at the mouth of a pocket below it, which can
// only be pushed down onto the goal in the pocket: the room's box (the
// nearer to the goals, so walked first) is freed and the store walks the
// pocket's box again on the board its first walk left.
const char* kBoxInAPocket =
    "##########\n"
    "#.########\n"
    "# $    @ #\n"
    "#        #\n"
    "#####$####\n"
    "#####.####\n"
    "##### ####\n"
    "##########\n";
// Two boxes in the room and two in pockets below it, each pocket's box
// two pushes from its goal at the pocket's end: the check expands the
// pockets' pushes in both orders and meets the same boards again.
const char* kTwoPockets =
    "############\n"
    "#.#.########\n"
    "# $ $    @ #\n"
    "#          #\n"
    "###$####$###\n"
    "### #### ###\n"
    "###.####.###\n"
    "############\n";
// Two boxes along the top wall with two goals at its left end, and one in
// the room, which every store frees: neither wall box can leave the wall, so
// neither is freed, and the check meets the same squares again by pushing
// them in either order, or one out and back.
const char* kTwoAlongTheWall =
    "##########\n"
    "#..$ $   #\n"
    "#        #\n"
    "#    $  .#\n"
    "#@       #\n"
    "##########\n";

// What an inner check left: its result, its nodes and its cluster records.
struct CheckOutcome {
    CheckResult result;
    int32_t nodes;
    int64_t cluster_records;
    int64_t cluster_searches;
    std::vector<int16_t> squares;  // the stored nodes' boxes, slot by slot
};

// Runs the inner check on the prepared level with *plain set to `on` for
// its length.
CheckOutcome check_outcome(bool* plain, bool on) {
    // The instance's counts run on over the checks: each check's share.
    const int64_t records_before = incremental().inner_cluster.records_stored;
    const int64_t searches_before = incremental().inner_cluster.searches;
    *plain = on;
    const CheckResult result = incremental().inner_check();
    *plain = false;
    CheckOutcome o{result, incremental().place_node_count,
                   incremental().inner_cluster.records_stored - records_before,
                   incremental().inner_cluster.searches - searches_before, {}};
    for (uint32_t slot = 0; slot < CHECK_TABLE_SLOTS; ++slot) {
        if (const PlacementNode* node = check_node(search_a::thread_a().arena, slot)) {
            o.squares.push_back(static_cast<int16_t>(slot));
            for (int i = 0; i < lv.box_count; ++i) o.squares.push_back(node->box_square[i]);
        }
    }
    return o;
}

// The inner check on each level with *plain set and then not: both must
// store the same check nodes and cluster records. The check nodes stored.
size_t expect_checks_match_plain(bool* plain) {
    size_t stored = 0;
    for (const char* level : {kTwoShafts, kFiveInARoom, kBoxedIn, kEightSpacedBoxes, kCorridorWithRoom, kFourInARow,
                              kStepAside, kFourCorners, kCrowdedRoom, kBoxInAPocket, kTwoPockets, kTwoAlongTheWall}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(prepare(level), 1);
        const CheckOutcome reference = check_outcome(plain, true);
        EXPECT_EQ(prepare(level), 1);
        const CheckOutcome fast = check_outcome(plain, false);
        EXPECT_EQ(fast.result, reference.result);
        EXPECT_EQ(fast.nodes, reference.nodes);
        EXPECT_EQ(fast.cluster_records, reference.cluster_records);
        EXPECT_EQ(fast.cluster_searches, reference.cluster_searches);
        EXPECT_EQ(fast.squares, reference.squares);
        stored += reference.squares.size();
    }
    return stored;
}

TEST_F(Planner, InnerCheckWithFreeSquaresKeptInStepMatchesPlainWalks) {
    // The walks of a store take place_map's free squares from the set the
    // store keeps in step with the board (boxes freed one after another, each
    // walk leaving its box back on its square); the plain walks read them off
    // the board.
    // Some check stored nodes: the comparison covers stores past the root.
    EXPECT_GT(expect_checks_match_plain(&incremental().plain_walk_bits), 0u);
}

TEST_F(Planner, InnerCheckWithWalksAndTestsAnsweredFromMemosMatchesPlainWalks) {
    // A store's walk asked again on the same board, box and player is
    // answered from the memo, and so is a walk's cluster test asked again on
    // the same board, pushed box and player, and a store's freeing asked
    // again on the same boxes and player; the plain walks run them all.
    const int64_t walk_hits_before = incremental().walk_memo_hits;
    const int64_t test_hits_before = incremental().test_memo_hits;
    const int64_t freeing_hits_before = incremental().freeing_memo_hits;
    EXPECT_GT(expect_checks_match_plain(&incremental().plain_walk_memo), 0u);
    // The memos answered walks, tests and stores: the comparison covers what they skipped.
    EXPECT_GT(incremental().walk_memo_hits, walk_hits_before);
    EXPECT_GT(incremental().test_memo_hits, test_hits_before);
    EXPECT_GT(incremental().freeing_memo_hits, freeing_hits_before);
}

TEST_F(Planner, LookedUpRingSplitsMatchPlainArcs) {
    // splits_area looks the ring's blocked squares up in a table; the plain
    // version counts the free arcs on the board. Every square of the room's
    // own board, then every way of blocking the ring round one square.
    ASSERT_EQ(prepare(kCrowdedRoom), 1);
    IncrementalSolve& inc = incremental();
    const int cells = lv.cell_count, width = lv.grid.width;
    for (int s = 0; s < cells; ++s) inc.place_map[s] = lv.search_map[s];
    int splitting = 0;
    for (int a = width + 1; a < cells - width - 1; ++a) {
        EXPECT_EQ(inc.splits_area(a), inc.splits_area_plain(a)) << "square " << a;
        splitting += inc.splits_area_plain(a);
    }
    EXPECT_GT(splitting, 0);
    const int centre = cells / 2 + width / 2;
    for (unsigned mask = 0; mask < 256; ++mask) {
        for (int r = 0; r < 8; ++r)
            inc.place_map[centre + lv.ring_offset[r]] = ((mask >> r) & 1u) != 0 ? board::MAP_BOX : board::MAP_FREE;
        EXPECT_EQ(inc.splits_area(centre), inc.splits_area_plain(centre)) << "mask " << mask;
    }
    for (int s = 0; s < cells; ++s) inc.place_map[s] = lv.search_map[s];
}

TEST_F(Planner, InnerCheckAfterTwoPlacementSearchesMatchesOneOnAZeroedArena) {
    // The check on a zeroed arena, as the reference.
    search_a::thread_a().arena.zero();
    ASSERT_EQ(prepare(kBoxedIn), 1);
    const CheckResult alone = incremental().inner_check();
    const std::vector<unsigned char> reference = check_cluster_bytes();

    // A placement search that leaves nodes where the check cluster table lies,
    // then one on another level (a new level, or a re-plan) that leaves none
    // there: its start empties the first search's slots.
    search_a::thread_a().arena.zero();
    ASSERT_EQ(prepare(kEightSpacedBoxes), 1);
    run_placement_search();
    int in_window = 0;
    for (int32_t i = 0; i < incremental().placement_used.count; ++i) {
        const int32_t slot = incremental().placement_used.slot[i];
        in_window += slot >= static_cast<int32_t>(CHECK_OVERLAY_FIRST_SLOT) &&
                     slot < static_cast<int32_t>(CHECK_OVERLAY_END_SLOT);
    }
    ASSERT_GT(in_window, 0) << "the first search must reach the overlaid slots";
    ASSERT_EQ(prepare(kCorridorWithRoom), 1);
    run_placement_search();

    ASSERT_EQ(prepare(kBoxedIn), 1);
    EXPECT_EQ(incremental().inner_check(), alone);
    const std::vector<unsigned char> after = check_cluster_bytes();
    size_t differing = 0;
    for (size_t i = 0; i < after.size(); ++i) differing += after[i] != reference[i];
    EXPECT_EQ(differing, 0u) << "bytes of the check cluster table left from the placement searches";
}

TEST_F(Planner, ChainLongerThanTheStepListGivesNoPlan) {
    ASSERT_EQ(prepare(kCorridorWithRoom), 1);
    incremental().clear_placement_store();
    // A chain of 1,001 pulls ending at the node the goal test would have found.
    PlacementNode* table = search_a::thread_a().arena.placement_store();
    for (int k = 0; k <= MAX_PLAN_STEPS + 1; ++k) {
        PlacementNode* node = table + k;
        node->player = static_cast<int16_t>(lv.start_player_norm);
        node->moved_box = k == 0 ? -1 : 0;
        node->box_square[0] = static_cast<int16_t>(lv.goal_squares[0]);
        node->box_state[0] = GBOX_PULLED;
        node->parent = k == 0 ? nullptr : table + k - 1;
        incremental().note_placement_slot(k);
    }
    incremental().place_found = table + MAX_PLAN_STEPS + 1;
    incremental().plan_kind = PLAN_NONE;
    incremental().target_count = 0;
    EXPECT_FALSE(incremental().extract_plan());
    EXPECT_EQ(incremental().plan_kind, PLAN_NONE);
    incremental().clear_placement_store();
}

TEST_F(Planner, StrictRunWithoutAFreeStepSquareGivesNoTarget) {
    // A one-step chain whose pull starts on the start box's square (1,3): no
    // step leaves a goal, and no step's square is free on the board, so the
    // strict run has no fallback target either.
    ASSERT_EQ(prepare(kCorridorWithRoom), 1);
    incremental().clear_placement_store();
    PlacementNode* table = search_a::thread_a().arena.placement_store();
    const int start = lv.box_squares[0];
    for (int k = 0; k < 2; ++k) {
        PlacementNode* node = table + k;
        node->player = static_cast<int16_t>(lv.start_player_norm);
        node->moved_box = k == 0 ? -1 : 0;
        node->box_square[0] = static_cast<int16_t>(start + k);
        node->box_state[0] = GBOX_PULLED;
        node->parent = k == 0 ? nullptr : table;
        incremental().note_placement_slot(k);
    }
    ASSERT_EQ(lv.search_map[start], MAP_BOX);
    incremental().place_found = table + 1;
    incremental().plan_kind = PLAN_NONE;
    incremental().target_count = 0;
    incremental().strict_placement = 1;
    incremental().clear_reserved_squares();
    EXPECT_TRUE(incremental().extract_plan());
    EXPECT_EQ(incremental().step_count, 1);
    EXPECT_EQ(incremental().plan_kind, PLAN_NONE);
    EXPECT_EQ(incremental().target_count, 0);
    incremental().strict_placement = 0;
    incremental().clear_placement_store();
}

TEST_F(Planner, FailedReplayPutsTheBoxBack) {
    ASSERT_EQ(prepare(kCorridorWithRoom), 1);
    incremental().forced_start_square = lv.start_player_norm;
    incremental().placement_reset();
    const int goal = lv.goal_squares[0];
    // A step from the goal to the top-left corner, where no pull can take it.
    incremental().step_count = 1;
    incremental().step_box[0] = 0;
    incremental().step_to[0] = static_cast<int16_t>(goal);
    incremental().step_from[0] = static_cast<int16_t>(lv.board_width + 1);
    incremental().step_player[0] = static_cast<int16_t>(lv.start_player_norm);
    incremental().step_to_state[0] = GBOX_AT_GOAL;
    incremental().step_from_state[0] = GBOX_PULLED;
    const int player = incremental().place_player;
    EXPECT_EQ(incremental().replay_step(0), 0);
    EXPECT_EQ(incremental().place_player, player);
    EXPECT_EQ(incremental().place_map[goal], MAP_BOX);
    EXPECT_EQ(incremental().pbox_square[0], goal);
    EXPECT_EQ(incremental().place_map[lv.board_width + 1], MAP_FREE);
}

}  // namespace

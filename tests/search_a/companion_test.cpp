// The companion search on small hand-drawn levels: its start and step counts,
// resynchronisation from the incremental solve's history, the forward side's
// throttle, empty open lists, and solutions that replay.

#include "search_a/incremental_solve.h"
#include "search_a/companion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/solution.h"
#include "level_setup.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;
using search_a_test::open_room;

namespace {

class Companion : public search_a_test::LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        companion().companion_mode = COMPANION_IDLE;
    }
    void TearDown() override {
        companion().companion_mode = COMPANION_IDLE;
        LevelTest::TearDown();
    }

    // Steps the companion alone as thread A's body does once the incremental
    // solve gave up; the step result that ended it.
    static BidirResult run_alone() {
        BidirResult c = BidirResult::GoOn;
        while (c == BidirResult::GoOn) {
            c = companion().companion_step_a();
            if (c == BidirResult::GoOn) c = companion().companion_step_a();
            if (c == BidirResult::GoOn) c = companion().companion_step_b();
        }
        if (c == BidirResult::Met) {
            companion().companion_finish();
            companion().companion_mode = COMPANION_SOLVED;
        }
        return c;
    }
};

TEST_F(Companion, StartsOnlyUpToTwentyBoxes) {
    prepare(open_room(22, 4, 21));
    ASSERT_EQ(lv.box_count, 21);
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    EXPECT_EQ(companion().companion_mode, COMPANION_IDLE);
    EXPECT_EQ(companion().companion_advance(), BidirResult::GoOn);
    EXPECT_FALSE(companion().companion_poll());

    prepare(open_room(22, 4, 20));
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    EXPECT_EQ(companion().companion_mode, COMPANION_RUNNING);
}

TEST_F(Companion, StepCountFollowsBoxesAndDensity) {
    struct Case {
        int width, height, boxes, steps;
    };
    const std::vector<Case> cases = {
        {12, 8, 8, 4},    // eight boxes or fewer
        {12, 8, 10, 2},   // sparse, at most twelve boxes
        {16, 8, 15, 1},   // sparse, more than twelve
        {10, 3, 10, 4},   // dense
    };
    for (const Case& c : cases) {
        prepare(open_room(c.width, c.height, c.boxes));
        companion().companion_mode = COMPANION_IDLE;
        ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
        EXPECT_EQ(companion().companion_steps, c.steps) << c.width << "x" << c.height << " " << c.boxes;
    }
}

TEST_F(Companion, OverflowedHistoryNeverStarts) {
    prepare(open_room(6, 4, 2));
    incremental().macro_move_count = MAX_MACRO_MOVES + 1;
    incremental().move_list_overflow = 1;
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    EXPECT_EQ(companion().companion_mode, COMPANION_IDLE);
}

TEST_F(Companion, SolvesSmallLevelsAloneWithSolutionsThatReplay) {
    const std::vector<std::string>& all = search_a_test::small_solvable_levels();
    const std::vector<std::string> levels = {all[0], all[2], all[3]};
    for (const std::string& level : levels) {
        prepare(level);
        companion().companion_mode = COMPANION_IDLE;
        ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
        EXPECT_EQ(run_alone(), BidirResult::Met) << level;
        EXPECT_EQ(companion().companion_mode, COMPANION_SOLVED);
        EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1) << level << search_a::thread_a().solution.solution_text;
    }
}

// A restart after a search that stored thousands of nodes (the slot map grew
// and is cleared) searches exactly as the first start did.
TEST_F(Companion, RestartAfterLargeSearchRepeatsIt) {
    prepare("##########\n"
            "#      #@#\n"
            "## #    $#\n"
            "#* #* .#.#\n"
            "##  ##   #\n"
            "#        #\n"
            "#  .$# * #\n"
            "###     .#\n"
            "#     $$ #\n"
            "# #      #\n"
            "##########\n");
    int32_t nodes[2];
    std::string solutions[2];
    for (int k = 0; k < 2; ++k) {
        companion().companion_mode = COMPANION_IDLE;
        ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
        ASSERT_EQ(run_alone(), BidirResult::Met);
        nodes[k] = companion().bidir_node_count;
        solutions[k] = search_a::thread_a().solution.solution_text;
        EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1);
    }
    EXPECT_GT(nodes[0], 2048);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(solutions[0], solutions[1]);
}

// A history position from 254 on is kept exactly: a root taken in there that
// meets the backward side gives a solution replaying the whole prefix.
TEST_F(Companion, ResyncedRootBeyondTagRangeMeetsBackwardSide) {
    prepare("########\n"
            "#      #\n"
            "# $  . #\n"
            "# $  . #\n"
            "#  @   #\n"
            "########\n");
    ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    ASSERT_EQ(companion().companion_step_a(), BidirResult::GoOn);  // the solved position's pulls
    // Box B back and forth 300 times, both boxes off their goals; then box A
    // home, one pull from the solved position.
    for (int k = 0; k < 150; ++k) {
        record(sq(3, 2), sq(3, 3), sq(3, 2), 0);
        record(sq(3, 3), sq(3, 2), sq(3, 3), 0);
    }
    record(sq(2, 2), sq(2, 5), sq(2, 4), 1);
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::Met);
    EXPECT_EQ(companion().companion_mode, COMPANION_SOLVED);
    EXPECT_EQ(incremental().macro_move_count, 301);
    EXPECT_EQ(search_a::thread_a().solution.replay_check(), 1) << search_a::thread_a().solution.solution_text;
}

TEST_F(Companion, ABackwardRootPassesByTheStartRootOnly) {
    // A one-slot table holding a forward root of one box; a backward root of
    // the same position is inserted. Roots at history 254, 508, ... carry tag
    // 0 as the start root does, yet only the start root is passed by.
    const int box = 10, player = 5;
    companion().bidir_box_count = 1;
    companion().bidir_board[box] = MAP_BOX;
    struct {
        int32_t history;
        ProbeResult expected;
    } const cases[] = {{254, ProbeResult::Met}, {508, ProbeResult::Met}, {0, ProbeResult::Full}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        CompanionNode root{};
        root.box_square[0] = box;
        root.player = player;
        root.tag = root_tag(c.history);
        root.history = c.history;
        ASSERT_EQ(root.tag, 0);
        uint32_t empty = 0;
        ProbeResult result = ProbeResult::New;
        companion().bidir_probe<CompanionNode>([&](uint32_t, bool*) { return &root; }, 1, player, TAG_BACKWARD, 0, false, -1,
                                   &empty, &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(root.tag, c.expected == ProbeResult::Met ? TAG_BACKWARD : 0);
    }
    companion().bidir_board[box] = MAP_FREE;
}

TEST_F(Companion, ResyncTakesInNewHistoryOnce) {
    prepare("########\n"
            "#      #\n"
            "# $  . #\n"
            "# $  . #\n"
            "#  @   #\n"
            "########\n");
    ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    const int32_t before = companion().bidir_node_count;
    record(sq(2, 2), sq(2, 3), sq(2, 2), 1);
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    EXPECT_EQ(companion().bidir_node_count, before + 1);
    EXPECT_EQ(companion().resync_position, 1);
    EXPECT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    EXPECT_EQ(companion().bidir_node_count, before + 1);
}

TEST_F(Companion, ForwardSideWaitsForLargeBackwardSide) {
    prepare(open_room(6, 4, 2));
    ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    ASSERT_EQ(companion().open_count_forward, 1);
    CompanionNode* const root = companion().companion_forward_open.head[companion().companion_forward_open.top];
    ASSERT_NE(root, nullptr);
    for (int32_t count : {100, FORWARD_STEP_MIN_OPEN - 1, 16384}) {
        companion().open_count_backward = count;
        EXPECT_EQ(companion().companion_step_b(), BidirResult::GoOn) << count;
        EXPECT_EQ(companion().open_count_forward, 1) << count;
        EXPECT_EQ(companion().companion_expanding, nullptr) << count;
    }
    companion().open_count_backward = FORWARD_STEP_MIN_OPEN;
    EXPECT_EQ(companion().companion_step_b(), BidirResult::GoOn);
    EXPECT_EQ(companion().companion_expanding, root);
}

TEST_F(Companion, EmptyOpenListsAnswerZeroAgainAndAgain) {
    prepare(open_room(6, 4, 2));
    ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    companion().companion_backward_open.clear();
    companion().companion_forward_open.clear();
    companion().open_count_backward = FORWARD_STEP_MIN_OPEN;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(companion().companion_step_a(), BidirResult::Exhausted);
        EXPECT_EQ(companion().companion_step_b(), BidirResult::Exhausted);
    }
    EXPECT_EQ(companion().companion_backward_open.top, -1);
    EXPECT_EQ(companion().companion_mode, COMPANION_RUNNING);
}

}  // namespace

namespace {

// A box's moves are stored with the position key built from the other boxes'
// words and the moved box's: it must be the key of the whole position, and
// each stored position's slot and record must have been asked for ahead.
TEST_F(Companion, StoredMovesCarryTheKeyOfTheirPosition) {
    prepare(open_room(8, 5, 4));
    ASSERT_EQ(companion().companion_start_or_resync(), BidirResult::GoOn);
    BidirState& b = companion();
    const int moved = 1;
    const int start = b.bidir_boxes[moved];
    // Every free square off the boxes as a move of box 1, with a player
    // square beside it.
    MoveQueue& q = b.move_queue;
    q.length = 0;
    q.square[q.length] = start;
    q.player[q.length++] = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        bool box = false;
        for (int i = 0; i < b.bidir_box_count; ++i) box = box || b.bidir_boxes[i] == s;
        if (b.bidir_board[s] != MAP_FREE || box) continue;
        q.square[q.length] = s;
        q.player[q.length++] = s + 1;
    }
    ASSERT_GT(q.length, 10);
    std::vector<uint64_t> asked, looked, stored;
    int resting_total = 0;
    for (int j = 1; j < q.length; ++j) resting_total += b.bidir_square_class[q.square[j]] != analysis::SQUARE_TUNNEL;
    const BidirResult r = b.store_box_moves(
        moved, start,
        [&](int h, uint64_t key) {
            EXPECT_EQ(key, b.bidir_key(h));
            stored.push_back(key);
            // Every position's record was asked for before the first probe.
            EXPECT_EQ(static_cast<int>(looked.size()), resting_total);
            return BidirResult::GoOn;
        },
        [&](uint64_t key) { asked.push_back(key); }, [&](uint64_t key) { looked.push_back(key); });
    EXPECT_EQ(r, BidirResult::GoOn);
    EXPECT_EQ(b.bidir_boxes[moved], start);
    EXPECT_EQ(static_cast<int>(stored.size()), resting_total);
    EXPECT_EQ(asked, stored);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(looked, stored);
    b.bidir_board[start] = MAP_FREE;
}

}  // namespace

#include "driver/orchestration.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/solution.h"
#include "driver/extra_searches.h"
#include "driver/level_file.h"
#include "run/control.h"
#include "search_a/thread_a.h"
#include "search_b/thread_b.h"
#include "../support/four_boxes.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace driver;

namespace {

// One box, one push to the right: box on square 7, goal on 8, player on 6.
const char* kOnePush = "#####\n#@$.#\n#####\n";

void load_level(const char* text) {
    load_input_text(text, strlen(text));
    ASSERT_TRUE(open_first_level());
    ASSERT_EQ(parse_status, board::STATUS_OK);
}

void report(std::atomic<int32_t>& word, int status) {
    word.store(status, std::memory_order_release);
    run::notify_status_changed();
}

void wait_for_stop() {
    while (run::stop_flag.load() == 0) {
    }
}

// A text of one walk into the wall, which no replay accepts.
void write_wrong_text() {
    board::SolutionBuilder& text = search_a::thread_a().solution;
    text.reset(driver::level());
    strcpy(text.solution_text, "L");
    text.solution_length = 1;
}

// Stand-in thread bodies.
void a_solves() {
    board::SolutionBuilder& text = search_a::thread_a().solution;
    text.reset(driver::level());
    text.move_box(8, 6, 7);
    report(run::status_a, board::STATUS_SOLVED);
}
void a_writes_a_wrong_text() {
    write_wrong_text();
    report(run::status_a, board::STATUS_SOLVED);
}
void a_waits_then_stops() {
    wait_for_stop();
    report(run::status_a, board::STATUS_STOPPED);
}
void a_gives_up() { report(run::status_a, board::STATUS_NO_SOLUTION); }
void b_solves() {
    search_b::ThreadB& b = thread_b();
    b.box_move_count = 1;
    b.box_move_from[0] = 7;
    b.box_move_to[0] = 8;
    b.box_move_player[0] = 6;
    b.write_solution_text();
    report(run::status_b, board::STATUS_SOLVED);
}
void b_waits_then_times_out() {
    wait_for_stop();
    report(run::status_b, board::STATUS_TIME_UP);
}
void b_gives_up() { report(run::status_b, board::STATUS_NO_SOLUTION); }
void b_moves_nothing_useful() {
    // A box move that cannot be carried out: the box cannot be pushed into the wall.
    search_b::ThreadB& b = thread_b();
    b.box_move_count = 1;
    b.box_move_from[0] = 7;
    b.box_move_to[0] = 6;
    b.box_move_player[0] = 6;
    b.write_solution_text();
    report(run::status_b, board::STATUS_SOLVED);
}

// The text of the solution the driver accepted; null when it accepted none.
const char* accepted_text() {
    return level_solution != nullptr ? level_solution->solution_text : nullptr;
}

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A level the real thread A solves on its own: one box, two pushes right
// (box on square 17, goal on 19, player on 16).
const char* kTwoPushes = "#######\n#     #\n# @$ .#\n#     #\n#######\n";

// Thread A's solution of kTwoPushes, reported once the extra search has
// ended (solved: the driver then waits for thread A, which it stopped).
void a_solves_after_extra() {
    const ExtraSlot& c = extra_slots[static_cast<int>(ExtraKind::SearchC)];
    while (c.state.load() != ExtraState::Solved && c.state.load() != ExtraState::Ended &&
           c.state.load() != ExtraState::TimeUp) {
    }
    board::SolutionBuilder& text = search_a::thread_a().solution;
    text.reset(driver::level());
    text.move_box(19, 16, 17);
    report(run::status_a, board::STATUS_SOLVED);
}

int32_t status_a_seen = 0;
// The real thread A, whose text then goes bad before the driver checks it.
void real_a_then_spoiled_text() {
    thread_a_main();
    status_a_seen = run::status_a.load();
    write_wrong_text();
}
// Thread B's solution of kTwoPushes, reported once thread A has finished.
void b_solves_after_a() {
    while (run::status_a.load() == board::STATUS_OK) {
    }
    search_b::ThreadB& b = thread_b();
    b.box_move_count = 1;
    b.box_move_from[0] = 17;
    b.box_move_to[0] = 19;
    b.box_move_player[0] = 18;
    b.write_solution_text();
    report(run::status_b, board::STATUS_SOLVED);
}

// Thread A's report of a text that fails the replay: the stand-in builds a
// wrong text and reports as the real thread A does after a solve.
void a_reports_a_wrong_text() {
    write_wrong_text();
    status_a_seen = search_a::thread_a().solved_status();
    report(run::status_a, status_a_seen);
}

// Four boxes in two rooms: thread B's backward side needs some 170 nodes
// once its forward side hands over after 20 (at about 70 nodes).
const char* const kFourBoxes = test_support::FOUR_BOXES_TWO_ROOMS;
constexpr int32_t kSmallStore = 150;  // between the forward side's end and the solution
// The real thread B on a store cut to kSmallStore nodes: it ends with the
// store full on the backward side, as on a level too large for its store.
void b_fills_a_small_store() {
    thread_b().phase_switch_nodes = 20;
    thread_b().node_limit = kSmallStore;
    thread_b_main();
}

class Orchestration : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run::arena_ready || run::allocate_arenas());
        run::time_limit_s = 600;
    }
    void TearDown() override {
        thread_a_body = thread_a_main;
        thread_b_body = thread_b_main;
        extra_settings = ExtraSettings();
        release_extras();
        thread_b().node_limit = search_b::NODE_LIMIT;
        thread_b().phase_switch_nodes = search_b::PHASE_SWITCH_NODES;
    }
    int solve_with(void (*a)(), void (*b)(), const char* level = kOnePush) {
        load_level(level);
        thread_a_body = a;
        thread_b_body = b;
        return solve_level();
    }
};

}  // namespace

TEST(ResultMapping, FirstMatchWins) {
    const struct {
        int a, b, result;
    } cases[] = {
        {8, 8, 8},  {8, 9, 8},  {3, 8, 8},  {9, 7, 7},  {10, 7, 7}, {10, 9, 10},
        {3, 10, 10}, {3, 9, 9}, {9, 5, 9},  {3, 5, 9},  {9, 9, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(result_from_statuses(c.a, c.b), c.result) << c.a << "," << c.b;
}

TEST_F(Orchestration, ThreadASolutionWinsAndStopsThreadB) {
    EXPECT_EQ(solve_with(a_solves, b_waits_then_times_out), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'a');
    EXPECT_STREQ(accepted_text(), "R");
    EXPECT_EQ(run::stop_flag.load(), 0);
}

TEST_F(Orchestration, ThreadBSolutionWinsWithTheTextOfItsBoxMoves) {
    EXPECT_EQ(solve_with(a_waits_then_stops, b_solves), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(accepted_text(), "R");
}

TEST_F(Orchestration, FaultyThreadAText_ThreadBSolutionStandsIn) {
    EXPECT_EQ(solve_with(a_writes_a_wrong_text, b_solves), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(accepted_text(), "R");
}

TEST_F(Orchestration, RealThreadASolvesAndWins) {
    EXPECT_EQ(solve_with(thread_a_main, b_gives_up, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'a');
    EXPECT_STREQ(accepted_text(), "RR");
}

TEST_F(Orchestration, RealThreadATextThatFailsItsReplayGivesWayToThreadB) {
    status_a_seen = 0;
    EXPECT_EQ(solve_with(real_a_then_spoiled_text, b_solves_after_a, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(status_a_seen, board::STATUS_SOLVED);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(accepted_text(), "RR");
}

TEST_F(Orchestration, ThreadAChecksItsTextBeforeItReportsASolution) {
    // A text that fails the replay is no solution: thread B, which the driver
    // would have stopped on a report of 8, goes on and its solution stands.
    status_a_seen = 0;
    EXPECT_EQ(solve_with(a_reports_a_wrong_text, b_solves_after_a, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(status_a_seen, board::STATUS_NO_SOLUTION);
    EXPECT_EQ(level_winner, 'b');
    EXPECT_STREQ(accepted_text(), "RR");
    // The same check passes thread A's own sound text.
    EXPECT_EQ(solve_with(thread_a_main, b_gives_up, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_EQ(search_a::thread_a().solved_status(), board::STATUS_SOLVED);
}

TEST_F(Orchestration, ThreadAStoppedAtTheTimeLimitReadsAsTheTimeLimit) {
    // Thread B gives up at once; the real thread A searches a level it cannot
    // finish until the limit ends it. Whether thread A or the driver's watch
    // notices the deadline first, the level ran to its limit: 10, never 9.
    run::time_limit_s = 1;
    const std::string levels =
        read_text(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt");
    EXPECT_EQ(solve_with(thread_a_main, b_gives_up, levels.c_str()), board::STATUS_TIME_UP);
    EXPECT_EQ(run::status_a.load(), board::STATUS_TIME_UP);
}

// The extra searches on the cores the two threads leave: kTwoPushes is a
// level each extra solves on its own. They start in their order, search C
// first, as cores fall idle.
TEST_F(Orchestration, ExtrasTakeTheCoresTheThreadsLeave) {
    const struct {
        const char* what;
        bool enabled;
        int32_t threads;
        int64_t memory_mb;
        void (*a)();
        void (*b)();
        int result;
        const char* started;  // the extras started, by winner letter ('|' between the outcomes that may be)
        const char* winners;  // the winners that may be: two idle cores race two extras
    } cases[] = {
        // Both threads give up at once: both cores go to the extras (the
        // second may find the level solved before it starts).
        {"both give up", true, 2, 0, a_gives_up, b_gives_up, board::STATUS_SOLVED, "c|ct", "ct"},
        // Room for search C and the fallback beside the two threads, not for
        // a turned thread A as well: the fallback takes the second core.
        {"no room for a turned thread A", true, 2, 12000, a_gives_up, b_gives_up, board::STATUS_SOLVED, "c|cf",
         "cf"},
        // Thread B's core is left while thread A still searches: the first
        // extra takes it, and its solution stops thread A.
        {"one core left", true, 2, 0, a_waits_then_stops, b_gives_up, board::STATUS_SOLVED, "c", "c"},
        // One search at a time: the first extra waits for both threads to
        // end, and its solution ends the level before the next one starts.
        {"one thread", true, 1, 0, a_gives_up, b_gives_up, board::STATUS_SOLVED, "c", "c"},
        // Off, the two threads alone: what they report is the result.
        {"off", false, 2, 0, a_gives_up, b_gives_up, board::STATUS_NO_SOLUTION, "", ""},
        // A ceiling below what the two threads map leaves no room for an extra.
        {"no memory", true, 2, 1, a_gives_up, b_gives_up, board::STATUS_NO_SOLUTION, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        extra_settings = {c.enabled, c.threads, c.memory_mb};
        EXPECT_EQ(solve_with(c.a, c.b, kTwoPushes), c.result);
        std::string started;
        for (int kind = 0; kind < EXTRA_KINDS; ++kind)
            if (extra_slots[kind].started) started += extra_winner_letter(static_cast<ExtraKind>(kind));
        EXPECT_NE(("|" + std::string(c.started) + "|").find("|" + started + "|"), std::string::npos) << started;
        if (c.result == board::STATUS_SOLVED) {
            EXPECT_NE(std::string(c.winners).find(level_winner), std::string::npos) << level_winner;
            EXPECT_STREQ(accepted_text(), "RR");
            EXPECT_GT(level_nodes_extra, 0);
        } else {
            EXPECT_EQ(level_winner, 0);
            EXPECT_EQ(level_nodes_extra, 0);
        }
    }
}

// The continuation takes the core of a thread B that filled its store, and
// only then, and only when the larger store fits the ceiling.
TEST_F(Orchestration, ContinuationTakesOnAFullThreadB) {
    const struct {
        const char* what;
        bool enabled;
        int64_t memory_mb;
        int32_t turn_s;         // search C's turn before the continuation
        int32_t turned_turn_s;  // then the first turned thread A's
        void (*a)();
        void (*b)();
        const char* started;  // by winner letter
    } cases[] = {
        {"full store", true, 0, 0, 0, a_waits_then_stops, b_fills_a_small_store, "g"},
        // Search C takes its turn first, and solves the level in it.
        {"search C's turn", true, 0, 5, 5, a_waits_then_stops, b_fills_a_small_store, "c"},
        // With no turn of search C's, the turned thread A's comes first.
        {"a turned thread A's turn", true, 0, 0, 5, a_waits_then_stops, b_fills_a_small_store, "t"},
        {"thread B gave up", true, 0, 5, 5, a_waits_then_stops, b_gives_up, "c"},
        // Room for search C beside the two threads, not for the larger store.
        {"no room for the larger store", true, 6000, 0, 0, a_waits_then_stops, b_fills_a_small_store, "c"},
        {"off", false, 0, 5, 5, a_gives_up, b_fills_a_small_store, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        extra_settings = {c.enabled, 2, c.memory_mb, c.turn_s, c.turned_turn_s};
        const int result = solve_with(c.a, c.b, kFourBoxes);
        std::string started;
        for (int kind = 0; kind < EXTRA_KINDS; ++kind)
            if (extra_slots[kind].started) started += extra_winner_letter(static_cast<ExtraKind>(kind));
        EXPECT_EQ(started, c.started);
        if (!c.enabled) {
            EXPECT_EQ(result, board::STATUS_NO_SOLUTION);
            EXPECT_EQ(level_winner, 0);
            continue;
        }
        ASSERT_EQ(result, board::STATUS_SOLVED);
        EXPECT_EQ(level_winner, c.started[0]);
        ASSERT_NE(level_solution, nullptr);
        EXPECT_EQ(level_solution->replay_check(), 1);
        if (level_winner == 'g') {
            // Thread B's nodes are its own; the continuation's are the extra's.
            EXPECT_EQ(level_nodes_b, kSmallStore);
            EXPECT_GT(level_nodes_extra, 0);
            // Thread B is back on its own store for the next level.
            EXPECT_EQ(thread_b().store.table_nodes, search_b::DEFAULT_STORE.table_nodes);
            EXPECT_EQ(thread_b().node_limit, search_b::NODE_LIMIT);
        }
    }
}

TEST_F(Orchestration, ExtrasSearchingToTheLimitMakeItTheTimeLimit) {
    // Both threads give up at once; the extras on their cores search a level
    // they cannot finish in the limit. The level ran to its limit: 10, not
    // the threads' "no solution found".
    run::time_limit_s = 1;
    extra_settings = {true, 2, 0};
    const std::string levels = read_text(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt");
    EXPECT_EQ(solve_with(a_gives_up, b_gives_up, levels.c_str()), board::STATUS_TIME_UP);
    // Search C proves at once that no position it keeps leads on; the
    // turned thread A on its core searches to the limit.
    EXPECT_EQ(extra_slots[static_cast<int>(ExtraKind::SearchC)].state.load(), ExtraState::Ended);
    EXPECT_EQ(extra_slots[turned_a_kind(0)].state.load(), ExtraState::TimeUp);
    // With no extra, the same two threads' verdict stands.
    extra_settings = ExtraSettings();
    EXPECT_EQ(solve_with(a_gives_up, b_gives_up, levels.c_str()), board::STATUS_NO_SOLUTION);
}

TEST_F(Orchestration, SearchCTakesItsTurnBeforeTheContinuationAndComesBackAfterIt) {
    // Thread B ended with its store full: the continuation may start.
    load_level(kFourBoxes);
    extra_settings = {true, 2, 0, 5};
    extras_begin_level();
    run::status_b.store(board::STATUS_NO_SOLUTION);
    thread_b().store_filled = true;
    ExtraSlot& c = extra_slots[static_cast<int>(ExtraKind::SearchC)];
    ExtraSlot& continued = extra_slots[static_cast<int>(ExtraKind::Continuation)];
    const int64_t before = run::clock_seconds();
    ASSERT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::SearchC));
    EXPECT_GE(c.turn_end, before + 5);
    EXPECT_LE(c.turn_end, run::clock_seconds() + 5);
    c.started = true;
    c.state.store(ExtraState::TurnOver);
    // Then the first turned thread A's turn.
    ExtraSlot& turned = extra_slots[turned_a_kind(0)];
    ASSERT_EQ(next_extra_to_start(), turned_a_kind(0));
    EXPECT_GE(turned.turn_end, before + TURNED_A_TURN_S);
    EXPECT_LE(turned.turn_end, run::clock_seconds() + TURNED_A_TURN_S);
    turned.started = true;
    turned.state.store(ExtraState::TurnOver);
    ASSERT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::Continuation));
    continued.started = true;
    continued.state.store(ExtraState::Running);
    // After the continuation has the core, search C may run again, with no
    // turn, and so may the turned thread A.
    ASSERT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::SearchC));
    EXPECT_EQ(c.turn_end, INT64_MAX);
    c.state.store(ExtraState::Running);
    // Then thread A on the level turned, turn by turn, and the fallback last.
    for (int i = 0; i < TURNED_A_EXTRAS; ++i) {
        ASSERT_EQ(next_extra_to_start(), turned_a_kind(i));
        EXPECT_EQ(extra_slots[turned_a_kind(i)].turn_end, INT64_MAX);
        extra_slots[turned_a_kind(i)].started = true;
        extra_slots[turned_a_kind(i)].state.store(ExtraState::Running);
    }
    EXPECT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::Fallback));
    // With no turns the continuation takes the core at once.
    extra_settings.search_c_turn_s = 0;
    extra_settings.turned_a_turn_s = 0;
    extras_begin_level();
    EXPECT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::Continuation));
    thread_b().store_filled = false;
    run::status_b.store(0);
}

// With a third core and search C ended, the first turned thread A is the
// next extra: its slot is made Running, the level's deadline 30 s away, for
// run_extra to be called on this thread.
namespace {
void start_first_turned_a() {
    extra_settings = {true, 3, 0};
    extras_begin_level();
    run::deadline.store(run::clock_seconds() + 30);
    // Search C first, as if it had ended on its core.
    ASSERT_EQ(next_extra_to_start(), static_cast<int>(ExtraKind::SearchC));
    extra_slots[static_cast<int>(ExtraKind::SearchC)].started = true;
    extra_slots[static_cast<int>(ExtraKind::SearchC)].state.store(ExtraState::Ended);
    ASSERT_EQ(next_extra_to_start(), turned_a_kind(0));
    ExtraSlot& slot = extra_slots[turned_a_kind(0)];
    slot.started = true;
    slot.state.store(ExtraState::Running);
}
}  // namespace

TEST_F(Orchestration, TurnedThreadASolutionIsTurnedBack) {
    // Thread A on kTwoPushes with its rows and columns swapped pushes the box
    // down twice; turned back, the text pushes it right twice on the level as
    // it stands, and replays there.
    load_level(kTwoPushes);
    const int kind = turned_a_kind(0);
    ASSERT_EQ(TURNED_A_ORDER[0], 4);
    ASSERT_NO_FATAL_FAILURE(start_first_turned_a());
    ExtraSlot& slot = extra_slots[kind];
    run_extra(kind);
    extras_collect();
    ASSERT_EQ(slot.state.load(), ExtraState::Solved);
    ASSERT_NE(slot.text, nullptr);
    EXPECT_STREQ(slot.text->solution_text, "RR");
    EXPECT_EQ(slot.text->level, &lv);
    EXPECT_EQ(slot.text->replay_check(), 1);
    EXPECT_GT(slot.nodes, 0);
    EXPECT_EQ(extra_winner_letter(static_cast<ExtraKind>(kind)), 't');
    extras_begin_level();
}

TEST_F(Orchestration, ExtrasWaitWhileBothThreadsRun) {
    // Two threads on two allowed searches: no core is idle until the limit.
    run::time_limit_s = 1;
    extra_settings = {true, 2, 0};
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out, kTwoPushes), board::STATUS_TIME_UP);
    EXPECT_FALSE(extra_slots[static_cast<int>(ExtraKind::SearchC)].started);
    // A thread's solution wins over an extra's that came before it.
    extra_settings = {true, 3, 0};
    EXPECT_EQ(solve_with(a_solves_after_extra, b_waits_then_times_out, kTwoPushes), board::STATUS_SOLVED);
    EXPECT_TRUE(extra_slots[static_cast<int>(ExtraKind::SearchC)].started);
    EXPECT_EQ(level_winner, 'a');
}

TEST(DefaultThreads, CountTheCoresThisProcessMayRunOnNotTheMachines) {
    // A run pinned to fewer cores than the machine has (taskset, a
    // container's CPU set) must not start a search for every core it sees.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &saved)) cpus.push_back(c);
    const auto pin_to = [&](size_t count) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    // One core still runs the two threads.
    ASSERT_TRUE(pin_to(1));
    EXPECT_EQ(default_threads(), 2);
    if (cpus.size() >= 3) {
        ASSERT_TRUE(pin_to(3));
        EXPECT_EQ(default_threads(), 3);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(default_threads(), std::max<int32_t>(2, static_cast<int32_t>(cpus.size())));
}

TEST(DeadlineRules, AtTheDeadlineSecondOnlyTheBeforeRuleStops) {
    // Retried when the clock's second turns between the readings.
    for (;;) {
        const int64_t now = run::clock_seconds();
        run::deadline.store(now + 1);
        const bool early[2] = {run::deadline_reached(), run::deadline_passed()};
        run::deadline.store(now);
        const bool at[2] = {run::deadline_reached(), run::deadline_passed()};
        run::deadline.store(now - 1);
        const bool after[2] = {run::deadline_reached(), run::deadline_passed()};
        if (run::clock_seconds() != now) continue;
        EXPECT_FALSE(early[0]);
        EXPECT_FALSE(early[1]);
        EXPECT_TRUE(at[0]);
        EXPECT_FALSE(at[1]);
        EXPECT_TRUE(after[0]);
        EXPECT_TRUE(after[1]);
        break;
    }
    run::stop_flag.store(2);
    run::deadline.store(run::clock_seconds() + 100);
    EXPECT_TRUE(run::must_stop_at_deadline());
    EXPECT_TRUE(run::must_stop_after_deadline());
    run::stop_flag.store(0);
    EXPECT_FALSE(run::must_stop_at_deadline());
    EXPECT_FALSE(run::must_stop_after_deadline());
}

TEST(DeadlineRules, AThreadsTurnEndIsItsOwnDeadline) {
    run::deadline.store(run::clock_seconds() + 100);
    bool other[2] = {};
    std::thread turned([&other] {
        run::turn_end = run::clock_seconds() - 1;
        other[0] = run::must_stop_at_deadline();
        other[1] = run::must_stop_after_deadline();
    });
    turned.join();
    EXPECT_TRUE(other[0]);
    EXPECT_TRUE(other[1]);
    // Every other thread keeps the level's deadline.
    EXPECT_EQ(run::turn_end, INT64_MAX);
    EXPECT_FALSE(run::must_stop_at_deadline());
}

TEST_F(Orchestration, TurnedThreadAEndsItsTurnLongBeforeTheLevel) {
    // A level thread A cannot finish in a second, a turn of one second and a
    // level of thirty: the turn ends it, TurnOver, and the level goes on.
    load_level(read_text(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt").c_str());
    ASSERT_EQ(prepare_level(), 1);
    const int kind = turned_a_kind(0);
    ASSERT_NO_FATAL_FAILURE(start_first_turned_a());
    ExtraSlot& slot = extra_slots[kind];
    slot.turn_end = run::clock_seconds() + 1;
    const auto start = std::chrono::steady_clock::now();
    run_extra(kind);
    EXPECT_EQ(slot.state.load(), ExtraState::TurnOver);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Once the turn is over it may start again, with no turn.
    EXPECT_EQ(next_extra_to_start(), kind);
    EXPECT_EQ(slot.turn_end, INT64_MAX);
    extras_begin_level();
}

TEST_F(Orchestration, FaultyTextAloneFailsTheReplay) {
    EXPECT_EQ(solve_with(a_writes_a_wrong_text, b_gives_up), board::STATUS_REPLAY_FAILED);
    EXPECT_EQ(solve_with(a_gives_up, b_moves_nothing_useful), board::STATUS_REPLAY_FAILED);
}

TEST_F(Orchestration, DeadlineStopsBothThreads) {
    run::time_limit_s = 1;
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out), board::STATUS_TIME_UP);
    EXPECT_GE(elapsed_s, 1);
}

TEST_F(Orchestration, ALevelBegunLateInASecondHasItsWholeLimit) {
    // Begun when the monotonic clock is most of the way through a second: a
    // limit counted from the clock's own second boundaries would end the level
    // a few hundred milliseconds after it began.
    using namespace std::chrono;
    for (;;) {
        const int64_t ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000;
        if (ms >= 700 && ms < 900) break;
        std::this_thread::sleep_for(milliseconds(10));
    }
    run::time_limit_s = 1;
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out), board::STATUS_TIME_UP);
    // The coarse clock may read a few milliseconds early.
    EXPECT_GE(level_milliseconds, 980);
}

TEST_F(Orchestration, ANegativeLimitStopsAtTheFirstPoll) {
    run::time_limit_s = -5;
    EXPECT_EQ(solve_with(a_waits_then_stops, b_waits_then_times_out), board::STATUS_TIME_UP);
}

TEST_F(Orchestration, LevelSolvedInItsTextNeedsNoThread) {
    EXPECT_EQ(solve_with(nullptr, nullptr, "#####\n#@* #\n#####\n"), board::STATUS_SOLVED);
    EXPECT_STREQ(accepted_text(), "");
    EXPECT_EQ(level_winner, 0);
}

TEST_F(Orchestration, ParseFailureIsTheResultWithoutThreads) {
    load_input_text("#####\n#@$.#\n#  .#\n#####\n", 24);
    ASSERT_TRUE(open_first_level());
    thread_a_body = nullptr;  // would crash if started
    thread_b_body = nullptr;
    EXPECT_EQ(solve_level(), board::STATUS_INVALID);
    EXPECT_EQ(elapsed_s, 0);
}

TEST(DeadEndFill, CorridorsCloseSquareBySquareButKeepGoalsAndThePlayer) {
    // One row of floor: goal, player, then a dead-end run of three squares.
    board::set_geometry(lv, 7, 3);
    for (int s = 0; s < 21; ++s) {
        const int row = s / 7, col = s % 7;
        lv.obstacle_map[s] = (row == 1 && col >= 1 && col <= 5) ? 0 : 8;
        lv.goal_map[s] = 0;
    }
    lv.goal_map[8] = 1;
    lv.player_square = 9;
    dead_end_fill(lv);
    const int32_t expected[7] = {8, 0, 0, 8, 8, 8, 8};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(lv.obstacle_map[7 + col], expected[col]) << col;
}

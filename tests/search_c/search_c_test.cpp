// Search C on small hand-drawn levels, against a breadth-first search over
// every push (reference.h): the same levels solved, the same fewest pushes at
// weight 1 with its pruning and without it, texts that replay at every weight
// and with a lane that keeps starting afresh, the same result from the same
// level whatever came before, and the stop word, the deadline and a full
// store each ending the search as they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/run_window.h"
#include "board/parser.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "reference.h"
#include "search_c/search_c.h"

using namespace search_c;

namespace {

struct Fixture {
    const char* name;
    const char* text;
};

// Each either solvable or not; the rules of the pruning each come into play
// on some of them (checked below), and the reference decides the rest.
const Fixture kLevels[] = {
    {"corridor pair", "#########\n"
                      "#.. $ $@#\n"
                      "#########\n"},
    {"two boxes", "#######\n"
                  "#.  $ #\n"
                  "# #$  #\n"
                  "#.  @ #\n"
                  "#######\n"},
    {"three boxes", "########\n"
                    "#   .  #\n"
                    "# $$ # #\n"
                    "#  #   #\n"
                    "#. $  .#\n"
                    "#  @   #\n"
                    "########\n"},
    {"pockets", "#######\n"
                "#     #\n"
                "# $ $ #\n"
                "#.#@#.#\n"
                "#######\n"},
    {"two rooms", "#########\n"
                  "#  #    #\n"
                  "#  $  . #\n"
                  "## # ## #\n"
                  "#  $  . #\n"
                  "#@ #    #\n"
                  "#########\n"},
    {"pocket row", "#######\n"
                   "#..$  #\n"
                   "### $ #\n"
                   "  #  @#\n"
                   "  #####\n"},
    {"shared wall", "########\n"
                    "#  .   #\n"
                    "# $#$  #\n"
                    "#  #.  #\n"
                    "## $ ###\n"
                    "#. @   #\n"
                    "########\n"},
    {"doors upwards only", "########\n"
                           "#      #\n"
                           "# $  $ #\n"
                           "##.##.##\n"
                           " #    #\n"
                           " # @  #\n"
                           " ######\n"},
    {"four corners", "########\n"
                     "#.    .#\n"
                     "# $##$ #\n"
                     "#  ##  #\n"
                     "# $  $ #\n"
                     "#. @  .#\n"
                     "########\n"},
    {"goal under three", "#######\n"
                         "#  @  #\n"
                         "# $$$ #\n"
                         "## . ##\n"
                         " #.#.#\n"
                         " #####\n"},
    {"goal row below", "#########\n"
                       "#   @   #\n"
                       "# $ $ $ #\n"
                       "##  #  ##\n"
                       "#  ...  #\n"
                       "#########\n"},
    {"goal room", "#########\n"
                  "#  @    #\n"
                  "# $$ $$ #\n"
                  "#       #\n"
                  "###  ####\n"
                  "  #....#\n"
                  "  ######\n"},
    {"long room", "##########\n"
                  "#.    ## #\n"
                  "# $$   $ #\n"
                  "#  ###   #\n"
                  "#.  .  @ #\n"
                  "##########\n"},
    // A pocket about a column of goals, its door box (top) moved only up
    // and down the column from inside it, its foot a goal beside the wall
    // above a box on a goal whose square the player reaches from below: the
    // box pushed onto the foot before the door box is up freezes both
    // (kSealedPocket).
    {"sealed pocket", "##########\n"
                      "#  .######\n"
                      "# # $   @#\n"
                      "#   ## # #\n"
                      "### #    #\n"
                      "###.     #\n"
                      "###*##$  #\n"
                      "###      #\n"
                      "##########\n"},
    // The same pocket with its goal just above the foot: once the foot's
    // box freezes, no box can be pushed onto that goal any more, since the
    // door box gets in only with the player outside (kGoalAboveFoot).
    {"goal above the foot", "##########\n"
                            "#   ######\n"
                            "# # $   @#\n"
                            "#   ## # #\n"
                            "###.#    #\n"
                            "###.     #\n"
                            "###*##$  #\n"
                            "###      #\n"
                            "##########\n"},
};
constexpr int kSealedPocket = 13;
constexpr int kGoalAboveFoot = 14;

// Parses and prepares `text` as the driver does; false when the level does not get that far.
bool prepare(const char* text) {
    const std::string level(text);
    if (board::parse_level(driver::level(), level.data(), level.size(), 1) != board::STATUS_OK) return false;
    return driver::prepare_level() == 1;
}

constexpr size_t kMemory = size_t{64} << 20;

class SearchCTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::open_run_window();
        search = SearchC::create(kMemory);
        ASSERT_NE(search, nullptr);
    }
    void TearDown() override { test_support::open_run_window(); }
    std::unique_ptr<SearchC> search;
};

}  // namespace

TEST_F(SearchCTest, PrunedAndFullSearchesFindTheFewestPushes) {
    int64_t frozen = 0, cuts = 0, deads = 0, fixed = 0, clusters = 0;
    int exhausted = 0;
    for (const Fixture& f : kLevels) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(prepare(f.text));
        const int fewest = search_c_test::fewest_pushes(driver::level());
        for (const bool pruned : {true, false}) {
            SCOPED_TRACE(pruned ? "pruned" : "full");
            search->weight = 1;
            search->prune_frozen = pruned;
            search->prune_corrals = pruned;
            search->prune_shut_goals = pruned;
            search->prune_fixed_goals = pruned;
            search->prune_clusters = pruned;
            const ResultC r = search->solve(driver::level());
            if (fewest < 0) {
                EXPECT_EQ(r, ResultC::Exhausted);
                exhausted += pruned;
                continue;
            }
            ASSERT_EQ(r, ResultC::Solved);
            EXPECT_EQ(search->solution_pushes, fewest);
            EXPECT_EQ(search->solution().push_count(), fewest);
            EXPECT_EQ(search->solution().replay_check(), 1);
            if (pruned) {
                frozen += search->frozen_drops;
                cuts += search->corral_cuts;
                deads += search->corral_deads;
                fixed += search->shut_drops + search->fixed_drops;
                clusters += search->cluster_drops;
            }
        }
    }
    // The table is worth something only when every rule had its say.
    EXPECT_GT(frozen, 0);
    EXPECT_GT(cuts, 0);
    EXPECT_GT(fixed, 0);
    EXPECT_GT(clusters, 0);
    EXPECT_GT(exhausted, 0);
}

// The two rules on boxes frozen on their goals for good, each on its
// pocket, with it and without: the fewest pushes either way, and with it
// more positions found dead. In the sealed pocket, once the box at the foot
// and the one below it are frozen on their goals with the door box in the
// door, the corral test reading them as walls sees a fence of the door box
// alone, with no push into the pocket open to the player; read as boxes,
// the foot's push up (from the square of the box below it) keeps the
// corral open. With the goal just above the foot, the push that freezes
// the foot is dropped at once when no box can reach that goal any more. The
// cluster test, which finds these positions dead as well, is left out so
// that the rules are asked.
TEST_F(SearchCTest, BoxesFrozenOnGoalsSealPockets) {
    struct Case {
        int level;
        bool SearchC::* rule;
        int64_t SearchC::* drops;
    };
    const Case cases[] = {
        {kSealedPocket, &SearchC::corral_settled, &SearchC::corral_deads},
        {kGoalAboveFoot, &SearchC::prune_unreachable_goals, &SearchC::shut_drops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kLevels[c.level].name);
        ASSERT_TRUE(prepare(kLevels[c.level].text));
        const int fewest = search_c_test::fewest_pushes(driver::level());
        ASSERT_GT(fewest, 0);
        search->weight = 1;
        search->prune_clusters = false;
        int64_t drops[2];
        for (const bool on : {true, false}) {
            (*search).*c.rule = on;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->solution_pushes, fewest);
            EXPECT_EQ(search->solution().replay_check(), 1);
            drops[on] = (*search).*c.drops;
        }
        (*search).*c.rule = true;
        EXPECT_GT(drops[1], drops[0]);
    }
}

TEST_F(SearchCTest, EveryWeightSolvesWithATextThatReplays) {
    int64_t tunnel = 0, goal = 0;
    for (const Fixture& f : kLevels) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(prepare(f.text));
        const int fewest = search_c_test::fewest_pushes(driver::level());
        if (fewest < 0) continue;
        // (weight, packing weight)
        for (const auto& [weight, packing] : {std::pair{0, 0}, {2, 0}, {3, 0}, {5, 0}, {5, 20}}) {
            SCOPED_TRACE(testing::Message() << "weight " << weight << " packing " << packing);
            search->weight = weight;
            search->packing_weight = packing;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->solution().replay_check(), 1);
            EXPECT_EQ(search->solution().push_count(), search->solution_pushes);
            EXPECT_GE(search->solution_pushes, fewest);
            tunnel += search->tunnel_moves;
            goal += search->goal_moves;
        }
    }
    // The macros' texts were among those replayed.
    EXPECT_GT(tunnel, 0);
    EXPECT_GT(goal, 0);
}

// With turns of a few expansions the lanes find solutions: each text is
// written from the store of the lane that found it, and the lanes' nodes
// together end the search at the node limit. With the plain lane and
// without it, so that each of the three lanes comes first somewhere.
TEST_F(SearchCTest, EveryLaneSolvesWithTextsThatReplay) {
    search->portfolio_turn = 1;
    // The lanes' plain searches: with its drawn ties the restarting lane
    // comes first on none of these levels (its restarts are tested below).
    search->restarts = false;
    int by_lane[C_LANES] = {};
    for (const bool plain : {true, false}) {
        search->plain_lane = plain;
        for (const Fixture& f : kLevels) {
            SCOPED_TRACE(f.name);
            ASSERT_TRUE(prepare(f.text));
            if (search_c_test::fewest_pushes(driver::level()) < 0) continue;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->solution().replay_check(), 1);
            EXPECT_EQ(search->solution().push_count(), search->solution_pushes);
            ASSERT_GE(search->solved_by_lane, 0);
            ++by_lane[search->solved_by_lane];
            const int64_t needed = search->nodes();
            if (needed < 8) continue;
            search->node_limit = static_cast<uint32_t>(needed / 2);
            EXPECT_EQ(search->solve(driver::level()), ResultC::MemoryFull);
            EXPECT_EQ(search->nodes(), needed / 2);
            search->node_limit = 0xffffffffu;
        }
    }
    search->plain_lane = true;
    // The plain lane differs from the exploring greedy one only in the nodes
    // the other draws: with as many turns it comes first on some of these
    // levels, and without it the exploring one does.
    EXPECT_GT(by_lane[0], 0);
    EXPECT_GT(by_lane[1], 0);
    EXPECT_GT(by_lane[2], 0);
}

// With runs of a few expansions the restarting lane empties its store and
// starts again over and over: every level is still solved with a text that
// replays (written from whichever store found it), a level searched twice
// is searched the same (the runs' seeds start anew with each solve), and
// with the restarts off none happens.
TEST_F(SearchCTest, RestartingLaneSolvesTheSameEachTime) {
    search->portfolio_turn = 1;
    search->restart_unit = 2;
    int64_t restarted[2] = {};
    for (const Fixture& f : kLevels) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(prepare(f.text));
        if (search_c_test::fewest_pushes(driver::level()) < 0) continue;
        for (const bool on : {true, false}) {
            search->restarts = on;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->solution().replay_check(), 1);
            EXPECT_EQ(search->solution().push_count(), search->solution_pushes);
            restarted[on] += search->restart_count;
            const int64_t nodes = search->nodes();
            const std::string text = search->solution().solution_text;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->nodes(), nodes);
            EXPECT_EQ(search->solution().solution_text, text);
        }
    }
    EXPECT_GT(restarted[1], 0);
    EXPECT_EQ(restarted[0], 0);
}

// With a stall of one expansion, the weight's lane turns into a restarting
// lane as soon as an expansion brings it no lower bound: every level is
// still solved with a text that replays, a level searched twice is searched
// the same, and the lanes start afresh more often than with the stall rule
// off on some level.
TEST_F(SearchCTest, StalledLaneStartsAfreshTheSameEachTime) {
    search->portfolio_turn = 1;
    search->restart_unit = 2;
    int more_restarts = 0;
    for (const Fixture& f : kLevels) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(prepare(f.text));
        if (search_c_test::fewest_pushes(driver::level()) < 0) continue;
        int64_t restarted[2];
        for (const bool on : {true, false}) {
            search->stall_expansions = on ? 1 : 0;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->solution().replay_check(), 1);
            EXPECT_EQ(search->solution().push_count(), search->solution_pushes);
            restarted[on] = search->restart_count;
            const int64_t nodes = search->nodes();
            const std::string text = search->solution().solution_text;
            ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
            EXPECT_EQ(search->nodes(), nodes);
            EXPECT_EQ(search->solution().solution_text, text);
        }
        more_restarts += restarted[1] > restarted[0];
    }
    EXPECT_GT(more_restarts, 0);
}

TEST_F(SearchCTest, SameLevelSameSearchWhateverCameBefore) {
    const Fixture& level = kLevels[12];
    const Fixture& other = kLevels[4];
    ASSERT_TRUE(prepare(level.text));
    ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
    const int64_t nodes = search->nodes();
    const std::string text = search->solution().solution_text;
    ASSERT_TRUE(prepare(other.text));
    ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
    ASSERT_NE(search->nodes(), nodes);
    ASSERT_TRUE(prepare(level.text));
    ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
    EXPECT_EQ(search->nodes(), nodes);
    EXPECT_EQ(search->solution().solution_text, text);
    // A second object of its own memory comes to the same.
    std::unique_ptr<SearchC> second = SearchC::create(kMemory);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->solve(driver::level()), ResultC::Solved);
    EXPECT_EQ(second->nodes(), nodes);
    EXPECT_EQ(second->solution().solution_text, text);
    // A search before it that ended part-way, in whichever lane had the
    // turn then (short turns: every lane gets some), changes nothing either.
    search->portfolio_turn = 1;
    second->portfolio_turn = 1;
    ASSERT_EQ(second->solve(driver::level()), ResultC::Solved);
    const int64_t short_nodes = second->nodes();
    const std::string short_text = second->solution().solution_text;
    for (uint32_t limit = 2; limit <= 24; ++limit) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(prepare(other.text));
        search->node_limit = limit;
        search->solve(driver::level());
        search->node_limit = 0xffffffffu;
        ASSERT_TRUE(prepare(level.text));
        ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
        EXPECT_EQ(search->nodes(), short_nodes);
        EXPECT_EQ(search->solution().solution_text, short_text);
    }
}

TEST_F(SearchCTest, StopDeadlineAndFullStoreEndTheSearch) {
    const Fixture& level = kLevels[12];
    ASSERT_TRUE(prepare(level.text));
    run::stop_flag.store(2);
    EXPECT_EQ(search->solve(driver::level()), ResultC::Stopped);
    run::stop_flag.store(0);
    run::deadline.store(run::clock_seconds() - 1);
    EXPECT_EQ(search->solve(driver::level()), ResultC::TimeUp);
    test_support::open_run_window();
    // A turn that has ended before the level's deadline gives the core back.
    search->turn_end = run::clock_seconds();
    EXPECT_EQ(search->solve(driver::level()), ResultC::TurnOver);
    search->turn_end = INT64_MAX;
    ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
    const int64_t needed = search->nodes();
    search->node_limit = static_cast<uint32_t>(needed / 2);
    EXPECT_EQ(search->solve(driver::level()), ResultC::MemoryFull);
    EXPECT_EQ(search->nodes(), needed / 2);
}

TEST_F(SearchCTest, ShortcutsSearchAsThePlainWay) {
    // Each shortcut against the plain way it replaces, the same search
    // either way: the goals the fixed-goal test keeps per fixed set against
    // finding them anew, and a child's area taken from its parent's against
    // a fill. The hand-drawn levels at weight 1 and 5, and the many-box
    // level, whose fixed sets outnumber the entries kept, under a node limit.
    std::ifstream in(BX_SOURCE_DIR "/tests/fixtures/levels/many_boxes.txt");
    std::stringstream many;
    many << in.rdbuf();
    struct Run {
        const char* text;
        int32_t weight;
        uint32_t node_limit;
    };
    std::vector<Run> runs;
    for (const Fixture& f : kLevels)
        for (const int32_t weight : {1, 5}) runs.push_back({f.text, weight, 0xffffffffu});
    // Its first level: from the first wall line to the blank line after it.
    const std::string all = many.str();
    const size_t from = all.find("\n#") + 1;
    const std::string first_many = all.substr(from, all.find("\n\n", from) + 1 - from);
    runs.push_back({first_many.c_str(), 5, 30000});
    bool SearchC::* const shortcuts[] = {&SearchC::cache_fixed_reach, &SearchC::area_from_parent};
    int64_t fixed = 0, clusters = 0;
    for (bool SearchC::* const shortcut : shortcuts) {
        for (const Run& run : runs) {
            ASSERT_TRUE(prepare(run.text)) << run.text;
            int64_t figures[2][6];
            std::string texts[2];
            for (const bool on : {true, false}) {
                search->weight = run.weight;
                search->node_limit = run.node_limit;
                (*search).*shortcut = on;
                const ResultC r = search->solve(driver::level());
                const int64_t got[6] = {static_cast<int64_t>(r), search->nodes(),        search->expansions,
                                        search->fixed_drops,     search->cluster_tests, search->corral_cuts};
                std::copy(got, got + 6, figures[on]);
                texts[on] = r == ResultC::Solved ? search->solution().solution_text : "";
            }
            (*search).*shortcut = true;
            search->node_limit = 0xffffffffu;
            for (int k = 0; k < 6; ++k) EXPECT_EQ(figures[1][k], figures[0][k]) << "figure " << k << "\n" << run.text;
            EXPECT_EQ(texts[1], texts[0]) << run.text;
            fixed += figures[1][3];
            clusters += figures[1][4];
        }
    }
    // The fixed-goal test dropped pushes and the cluster test (which reads
    // the child's area) ran on the way.
    EXPECT_GT(fixed, 0);
    EXPECT_GT(clusters, 0);
}

// The plain greedy lane's two rules, each on and off with turns of one
// expansion (so that the lane takes part on every level): every level is
// solved with a text that replays; with the cluster test asked when a
// position is taken the search is the same (the same expansions, the same
// text: a lane that never explores takes the same positions whether the
// dead ones were stored or not) with no more tests, and fewer on some
// level; the price on boxes the player cannot push changes the lane's
// search on some level.
TEST_F(SearchCTest, PlainLaneRulesKeepItsSolutions) {
    search->portfolio_turn = 1;
    int fewer_tests = 0;
    int steered_apart = 0;
    for (const Fixture& f : kLevels) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(prepare(f.text));
        if (search_c_test::fewest_pushes(driver::level()) < 0) continue;
        for (bool SearchC::* const rule : {&SearchC::lazy_clusters, &SearchC::stuck_steer}) {
            int64_t expansions[2], tests[2], nodes[2];
            std::string texts[2];
            for (const bool on : {true, false}) {
                (*search).*rule = on;
                ASSERT_EQ(search->solve(driver::level()), ResultC::Solved);
                EXPECT_EQ(search->solution().replay_check(), 1);
                EXPECT_EQ(search->solution().push_count(), search->solution_pushes);
                expansions[on] = search->expansions;
                tests[on] = search->cluster_tests;
                nodes[on] = search->nodes();
                texts[on] = search->solution().solution_text;
            }
            (*search).*rule = true;
            if (rule == &SearchC::lazy_clusters) {
                EXPECT_EQ(expansions[1], expansions[0]);
                EXPECT_EQ(texts[1], texts[0]);
                EXPECT_LE(tests[1], tests[0]);
                fewer_tests += tests[1] < tests[0];
            } else {
                steered_apart += expansions[1] != expansions[0] || nodes[1] != nodes[0] || texts[1] != texts[0];
            }
        }
    }
    EXPECT_GT(fewer_tests, 0);
    EXPECT_GT(steered_apart, 0);
}

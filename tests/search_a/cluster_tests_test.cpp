// Every instance of the cluster deadlock test on the same hand-drawn
// positions: thread A's forward, inner check, companion and fallback
// instances, and thread B's.

#include "search_a/cluster_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/bit_flood.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/incremental_solve.h"
#include "search_a/node_stores.h"
#include "search_a/placement_state.h"
#include "driver/orchestration.h"
#include "search_b/thread_b.h"
#include "../support/run_window.h"
#include "search_a/thread_a.h"

namespace {
// The level thread A's searches work on: its own copy of the prepared level.
board::Level& lv = search_a::thread_a().level;
}  // namespace

using namespace board;
using namespace search_a;

namespace {

enum Instance { FORWARD, INNER, COMPANION, FALLBACK, THREAD_B, INSTANCE_COUNT };
const char* const kNames[INSTANCE_COUNT] = {"forward", "inner", "companion", "fallback",
                                            "thread B"};

// The position under test: '#' wall, '$' box, '*' box on a goal, '.' goal,
// 'd' the box just pushed ('D' onto a goal), 'p' the player (on floor),
// anything else floor.
struct Scene {
    int32_t board[MAX_CELLS];
    uint64_t goal_mask[MAX_CELLS];
    int32_t boxes[MAX_BOXES];
    int box_count = 0;
    int pushed = 0;
    int player = 0;
};
Scene scene;

void draw(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    int w = 0;
    for (const auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    set_geometry(lv, w, h);
    scene.box_count = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : '#';
            const int s = r * w + c;
            const bool box = ch == '$' || ch == '*' || ch == 'd' || ch == 'D';
            scene.board[s] = ch == '#' ? MAP_WALL : box ? MAP_BOX : MAP_FREE;
            lv.goal_map[s] = (ch == '.' || ch == '*' || ch == 'D') ? 1 : 0;
            scene.goal_mask[s] = ch == '#' ? 0 : 1;
            if (box) scene.boxes[scene.box_count++] = s;
            if (ch == 'd' || ch == 'D') scene.pushed = s;
            if (ch == 'p') scene.player = s;
        }
    }
}

// Sets the instance's inputs from the scene and runs its test once.
int run(Instance which) {
    const int n = scene.box_count;
    switch (which) {
        case FORWARD: {
            std::memcpy(incremental().fwd_map, scene.board, sizeof(scene.board));
            std::memcpy(incremental().fwd_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
            std::memcpy(incremental().fwd_box_squares, scene.boxes, sizeof(scene.boxes));
            incremental().fwd_box_count = n;
            int32_t region[MAX_CELLS] = {};
            const int pd = reach_fill(lv.grid, incremental().fwd_map, region, scene.player);
            return incremental().cluster_check_forward(scene.pushed, pd, region);
        }
        case INNER:
            std::memcpy(incremental().place_map, scene.board, sizeof(scene.board));
            std::memcpy(lv.square_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
            for (int i = 0; i < n; ++i) {
                incremental().pbox_square[i] = static_cast<int16_t>(scene.boxes[i]);
                incremental().pbox_state[i] = CBOX_MOVED;
            }
            lv.box_count = n;
            return incremental().cluster_check_inner(scene.pushed, scene.player);
        case COMPANION:
            return companion().companion_cluster_test(scene.board, scene.goal_mask, scene.boxes, n,
                                          scene.pushed, scene.player);
        case FALLBACK:
            return fallback().fallback_cluster_test(scene.board, scene.goal_mask, scene.boxes, n, scene.pushed,
                                         scene.player);
        default: {
            // Thread B's object takes the scene's level as its own.
            search_b::ThreadB& b = driver::thread_b();
            b.take_position(lv, scene.board, scene.boxes, n);
            return b.cluster_test_b(scene.pushed, scene.player);
        }
    }
}

int32_t& generation_of(Instance which) {
    switch (which) {
        case FORWARD:
            return incremental().forward_cluster.generation_counter;
        case INNER:
            return incremental().inner_cluster.generation_counter;
        case COMPANION:
            return companion().companion_cluster.generation_counter;
        case FALLBACK:
            return fallback().fallback_cluster.generation_counter;
        default:
            return driver::thread_b().generation_counter_b();
    }
}

int32_t budget_of(Instance which) {
    switch (which) {
        case FORWARD:
            return incremental().forward_cluster.params.budget;
        case INNER:
            return incremental().inner_cluster.params.budget;
        case COMPANION:
            return companion().companion_cluster.params.budget;
        case FALLBACK:
            return fallback().fallback_cluster.params.budget;
        default:
            return search_b::B_CLUSTER_BUDGET;
    }
}

int box_limit_of(Instance which) {
    switch (which) {
        case COMPANION:
            return COMPANION_CLUSTER_BOXES;
        case THREAD_B:
            return search_b::B_CLUSTER_BOXES;
        default:
            return MAX_CLUSTER_BOXES;
    }
}

class ClusterTests : public ::testing::TestWithParam<Instance> {
   protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        test_support::open_run_window();
        driver::thread_b().goal_room_mode = 0;
        reset();
    }
    void TearDown() override { run::stop_flag.store(0); }
    // Empties every instance's table, as their searches do when they start.
    static void reset() {
        incremental().reset_forward_cluster();
        incremental().clear_check_table();
        incremental().reset_inner_cluster();
        companion().reset_companion_cluster();
        fallback().reset_fallback_cluster();
        driver::thread_b().reset_node_store();
    }
};

// Three boxes over a closed pocket; pushing the middle one down is the only
// push that is not frozen at once, and it opens nothing.
const std::vector<std::string> kDeadPocket = {"#######", "#  p  #", "##$d$##", "##   ##",
                                              "#######"};

struct Case {
    const char* what;
    std::vector<std::string> rows;
    int verdict[INSTANCE_COUNT];
    bool searched;  // whether the test stored a root (the generation counter moved)
};

const Case kCases[] = {
    {"a dead closed area", kDeadPocket, {1, 1, 1, 1, 1}, true},
    {"every bordering box on a goal: free at once",
     {"#######", "#  p  #", "##*D*##", "##   ##", "#######"},
     {0, 0, 0, 0, 0},
     false},
    {"one push opens the area",
     {"#######", "#  p  #", "#  d  #", "### ###", "#######"},
     {0, 0, 0, 0, 0},
     true},
    {"only pushes that freeze the box off a goal open the area",
     {"#####", "# p #", "# d #", "## ##", "#####"},
     {1, 1, 1, 1, 1},
     true},
    // The one push that opens the pocket puts the box into a goal corner,
    // where as a wall it freezes the box below it off its goal: only the
    // companion's ring check refuses it.
    {"the opening push freezes a neighbour off its goal",
     {"#######", "###p  #", "##.d  #", "##$ ###", "#######"},
     {0, 0, 1, 0, 0},
     true},
    // Pocket P2 below the pushed box opens alone (without its neighbours the
    // player walks round through P1 and pushes the box aside), and so does
    // P1; taken together no push is left: only the instances that pair areas
    // find the deadlock.
    {"two closed areas dead only together",
     {"#######", "#  p  #", "##$   #", "## d  #", "### $ #", "#######"},
     {1, 1, 0, 1, 1},
     true},
};

TEST_P(ClusterTests, HandDrawnPositions) {
    const Instance which = GetParam();
    for (const Case& c : kCases) {
        reset();
        draw(c.rows);
        EXPECT_EQ(run(which), c.verdict[which]) << kNames[which] << ": " << c.what;
        EXPECT_EQ(generation_of(which) != 0, c.searched) << kNames[which] << ": " << c.what;
    }
}

TEST_P(ClusterTests, CachedVerdictIsMetAgain) {
    const Instance which = GetParam();
    draw(kDeadPocket);
    ASSERT_EQ(run(which), 1);
    const int32_t tests = generation_of(which);
    EXPECT_EQ(run(which), 1);
    EXPECT_EQ(generation_of(which), tests) << "the second test finds the root's verdict";
    // An emptied table has forgotten it.
    reset();
    draw(kDeadPocket);
    EXPECT_EQ(generation_of(which), 0);
    EXPECT_EQ(run(which), 1);
    EXPECT_EQ(generation_of(which), tests);
}

TEST_P(ClusterTests, SpentBudgetProvesNothingAndLeavesNoTrace) {
    // After as many tests as the budget allows, a new root finds the budget
    // spent: it is refused and the counter rolled back.
    const Instance which = GetParam();
    draw(kDeadPocket);
    generation_of(which) = budget_of(which);
    EXPECT_EQ(run(which), 0);
    EXPECT_EQ(generation_of(which), budget_of(which));
    // One test short of it, the root is stored and spends the budget.
    reset();
    draw(kDeadPocket);
    generation_of(which) = budget_of(which) - 1;
    EXPECT_EQ(run(which), 0);
    EXPECT_EQ(generation_of(which), budget_of(which));
    EXPECT_EQ(run(which), 0);
    EXPECT_EQ(generation_of(which), budget_of(which));
}

TEST_P(ClusterTests, TooManyBorderBoxes) {
    // A row of boxes nobody can reach closes a pocket: dead at the box limit,
    // beyond the test with one box more.
    const Instance which = GetParam();
    const int limit = box_limit_of(which);
    for (int boxes : {limit, limit + 1}) {
        reset();
        const std::string wall(boxes + 4, '#');
        std::string row = "##" + std::string(boxes, '$') + "##";
        row[2] = 'd';
        draw({wall, wall, row, "##" + std::string(boxes, ' ') + "##", wall,
              "#p" + std::string(boxes + 1, ' ') + "#", wall});
        EXPECT_EQ(run(which), boxes == limit ? 1 : 0) << kNames[which] << ", " << boxes << " boxes";
    }
}

TEST_P(ClusterTests, StopRequest) {
    // A stop ends the test: the companion and fallback searches drop the push
    // (they stop at the same check), the forward search, the inner check and
    // thread B keep it (no deadlock proven).
    const Instance which = GetParam();
    const int expected[INSTANCE_COUNT] = {0, 0, 1, 1, 0};
    draw(kDeadPocket);
    run::stop_flag.store(2);
    EXPECT_EQ(run(which), expected[which]);
    run::stop_flag.store(0);
    reset();
    draw(kDeadPocket);
    run::deadline.store(run::clock_seconds() - 1);
    EXPECT_EQ(run(which), expected[which]) << "deadline passed";
}

// Records of the dead pocket that hold the middle box pushed down must hold
// the left box on its own square: its pushes were all tried (and dropped) before
// the middle box moved, and it was put back.
template <int N>
int records_with_left_box_moved(const cluster::ClusterInstance<N>& c, int pushed_down, int left) {
    int wrong = 0, seen = 0;
    for (int32_t i = 0; i < c.used->count; ++i) {
        const cluster::ClusterNode<N>& rec = c.table[c.used->slot[i]];
        bool down = false, left_home = false;
        for (int k = 0; k < rec.box_count; ++k) {
            down = down || rec.box_square[k] == pushed_down;
            left_home = left_home || rec.box_square[k] == left;
        }
        if (down) ++seen;
        if (down && !left_home) ++wrong;
    }
    return seen == 0 ? -1 : wrong;
}

TEST_P(ClusterTests, BoxPutBackIsBackInTheClusterList) {
    const Instance which = GetParam();
    draw(kDeadPocket);
    ASSERT_EQ(run(which), 1);
    const int down = 3 * lv.board_width + 3, left = 2 * lv.board_width + 2;
    int wrong = 0;
    switch (which) {
        case FORWARD:
            wrong = records_with_left_box_moved(incremental().forward_cluster, down, left);
            break;
        case INNER:
            wrong = records_with_left_box_moved(incremental().inner_cluster, down, left);
            break;
        case COMPANION:
            wrong = records_with_left_box_moved(companion().companion_cluster, down, left);
            break;
        case FALLBACK:
            wrong = records_with_left_box_moved(fallback().fallback_cluster, down, left);
            break;
        default:
            wrong = records_with_left_box_moved(driver::thread_b().cluster_b, down, left);
            break;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ClusterTests, ProbeEndsOnATableWithoutEmptySlots) {
    // Every slot holds another position with a verdict: nothing can be stored
    // and nothing proven, and the probe ends.
    const Instance which = GetParam();
    draw(kDeadPocket);
    auto fill = [](auto* table, uint32_t slots) {
        for (uint32_t i = 0; i < slots; ++i) {
            table[i].player = 1;
            table[i].box_count = 1;
            table[i].box_square[0] = 1;
            table[i].verdict = cluster::VERDICT_FREE;
        }
    };
    switch (which) {
        case FORWARD:
            fill(search_a::thread_a().arena.forward_cluster_table(), CLUSTER_TABLE_SLOTS);
            break;
        case INNER:
            fill(search_a::thread_a().arena.check_cluster_table(), CLUSTER_TABLE_SLOTS);
            break;
        case COMPANION:
            fill(search_a::thread_a().arena.companion_cluster_table(), COMPANION_CLUSTER_SLOTS);
            break;
        case FALLBACK:
            fill(search_a::thread_a().arena.fallback_cluster_table(), FALLBACK_CLUSTER_SLOTS);
            break;
        default:
            fill(driver::thread_b().cluster_table_b(), search_b::B_CLUSTER_TABLE_SLOTS);
            break;
    }
    EXPECT_EQ(run(which), 0);
    EXPECT_EQ(generation_of(which), 0);
    // The slots were written behind the used-slot lists' back: start afresh.
    search_a::thread_a().arena.zero();
    std::memset(static_cast<void*>(driver::thread_b().cluster_table_b()), 0,
                sizeof(search_b::ClusterNode) * search_b::B_CLUSTER_TABLE_SLOTS);
}

// Boards with pockets, rooms cut off by boxes and areas sharing border boxes.
const std::vector<std::vector<std::string>> kPocketBoards = {
    {"##########",
     "#   #    #",
     "# $ # $$ #",
     "#    $ . #",
     "### ## ###",
     "#  $   $ #",
     "# ## #.  #",
     "#   .# $ #",
     "##########"},
    {"#########",
     "#   #   #",
     "# $ $ $ #",
     "##$#$####",
     "#   $ . #",
     "# # # # #",
     "#  $$  .#",
     "#########"},
    {"########",
     "#  #   #",
     "# $$$  #",
     "## . $##",
     "##   ###",
     "# $ $  #",
     "#  ##  #",
     "########"},
};

// What a run of tests leaves: each answer, then every record of the table
// in the order its slots were first written.
struct Trace {
    std::vector<int> answers;
    std::vector<std::vector<int>> records;
    bool operator==(const Trace&) const = default;
};

template <int N>
void add_records(const cluster::ClusterInstance<N>& c, Trace* t) {
    for (int32_t i = 0; i < c.used->count; ++i) {
        const cluster::ClusterNode<N>& rec = c.table[c.used->slot[i]];
        std::vector<int> r = {c.used->slot[i], rec.generation, rec.player, rec.box_count, rec.verdict};
        for (int k = 0; k < rec.box_count; ++k) r.push_back(rec.box_square[k]);
        t->records.push_back(r);
    }
}

// Every box of every pocket board moved to every free square with the player
// beside it, the tests run one after another on one table (so later tests
// meet the verdicts of earlier ones): the forward or inner instance as the
// searches call it (the player's region as bit sets, areas grown from known
// parts) or as the plain test (marks, every fill from one square); the
// companion's instance with its memo of splits and its cache of areas, or
// as the plain test without them.
Trace run_pocket_boards(Instance which, bool plain) {
    incremental().reset_forward_cluster();
    incremental().clear_check_table();
    incremental().reset_inner_cluster();
    companion().reset_companion_cluster();
    incremental().forward_cluster.plain_fills = plain;
    incremental().inner_cluster.plain_fills = plain;
    companion().companion_cluster.plain_fills = plain;
    Trace trace;
    for (const auto& rows : kPocketBoards) {
        draw(rows);
        const int n = scene.box_count;
        const int cells = lv.cell_count;
        for (int j = 0; j < n; ++j) {
            const int home = scene.boxes[j];
            for (int t = 0; t < cells; ++t) {
                for (int d = 0; d < 4; ++d) {
                    const int o = t + lv.dir_offset[d];
                    if (scene.board[t] != MAP_FREE || o < 0 || o >= cells || scene.board[o] != MAP_FREE) continue;
                    int32_t* map = which == FORWARD ? incremental().fwd_map : incremental().place_map;
                    std::memcpy(map, scene.board, sizeof(scene.board));
                    map[home] = MAP_FREE;
                    map[t] = MAP_BOX;
                    if (map[o] != MAP_FREE) continue;
                    int32_t boxes[MAX_BOXES];
                    std::memcpy(boxes, scene.boxes, sizeof(boxes));
                    boxes[j] = t;
                    uint64_t free_bits[BIT_WORDS], region_bits[BIT_WORDS];
                    bits_of_value(map, cells, MAP_FREE, free_bits);
                    const int pd = bit_fill(free_bits, region_bits, o, bit_word_count(cells), lv.grid.width);
                    int answer = 0;
                    if (which == COMPANION) {
                        answer = companion().companion_cluster_test(map, scene.goal_mask, boxes, n, t, pd);
                    } else if (which == FORWARD) {
                        std::memcpy(incremental().fwd_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
                        std::memcpy(incremental().fwd_box_squares, boxes, sizeof(boxes));
                        incremental().fwd_box_count = n;
                        if (plain) {
                            int32_t region[MAX_CELLS] = {};
                            reach_fill(lv.grid, map, region, o);
                            answer = incremental().cluster_check_forward(t, pd, region);
                        } else {
                            answer = incremental().cluster_check_forward_in_sets(t, pd, free_bits, region_bits);
                        }
                    } else {
                        std::memcpy(lv.square_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
                        for (int i = 0; i < n; ++i) {
                            incremental().pbox_square[i] = static_cast<int16_t>(boxes[i]);
                            incremental().pbox_state[i] = CBOX_MOVED;
                        }
                        lv.box_count = n;
                        answer = plain ? incremental().cluster_check_inner(t, pd)
                                       : incremental().cluster_check_inner_in_sets(t, pd, free_bits, region_bits);
                    }
                    trace.answers.push_back(answer);
                }
            }
        }
    }
    if (which == COMPANION) {
        add_records(companion().companion_cluster, &trace);
    } else {
        add_records(which == FORWARD ? incremental().forward_cluster : incremental().inner_cluster, &trace);
    }
    incremental().forward_cluster.plain_fills = false;
    incremental().inner_cluster.plain_fills = false;
    companion().companion_cluster.plain_fills = false;
    return trace;
}

TEST(ClusterFills, GrownAreasAnswerAndStoreAsPlainFills) {
    test_support::map_arenas_once();
    test_support::open_run_window();
    for (const Instance which : {FORWARD, INNER, COMPANION}) {
        const Trace plain = run_pocket_boards(which, true);
        const Trace grown = run_pocket_boards(which, false);
        int dead = 0;
        for (const int a : plain.answers) dead += a;
        EXPECT_GT(dead, 0) << kNames[which];
        EXPECT_LT(dead, static_cast<int>(plain.answers.size())) << kNames[which];
        EXPECT_GT(plain.records.size(), 10u) << kNames[which];
        EXPECT_TRUE(grown == plain) << kNames[which];
    }
}

// The inner check's walk keeps the player's region of a push without a
// flood when it can: that region is the one a fill finds.
TEST(InnerWalk, RegionKeptWithoutAFloodIsTheFilledRegion) {
    std::mt19937 rng(3);
    int kept = 0, filled = 0;
    for (const int width : {7, 13, 20}) {
        set_geometry(lv, width, 12);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        std::uniform_int_distribution<int> pct(0, 99), square(0, cells - 1), side(0, 3);
        for (int trial = 0; trial < 3000; ++trial) {
            uint64_t free_bits[BIT_WORDS] = {};
            for (int s = 0; s < cells; ++s)
                if (pct(rng) < 55 + trial % 4 * 10) bit_set(free_bits, s);
            const int c = square(rng), off = lv.dir_offset[side(rng)];
            const int d = c - off, o = c + off;
            if (d < 0 || o < 0 || d >= cells || o >= cells) continue;
            if (!bit_has(free_bits, c, cells) || !bit_has(free_bits, d, cells) || !bit_has(free_bits, o, cells))
                continue;
            uint64_t board_before[BIT_WORDS], region[BIT_WORDS], child[BIT_WORDS], expected[BIT_WORDS];
            for (int i = 0; i < words; ++i) board_before[i] = free_bits[i];
            bit_clear(board_before, c);  // the box on c
            bit_fill(board_before, region, o, words, width);
            if (!bit_has(region, d, cells)) continue;
            for (int i = 0; i < words; ++i) incremental().walk_free_bits[i] = free_bits[i];
            bit_clear(incremental().walk_free_bits, d);  // the box pushed onto d
            bit_fill(incremental().walk_free_bits, expected, o, words, width);
            if (!incremental().region_less_box(region, child, c, d, words)) {
                ++filled;
                continue;
            }
            ++kept;
            for (int s = 0; s < cells; ++s)
                ASSERT_EQ(bit_has(child, s, cells), bit_has(expected, s, cells)) << "width " << width << " square " << s;
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(filled, 0);
}

std::string instance_name(const ::testing::TestParamInfo<Instance>& info) {
    static const char* const names[INSTANCE_COUNT] = {"Forward", "Inner", "Companion", "Fallback",
                                                      "ThreadB"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryInstance, ClusterTests,
                         ::testing::Values(FORWARD, INNER, COMPANION, FALLBACK, THREAD_B),
                         instance_name);

}  // namespace

// The cluster test builds its board from the search board's walls only when
// they differ from the walls of its last build, and a search leaves its board
// holding the walls alone. Against an instance that builds the board whole
// before every test, over drawn positions on changing walls and grids, it must
// give the same verdicts and store the same records, and its board must always
// read as a whole build would.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/cluster_family.h"
#include "board/board.h"

namespace {

using namespace board;

constexpr uint32_t SLOTS = 4099;

constexpr cluster::ClusterParams PARAMS = {
    .box_limit = 12,
    .slots = SLOTS,
    .budget = 1 << 30,
    .stores_per_test = 400,
    .freeze = cluster::FREEZE_RING_CHECK,
    .stop = cluster::STOP_NEVER,
    .stop_result = 10,
    .crowded_result = 9,
    .areas = cluster::AREAS_AND_PAIRS,
    .key = cluster::KEY_NORMALIZED,
    .hash_seed = 0,
    .goal_mask_test = true,
};

// One instance with a table and a used-slot list of its own.
struct Instance {
    cluster::ClusterInstance<12> c{};
    std::vector<cluster::ClusterNode<12>> table = std::vector<cluster::ClusterNode<12>>(SLOTS);
    std::vector<int32_t> slots = std::vector<int32_t>(SLOTS);
    cluster::UsedSlots used{};

    explicit Instance(const Grid& grid) {
        used.slot = slots.data();
        c.params = PARAMS;
        c.used = &used;
        c.grid = &grid;
        cluster::cluster_reset(&c, table.data(), this, 0);
    }
};

// A drawn position on the walls `wall`: boxes on the floor with probability
// 1/5, goals on as many floor squares as there are boxes.
struct Position {
    std::vector<int32_t> board, goals, boxes;
    std::vector<uint64_t> goal_mask;
    int pushed = -1, player = -1;
};

// Walls of a grid: a walled rim, and inside with probability 1/6.
std::vector<bool> draw_walls(std::mt19937& rng, int width, int height) {
    std::vector<bool> wall(static_cast<size_t>(width * height));
    for (int s = 0; s < width * height; ++s) {
        const int r = s / width, col = s % width;
        wall[s] = r == 0 || col == 0 || r == height - 1 || col == width - 1 || rng() % 6 == 0;
    }
    return wall;
}

Position draw(std::mt19937& rng, const std::vector<bool>& wall) {
    const int cells = static_cast<int>(wall.size());
    Position p;
    p.board.assign(MAX_CELLS, MAP_WALL);
    p.goals.assign(MAX_CELLS, 0);
    p.goal_mask.assign(MAX_CELLS, 0);
    std::vector<int> floor;
    for (int s = 0; s < cells; ++s) {
        if (wall[s]) continue;
        p.board[s] = MAP_FREE;
        p.goal_mask[s] = 1;
        floor.push_back(s);
    }
    for (int s : floor) {
        if (rng() % 5 != 0) continue;
        p.board[s] = MAP_BOX;
        p.boxes.push_back(s);
    }
    for (size_t k = 0; k < p.boxes.size() && !floor.empty(); ++k) p.goals[floor[rng() % floor.size()]] = 1;
    for (int s : floor) {
        if (p.board[s] == MAP_FREE && p.player < 0) p.player = s;
    }
    if (!p.boxes.empty()) p.pushed = p.boxes[rng() % p.boxes.size()];
    return p;
}

TEST(ClusterWalls, BoardBuiltOnlyWhenTheWallsChangeAnswersAsAWholeBuild) {
    std::mt19937 rng(2024);
    int tests = 0, dead = 0, built = 0;
    // Grids of two shapes with the same number of squares, and a third.
    const int shapes[][2] = {{12, 10}, {10, 12}, {15, 9}};
    for (int round = 0; round < 30; ++round) {
        const int* shape = shapes[round % 3];
        // The goals live in the grid; both instances read the same.
        std::vector<int32_t> goals(MAX_CELLS, 0);
        const Grid grid = make_grid(shape[0], shape[1], goals.data());
        // `given` takes the search board's walls as bits from its holder.
        Instance cached(grid), whole(grid), given(grid);
        std::vector<uint64_t> wall_bits(board::BIT_WORDS, 0);
        // A few positions on the same walls (the cached board is kept), then new walls.
        const std::vector<bool> wall = draw_walls(rng, shape[0], shape[1]);
        for (int k = 0; k < 8; ++k) {
            Position p = draw(rng, wall);
            if (p.pushed < 0 || p.player < 0) continue;
            goals = p.goals;
            board::bits_of_value(p.board.data(), grid.cells, MAP_WALL, wall_bits.data());
            given.c.search_walls = wall_bits.data();
            for (Instance* in : {&cached, &whole, &given}) {
                in->c.search_board = p.board.data();
                in->c.goal_mask = p.goal_mask.data();
                in->c.boxes = p.boxes.data();
                in->c.box_count = static_cast<int32_t>(p.boxes.size());
            }
            whole.c.wall_cells = 0;  // built whole before every test
            const int r_cached = cluster::cluster_test(&cached.c, p.pushed, p.player);
            const int r_whole = cluster::cluster_test(&whole.c, p.pushed, p.player);
            const int r_given = cluster::cluster_test(&given.c, p.pushed, p.player);
            ASSERT_EQ(r_cached, r_whole) << "round " << round << " position " << k;
            ASSERT_EQ(r_given, r_whole) << "round " << round << " position " << k;
            ASSERT_EQ(given.c.records_stored, whole.c.records_stored);
            ASSERT_EQ(cached.c.records_stored, whole.c.records_stored);
            // Once built (a test may end before it needs the board), the board
            // holds the walls of this round alone.
            if (cached.c.wall_cells != 0) {
                ++built;
                // Its floor bits, built with the walls, are its free squares
                // and nothing past the last square.
                for (int s = 0; s < grid.cells; ++s) {
                    ASSERT_EQ(cached.c.cluster_board[s], p.board[s] == MAP_WALL ? MAP_WALL : MAP_FREE)
                        << "square " << s;
                    ASSERT_EQ(board::bit_has(cached.c.floor_bits, s, grid.cells), p.board[s] != MAP_WALL)
                        << "square " << s;
                }
                const int words = board::bit_word_count(grid.cells);
                for (int s = grid.cells; s < words * 64; ++s)
                    ASSERT_EQ((cached.c.floor_bits[s >> 6] >> (s & 63)) & 1u, 0u) << "square " << s;
            }
            ++tests;
            dead += r_cached;
        }
    }
    // The drawn positions reach the search, and some of them are dead.
    EXPECT_GT(tests, 100);
    EXPECT_GT(built, 50);
    EXPECT_GT(dead, 0);
}

}  // namespace

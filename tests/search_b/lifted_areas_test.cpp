#include "search_b/lifted_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board_utils.h"
#include "grid_fixture.h"

using namespace board;
using namespace search_b;
using search_b_test::load_grid;

namespace {

// Boards with cut squares, pockets, doors and corridors.
const std::vector<std::vector<std::string>> kBoards = {
    {"##########",
     "#   #    #",
     "# $ # $$ #",
     "#    $   #",
     "### ## ###",
     "#  $   $ #",
     "# ## #   #",
     "#    # $ #",
     "##########"},
    {"#########",
     "#   #   #",
     "# $   $ #",
     "##$# ####",
     "#   $   #",
     "# # # # #",
     "#  $    #",
     "#########"},
};

// Every box of every board, with the player on every free square: the lists
// built on the lifted areas equal those of the board utilities, entry for entry.
TEST(LiftedAreas, ListsEqualThoseOfTheBoardUtilities) {
    static int32_t sides_a[MAX_CELLS], sides_b[MAX_CELLS];
    static int32_t sq_a[4 * MAX_CELLS], sq_b[4 * MAX_CELLS], ln_a[4 * MAX_CELLS], ln_b[4 * MAX_CELLS];
    int compared = 0;
    for (const auto& rows : kBoards) {
        load_grid(rows);
        for (int j = 0; j < box_count_b; ++j) {
            const int s = box_squares_b[j];
            for (int q = 0; q < cell_count; ++q) {
                if (search_map_b[q] != MAP_FREE) continue;
                for (int kind = 0; kind < 3; ++kind) {
                    int expected;
                    if (kind == 0) expected = box_push_reach(search_map_b, sides_a, s, q, sq_a, ln_a);
                    else if (kind == 1) expected = box_push_reach_b(sides_a, s, q, sq_a, ln_a);
                    else expected = box_pull_reach(search_map_b, sides_a, s, q, sq_a, ln_a);
                    search_map_b[s] = MAP_FREE;
                    walk_lifted_areas();
                    const int got = kind == 2 ? lifted_pull_list(s, q, sides_b, sq_b, ln_b)
                                              : lifted_push_list(s, q, kind == 0, sides_b, sq_b, ln_b);
                    search_map_b[s] = MAP_BOX;
                    ASSERT_EQ(got, expected) << "box " << s << " player " << q << " kind " << kind;
                    for (int i = 0; i < got; ++i) {
                        ASSERT_EQ(sq_b[i], sq_a[i]) << i;
                        ASSERT_EQ(ln_b[i], ln_a[i]) << i;
                    }
                    if (expected > 0) {
                        for (int c = 0; c < cell_count; ++c) ASSERT_EQ(sides_b[c], sides_a[c]) << c;
                    }
                    compared += got;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

// The player's square and the number of areas with a box put on t, against fills.
TEST(LiftedAreas, ChildAreasEqualFills) {
    static int32_t mark[MAX_CELLS];
    for (const auto& rows : kBoards) {
        load_grid(rows);
        for (int j = 0; j < box_count_b; ++j) {
            const int s = box_squares_b[j];
            search_map_b[s] = MAP_FREE;
            walk_lifted_areas();
            for (int t = 0; t < cell_count; ++t) {
                if (search_map_b[t] != MAP_FREE) continue;
                search_map_b[t] = MAP_BOX;
                int areas = 0;
                std::memset(mark, 0, sizeof(mark));
                for (int x = 0; x < cell_count; ++x) {
                    if (search_map_b[x] == MAP_FREE && mark[x] == 0) {
                        reach_fill(search_map_b, mark, x);
                        ++areas;
                    }
                }
                EXPECT_EQ(lifted_area_count(t), areas) << t;
                for (int d = 0; d < 4; ++d) {
                    const int o = t + dir_offset[d];
                    if (search_map_b[o] != MAP_FREE) continue;
                    std::memset(mark, 0, sizeof(mark));
                    EXPECT_EQ(lifted_player_square(t, o), reach_fill(search_map_b, mark, o)) << t << " " << o;
                }
                search_map_b[t] = MAP_FREE;
            }
            search_map_b[s] = MAP_BOX;
        }
    }
}

}  // namespace

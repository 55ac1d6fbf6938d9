#include "search_b/lifted_areas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board_utils.h"
#include "grid_fixture.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;
using search_b_test::load_grid;
using search_b_test::tb;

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
        for (int j = 0; j < tb().box_count_b; ++j) {
            const int s = tb().box_squares_b[j];
            for (int q = 0; q < lv.cell_count; ++q) {
                if (tb().search_map_b[q] != MAP_FREE) continue;
                for (int kind = 0; kind < 3; ++kind) {
                    int expected;
                    if (kind == 0) expected = box_push_reach(lv.grid, tb().search_map_b, sides_a, s, q, sq_a, ln_a);
                    else if (kind == 1) expected = box_push_reach_unrecorded(tb().grid, tb().search_map_b, sides_a, s, q, sq_a, ln_a);
                    else expected = box_pull_reach(lv.grid, tb().search_map_b, sides_a, s, q, sq_a, ln_a);
                    tb().search_map_b[s] = MAP_FREE;
                    tb().walk_lifted_areas();
                    const int got = kind == 2 ? tb().lifted_pull_list(s, q, sides_b, sq_b, ln_b)
                                              : tb().lifted_push_list(s, q, kind == 0, sides_b, sq_b, ln_b);
                    tb().search_map_b[s] = MAP_BOX;
                    ASSERT_EQ(got, expected) << "box " << s << " player " << q << " kind " << kind;
                    for (int i = 0; i < got; ++i) {
                        ASSERT_EQ(sq_b[i], sq_a[i]) << i;
                        ASSERT_EQ(ln_b[i], ln_a[i]) << i;
                    }
                    if (expected > 0) {
                        for (int c = 0; c < lv.cell_count; ++c) ASSERT_EQ(sides_b[c], sides_a[c]) << c;
                    }
                    compared += got;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

// Every box of every board lifted and its areas walked, then put on every free
// square t in turn: `visit(t)` sees the board with the box on t.
template <class Visit>
void for_each_lifted_box_square(const std::vector<std::vector<std::string>>& boards, Visit visit) {
    for (const auto& rows : boards) {
        load_grid(rows);
        for (int j = 0; j < tb().box_count_b; ++j) {
            const int s = tb().box_squares_b[j];
            tb().search_map_b[s] = MAP_FREE;
            tb().walk_lifted_areas();
            for (int t = 0; t < lv.cell_count; ++t) {
                if (tb().search_map_b[t] != MAP_FREE) continue;
                tb().search_map_b[t] = MAP_BOX;
                visit(t);
                tb().search_map_b[t] = MAP_FREE;
            }
            tb().search_map_b[s] = MAP_BOX;
        }
    }
}

// The player's square and the number of areas with a box put on t, against fills.
TEST(LiftedAreas, ChildAreasEqualFills) {
    static int32_t mark[MAX_CELLS];
    for_each_lifted_box_square(kBoards, [](int t) {
        int areas = 0;
        std::memset(mark, 0, sizeof(mark));
        for (int x = 0; x < lv.cell_count; ++x) {
            if (tb().search_map_b[x] == MAP_FREE && mark[x] == 0) {
                reach_fill(lv.grid, tb().search_map_b, mark, x);
                ++areas;
            }
        }
        EXPECT_EQ(tb().lifted_area_count(t), areas) << t;
        for (int d = 0; d < 4; ++d) {
            const int o = t + lv.dir_offset[d];
            if (tb().search_map_b[o] != MAP_FREE) continue;
            std::memset(mark, 0, sizeof(mark));
            EXPECT_EQ(tb().lifted_player_square(t, o), reach_fill(lv.grid, tb().search_map_b, mark, o)) << t << " " << o;
        }
    });
}

// The expansion's shortcut: on a board of one area, a box on a square that cuts
// nothing off leaves every free square around it (diagonals too) in the player's
// area, whichever side the player stands on. Checked against fills.
TEST(LiftedAreas, ABoxThatCutsNothingOffInOneAreaClosesNone) {
    static int32_t mark[MAX_CELLS];
    std::vector<std::vector<std::string>> boards = kBoards;
    boards.push_back({"########",
                      "#      #",
                      "# $ #$ #",
                      "#  $   #",
                      "# #  # #",
                      "#      #",
                      "########"});
    int checked = 0;
    for_each_lifted_box_square(boards, [&](int t) {
        if (tb().lifted.count != 1 || tb().lifted.cut_children[t] != 0) return;
        for (int d = 0; d < 4; ++d) {
            const int o = t + lv.dir_offset[d];
            if (tb().search_map_b[o] != MAP_FREE) continue;
            std::memset(mark, 0, sizeof(mark));
            reach_fill(lv.grid, tb().search_map_b, mark, o);
            for (int k = 0; k < 8; ++k) {
                const int q = t + lv.ring_offset[k];
                if (tb().search_map_b[q] == MAP_FREE) {
                    EXPECT_NE(mark[q], 0) << t << " " << o << " " << q;
                }
            }
            ++checked;
        }
    });
    EXPECT_GT(checked, 100);
}

// The walk of the lifted box's area alone, started from the position's own areas,
// answers every question about that area as the walk of the whole board does:
// the lists from every square of the area, the player's square and the number of
// areas with the box put anywhere in it, and which squares around it the player
// shares (for every box of every board, also with the player shut in elsewhere).
TEST(LiftedAreas, WalkOfTheBoxAreaEqualsTheWholeWalk) {
    static int32_t sides_b[MAX_CELLS], sq_b[4 * MAX_CELLS], ln_b[4 * MAX_CELLS];
    struct Answers {
        std::vector<int> lists, squares, counts, shared;
    };
    int walked = 0;
    for (const auto& rows : kBoards) {
        load_grid(rows);
        for (int j = 0; j < tb().box_count_b; ++j) {
            const int g = tb().box_squares_b[j];
            for (int player = 0; player < lv.cell_count; ++player) {
                if (tb().search_map_b[player] != MAP_FREE) continue;
                tb().label_node_areas(player);
                tb().search_map_b[g] = MAP_FREE;
                Answers answers[2];
                for (int way = 0; way < 2; ++way) {
                    if (way == 0) tb().walk_lifted_areas();
                    else tb().walk_lifted_box_area(g);
                    Answers& a = answers[way];
                    const int area = tb().lifted.label[g];
                    for (int q = 0; q < lv.cell_count; ++q) {
                        if (tb().lifted.label[q] != area) continue;
                        for (int kind = 0; kind < 2; ++kind) {
                            const int count = kind == 0 ? tb().lifted_push_list(g, q, false, sides_b, sq_b, ln_b)
                                                        : tb().lifted_pull_list(g, q, sides_b, sq_b, ln_b);
                            a.lists.push_back(count);
                            for (int i = 0; i < count; ++i) {
                                a.lists.push_back(sq_b[i]);
                                a.lists.push_back(ln_b[i]);
                            }
                        }
                        if (q == g) continue;
                        a.counts.push_back(tb().lifted_area_count(q));
                        for (int k = 0; k < 8; ++k) {
                            const int o = q + lv.ring_offset[k];
                            if (tb().search_map_b[o] != MAP_FREE) continue;
                            const bool in_area = tb().lifted.label[o] == area;
                            a.shared.push_back(in_area);
                            if (in_area && k % 2 == 0) a.squares.push_back(tb().lifted_player_square(q, o));
                            if (in_area) a.shared.push_back(tb().lifted_piece(q, o));
                        }
                    }
                }
                tb().search_map_b[g] = MAP_BOX;
                ASSERT_EQ(answers[1].lists, answers[0].lists) << "box " << g << " player " << player;
                ASSERT_EQ(answers[1].squares, answers[0].squares) << "box " << g << " player " << player;
                ASSERT_EQ(answers[1].counts, answers[0].counts) << "box " << g << " player " << player;
                ASSERT_EQ(answers[1].shared, answers[0].shared) << "box " << g << " player " << player;
                walked += static_cast<int>(answers[0].lists.size());
            }
        }
    }
    EXPECT_GT(walked, 10000);
}

}  // namespace

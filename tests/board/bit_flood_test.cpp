#include "board/bit_flood.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/board.h"
#include "board/board_utils.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;

namespace {

// Random boards of walls, boxes and floor, with no wall rim, so that fills
// reach the border columns (where left and right steps wrap into the next row)
// and the first and last rows (where up and down steps leave the tables).
void draw_board(std::mt19937& rng, int32_t* b, int floor_percent) {
    std::uniform_int_distribution<int> pct(0, 99);
    for (int s = 0; s < lv.cell_count; ++s) {
        const int roll = pct(rng);
        b[s] = roll < floor_percent ? MAP_FREE : (roll % 2 == 0 ? MAP_BOX : MAP_WALL);
    }
}

// The stored bit, also past the cell count, where bit_has reads no further.
bool raw_bit(const uint64_t* set, int s) { return (set[s >> 6] >> (s & 63)) & 1u; }

}  // namespace

// The bit fill marks exactly the squares reach_fill marks and finds the same
// smallest square, from any start (floor or not), on zeroed and on partly
// marked tables. Widths 1 to 50 put rows across word boundaries and rows of
// one square; sizes up to the largest board run over many words.
TEST(BitFlood, SameAreaAsReachFill) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1, 40}, {2, 33}, {5, 13}, {8, 8}, {7, 19}, {10, 12},
                            {13, 5}, {31, 9}, {50, 3}, {50, 50}, {33, 47}};
    std::mt19937 rng(15);
    static int32_t b[MAX_CELLS];
    static int32_t mark[MAX_CELLS];
    static int32_t before[MAX_CELLS];
    for (const Shape& shape : shapes) {
        set_geometry(lv, shape.width, shape.height);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        for (int trial = 0; trial < 60; ++trial) {
            draw_board(rng, b, 45 + trial % 5 * 10);
            std::uniform_int_distribution<int> square(0, cells - 1);
            // Half the trials start on a table that already holds marks.
            std::uniform_int_distribution<int> pct(0, 99);
            const int mark_percent = trial % 2 == 0 ? 0 : 15;
            for (int s = 0; s < cells; ++s) before[s] = pct(rng) < mark_percent ? 1 : 0;
            const int start = square(rng);

            for (int s = 0; s < cells; ++s) mark[s] = before[s];
            const int smallest = reach_fill(lv.grid, b, mark, start);

            uint64_t open[BIT_WORDS];
            uint64_t marked[BIT_WORDS];
            uint64_t area[BIT_WORDS];
            bits_of_value(b, cells, MAP_FREE, open);
            bits_of_marks(before, cells, marked);
            for (int s = 0; s < words * 64; ++s) {
                ASSERT_EQ(raw_bit(open, s), s < cells && b[s] == MAP_FREE) << s;
                ASSERT_EQ(raw_bit(marked, s), s < cells && before[s] != 0) << s;
            }
            for (int i = 0; i < words; ++i) open[i] &= ~marked[i];
            EXPECT_EQ(bit_fill(open, area, start, words, shape.width), smallest)
                << shape.width << "x" << shape.height << " trial " << trial;
            for (int s = 0; s < cells; ++s) {
                const bool in_area = bit_has(area, s, lv.cell_count);
                ASSERT_EQ(mark[s] != 0, in_area || before[s] != 0)
                    << shape.width << "x" << shape.height << " trial " << trial << " square " << s;
                // Only squares the fill entered, the start included, are in the area.
                if (in_area) {
                    ASSERT_TRUE(s == start || before[s] == 0);
                }
            }
            for (int s = cells; s < words * 64; ++s) ASSERT_FALSE(raw_bit(area, s));
        }
    }
}

// Seeds of several squares grow together, and an area grown further after
// more squares opened equals a fill from scratch on the opened board.
TEST(BitFlood, GrowingAnAreaAfterSquaresOpenEqualsAFreshFill) {
    std::mt19937 rng(7);
    static int32_t b[MAX_CELLS];
    static int32_t mark[MAX_CELLS];
    const int widths[] = {6, 11, 50};
    for (int width : widths) {
        set_geometry(lv, width, 2500 / width < 30 ? 2500 / width : 30);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        for (int trial = 0; trial < 40; ++trial) {
            draw_board(rng, b, 60);
            std::uniform_int_distribution<int> square(0, cells - 1);
            const int start = square(rng);
            uint64_t open[BIT_WORDS];
            uint64_t area[BIT_WORDS];
            bits_of_value(b, cells, MAP_FREE, open);
            bit_fill(open, area, start, words, width);
            // Open a few boxes, then grow the old area over the new floor.
            for (int k = 0; k < 6; ++k) {
                const int s = square(rng);
                if (b[s] == MAP_BOX) {
                    b[s] = MAP_FREE;
                    bit_set(open, s);
                }
            }
            bit_flood(open, area, words, width);
            for (int s = 0; s < cells; ++s) mark[s] = 0;
            EXPECT_EQ(bits_lowest(area, words), reach_fill(lv.grid, b, mark, start));
            for (int s = 0; s < cells; ++s) ASSERT_EQ(bit_has(area, s, lv.cell_count), mark[s] != 0);
        }
    }
}

// A flood from seeds scattered over many words at once, some of them off the
// floor, grows each word as often as its neighbours hand it squares: whatever
// order the words are taken in, the area is the union of the fills from each
// seed alone, on boards whose areas wind up and down across the word ends.
TEST(BitFlood, SeedsInManyWordsGrowToTheUnionOfTheirFills) {
    std::mt19937 rng(23);
    static int32_t b[MAX_CELLS];
    static int32_t mark[MAX_CELLS];
    const int widths[] = {1, 7, 13, 31, 50};
    for (int width : widths) {
        set_geometry(lv, width, 2500 / width < 50 ? 2500 / width : 50);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        for (int trial = 0; trial < 40; ++trial) {
            draw_board(rng, b, 50 + trial % 4 * 10);
            std::uniform_int_distribution<int> square(0, cells - 1);
            uint64_t open[BIT_WORDS];
            uint64_t area[BIT_WORDS] = {};
            bool expected[MAX_CELLS] = {};
            bits_of_value(b, cells, MAP_FREE, open);
            const int seeds = 1 + trial % 9;
            for (int k = 0; k < seeds; ++k) {
                const int start = square(rng);
                bit_set(area, start);
                for (int s = 0; s < cells; ++s) mark[s] = 0;
                reach_fill(lv.grid, b, mark, start);
                for (int s = 0; s < cells; ++s) expected[s] = expected[s] || mark[s] != 0;
            }
            bit_flood(open, area, words, width);
            for (int s = 0; s < cells; ++s)
                ASSERT_EQ(bit_has(area, s, cells), expected[s]) << width << " trial " << trial << " square " << s;
            for (int s = cells; s < words * 64; ++s) ASSERT_FALSE(raw_bit(area, s));
        }
    }
}

// An area whole but for one square next to it, grown by that square: the
// same area as a fresh fill, whether the square opens onto floor outside the
// area (a flood runs) or not (the square alone joins).
TEST(BitFlood, GrowingByOneSquareEqualsAFreshFill) {
    std::mt19937 rng(11);
    static int32_t b[MAX_CELLS];
    static int32_t mark[MAX_CELLS];
    const int widths[] = {1, 6, 11, 50};
    int alone = 0, flooded = 0;
    for (int width : widths) {
        set_geometry(lv, width, 2500 / width < 30 ? 2500 / width : 30);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        for (int trial = 0; trial < 200; ++trial) {
            draw_board(rng, b, 55 + trial % 4 * 10);
            std::uniform_int_distribution<int> square(0, cells - 1);
            const int start = square(rng);
            const int joined = square(rng);
            if (b[start] != MAP_FREE || b[joined] != MAP_FREE || joined == start) continue;
            uint64_t open[BIT_WORDS];
            uint64_t area[BIT_WORDS];
            bits_of_value(b, cells, MAP_FREE, open);
            bit_clear(open, joined);
            bit_fill(open, area, start, words, width);
            bool next = false;
            for (int d = 0; d < 4; ++d) next = next || bit_has(area, joined + lv.dir_offset[d], cells);
            if (!next) continue;
            bit_set(open, joined);
            uint64_t before[BIT_WORDS];
            for (int i = 0; i < words; ++i) before[i] = area[i];
            bit_grow_by(open, area, joined, words, width);
            int gained = 0;
            for (int s = 0; s < cells; ++s) gained += bit_has(area, s, cells) && !bit_has(before, s, cells);
            ++(gained == 1 ? alone : flooded);
            for (int s = 0; s < cells; ++s) mark[s] = 0;
            reach_fill(lv.grid, b, mark, start);
            for (int s = 0; s < cells; ++s) ASSERT_EQ(bit_has(area, s, cells), mark[s] != 0) << "width " << width;
        }
    }
    EXPECT_GT(alone, 0);
    EXPECT_GT(flooded, 0);
}

// The ring growth holds a square exactly when it is in the set or a ring step
// from it lands on a square of the set (steps off the board land nowhere).
TEST(BitFlood, RingGrowthHoldsTheSquaresBorderingTheSet) {
    std::mt19937 rng(5);
    const int widths[] = {1, 2, 7, 13, 50};
    for (int width : widths) {
        set_geometry(lv, width, 2500 / width < 40 ? 2500 / width : 40);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        std::uniform_int_distribution<int> pct(0, 99);
        for (int trial = 0; trial < 20; ++trial) {
            uint64_t set[BIT_WORDS] = {};
            for (int s = 0; s < cells; ++s)
                if (pct(rng) < 3 + trial) bit_set(set, s);
            uint64_t grown[BIT_WORDS];
            bit_dilate8(set, grown, words, width);
            for (int s = 0; s < cells; ++s) {
                bool borders = bit_has(set, s, cells);
                for (int k = 0; k < 8; ++k) borders = borders || bit_has(set, s + lv.ring_offset[k], cells);
                ASSERT_EQ(bit_has(grown, s, cells), borders) << "width " << width << " square " << s;
            }
        }
    }
}

// Adding an area to a table of marks as reach_fill does: the marks before may
// be anything (a region that is not a whole area), so the area may meet them.
TEST(BitFlood, FillIntoMarksAsReachFillOnAMarkedTable) {
    std::mt19937 rng(3);
    static int32_t b[MAX_CELLS];
    static int32_t mark[MAX_CELLS];
    const int widths[] = {4, 9, 50};
    for (int width : widths) {
        set_geometry(lv, width, 2500 / width < 25 ? 2500 / width : 25);
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        std::uniform_int_distribution<int> square(0, cells - 1);
        std::uniform_int_distribution<int> pct(0, 99);
        for (int trial = 0; trial < 60; ++trial) {
            draw_board(rng, b, 65);
            const int mark_percent = trial % 3 * 10;  // none, some, many
            for (int s = 0; s < cells; ++s) mark[s] = pct(rng) < mark_percent ? 1 : 0;
            int start = square(rng);
            while (b[start] != MAP_FREE || mark[start] != 0) start = (start + 1) % cells;

            uint64_t open[BIT_WORDS];
            uint64_t done[BIT_WORDS];
            uint64_t area[BIT_WORDS];
            uint64_t scratch[BIT_WORDS];
            bits_of_value(b, cells, MAP_FREE, open);
            bits_of_marks(mark, cells, done);
            bit_fill(open, area, start, words, width);
            bits_fill_into(open, done, area, start, scratch, words, width);
            reach_fill(lv.grid, b, mark, start);
            for (int s = 0; s < cells; ++s)
                ASSERT_EQ(bit_has(done, s, lv.cell_count), mark[s] != 0) << width << " trial " << trial << " square " << s;
        }
    }
}

namespace {

// A drawn case of a box moved from c to its neighbour d inside the player's
// region (a push, or a pull onto the player's square): `region` is the area
// from d with the box on c, `after` the free squares with the box on d, and
// `expected` the area a fill finds from c then. False when the draw gives no
// such move; floor is drawn at `floor_pct` percent and up.
struct MovedBox {
    int c = 0, d = 0;
    uint64_t after[BIT_WORDS], region[BIT_WORDS], expected[BIT_WORDS];
};
bool draw_moved_box(std::mt19937& rng, const Grid& g, int floor_pct, int trial, MovedBox* m) {
    const int cells = g.cells;
    const int words = bit_word_count(cells);
    std::uniform_int_distribution<int> pct(0, 99), square(0, cells - 1), side(0, 3);
    uint64_t free_bits[BIT_WORDS] = {};
    for (int s = 0; s < cells; ++s)
        if (pct(rng) < floor_pct + trial % 4 * 10) bit_set(free_bits, s);
    m->c = square(rng);
    m->d = m->c + g.dir_offset[side(rng)];
    if (m->d < 0 || m->d >= cells || !bit_has(free_bits, m->c, cells) || !bit_has(free_bits, m->d, cells))
        return false;
    uint64_t before[BIT_WORDS];
    for (int i = 0; i < words; ++i) before[i] = m->after[i] = free_bits[i];
    bit_clear(before, m->c);    // the box on c
    bit_clear(m->after, m->d);  // the box moved onto d
    bit_fill(before, m->region, m->d, words, g.width);
    bit_fill(m->after, m->expected, m->c, words, g.width);
    return true;
}

}  // namespace

// The region bit_region_moved_box keeps without a flood is the area a fill
// finds from the square the box left.
TEST(BitFlood, RegionKeptForAMovedBoxIsTheFilledArea) {
    std::mt19937 rng(11);
    int kept = 0, filled = 0;
    std::vector<int32_t> goals(MAX_CELLS, 0);
    for (const int width : {7, 13, 20, 49}) {
        const Grid g = make_grid(width, 12, goals.data());
        const int cells = g.cells;
        for (int trial = 0; trial < 3000; ++trial) {
            MovedBox m;
            if (!draw_moved_box(rng, g, 55, trial, &m)) continue;
            uint64_t child[BIT_WORDS];
            if (!bit_region_moved_box(g, m.after, m.region, child, m.c, m.d, bit_word_count(cells))) {
                ++filled;
                continue;
            }
            ++kept;
            for (int s = 0; s < cells; ++s)
                ASSERT_EQ(bit_has(child, s, cells), bit_has(m.expected, s, cells)) << "width " << width << " square " << s;
        }
    }
    EXPECT_GT(kept, 500);
    EXPECT_GT(filled, 500);
}

// The grown variant also takes a square c that opens onto floor outside the
// region: its child, grown from the region, is still the area a fill finds
// from c, and it declines only where d's side neighbours may fall apart.
TEST(BitFlood, RegionGrownForAMovedBoxIsTheFilledArea) {
    std::mt19937 rng(12);
    int kept = 0, grown = 0, filled = 0;
    std::vector<int32_t> goals(MAX_CELLS, 0);
    for (const int width : {7, 13, 20, 49}) {
        const Grid g = make_grid(width, 12, goals.data());
        const int cells = g.cells;
        const int words = bit_word_count(cells);
        for (int trial = 0; trial < 3000; ++trial) {
            MovedBox m;
            if (!draw_moved_box(rng, g, 45, trial, &m)) continue;
            uint64_t child[BIT_WORDS], plain[BIT_WORDS];
            const bool plain_kept = bit_region_moved_box(g, m.after, m.region, plain, m.c, m.d, words);
            if (!bit_region_moved_box_grown(g, m.after, m.region, child, m.c, m.d, words, width)) {
                EXPECT_FALSE(plain_kept);
                ++filled;
                continue;
            }
            ++(plain_kept ? kept : grown);
            for (int s = 0; s < cells; ++s)
                ASSERT_EQ(bit_has(child, s, cells), bit_has(m.expected, s, cells)) << "width " << width << " square " << s;
        }
    }
    EXPECT_GT(kept, 500);
    EXPECT_GT(grown, 300);
    EXPECT_GT(filled, 300);
}

/*
 * Pins the step tables that set_geometry derives from a board width, here on 7 by 5 squares.
 */
#include "board/board.h"

#include <gtest/gtest.h>
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;

TEST(BoardGeometry, OffsetTablesForWidthSeven) {
    set_geometry(lv, 7, 5);
    EXPECT_EQ(lv.cell_count, 35);
    const int32_t dir[4] = {-7, 1, 7, -1};
    const int32_t ring[8] = {-7, -6, 1, 8, 7, 6, -1, -8};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lv.dir_offset[i], dir[i]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lv.ring_offset[i], ring[i]);
    // The index is one bit per direction: 4 is 1 << 2, so it holds dir_offset[2], which is 7.
    EXPECT_EQ(lv.bit_offset[1], -7);
    EXPECT_EQ(lv.bit_offset[2], 1);
    EXPECT_EQ(lv.bit_offset[4], 7);
    EXPECT_EQ(lv.bit_offset[8], -1);
}

#include "board/board.h"

#include <cstring>
#include <type_traits>

namespace board {

static_assert(std::is_trivially_copyable_v<Grid>);

Level& Level::operator=(const Level& other) {
    if (this == &other) return *this;
    // Every field but the grid's goal pointer is plain data.
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Level));
    grid.goal_map = goal_map;
    return *this;
}

Grid make_grid(int width, int height, const int32_t* goals) {
    const int w = width;
    Grid g = {width, height, width * height, {-w, 1, w, -1}, {-w, 1 - w, 1, w + 1, w, w - 1, -1, -w - 1}, goals};
    return g;
}

void set_geometry(Level& level, int width, int height) {
    const int w = width;
    level.board_width = width;
    level.board_height = height;
    level.cell_count = width * height;
    level.dir_offset[0] = -w;
    level.dir_offset[1] = 1;
    level.dir_offset[2] = w;
    level.dir_offset[3] = -1;
    for (int i = 0; i < 9; ++i) level.bit_offset[i] = 0;
    level.bit_offset[1] = -w;
    level.bit_offset[2] = 1;
    level.bit_offset[4] = w;
    level.bit_offset[8] = -1;
    level.ring_offset[0] = -w;
    level.ring_offset[1] = 1 - w;
    level.ring_offset[2] = 1;
    level.ring_offset[3] = w + 1;
    level.ring_offset[4] = w;
    level.ring_offset[5] = w - 1;
    level.ring_offset[6] = -1;
    level.ring_offset[7] = -w - 1;
    level.grid = make_grid(width, height, level.goal_map);
}

}  // namespace board

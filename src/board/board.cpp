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

Level process_level;
int32_t& board_width = process_level.board_width;
int32_t& board_height = process_level.board_height;
int32_t& cell_count = process_level.cell_count;
int32_t (&cell_flags)[MAX_CELLS] = process_level.cell_flags;
int32_t (&obstacle_map)[MAX_CELLS] = process_level.obstacle_map;
int32_t (&goal_map)[MAX_CELLS] = process_level.goal_map;
int32_t& player_square = process_level.player_square;
int32_t& start_player_square = process_level.start_player_square;
int32_t& box_count_parsed = process_level.box_count_parsed;
int32_t& live_box_count = process_level.live_box_count;
int32_t& starts_solved = process_level.starts_solved;
int32_t (&dir_offset)[4] = process_level.dir_offset;
int32_t (&bit_offset)[9] = process_level.bit_offset;
int32_t (&ring_offset)[8] = process_level.ring_offset;
int32_t (&box_squares)[MAX_BOXES] = process_level.box_squares;
int32_t (&goal_squares)[MAX_BOXES] = process_level.goal_squares;
int32_t& box_count = process_level.box_count;
int32_t (&search_map)[MAX_CELLS] = process_level.search_map;
uint64_t (&square_goal_mask)[MAX_CELLS] = process_level.square_goal_mask;
uint64_t (&square_box_mask)[MAX_CELLS] = process_level.square_box_mask;
Grid& level_grid = process_level.grid;

void set_geometry(int width, int height) { set_geometry(process_level, width, height); }

}  // namespace board

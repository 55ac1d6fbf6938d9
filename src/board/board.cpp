/*
 * Copies a level as a value and turns a board's width and height into index steps over flat
 * row-major tables. make_grid packs the size, the steps and a goal pointer into a Grid;
 * set_geometry writes the same steps into a Level and uses make_grid for its grid. Because a Grid
 * points at goals it does not own, assignment has to redirect that pointer to the receiving level.
 */
#include "board/board.h"

#include <cstring>
#include <type_traits>

namespace board {

static_assert(std::is_trivially_copyable_v<Grid>);

namespace {

template <class T>
void copy_cells(T* to, const T* from, int cells) {
    std::memcpy(to, from, sizeof(T) * static_cast<size_t>(cells));
}

}  // namespace

// A field added to Level must be copied here too.
static_assert(sizeof(Level) == 109104, "Level::operator= copies every field");

Level& Level::operator=(const Level& other) {
    // memcpy must not be given overlapping ranges, so self-assignment leaves before any copy.
    if (this == &other) return *this;
    // The per-square tables are copied as far as the level reaches: a search
    // that takes a small level pays for its squares, not for the largest grid.
    const int cells = other.cell_count;
    board_width = other.board_width;
    board_height = other.board_height;
    cell_count = cells;
    std::memcpy(dir_offset, other.dir_offset, sizeof dir_offset);
    std::memcpy(bit_offset, other.bit_offset, sizeof bit_offset);
    std::memcpy(ring_offset, other.ring_offset, sizeof ring_offset);
    grid = other.grid;
    // The line above brought over a pointer into the other level; left so, this copy would read
    // goals that may change or vanish with it.
    grid.goal_map = goal_map;
    copy_cells(cell_flags, other.cell_flags, cells);
    copy_cells(obstacle_map, other.obstacle_map, cells);
    copy_cells(goal_map, other.goal_map, cells);
    player_square = other.player_square;
    start_player_square = other.start_player_square;
    box_count_parsed = other.box_count_parsed;
    live_box_count = other.live_box_count;
    starts_solved = other.starts_solved;
    std::memcpy(box_squares, other.box_squares, sizeof box_squares);
    std::memcpy(goal_squares, other.goal_squares, sizeof goal_squares);
    box_count = other.box_count;
    copy_cells(search_map, other.search_map, cells);
    copy_cells(square_goal_mask, other.square_goal_mask, cells);
    copy_cells(square_box_mask, other.square_box_mask, cells);
    start_player_norm = other.start_player_norm;
    std::memcpy(match_matrix, other.match_matrix, sizeof match_matrix);
    copy_cells(square_class, other.square_class, cells);
    final_region_count = other.final_region_count;
    // The count is copied unclamped but the seed table ends at 500 entries: a count of 620 copies
    // 500 seeds.
    const int regions = other.final_region_count < MAX_FINAL_REGIONS ? other.final_region_count : MAX_FINAL_REGIONS;
    if (regions > 0) copy_cells(final_region_seeds, other.final_region_seeds, regions);
    stuck_region_flag = other.stuck_region_flag;
    return *this;
}

Grid make_grid(int width, int height, const int32_t* goals) {
    const int w = width;
    // With width 10, square 23 has up 13, right 24, down 33 and left 22; its ring starts 13, 14,
    // 24, 34.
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
    // Direction d has bit 1 << d, so slots 1, 2, 4 and 8 get steps and the rest stay 0.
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

#include "board/board.h"

namespace board {

int32_t board_width = 0;
int32_t board_height = 0;
int32_t cell_count = 0;

int32_t cell_flags[MAX_CELLS];
int32_t obstacle_map[MAX_CELLS];
int32_t goal_map[MAX_CELLS];

int32_t player_square = 0;
int32_t start_player_square = 0;
int32_t box_count_parsed = 0;
int32_t live_box_count = 0;
int32_t starts_solved = 0;

int32_t dir_offset[4];
int32_t bit_offset[9];
int32_t ring_offset[8];

int32_t box_squares[MAX_BOXES];
int32_t goal_squares[MAX_BOXES];
int32_t box_count = 0;
int32_t search_map[MAX_CELLS];
uint64_t square_goal_mask[MAX_CELLS];
uint64_t square_box_mask[MAX_CELLS];

Grid level_grid = {0, 0, 0, {}, {}, goal_map};

Grid make_grid(int width, int height, const int32_t* goals) {
    const int w = width;
    Grid g = {width, height, width * height, {-w, 1, w, -1}, {-w, 1 - w, 1, w + 1, w, w - 1, -1, -w - 1}, goals};
    return g;
}

void set_geometry(int width, int height) {
    const int w = width;
    board_width = width;
    board_height = height;
    cell_count = width * height;
    dir_offset[0] = -w;
    dir_offset[1] = 1;
    dir_offset[2] = w;
    dir_offset[3] = -1;
    for (int i = 0; i < 9; ++i) bit_offset[i] = 0;
    bit_offset[1] = -w;
    bit_offset[2] = 1;
    bit_offset[4] = w;
    bit_offset[8] = -1;
    ring_offset[0] = -w;
    ring_offset[1] = 1 - w;
    ring_offset[2] = 1;
    ring_offset[3] = w + 1;
    ring_offset[4] = w;
    ring_offset[5] = w - 1;
    ring_offset[6] = -1;
    ring_offset[7] = -w - 1;
    level_grid = make_grid(width, height, goal_map);
}

}  // namespace board

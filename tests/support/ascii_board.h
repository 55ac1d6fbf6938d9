#pragma once
// Test helper: loads a level picture straight into the board tables, without
// the parser and without any validation. Rows are separated by '\n'; a
// leading line break and a trailing empty row are ignored, so raw string
// literals can be written as pictures. Shorter rows are padded with floor.

#include <cstring>

#include "board/board.h"
#include "driver/level_file.h"

namespace test_support {

inline int cell_code(char c) {
    switch (c) {
        case '#': return board::CELL_WALL;
        case '.': return board::CELL_GOAL;
        case '$': return board::CELL_BOX;
        case '*': return board::CELL_BOX_ON_GOAL;
        case '@': return board::CELL_PLAYER;
        case '+': return board::CELL_PLAYER_ON_GOAL;
        default: return board::CELL_FLOOR;
    }
}

// Fills geometry, offsets, cell_flags, obstacle_map, goal_map, the player
// squares, starts_solved and the box counts.
inline void load_ascii_board(const char* picture) {
    if (*picture == '\n') ++picture;
    int width = 0;
    int height = 0;
    for (const char* line = picture; *line != 0;) {
        const char* end = std::strchr(line, '\n');
        const int len = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        if (len > width) width = len;
        ++height;
        if (!end) break;
        line = end + 1;
    }
    board::set_geometry(driver::level(), width, height);
    driver::level().box_count_parsed = 0;
    driver::level().starts_solved = 1;
    int row = 0;
    for (const char* line = picture; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const char c = (*line != 0 && *line != '\n') ? *line++ : ' ';
            const int code = cell_code(c);
            const int s = row * width + col;
            driver::level().cell_flags[s] = code;
            driver::level().obstacle_map[s] = code & 10;
            driver::level().goal_map[s] = code & 1;
            if (code & board::CELL_PLAYER) {
                driver::level().player_square = s;
                driver::level().start_player_square = s;
            }
            if (code & board::CELL_BOX) ++driver::level().box_count_parsed;
            if (c == '$' || c == '.') driver::level().starts_solved = 0;
        }
        if (*line == '\n') ++line;
    }
    driver::level().live_box_count = driver::level().box_count_parsed;
}

// Square of (row, column) on the loaded board.
inline int sq(int row, int col) { return row * driver::level().board_width + col; }

}  // namespace test_support

/*
 * Every helper works on the one level that driver::level() returns, so load comes first and a
 * later load changes what the others see. load fills the flag, obstacle and goal tables itself,
 * while search_board, classes and masks also read search_map or square_class, which must be
 * prepared after loading. Squares are numbered row by row from 0, so a square number has a meaning
 * only together with the width of the loaded board.
 */
#pragma once
// Test helpers of the analysis tests: a picture of a level loaded straight
// into the board tables (no validation, nothing marked outside), and text
// renderings of the analysis outputs to compare with expected pictures.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "board/board.h"
#include "driver/level_file.h"

namespace picture {

// Rows separated by '\n'; shorter rows are padded with floor.
inline void load(const std::string& text) {
    // Text ending in '\n' gives one more, empty row, which becomes a row of floor. Pictures
    // therefore end without a newline.
    std::vector<std::string> rows;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int width = 0;
    for (const auto& r : rows) width = std::max(width, static_cast<int>(r.size()));
    board::set_geometry(driver::level(), width, static_cast<int>(rows.size()));
    int boxes = 0;
    bool open_box_or_goal = false;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < width; ++c) {
            const char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : ' ';
            // The code is a sum of bits: 1 goal, 2 box, 4 player, 8 wall. So '*' is 2 + 1 = 3 and
            // '+' is 4 + 1 = 5.
            int code = 0;
            switch (ch) {
                case '#': code = 8; break;
                case '.': code = 1; break;
                case '$': code = 2; break;
                case '*': code = 3; break;
                case '@': code = 4; break;
                case '+': code = 5; break;
                default: code = 0; break;
            }
            const int s = r * width + c;
            driver::level().cell_flags[s] = code;
            // 10 is 8 + 2, so only wall and box survive: '*' gives 3 & 10 = 2, and goals and the
            // player count as free.
            driver::level().obstacle_map[s] = code & 10;
            driver::level().goal_map[s] = code & 1;
            // The player squares are written only if the picture has a player. With several, the
            // last one in row order wins.
            if (code & 4) {
                driver::level().player_square = s;
                driver::level().start_player_square = s;
            }
            if (code & 2) ++boxes;
            if (ch == '$' || ch == '.') open_box_or_goal = true;
        }
    }
    driver::level().box_count_parsed = boxes;
    driver::level().live_box_count = boxes;
    driver::level().starts_solved = open_box_or_goal ? 0 : 1;
}

// The inverse of square_text: on a board 6 wide, (2,3) is 2 * 6 + 3 = 15, and 15 prints as (2,3).
// Nothing checks that the square is on the board.
inline int sq(int row, int col) { return row * driver::level().board_width + col; }

inline std::string square_text(int s) {
    return "(" + std::to_string(s / driver::level().board_width) + "," +
           std::to_string(s % driver::level().board_width) + ")";
}

inline std::string squares_text(const int32_t* list, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += square_text(list[i]);
    }
    return out;
}

// One character per square from `cell`, rows joined by '\n'.
template <class F>
std::string render(F cell) {
    // The result has no newline at the end, so it has the same form as the text given to load.
    std::string out;
    for (int r = 0; r < driver::level().board_height; ++r) {
        if (r) out += '\n';
        for (int c = 0; c < driver::level().board_width; ++c) out += cell(r * driver::level().board_width + c);
    }
    return out;
}

// Shows walls, boxes and goals from the search map; the player is not drawn.
inline std::string search_board() {
    return render([](int s) {
        const int32_t v = driver::level().search_map[s];
        if (v == board::MAP_WALL) return '#';
        if (v == board::MAP_BOX) return driver::level().goal_map[s] ? '*' : '$';
        return driver::level().goal_map[s] ? '.' : ' ';
    });
}

inline std::string classes() {
    return render([](int s) {
        if (driver::level().search_map[s] == board::MAP_WALL) return '#';
        switch (driver::level().square_class[s]) {
            case analysis::SQUARE_GATE: return 'g';
            case analysis::SQUARE_TUNNEL: return 't';
            default: return '.';
        }
    });
}

// Mask value per square as one digit (sets of at most three bits), '#' on walls.
inline std::string masks(const uint64_t* sets) {
    return render([sets](int s) {
        if (driver::level().search_map[s] == board::MAP_WALL) return '#';
        // One digit holds values up to 9, and three bits reach at most 7: the set of bits 0 and 2
        // prints as '5'.
        return static_cast<char>('0' + static_cast<int>(sets[s]));
    });
}

}  // namespace picture

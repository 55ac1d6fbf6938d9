#pragma once
// Hand-drawn boards for thread B's tests that need no parser: '#' wall, '$' box,
// '*' box on goal, '.' goal, 'x' floor on which no box can ever stand (zero box
// and goal masks), anything else floor. Only thread B's copies, goal_map and the
// geometry are written.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "run/control.h"
#include "../support/run_window.h"

namespace search_b_test {

// Base of thread B's fixtures: the arenas are mapped once per test binary.
class ArenaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    // A stop word and a deadline under which a search runs to its own end.
    static void allow_search() {
        test_support::open_run_window();
    }
};

inline void load_grid(const std::vector<std::string>& rows) {
    using namespace board;
    const int h = static_cast<int>(rows.size());
    int w = 0;
    for (const auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    set_geometry(w, h);
    int boxes = 0, goals = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : '#';
            const int s = r * w + c;
            search_map_b[s] = ch == '#' ? MAP_WALL : (ch == '$' || ch == '*') ? MAP_BOX : MAP_FREE;
            obstacle_map[s] = search_map_b[s];
            goal_map[s] = (ch == '.' || ch == '*') ? 1 : 0;
            const bool usable = ch != '#' && ch != 'x';
            square_box_mask_b[s] = usable ? 1 : 0;
            square_goal_mask_b[s] = usable ? 1 : 0;
            if (goal_map[s] != 0 && goals < MAX_BOXES) goal_squares_b[goals++] = s;
            if (ch == '$' || ch == '*') {
                box_squares_b[boxes] = s;
                start_box_squares_b[boxes] = s;
                ++boxes;
            }
        }
    }
    box_count_b = boxes;
}

inline int sq(int row, int col) { return row * board::board_width + col; }

}  // namespace search_b_test

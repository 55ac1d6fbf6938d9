#pragma once
// Hand-drawn boards for thread B's tests that need no parser: '#' wall, '$' box,
// '*' box on goal, '.' goal, 'x' floor on which no box can ever stand (zero box
// and goal masks), anything else floor. The board model's level tables are
// written as the preparation would leave them (no analysis, no final regions
// computed), and the driver's thread-B object is set up from them.

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_b/thread_b.h"
#include "../support/run_window.h"

// Names for thread B's result types in test failure messages.
namespace search_b {
inline void PrintTo(Outcome o, std::ostream* os) { *os << "outcome with status " << status_code(o); }
inline void PrintTo(Step s, std::ostream* os) {
    static const char* const names[] = {"Expanded", "QueueEmpty", "Solved", "NodeLimit", "HandoverFailed"};
    *os << names[static_cast<int>(s)];
}
inline void PrintTo(ClusterAnswer a, std::ostream* os) {
    static const char* const names[] = {"Open", "Dead", "Crowded", "Stopped"};
    *os << names[static_cast<int>(a)];
}
}  // namespace search_b

namespace search_b_test {

// The thread-B object the tests drive: the driver's, which prepare_level sets up.
inline search_b::ThreadB& tb() { return driver::thread_b(); }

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
    set_geometry(driver::level(), w, h);
    int boxes = 0, goals = 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const char ch = c < static_cast<int>(rows[r].size()) ? rows[r][c] : '#';
            const int s = r * w + c;
            driver::level().search_map[s] = ch == '#' ? MAP_WALL : (ch == '$' || ch == '*') ? MAP_BOX : MAP_FREE;
            driver::level().obstacle_map[s] = driver::level().search_map[s];
            driver::level().goal_map[s] = (ch == '.' || ch == '*') ? 1 : 0;
            const bool usable = ch != '#' && ch != 'x';
            driver::level().square_box_mask[s] = usable ? 1 : 0;
            driver::level().square_goal_mask[s] = usable ? 1 : 0;
            if (driver::level().goal_map[s] != 0 && goals < MAX_BOXES) driver::level().goal_squares[goals++] = s;
            if ((ch == '$' || ch == '*') && boxes < MAX_BOXES) driver::level().box_squares[boxes++] = s;
        }
    }
    driver::level().box_count = boxes;
    tb().set_up_level(driver::level());
}

inline int sq(int row, int col) { return row * driver::level().board_width + col; }

// Random walled boards (fixed seed) for the tests that hold a faster way
// against a plain one: walls and boxes strewn over the inside, so that areas
// split, join and cut in ways no drawn board thinks of.
inline std::vector<std::vector<std::string>> random_boards(int count) {
    std::mt19937 rng(20270104u);
    std::vector<std::vector<std::string>> boards;
    for (int b = 0; b < count; ++b) {
        const int w = 7 + b % 4, h = 6 + b % 3;
        std::vector<std::string> rows(h, std::string(w, '#'));
        for (int r = 1; r + 1 < h; ++r) {
            for (int c = 1; c + 1 < w; ++c) {
                const unsigned x = rng() % 100;
                rows[r][c] = x < 22 ? '#' : x < 40 ? '$' : ' ';
            }
        }
        boards.push_back(rows);
    }
    return boards;
}

// Three boxes around the player in a small room: a level the bidirectional
// search solves from either side.
inline const char* const kThreeBoxes =
    "#######\n"
    "#     #\n"
    "# $.$ #\n"
    "##.@. #\n"
    "#  $ ##\n"
    "#     #\n"
    "#######\n";

}  // namespace search_b_test

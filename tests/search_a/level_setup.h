#pragma once
// Thread A's two-sided searches on real levels: the arenas mapped once per
// test binary, a level parsed and prepared as the orchestration does before
// the threads start, and the history of the incremental solve written by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/parser.h"
#include "run/control.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "search_a/incremental_solve.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/thread_a.h"
#include "../support/run_window.h"

namespace search_a_test {

class LevelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test_support::map_arenas_once();
    }
    void SetUp() override {
        test_support::open_run_window();
        search_a::incremental().reset_macro_moves();
    }
    void TearDown() override { run::stop_flag.store(0); }

    // Parses and prepares a level; the arena starts zeroed as thread A's body leaves it.
    static void prepare(const std::string& text) {
        ASSERT_EQ(board::parse_level(driver::level(), text.c_str(), text.size(), 1), board::STATUS_OK);
        ASSERT_EQ(driver::prepare_level(), 1);
        search_a::thread_a().take_level(driver::level());
        search_a::thread_a().arena.zero();
        search_a::incremental().reset_macro_moves();
    }

    static int sq(int row, int col) { return row * search_a::thread_a().level.board_width + col; }

    // Appends a history entry: the box on `from` came to rest on `to`, the
    // player then at `player`; `end` marks the last move of a forward search.
    static void record(int from, int to, int player, int end) {
        using namespace search_a;
        const int i = search_a::incremental().macro_move_count;
        search_a::incremental().move_from[i] = static_cast<int16_t>(from);
        search_a::incremental().move_to[i] = static_cast<int16_t>(to);
        search_a::incremental().move_player[i] = static_cast<int16_t>(player);
        search_a::incremental().move_end[i] = static_cast<uint8_t>(end);
        ++search_a::incremental().macro_move_count;
    }
};

// A room of `width` x `height` floor squares with `boxes` boxes (at most
// `width`) on the second row and as many goals on the last row, the player in
// the top left corner.
inline std::string open_room(int width, int height, int boxes) {
    std::string text(static_cast<size_t>(width + 2), '#');
    text += '\n';
    for (int r = 0; r < height; ++r) {
        std::string row = "#" + std::string(static_cast<size_t>(width), ' ') + "#";
        for (int c = 0; c < boxes && c < width; ++c) {
            if (r == 1) row[static_cast<size_t>(1 + c)] = '$';
            if (r == height - 1) row[static_cast<size_t>(1 + c)] = '.';
        }
        if (r == 0) row[1] = '@';
        text += row + "\n";
    }
    text += std::string(static_cast<size_t>(width + 2), '#') + "\n";
    return text;
}

// Small levels that the two-sided searches solve alone: one box, two boxes in
// a room, two boxes beside a pillar, three boxes with walls between the goals.
inline const std::vector<std::string>& small_solvable_levels() {
    static const std::vector<std::string> levels = {
        "#######\n"
        "#@    #\n"
        "# $ . #\n"
        "#######\n",

        "########\n"
        "#      #\n"
        "# $  . #\n"
        "# $  . #\n"
        "#  @   #\n"
        "########\n",

        "#########\n"
        "#   #   #\n"
        "# $ $ . #\n"
        "#  @#.  #\n"
        "#########\n",

        "##########\n"
        "#  .  #  #\n"
        "# $$  $  #\n"
        "#. #  #. #\n"
        "#  @     #\n"
        "##########\n",
    };
    return levels;
}

}  // namespace search_a_test

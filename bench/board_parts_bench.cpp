// Micro-benchmarks of the per-node work of thread B's expansion on one prepared
// room: the player-area fill, the labelling of every area, the walk of the board
// with one box lifted, a push list read off that walk, and the box-goal
// matching test.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "driver/level_file.h"
#include "board/board_utils.h"
#include "board/parser.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace {

using namespace board;

// Boxes, pillars and corridors: several areas and cut squares.
const char* const kRoom =
    "##########\n"
    "#      #@#\n"
    "## #    $#\n"
    "#* #* .#.#\n"
    "##  ##   #\n"
    "#        #\n"
    "#  .$# * #\n"
    "###     .#\n"
    "#     $$ #\n"
    "# #      #\n"
    "##########\n";

bool prepare() {
    static const bool ok = [] {
        if (run::allocate_arenas() != 1) return false;
        const std::string level(kRoom);
        return parse_level(driver::level(), level.data(), level.size(), 1) == STATUS_OK && driver::prepare_level() == 1;
    }();
    return ok;
}

int32_t marks[MAX_CELLS];

// The driver's thread-B object, set up for the room by prepare().
search_b::ThreadB& tb() { return driver::thread_b(); }

// A square of the room's large area, and a box next to it (row 8, column 6).
int open_square() { return 5 * driver::level().board_width + 1; }
int box_index() {
    for (int j = 0; j < tb().box_count_b; ++j) {
        if (tb().box_squares_b[j] == 8 * driver::level().board_width + 6) return j;
    }
    return 0;
}

void BM_ReachFill(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("level not prepared");
    for (auto _ : state) {
        std::memset(marks, 0, sizeof(int32_t) * driver::level().cell_count);
        benchmark::DoNotOptimize(reach_fill(tb().grid, tb().search_map_b, marks, open_square()));
    }
}
BENCHMARK(BM_ReachFill);

// Every area of the board labelled, as the closed-area test does.
void BM_LabelEveryArea(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("level not prepared");
    for (auto _ : state) {
        std::memset(marks, 0, sizeof(int32_t) * driver::level().cell_count);
        int32_t next = 1;
        const search_b::ThreadB& b = tb();
        for (int s = 0; s < driver::level().cell_count; ++s) {
            if (b.search_map_b[s] == MAP_FREE && marks[s] == 0) label_area(b.grid, b.search_map_b, marks, s, next++);
        }
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_LabelEveryArea);

void BM_WalkLiftedAreas(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("level not prepared");
    search_b::ThreadB& b = tb();
    const int g = b.box_squares_b[box_index()];
    b.search_map_b[g] = MAP_FREE;
    for (auto _ : state) {
        b.walk_lifted_areas();
        benchmark::DoNotOptimize(b.lifted.count);
    }
    b.search_map_b[g] = MAP_BOX;
}
BENCHMARK(BM_WalkLiftedAreas);

void BM_LiftedPushList(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("level not prepared");
    static int32_t sides[MAX_CELLS], squares[4 * MAX_CELLS], links[4 * MAX_CELLS];
    search_b::ThreadB& b = tb();
    const int g = b.box_squares_b[box_index()];
    b.search_map_b[g] = MAP_FREE;
    b.walk_lifted_areas();
    std::memset(marks, 0, sizeof(int32_t) * driver::level().cell_count);
    const int q = reach_fill(b.grid, b.search_map_b, marks, open_square());
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.lifted_push_list(g, q, false, sides, squares, links));
    }
    b.search_map_b[g] = MAP_BOX;
}
BENCHMARK(BM_LiftedPushList);

void BM_BoxesGoalsMatchable(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("level not prepared");
    for (auto _ : state) {
        benchmark::DoNotOptimize(boxes_goals_matchable(tb().square_goal_mask_b, tb().box_squares_b, tb().box_count_b));
    }
}
BENCHMARK(BM_BoxesGoalsMatchable);

}  // namespace

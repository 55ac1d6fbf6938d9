// analyse_level on the largest maps of a level file; thread A re-runs the
// analysis on every committed box, so its cost per call matters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "board/board.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"

namespace {

// Times the level analysis on maps chosen from one level file. Ranking walks the whole file once
// through the driver, which holds a single current level, and keeps only numbers and counts. A
// benchmark then picks a rank, has the file loaded again up to that level number and works on
// driver::level() in place. The ranking must be finished before that load, because its walk leaves
// the driver on another level.
const std::string kLevelFile = BX_SOURCE_DIR "/../shared/levels/small-2-135.txt";

struct Candidate {
    int number, cells, boxes;
};

// The parsable levels, largest map first (ties: more boxes).
const std::vector<Candidate>& largest_levels() {
    static std::vector<Candidate> levels = [] {
        std::vector<Candidate> found;
        // The static keeps this empty list too, so after a failed load the benchmarks skip for the
        // rest of the process.
        if (driver::load_input_file(kLevelFile.c_str()) == 0 || !driver::open_first_level())
            return found;
        for (;;) {
            if (driver::parse_status == board::STATUS_OK)
                found.push_back({driver::level_number, driver::level().cell_count, driver::level().live_box_count});
            // Tested after the push, so the file's last level is counted as well.
            if (driver::next_level_pos < 0) break;
            driver::advance_level();
        }
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
            return a.cells != b.cells ? a.cells > b.cells : a.boxes > b.boxes;
        });
        return found;
    }();
    return levels;
}

// Loads level `number` and prepares it as a solve would, up to the analysis.
bool load_level(int number) {
    if (driver::load_input_file(kLevelFile.c_str()) == 0 || !driver::open_first_level())
        return false;
    while (driver::level_number < number && driver::next_level_pos >= 0) driver::advance_level();
    // The walk can end on a higher number or at the end of the file, so the number is checked
    // again.
    if (driver::level_number != number || driver::parse_status != board::STATUS_OK) return false;
    driver::dead_end_fill(driver::level());
    return true;
}

// The same levels, most boxes first (ties: larger map).
const std::vector<Candidate>& most_boxes_levels() {
    static std::vector<Candidate> levels = [] {
        std::vector<Candidate> found = largest_levels();
        // Sorting a copy that is already ordered by map size; stability alone keeps the larger map
        // first among equal box counts.
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
            return a.boxes > b.boxes;
        });
        return found;
    }();
    return levels;
}

// Argument: 0 and 1 the two largest maps, 2 and 3 the two levels with most boxes.
void BM_AnalyseLevel(benchmark::State& state) {
    const auto& levels = state.range(0) < 2 ? largest_levels() : most_boxes_levels();
    // Argument 3, for example, takes the box list at rank 1, its second entry.
    const size_t rank = static_cast<size_t>(state.range(0) % 2);
    if (rank >= levels.size() || !load_level(levels[rank].number)) {
        state.SkipWithError("level file not available");
        return;
    }
    board::Level& level = driver::level();
    static int32_t map[board::MAX_CELLS];
    static analysis::ReachQueue queue;
    // Copied once before timing, so the iterations share this map and the copy costs them nothing.
    std::memcpy(map, level.obstacle_map, sizeof(int32_t) * static_cast<size_t>(level.cell_count));
    int result = 0;
    for (auto _ : state) {
        result = analysis::analyse_level(level, queue, map, level.player_square);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel("level " + std::to_string(levels[rank].number) + ", " +
                   std::to_string(level.board_width) + "x" + std::to_string(level.board_height) +
                   ", " + std::to_string(level.box_count) + " boxes, result " +
                   std::to_string(result));
}
BENCHMARK(BM_AnalyseLevel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_FindFinalRegions(benchmark::State& state) {
    const auto& levels = most_boxes_levels();
    if (levels.empty() || !load_level(levels[0].number)) {
        state.SkipWithError("level file not available");
        return;
    }
    board::Level& level = driver::level();
    static analysis::ReachQueue queue;
    // Runs once outside the timed loop, on the level's own map, so that only the region search is
    // measured.
    analysis::analyse_level(level, queue, level.obstacle_map, level.player_square);
    for (auto _ : state) {
        analysis::find_final_regions(level);
        benchmark::DoNotOptimize(level.final_region_count);
    }
}
BENCHMARK(BM_FindFinalRegions)->Unit(benchmark::kMicrosecond);

}  // namespace

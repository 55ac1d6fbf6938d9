// Micro-benchmarks of thread A's planner: whole placement searches (with their
// plan extraction) on drawn rooms of 4, 20 and 40 boxes, and inner checks on
// the same rooms. Items are searches: items per second is searches per second;
// the counter `nodes` is the nodes one search stores.

#include <benchmark/benchmark.h>

#include "bench_setup.h"

#include <cstring>
#include <string>

#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_a/companion.h"
#include "search_a/inner_check.h"
#include "search_a/node_stores.h"
#include "search_a/incremental_solve.h"
#include "search_a/plan.h"

namespace {

using bench::arenas;

// An open room of `width` x `height` floor squares with `boxes` boxes on a
// grid of every other square of its upper half and as many goals on the
// matching squares of its lower half; the player in the top-left corner.
std::string room(int width, int height, int boxes) {
    std::string rows[64];
    for (int r = 0; r < height + 2; ++r) {
        rows[r].assign(static_cast<size_t>(width + 2), ' ');
        rows[r].front() = rows[r].back() = '#';
        if (r == 0 || r == height + 1) rows[r].assign(static_cast<size_t>(width + 2), '#');
    }
    rows[1][1] = '@';
    const int per_row = (width - 1) / 2;
    for (int k = 0; k < boxes; ++k) {
        const int r = 2 + 2 * (k / per_row);
        const int c = 2 + 2 * (k % per_row);
        rows[r][c] = '$';
        rows[r + height / 2][c] = '.';
    }
    std::string text;
    for (int r = 0; r < height + 2; ++r) text += rows[r] + "\n";
    return text;
}

const std::string& level_text(int boxes) {
    static const std::string small = room(8, 8, 4);
    static const std::string twenty = room(19, 16, 20);
    static const std::string forty = room(21, 30, 40);
    return boxes <= 4 ? small : boxes <= 20 ? twenty : forty;
}

bool prepare(int boxes) {
    const std::string& text = level_text(boxes);
    driver::load_input_text(text.c_str(), text.size());
    if (!driver::open_first_level() || driver::parse_status != 1 || driver::prepare_level() != 1) return false;
    search_a::thread_a().take_level(driver::level());
    return true;
}

void BM_PlacementSearch(benchmark::State& state) {
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    if (!prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("level not analysed");
        return;
    }
    search_a::thread_a().arena.zero();
    search_a::companion().companion_mode = search_a::COMPANION_IDLE;
    search_a::incremental().build_fixed_map();
    search_a::incremental().clear_reserved_squares();
    search_a::incremental().strict_placement = 0;
    int result = 0;
    for (auto _ : state) {
        search_a::incremental().plan_kind = search_a::PLAN_NONE;
        search_a::incremental().target_count = 0;
        result = search_a::status_code(search_a::incremental().placement_search());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = search_a::incremental().place_node_count;
    state.SetLabel("result " + std::to_string(result) + " kind " +
                   std::to_string(search_a::incremental().plan_kind));
}

void BM_InnerCheck(benchmark::State& state) {
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    if (!prepare(static_cast<int>(state.range(0)))) {
        state.SkipWithError("level not analysed");
        return;
    }
    search_a::thread_a().arena.zero();
    search_a::companion().companion_mode = search_a::COMPANION_IDLE;
    int result = 0;
    for (auto _ : state) {
        result = static_cast<int>(search_a::incremental().inner_check());
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = search_a::incremental().place_node_count;
    state.SetLabel("result " + std::to_string(result));
}

}  // namespace

BENCHMARK(BM_PlacementSearch)->Arg(4)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InnerCheck)->Arg(4)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

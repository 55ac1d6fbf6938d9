// Micro-benchmarks of thread A's incremental solve: the whole solve of one
// small level, with forward nodes and placement searches per second as
// counters, and one placement search on its own.

#include <benchmark/benchmark.h>

#include "bench_setup.h"

#include <string>

#include "board/parser.h"
#include "board/solution.h"
#include "run/control.h"
#include "driver/orchestration.h"
#include "search_a/commit.h"
#include "search_a/companion.h"
#include "search_a/forward_search.h"
#include "search_a/thread_a.h"
#include "driver/level_file.h"
#include "search_a/incremental_solve.h"
#include "search_a/plan.h"
#include "search_a/thread_a.h"

namespace {

using bench::arenas;
using bench::prepare;
using bench::kRoom;

using namespace board;

// The incremental solve of the level from its start, companion idle.
void BM_IncrementalSolve(benchmark::State& state) {
    if (!arenas() || !prepare(kRoom)) {
        state.SkipWithError("level not prepared");
        return;
    }
    int64_t forward = 0, searches = 0;
    for (auto _ : state) {
        search_a::incremental().forward_nodes_total = 0;
        search_a::incremental().placement_searches_total = 0;
        search_a::companion().companion_mode = search_a::COMPANION_IDLE;
        search_a::thread_a().take_level(driver::level());
        benchmark::DoNotOptimize(search_a::incremental().incremental_solve());
        forward += search_a::incremental().forward_nodes_total;
        searches += search_a::incremental().placement_searches_total;
    }
    state.counters["forward_nodes"] =
        benchmark::Counter(static_cast<double>(forward), benchmark::Counter::kIsRate);
    state.counters["placement_searches"] =
        benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IncrementalSolve)->Unit(benchmark::kMillisecond);

// The first placement search of the level (the analysis of its start).
void BM_PlacementSearch(benchmark::State& state) {
    if (!arenas() || !prepare(kRoom)) {
        state.SkipWithError("level not prepared");
        return;
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        search_a::incremental().plan_kind = 0;
        search_a::incremental().target_count = 0;
        search_a::incremental().build_fixed_map();
        search_a::incremental().clear_reserved_squares();
        search_a::incremental().strict_placement = 0;
        benchmark::DoNotOptimize(search_a::incremental().placement_search());
        nodes += search_a::incremental().place_node_count;
    }
    state.counters["placement_nodes"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlacementSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

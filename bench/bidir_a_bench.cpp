// Micro-benchmarks of thread A's two-sided searches: a start of the companion
// (its 24.9-million-slot table emptied from the slots used before) and a
// whole fallback search (11.6 million slots) on a small level, run again and
// again in one arena. A start costs what the previous run used, not the size
// of the tables. Items are starts or searches.

#include <benchmark/benchmark.h>

#include <cstring>

#include "board/parser.h"
#include "run/control.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "search_a/incremental_solve.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

namespace {

const char kLevel[] =
    "##########\n"
    "#  .  #  #\n"
    "# $$  $  #\n"
    "#. #  #. #\n"
    "#  @     #\n"
    "##########\n";

bool prepared() {
    static const bool ok = [] {
        if (run::allocate_arenas() != 1) return false;
        run::stop_flag.store(0);
        run::deadline.store(run::clock_seconds() + (int64_t{1} << 40));
        if (board::parse_level(driver::level(), kLevel, std::strlen(kLevel), 1) != board::STATUS_OK) return false;
        if (driver::prepare_level() != 1) return false;
        search_a::thread_a().take_level(driver::level());
        return true;
    }();
    return ok;
}

void BM_CompanionStart(benchmark::State& state) {
    if (!prepared()) {
        state.SkipWithError("no arena or level");
        return;
    }
    search_a::incremental().reset_macro_moves();
    for (auto _ : state) {
        search_a::companion().companion_mode = search_a::COMPANION_IDLE;
        benchmark::DoNotOptimize(search_a::companion().companion_start_or_resync());
        // A few steps, so the next start has slots to empty.
        for (int k = 0; k < 4; ++k) search_a::companion().companion_step_a();
    }
    search_a::companion().companion_mode = search_a::COMPANION_IDLE;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompanionStart);

void BM_FallbackSearch(benchmark::State& state) {
    if (!prepared()) {
        state.SkipWithError("no arena or level");
        return;
    }
    search_a::incremental().reset_macro_moves();
    for (auto _ : state) benchmark::DoNotOptimize(search_a::fallback().fallback_search());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FallbackSearch);

}  // namespace

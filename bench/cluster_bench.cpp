// Micro-benchmarks of the cluster deadlock test: every instance runs over the
// drawn closed-area positions, once on a freshly emptied table (each test
// searches) and once on a table that already holds the verdicts (each test is
// answered from the cache). Items are tests: items per second is tests per
// second.

#include <benchmark/benchmark.h>

#include "cluster_positions.h"
#include "driver/control.h"

namespace {

bool arenas() {
    static const bool ok = driver::allocate_arenas() == 1;
    if (ok) {
        driver::stop_flag.store(0);
        driver::deadline.store(driver::clock_seconds() + (int64_t{1} << 40));
    }
    return ok;
}

bench::ClusterScene scenes[bench::cluster_position_count];

void load_scenes() {
    for (int i = 0; i < bench::cluster_position_count; ++i)
        bench::load_cluster_position(bench::cluster_positions[i], &scenes[i]);
}

// All positions share one geometry only when they are loaded one by one, so
// each test reloads its own.
int run_all(int which) {
    int dead = 0;
    for (int i = 0; i < bench::cluster_position_count; ++i) {
        bench::load_cluster_position(bench::cluster_positions[i], &scenes[i]);
        dead += bench::run_cluster_instance(which, scenes[i]);
    }
    return dead;
}

void BM_ClusterTestEmptyTable(benchmark::State& state) {
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    load_scenes();
    for (auto _ : state) {
        bench::reset_cluster_instance(which);
        benchmark::DoNotOptimize(run_all(which));
    }
    state.SetItemsProcessed(state.iterations() * bench::cluster_position_count);
    state.SetLabel(bench::cluster_instance_names[which]);
}

void BM_ClusterTestCachedVerdicts(benchmark::State& state) {
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    load_scenes();
    bench::reset_cluster_instance(which);
    run_all(which);
    for (auto _ : state) benchmark::DoNotOptimize(run_all(which));
    state.SetItemsProcessed(state.iterations() * bench::cluster_position_count);
    state.SetLabel(bench::cluster_instance_names[which]);
}

BENCHMARK(BM_ClusterTestEmptyTable)->DenseRange(0, bench::cluster_instance_count - 1);
BENCHMARK(BM_ClusterTestCachedVerdicts)->DenseRange(0, bench::cluster_instance_count - 1);

}  // namespace

// Micro-benchmarks of the cluster deadlock test: every instance runs over the
// drawn closed-area positions, once on a freshly emptied table (each test
// searches) and once on a table that already holds the verdicts (each test is
// answered from the cache). Items are tests: items per second is tests per
// second.

#include <benchmark/benchmark.h>

#include "driver/level_file.h"
#include "bench_setup.h"

#include <cstring>

#include "board/bit_flood.h"
#include "cluster_positions.h"
#include "run/control.h"

namespace {

using bench::arenas;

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

// The player's area of a cluster board, as the test fills it for every
// position it stores: a zeroed mark table and the queue fill (0), or the bit
// fill over the board's free squares (1). The drawn positions, and a room of
// the size of the bench tool's levels, whose free squares span two words.
const char* const FILL_ROOM =
    "############\n"
    "#    #     #\n"
    "# $$ # ##  #\n"
    "#  $   #   #\n"
    "## ##  p $ #\n"
    "#   #####  #\n"
    "# $ d      #\n"
    "#   #  ##$##\n"
    "### $      #\n"
    "#     ##   #\n"
    "############\n";

// Arguments: the fill, and the board (a drawn position, or the room last).
void BM_PlayerAreaFill(benchmark::State& state) {
    const bool bits = state.range(0) == 1;
    const int which = static_cast<int>(state.range(1));
    static bench::ClusterScene scene;
    bench::load_cluster_position(
        which < bench::cluster_position_count ? bench::cluster_positions[which] : FILL_ROOM, &scene);
    const int cells = driver::level().cell_count;
    const int words = board::bit_word_count(cells);
    uint64_t open[board::BIT_WORDS];
    board::bits_of_value(scene.board, cells, board::MAP_FREE, open);
    int32_t mark[board::MAX_CELLS];
    uint64_t area[board::BIT_WORDS];
    for (auto _ : state) {
        if (bits) {
            benchmark::DoNotOptimize(
                board::bit_fill(open, area, scene.player, words, driver::level().board_width));
            benchmark::ClobberMemory();
        } else {
            std::memset(mark, 0, sizeof(int32_t) * cells);
            benchmark::DoNotOptimize(board::reach_fill(driver::level().grid, scene.board, mark, scene.player));
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(bits ? "bits" : "queue");
}

BENCHMARK(BM_ClusterTestEmptyTable)->DenseRange(0, bench::cluster_instance_count - 1);
BENCHMARK(BM_ClusterTestCachedVerdicts)->DenseRange(0, bench::cluster_instance_count - 1);
BENCHMARK(BM_PlayerAreaFill)->ArgsProduct({{0, 1}, {0, 5, bench::cluster_position_count}});

}  // namespace

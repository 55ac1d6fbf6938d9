// Micro-benchmarks of thread B: node store lookups and insertions, and the
// bidirectional search on one small level (nodes per second as a counter).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "board/parser.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_b/bidirectional.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"

namespace {

using namespace board;
using namespace search_b;

bool arenas() {
    static const bool ok = run::allocate_arenas() == 1;
    return ok;
}

bool prepare(const char* text) {
    const std::string level(text);
    return parse_level(level.data(), level.size(), 1) == STATUS_OK && driver::prepare_level() == 1;
}

const char* const kRoom =
    "############\n"
    "#    #     #\n"
    "# $  $     #\n"
    "#  ##. #   #\n"
    "#    .. $  #\n"
    "#   #  #   #\n"
    "#  $  .    #\n"
    "#@     #   #\n"
    "############\n";

// Stores every placement of one box of a prepared level with four player
// squares, then looks all of them up again.
void BM_NodeStoreInsertAndFind(benchmark::State& state) {
    if (!arenas() || !prepare(kRoom)) {
        state.SkipWithError("level not prepared");
        return;
    }
    for (auto _ : state) {
        reset_node_store();
        int stored = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int s = 0; s < cell_count; ++s) {
                if (search_map_b[s] != MAP_FREE) continue;
                const int keep = box_squares_b[0];
                search_map_b[keep] = MAP_FREE;
                box_squares_b[0] = s;
                search_map_b[s] = MAP_BOX;
                for (int p = 0; p < 4; ++p) {
                    SearchNode* node = find_node(board_width + 1 + p);
                    if (pass == 0 && node->player == 0) {
                        for (int i = 0; i < box_count_b; ++i) node->boxes[i] = static_cast<int16_t>(box_squares_b[i]);
                        node->player = static_cast<int16_t>(board_width + 1 + p);
                        note_node_filled(node);
                        ++stored;
                    }
                    benchmark::DoNotOptimize(node);
                }
                search_map_b[s] = MAP_FREE;
                box_squares_b[0] = keep;
                search_map_b[keep] = MAP_BOX;
            }
        }
        state.counters["stored"] = stored;
    }
}
BENCHMARK(BM_NodeStoreInsertAndFind)->Unit(benchmark::kMicrosecond);

void BM_BidirectionalSearch(benchmark::State& state) {
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    run::stop_flag.store(0);
    run::deadline.store(run::clock_seconds() + (int64_t{1} << 40));
    int64_t nodes = 0;
    for (auto _ : state) {
        if (!prepare(kRoom)) {
            state.SkipWithError("level not prepared");
            return;
        }
        goal_room_mode = 0;
        benchmark::DoNotOptimize(bidirectional_search());
        nodes += node_count;
    }
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BidirectionalSearch)->Unit(benchmark::kMillisecond);

}  // namespace

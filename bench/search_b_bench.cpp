// Micro-benchmarks of thread B: node store lookups and insertions, and the
// bidirectional search on one small level (nodes per second as a counter).

#include <benchmark/benchmark.h>

#include "driver/level_file.h"
#include "bench_setup.h"

#include <cstring>
#include <string>

#include "board/parser.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace {

using bench::arenas;
using bench::prepare;
using bench::kRoom;

using namespace board;
using namespace search_b;

// Stores every placement of one box of a prepared level with four player
// squares, then looks all of them up again.
void BM_NodeStoreInsertAndFind(benchmark::State& state) {
    if (!arenas() || !prepare(kRoom)) {
        state.SkipWithError("level not prepared");
        return;
    }
    ThreadB& b = driver::thread_b();
    for (auto _ : state) {
        b.reset_node_store();
        int stored = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int s = 0; s < driver::level().cell_count; ++s) {
                if (b.search_map_b[s] != MAP_FREE) continue;
                const int keep = b.box_squares_b[0];
                b.search_map_b[keep] = MAP_FREE;
                b.box_squares_b[0] = s;
                b.search_map_b[s] = MAP_BOX;
                for (int p = 0; p < 4; ++p) {
                    SearchNode* node = b.find_node(driver::level().board_width + 1 + p);
                    if (pass == 0 && node->player == 0) {
                        for (int i = 0; i < b.box_count_b; ++i) node->boxes[i] = static_cast<int16_t>(b.box_squares_b[i]);
                        node->player = static_cast<int16_t>(driver::level().board_width + 1 + p);
                        b.note_node_filled(node);
                        ++stored;
                    }
                    benchmark::DoNotOptimize(node);
                }
                b.search_map_b[s] = MAP_FREE;
                b.box_squares_b[0] = keep;
                b.search_map_b[keep] = MAP_BOX;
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
        ThreadB& b = driver::thread_b();
        b.goal_room_mode = 0;
        benchmark::DoNotOptimize(b.bidirectional_search());
        nodes += b.node_count;
    }
    state.counters["nodes_per_s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BidirectionalSearch)->Unit(benchmark::kMillisecond);

// The index near the node limit: a store filled with nearly NODE_LIMIT states
// of a large open room (two boxes, eight player squares each), then lookups of
// states it holds and of states it does not hold (as most lookups of a search
// are). Filling takes a while and is done once.
std::string open_room_level() {
    std::string text(MAX_SIDE, '#');
    text += '\n';
    for (int r = 1; r < MAX_SIDE - 1; ++r) {
        std::string row = "#" + std::string(MAX_SIDE - 2, ' ') + "#";
        if (r == 1) row[1] = '@';
        if (r == 2) row[2] = row[4] = '$';
        if (r == 3) row[2] = row[4] = '.';
        text += row + '\n';
    }
    text += std::string(MAX_SIDE, '#') + '\n';
    return text;
}

constexpr int kFillPlayers = 8;
constexpr int32_t kFillNodes = NODE_LIMIT - 100000;

void place_pair(ThreadB& t, int a, int b) {
    t.search_map_b[t.box_squares_b[0]] = MAP_FREE;
    t.search_map_b[t.box_squares_b[1]] = MAP_FREE;
    t.box_squares_b[0] = a;
    t.box_squares_b[1] = b;
    t.search_map_b[a] = MAP_BOX;
    t.search_map_b[b] = MAP_BOX;
}

bool fill_near_limit() {
    const std::string level = open_room_level();
    if (parse_level(driver::level(), level.data(), level.size(), 1) != STATUS_OK || driver::prepare_level() != 1) {
        return false;
    }
    ThreadB& t = driver::thread_b();
    if (t.box_count_b != 2) return false;
    t.reset_node_store();
    for (int a = 0; a < driver::level().cell_count && t.nodes_used < kFillNodes; ++a) {
        if (t.search_map_b[a] == MAP_WALL) continue;
        for (int b = a + 1; b < driver::level().cell_count && t.nodes_used < kFillNodes; ++b) {
            if (t.search_map_b[b] == MAP_WALL) continue;
            place_pair(t, a, b);
            for (int p = 1; p <= kFillPlayers && t.nodes_used < kFillNodes; ++p) {
                SearchNode* node = t.find_node(p);
                if (node->player == 0) t.fill_node(node, p, 0, 2, nullptr);
            }
        }
    }
    return t.nodes_used == kFillNodes;
}

// range(0): 1 looks up stored states, 0 states with a player square no stored state has.
void BM_NodeIndexNearLimit(benchmark::State& state) {
    static bool filled = false;
    if (!arenas()) {
        state.SkipWithError("no arenas");
        return;
    }
    if (!filled || driver::thread_b().nodes_used != kFillNodes) filled = fill_near_limit();
    if (!filled) {
        state.SkipWithError("store not filled");
        return;
    }
    ThreadB& t = driver::thread_b();
    const bool hits = state.range(0) == 1;
    int a = driver::level().board_width + 1, b = a + 1, found = 0;
    int64_t lookups = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            // Walk the box pairs in a scattered order over the first rows, which
            // the fill covered completely.
            b += 7;
            if (b >= driver::level().cell_count - driver::level().board_width || t.search_map_b[b] == MAP_WALL) {
                a = a + 1 < 10 * driver::level().board_width ? a + 1 : driver::level().board_width + 1;
                if (t.search_map_b[a] == MAP_WALL) ++a;
                b = a + 1;
            }
            if (t.search_map_b[b] == MAP_WALL) continue;
            place_pair(t, a, b);
            const SearchNode* node = t.find_node(hits ? 1 + (k & 7) : kFillPlayers + 1 + (k & 7));
            found += node->player != 0;
            ++lookups;
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = found;
    state.counters["per_lookup"] = benchmark::Counter(
        static_cast<double>(lookups), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NodeIndexNearLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Micro-benchmarks of search C: a small room solved whole, and its node rate
// on a level of many boxes under a node limit (nodes per second as a counter).

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_setup.h"
#include "search_c/search_c.h"

namespace {

search_c::SearchC* search() {
    static const std::unique_ptr<search_c::SearchC> c = search_c::SearchC::create(size_t{1} << 30);
    return c.get();
}

// Prepares the first level of the many-box fixtures (more than 26 boxes), found
// as the program finds it.
bool prepare_many_boxes() {
    std::ifstream in(BX_SOURCE_DIR "/tests/fixtures/levels/many_boxes.txt");
    std::stringstream text;
    text << in.rdbuf();
    static std::string kept;
    kept = text.str();
    driver::load_input_text(kept.data(), kept.size());
    return driver::open_first_level() && driver::parse_status == board::STATUS_OK &&
           driver::prepare_level() == 1;
}

void BM_SearchCSolvesRoom(benchmark::State& state) {
    search_c::SearchC* c = search();
    if (!bench::arenas() || c == nullptr || !bench::prepare(bench::kRoom)) {
        state.SkipWithError("level not prepared");
        return;
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        if (c->solve(driver::level()) != search_c::ResultC::Solved) state.SkipWithError("not solved");
        nodes += c->nodes();
    }
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchCSolvesRoom)->Unit(benchmark::kMicrosecond);

void BM_SearchCNodeRate(benchmark::State& state) {
    search_c::SearchC* c = search();
    if (!bench::arenas() || c == nullptr || !prepare_many_boxes()) {
        state.SkipWithError("level not prepared");
        return;
    }
    c->node_limit = 20000;
    int64_t nodes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->solve(driver::level()));
        nodes += c->nodes();
    }
    c->node_limit = 0xffffffffu;
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchCNodeRate)->Unit(benchmark::kMillisecond);

}  // namespace

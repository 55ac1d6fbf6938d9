// Two thread-A objects on two different levels at once, in two threads of one
// process: each must come to exactly what it comes to alone, one after the
// other. Each object has its own working level, reach queue, solution text
// and arena, so this test is also the one to run under ThreadSanitizer.

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/parser.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_a/thread_a.h"
#include "../support/level_blocks.h"
#include "../support/run_window.h"
#include "level_setup.h"

namespace {

using search_a::ThreadA;

// What one solve leaves behind: its status, the nodes its searches stored and its text.
struct SolveResult {
    int status;
    int64_t forward_nodes;
    int64_t placement_nodes;
    int64_t commits;
    int32_t companion_nodes;
    std::string text;

    bool operator==(const SolveResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SolveResult& r) {
    return out << "status " << r.status << " forward " << r.forward_nodes << " placement "
               << r.placement_nodes << " commits " << r.commits << " companion " << r.companion_nodes
               << " text " << r.text;
}

SolveResult solve(ThreadA& a, const board::Level& level) {
    const int status = a.solve(level);
    const search_a::IncrementalSolve& inc = a.incremental;
    return {status,
            inc.forward_nodes_total,
            inc.placement_nodes_total,
            inc.commits_total,
            a.companion.bidir_node_count,
            std::string(a.solution.solution_text, static_cast<size_t>(a.solution.solution_length))};
}

// An arena of thread A's size for one object; zero pages that cost nothing
// until touched.
class OwnArena {
  public:
    OwnArena() {
        void* p = mmap(nullptr, run::ARENA_A_SIZE, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~OwnArena() {
        if (base_ != nullptr) munmap(base_, run::ARENA_A_SIZE);
    }
    OwnArena(const OwnArena&) = delete;
    OwnArena& operator=(const OwnArena&) = delete;
    unsigned char* base() const { return base_; }

  private:
    unsigned char* base_;
};

// Parses and prepares `text` as the driver does and keeps a copy of the level.
std::unique_ptr<board::Level> prepared(const std::string& text) {
    driver::load_input_text(text.data(), text.size());
    if (!driver::open_first_level() || driver::parse_status != board::STATUS_OK) return nullptr;
    if (driver::prepare_level() != 1) return nullptr;
    return std::make_unique<board::Level>(driver::level());
}

class TwoThreadA : public ::testing::Test {
  protected:
    void SetUp() override { test_support::open_run_window(); }
    void TearDown() override { run::stop_flag.store(0); }
};

TEST_F(TwoThreadA, TwoLevelsAtOnceComeToWhatEachComesToAlone) {
    // Levels of 29 and 30 boxes that the incremental solve takes some tenths
    // of a second and a few thousand nodes to solve, committing box after box;
    // the first paired with a small level of another width.
    std::ifstream file(BX_SOURCE_DIR "/tests/fixtures/levels/many_boxes.txt");
    const std::vector<std::string> many = test_support::level_blocks(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    ASSERT_EQ(many.size(), 3u);
    const struct {
        const char* name;
        std::string first, second;
    } pairs[] = {{"many boxes and four", many[0], search_a_test::small_solvable_levels()[3]},
                 {"many boxes twice", many[1], many[2]}};
    for (const auto& pair : pairs) {
        const std::unique_ptr<board::Level> first = prepared(pair.first);
        const std::unique_ptr<board::Level> second = prepared(pair.second);
        ASSERT_TRUE(first && second) << pair.name;

        OwnArena arenas[2];
        ASSERT_TRUE(arenas[0].base() && arenas[1].base());
        std::vector<std::unique_ptr<ThreadA>> objects;
        for (int i = 0; i < 2; ++i) {
            objects.push_back(std::make_unique<ThreadA>());
            objects[i]->arena.use(arenas[i].base());
        }

        // One after the other, each object on its own level.
        const SolveResult first_alone = solve(*objects[0], *first);
        const SolveResult second_alone = solve(*objects[1], *second);
        EXPECT_EQ(first_alone.status, board::STATUS_SOLVED) << pair.name;
        EXPECT_EQ(second_alone.status, board::STATUS_SOLVED) << pair.name;

        // Both at once, the objects trading levels: nothing either leaves
        // behind may change what the other one does.
        SolveResult together[2];
        std::thread other([&] { together[1] = solve(*objects[0], *second); });
        together[0] = solve(*objects[1], *first);
        other.join();
        EXPECT_EQ(together[0], first_alone) << pair.name;
        EXPECT_EQ(together[1], second_alone) << pair.name;
    }
}

}  // namespace

// A bidirectional search that filled its store, taken on with a larger limit,
// must come to exactly what a search with that limit comes to at once: the
// continuation extra stands in for a larger store on that promise.

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/parser.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "grid_fixture.h"
#include "search_b/thread_b.h"
#include "../support/four_boxes.h"

namespace {
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;

namespace {

// Four boxes in two rooms: the backward side needs a few hundred nodes once
// the forward side hands over after PHASE nodes.
const char* const kFourBoxes = test_support::FOUR_BOXES_TWO_ROOMS;
constexpr int32_t PHASE = 20;

// The store a continuation grows into: larger than the default by far, so
// that the index moves and its entries take a node bit more.
constexpr StoreSize LARGER = store_for_limit(int64_t{2} * NODE_LIMIT);
static_assert(LARGER.entry_node_bits > DEFAULT_STORE.entry_node_bits, "the entries must change their split");

// What a search leaves: its outcome, the nodes in its store, its box moves
// (to, player, from) and the text written from them.
struct Ending {
    Outcome outcome;
    int32_t nodes;
    std::vector<int> moves;
    std::string text;
};

Ending ending(const ThreadB& b, Outcome outcome) {
    Ending e{outcome, b.node_count, {}, {}};
    for (int i = 0; i < b.box_move_count; ++i) e.moves.insert(e.moves.end(), {b.box_move_to[i], b.box_move_player[i], b.box_move_from[i]});
    if (outcome == Outcome::Solved) e.text.assign(b.solution.solution_text, static_cast<size_t>(b.solution.solution_length));
    return e;
}

// An arena with room for the larger store; only the pages used are touched.
class LargeArena {
  public:
    LargeArena() {
        void* p = mmap(nullptr, BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~LargeArena() {
        if (base_ != nullptr) munmap(base_, BYTES);
    }
    LargeArena(const LargeArena&) = delete;
    LargeArena& operator=(const LargeArena&) = delete;
    unsigned char* base() const { return base_; }
    static constexpr size_t BYTES = store_arena_bytes(LARGER);

  private:
    unsigned char* base_;
};

class Continuation : public search_b_test::ArenaTest {
  protected:
    void SetUp() override {
        allow_search();
        ASSERT_NE(arena_.base(), nullptr);
        b_ = ThreadB::create(arena_.base());
        b_->phase_switch_nodes = PHASE;
    }
    // A fresh run of the level with `limit` nodes on the default store.
    Ending run(int32_t limit) {
        const std::string text(kFourBoxes);
        EXPECT_EQ(parse_level(lv, text.data(), text.size(), 1), STATUS_OK);
        EXPECT_EQ(driver::prepare_level(), 1);
        b_->set_up_level(lv);
        b_->node_limit = limit;
        return ending(*b_, b_->run_method_b());
    }
    LargeArena arena_;
    std::unique_ptr<ThreadB> b_;
};

TEST_F(Continuation, GoesOnAsASearchWithTheLargerLimit) {
    const Ending whole = run(NODE_LIMIT);
    ASSERT_EQ(whole.outcome, Outcome::Solved);
    EXPECT_FALSE(b_->store_filled);
    // The smallest limit that the backward side meets: below it the forward
    // side is cut short, which a larger store would take on forward, so the
    // store does not count as filled.
    int32_t least = 1;
    while (least < whole.nodes && (run(least), !b_->store_filled)) ++least;
    ASSERT_LT(least + 40, whole.nodes) << "the level must leave the backward side work to cut short";
    EXPECT_GT(least, PHASE);
    const int32_t backward = whole.nodes - least;

    // Each case: the limit of thread B's search, then the limits it is taken
    // on to, the last one the default. Those before the last end full again.
    const struct {
        const char* what;
        std::vector<int32_t> limits;
    } cases[] = {
        {"one continuation", {least + backward / 2, NODE_LIMIT}},
        {"at the first backward node", {least, NODE_LIMIT}},
        {"one node short", {whole.nodes - 1, NODE_LIMIT}},
        {"three steps", {least + backward / 4, least + backward / 2, least + 3 * backward / 4, NODE_LIMIT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Ending first = run(c.limits[0]);
        ASSERT_EQ(first.outcome, Outcome::NoSolution);
        ASSERT_TRUE(b_->store_filled);
        EXPECT_EQ(first.nodes, c.limits[0]);
        // The store grows in place as the driver grows thread B's: the nodes
        // stay, the index moves to the larger region's end.
        ASSERT_TRUE(b_->enlarge_store(LARGER));
        Ending last = first;
        for (size_t i = 1; i < c.limits.size(); ++i) {
            last = ending(*b_, b_->continue_bidirectional(c.limits[i]));
            EXPECT_EQ(b_->continued_nodes, last.nodes - (i == 1 ? first.nodes : c.limits[i - 1]));
            if (i + 1 < c.limits.size()) {
                EXPECT_EQ(last.outcome, Outcome::NoSolution);
                EXPECT_TRUE(b_->store_filled);
            }
        }
        EXPECT_EQ(last.outcome, whole.outcome);
        EXPECT_EQ(last.nodes, whole.nodes);
        EXPECT_EQ(last.moves, whole.moves);
        EXPECT_EQ(last.text, whole.text);
        // Back on the default store, the next search finds it empty.
        b_->restore_store();
        EXPECT_EQ(b_->node_limit, NODE_LIMIT);
        const Ending again = run(NODE_LIMIT);
        EXPECT_EQ(again.nodes, whole.nodes);
        EXPECT_EQ(again.moves, whole.moves);
    }
}

TEST_F(Continuation, OnlyAFullStoreIsTakenOn) {
    // A solved search, and a limit that is no larger: nothing runs.
    ASSERT_EQ(run(NODE_LIMIT).outcome, Outcome::Solved);
    EXPECT_EQ(b_->continue_bidirectional(2 * NODE_LIMIT), Outcome::NoSolution);
    // Cut short on the forward side: not taken on.
    run(PHASE / 2);
    EXPECT_FALSE(b_->store_filled);
    EXPECT_EQ(b_->continue_bidirectional(NODE_LIMIT), Outcome::NoSolution);
    const Ending cut = run(run(NODE_LIMIT).nodes - 1);
    ASSERT_TRUE(b_->store_filled);
    EXPECT_EQ(b_->continue_bidirectional(cut.nodes), Outcome::NoSolution);
    EXPECT_EQ(b_->node_count, cut.nodes);
    // A store no larger than the index it would move into is refused.
    EXPECT_FALSE(b_->enlarge_store(DEFAULT_STORE));
}

}  // namespace

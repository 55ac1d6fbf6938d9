// Two thread-B objects on two different levels at once, in two threads of one
// process: each must come to exactly what it comes to alone. Nothing of
// thread B may live in a process-wide variable for that, so this test is also
// the one to run under ThreadSanitizer.

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/parser.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "grid_fixture.h"
#include "search_b/thread_b.h"

#include "../../bench/goal_room_levels.h"
#include "../support/four_boxes.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;
using search_b_test::kThreeBoxes;

namespace {

// What one run leaves behind: its outcome, the nodes it stored, its box moves
// and the solution text it wrote from them.
struct RunResult {
    Outcome outcome;
    int64_t nodes;
    std::vector<int> moves;  // to, player, from of every box move
    std::string text;
};

RunResult run_object(ThreadB& b) {
    RunResult r{b.run_method_b(), b.nodes_searched_b, {}, {}};
    for (int i = 0; i < b.box_move_count; ++i) {
        r.moves.push_back(b.box_move_to[i]);
        r.moves.push_back(b.box_move_player[i]);
        r.moves.push_back(b.box_move_from[i]);
    }
    if (r.outcome == Outcome::Solved)
        r.text.assign(b.solution.solution_text, static_cast<size_t>(b.solution.solution_length));
    return r;
}

// An arena of its own for each object, of the size the object asks for: arena
// B of the run is one region and belongs to the driver's object.
class OwnArena {
  public:
    OwnArena() {
        void* p = mmap(nullptr, ARENA_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~OwnArena() {
        if (base_ != nullptr) munmap(base_, ARENA_SIZE);
    }
    OwnArena(const OwnArena&) = delete;
    OwnArena& operator=(const OwnArena&) = delete;
    unsigned char* base() const { return base_; }

  private:
    unsigned char* base_;
};

class TwoObjects : public search_b_test::ArenaTest {
  protected:
    void SetUp() override { allow_search(); }

    // Parses and prepares `text` as the driver does, then sets `b` up from it.
    static void set_up(ThreadB& b, const char* text) {
        const std::string level(text);
        ASSERT_EQ(parse_level(lv, level.data(), level.size(), 1), STATUS_OK);
        ASSERT_EQ(driver::prepare_level(), 1);
        b.set_up_level(lv);
    }
};

// Two levels of different widths, each pair with a method of its own or the same.
struct LevelPair {
    const char* name;
    const char* first;
    const char* second;
    MethodB first_method;
    MethodB second_method;
};

const char* const kFourBoxes = test_support::FOUR_BOXES_TWO_ROOMS;

TEST_F(TwoObjects, RunningAtOnceGivesWhatEachGivesAlone) {
    const LevelPair pairs[] = {
        {"goal room and bidirectional", bench::goal_room_levels[0].text, kThreeBoxes, METHOD_GOAL_ROOM,
         METHOD_BIDIRECTIONAL},
        {"two bidirectional", kFourBoxes, kThreeBoxes, METHOD_BIDIRECTIONAL, METHOD_BIDIRECTIONAL},
        {"two goal rooms", bench::goal_room_levels[2].text, bench::goal_room_levels[0].text, METHOD_GOAL_ROOM,
         METHOD_GOAL_ROOM},
    };
    OwnArena arena_one, arena_two;
    ASSERT_NE(arena_one.base(), nullptr);
    ASSERT_NE(arena_two.base(), nullptr);
    std::unique_ptr<ThreadB> one = ThreadB::create(arena_one.base());
    std::unique_ptr<ThreadB> two = ThreadB::create(arena_two.base());

    for (const LevelPair& p : pairs) {
        SCOPED_TRACE(p.name);
        // One after the other.
        set_up(*one, p.first);
        set_up(*two, p.second);
        ASSERT_EQ(one->choose_method_b(), p.first_method);
        ASSERT_EQ(two->choose_method_b(), p.second_method);
        ASSERT_NE(one->grid.width, two->grid.width);
        const RunResult alone_one = run_object(*one);
        const RunResult alone_two = run_object(*two);
        EXPECT_EQ(alone_one.outcome, Outcome::Solved);
        EXPECT_EQ(alone_two.outcome, Outcome::Solved);
        EXPECT_GT(alone_one.nodes, 0);
        EXPECT_GT(alone_two.nodes, 0);
        EXPECT_FALSE(alone_one.moves.empty());
        EXPECT_FALSE(alone_two.moves.empty());
        EXPECT_FALSE(alone_one.text.empty());
        EXPECT_FALSE(alone_two.text.empty());

        // At once, on the same objects set up anew, as the program reuses its
        // object from level to level. The driver's level is the second one's
        // now; neither object may read it while it searches.
        set_up(*one, p.first);
        set_up(*two, p.second);
        RunResult together_one, together_two;
        std::thread first([&] { together_one = run_object(*one); });
        std::thread second([&] { together_two = run_object(*two); });
        first.join();
        second.join();

        EXPECT_EQ(together_one.outcome, alone_one.outcome);
        EXPECT_EQ(together_two.outcome, alone_two.outcome);
        EXPECT_EQ(together_one.nodes, alone_one.nodes);
        EXPECT_EQ(together_two.nodes, alone_two.nodes);
        EXPECT_EQ(together_one.moves, alone_one.moves);
        EXPECT_EQ(together_two.moves, alone_two.moves);
        EXPECT_EQ(together_one.text, alone_one.text);
        EXPECT_EQ(together_two.text, alone_two.text);
    }
}

}  // namespace

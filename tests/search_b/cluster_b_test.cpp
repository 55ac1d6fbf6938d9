#include "search_b/cluster_b.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/board_utils.h"
#include "grid_fixture.h"
#include "run/control.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"

using namespace board;
using namespace search_b;
using search_b_test::load_grid;
using search_b_test::sq;

namespace {

class ClusterB : public search_b_test::ArenaTest {
protected:
    void SetUp() override {
        allow_search();
        goal_room_mode = 0;
    }
    void TearDown() override { run::stop_flag.store(0); }
    void load(const std::vector<std::string>& rows) {
        load_grid(rows);
        reset_node_store();
    }
};

// Three boxes over a closed pocket; pushing the middle one down is the only
// push that is not frozen at once, and it opens nothing.
const std::vector<std::string> kDeadPocket = {"#######",
                                              "#     #",
                                              "##$$$##",
                                              "##   ##",
                                              "#######"};

TEST_F(ClusterB, AnswersZeroWithoutSearchingWhenNoClosedFloorTouchesTheBox) {
    load({"#######",
          "#     #",
          "#  $  #",
          "#     #",
          "#######"});
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(2, 2)), 0);
    EXPECT_EQ(generation_counter_b, 0);
}

TEST_F(ClusterB, AreaBorderedOnlyByBoxesOnGoalsIsFreeAtOnce) {
    load({"#######",
          "#     #",
          "##***##",
          "##   ##",
          "#######"});
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(1, 3)), 0);
    EXPECT_EQ(generation_counter_b, 0);
}

TEST_F(ClusterB, DeadAreaIsCachedOnTheRootOfTheTest) {
    load(kDeadPocket);
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(1, 3)), 1);
    EXPECT_EQ(generation_counter_b, 1);
    // The search stored more than its root, so the last store is not the root;
    // the verdict must still be found at the root by the next test.
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(1, 3)), 1);
    EXPECT_EQ(generation_counter_b, 1);
    reset_node_store();
    EXPECT_EQ(generation_counter_b, 0);
    for (uint32_t i = 0; i < B_CLUSTER_TABLE_SLOTS; ++i) ASSERT_EQ(cluster_table_b[i].player, 0) << i;
}

TEST_F(ClusterB, AStopRequestLeavesTheAreaUnproven) {
    load(kDeadPocket);
    run::stop_flag.store(2);
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(1, 3)), 0);
    run::stop_flag.store(0);
    EXPECT_EQ(cluster_test_b(sq(2, 3), sq(1, 3)), 1);
}

TEST_F(ClusterB, AreaBorderedByMoreThanTwelveBoxesIsSkipped) {
    // A row of boxes nobody can reach closes a pocket: dead with twelve boxes,
    // beyond the test with thirteen.
    const struct {
        int boxes;
        int answer;
    } cases[] = {{12, 1}, {13, 0}};
    for (const auto& c : cases) {
        const std::string wall(c.boxes + 4, '#');
        load({wall, wall, "##" + std::string(c.boxes, '$') + "##", "##" + std::string(c.boxes, ' ') + "##", wall,
              "#" + std::string(c.boxes + 2, ' ') + "#", wall});
        EXPECT_EQ(cluster_test_b(sq(2, 2), sq(5, 1)), c.answer) << c.boxes << " boxes";
    }
}

TEST_F(ClusterB, GoalRoomModeRefusesPushesThatFreezeABoxOnAGoal) {
    // The box can open its pocket only by going into the goal corner.
    const std::vector<std::string> rows = {"######",
                                           "#  ###",
                                           "# $.##",
                                           "## ###",
                                           "######"};
    const int answers[2] = {0, 1};
    for (int mode = 0; mode < 2; ++mode) {
        load(rows);
        goal_room_mode = mode;
        EXPECT_EQ(cluster_test_b(sq(2, 2), sq(2, 1)), answers[mode]) << "mode " << mode;
    }
}

TEST_F(ClusterB, PartnerListStopsAtTwelveLabels) {
    // Five boxes on goals close area u (rows 4-5); each has three one-square
    // pockets (up, right, left). The thirteenth partner of u, the pocket above
    // the fifth box, also touches a box off its goal that nothing can move.
    load({"#####################",
          "##################$##",
          "## ### ### ### ### ##",
          "# * # * # * # * # * #",
          "## ### ### ### ### ##",
          "#                   #",
          "#####################",
          "#                   #",
          "#####################"});
    const int t = sq(3, 2), o = sq(7, 1);
    EXPECT_EQ(cluster_test_b(t, o), 0);

    // The pair left out is dead indeed.
    int32_t labels[MAX_CELLS];
    std::memset(labels, 0, sizeof(labels));
    label_area_b(labels, o, 1);
    int32_t next = 2;
    for (int s = 0; s < cell_count; ++s) {
        if (search_map_b[s] == MAP_FREE && labels[s] == 0) label_area_b(labels, s, next++);
    }
    EXPECT_EQ(cluster_search_b(o, labels, labels[sq(4, 2)], labels[sq(2, 18)]), 1);
}

}  // namespace

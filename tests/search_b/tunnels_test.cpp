#include "search_b/thread_b.h"

#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

using namespace board;
using namespace search_b;
using search_b_test::load_grid;
using search_b_test::tb;
using search_b_test::sq;

namespace {

struct RunCase {
    const char* name;
    std::vector<std::string> rows;
    int row;
    std::vector<int> stops;  // tunnel_stop of columns 1..n of `row`
};

// Horizontal runs end at column 1 + stops.size() on a wall or an open square.
TEST(TunnelMarks, RunsKeepStopsExceptTheirReleasedSquares) {
    const RunCase cases[] = {
        {"four empty squares release the third", {"######", "#    #", "######"}, 1, {1, 1, 0, 1}},
        {"three with a goal first release the goal", {"#####", "#.  #", "#####"}, 1, {0, 1, 1}},
        {"two keep only the first", {"####", "#  #", "####"}, 1, {1, 0}},
        {"a box in the run is released", {"#####", "# $ #", "#####"}, 1, {1, 0, 1}},
        {"one square is never a stop", {"###", "# #", "###"}, 1, {0}},
    };
    for (const auto& c : cases) {
        load_grid(c.rows);
        tb().mark_tunnels_b();
        for (size_t i = 0; i < c.stops.size(); ++i)
            EXPECT_EQ(tb().tunnel_stop[sq(c.row, 1 + static_cast<int>(i))], c.stops[i]) << c.name << " col " << i + 1;
    }
}

TEST(TunnelMarks, VerticalRunOfFourReleasesItsThirdSquare) {
    load_grid({"###", "# #", "# #", "# #", "# #", "###"});
    tb().mark_tunnels_b();
    const int expected[4] = {1, 1, 0, 1};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(tb().tunnel_stop[sq(1 + r, 1)], expected[r]) << "row " << r + 1;
}

TEST(TunnelMarks, MouthWithOneCandidateGetsTheFirstReleasedSquare) {
    load_grid({"#########",
               "#   #####",
               "#       #",
               "#########"});
    tb().mark_tunnels_b();
    // Run at columns 4..7 of row 2; column 6 is released; column 3 is the mouth.
    EXPECT_EQ(tb().tunnel_stop[sq(2, 4)], 1);
    EXPECT_EQ(tb().tunnel_stop[sq(2, 6)], 0);
    EXPECT_EQ(tb().tunnel_exit[sq(2, 3)], sq(2, 6));
    int exits = 0;
    for (int s = 0; s < lv.cell_count; ++s) exits += tb().tunnel_exit[s] != 0;
    EXPECT_EQ(exits, 1);
}

TEST(TunnelMarks, MouthExitWalksPastAFullyStoppedRun) {
    // Run of two whose released square is its second; the exit is that square.
    load_grid({"#######",
               "#   ###",
               "#     #",
               "#######"});
    tb().mark_tunnels_b();
    EXPECT_EQ(tb().tunnel_exit[sq(2, 3)], sq(2, 5));
}

TEST(TunnelMarks, SingleTunnelSquareIsTheExitUnlessNoBoxCanStandThere) {
    // Column 3 of row 2 has walls above and below but is a run of one.
    load_grid({"######",
               "#  ###",
               "#   ##",
               "######"});
    tb().mark_tunnels_b();
    EXPECT_EQ(tb().tunnel_stop[sq(2, 3)], 0);
    EXPECT_EQ(tb().tunnel_exit[sq(2, 2)], sq(2, 3));
    load_grid({"######",
               "#  ###",
               "#  x##",
               "######"});
    tb().mark_tunnels_b();
    EXPECT_EQ(tb().tunnel_exit[sq(2, 2)], 0);
}

TEST(TunnelMarks, MouthWithTunnelsOnBothSidesGetsNoExit) {
    load_grid({"#########",
               "#### ####",
               "#       #",
               "#########"});
    tb().mark_tunnels_b();
    EXPECT_EQ(tb().tunnel_exit[sq(2, 4)], 0);
    EXPECT_EQ(tb().tunnel_stop[sq(2, 1)], 1);
    EXPECT_EQ(tb().tunnel_stop[sq(2, 2)], 0);
    EXPECT_EQ(tb().tunnel_stop[sq(2, 3)], 1);
}

}  // namespace

// find_final_regions on solved positions built from pictures: the goals of
// the picture carry the boxes of the solved position, its '$' squares are the
// boxes of the start position.

#include <gtest/gtest.h>

#include <string>

#include "analysis/analysis.h"
#include "board/board.h"
#include "picture.h"
#include "driver/level_file.h"

namespace {
// The level the tests load and prepare: the driver's current level.
board::Level& lv = driver::level();
}  // namespace

namespace {

void load_solved(const char* level) {
    picture::load(level);
    int goals = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        lv.search_map[s] = lv.obstacle_map[s];
        if (lv.goal_map[s]) lv.goal_squares[goals++] = s;
    }
    lv.box_count = goals;
}

std::string seeds() {
    return picture::squares_text(lv.final_region_seeds, lv.final_region_count);
}

struct RegionCase {
    const char* name;
    const char* level;
    const char* seeds;
    int stuck_flag;
};

const RegionCase kCases[] = {
    // A single area of 5 squares is taken as it is, although no box can be
    // pulled from it; the area of 4 is too small to count.
    {"lone_area_of_five_needs_no_pull", "#######\n#    ##\n#.#####\n#     #\n#######", "(3,1)", 0},
    {"areas_of_four_or_less_only", "######\n#    #\n#.####\n#  ###\n######", "", 0},
    // Both areas can clear the goal between them; the larger goes first.
    {"larger_area_first",
     "########\n#      #\n#      #\n#.######\n#      #\n#      #\n#      #\n#      #\n#      #\n########",
     "(4,1) (1,1)", 0},
    {"equal_areas_keep_their_order", "########\n#      #\n#      #\n#.######\n#      #\n#      #\n########",
     "(1,1) (4,1)", 0},
    // No box can be pulled from either area. Four boxes of the start position
    // in one of them mark it as a trap; three do not.
    {"stuck_with_four_start_boxes", "##########\n#$ $ $ $ #\n##.#.#.#.#\n#        #\n##########", "",
     1},
    {"not_stuck_with_three_start_boxes",
     "##########\n#$ $ $   #\n##.#.#.#.#\n#      $ #\n##########", "", 0},
    // From the upper area the goal between the areas is cleared first, which
    // opens the way to the other goal; from the lower area only that other
    // goal can be cleared.
    {"one_area_clears_all_goals", "########\n#      #\n#      #\n##.#####\n#     .#\n########", "(1,1)",
     0},
};

class FinalRegionsTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(FinalRegionsTest, SeedsAndFlag) {
    const RegionCase& c = GetParam();
    load_solved(c.level);
    lv.stuck_region_flag = 0;
    lv.final_region_count = 77;
    analysis::find_final_regions(lv);
    EXPECT_EQ(seeds(), c.seeds);
    EXPECT_EQ(lv.stuck_region_flag, c.stuck_flag);
}

INSTANTIATE_TEST_SUITE_P(Positions, FinalRegionsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinalRegionsFlag, IsOnlyEverSet) {
    load_solved("##########\n#$ $ $   #\n##.#.#.#.#\n#      $ #\n##########");
    lv.stuck_region_flag = 1;
    analysis::find_final_regions(lv);
    EXPECT_EQ(lv.stuck_region_flag, 1);
}

}  // namespace

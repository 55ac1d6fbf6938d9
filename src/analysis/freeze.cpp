#include "analysis/analysis.h"
#include "analysis/region_fill.h"

namespace analysis {

using namespace board;

// A box is frozen when each axis is blocked by a wall or by a box that is
// itself frozen. While a neighbour is examined this box reads as a wall, so a
// pair of boxes that hold each other is found frozen and the recursion never
// comes back to a square it is already testing.
int is_frozen(const Grid& g, int32_t* b, int s, int32_t* off_goal) {
    // Vertical axis first (k = up), then horizontal (k = right); for each, `lo`
    // is the square at s - k and `hi` the one at s + k.
    static constexpr int lo_dir[2] = {DIR_DOWN, DIR_LEFT};
    static constexpr int hi_dir[2] = {DIR_UP, DIR_RIGHT};
    for (int axis = 0; axis < 2; ++axis) {
        const int lo = neighbour_or_none(g, s, lo_dir[axis]);
        const int hi = neighbour_or_none(g, s, hi_dir[axis]);
        const int32_t a = lo < 0 ? MAP_WALL : b[lo];
        const int32_t c = hi < 0 ? MAP_WALL : b[hi];
        if (a == MAP_WALL || c == MAP_WALL) continue;
        if (a == MAP_FREE && c == MAP_FREE) return 0;
        const int32_t saved = b[s];
        b[s] = MAP_WALL;
        const bool blocked = (a == MAP_BOX && is_frozen(g, b, lo, off_goal) == 1) ||
                             (c == MAP_BOX && is_frozen(g, b, hi, off_goal) == 1);
        b[s] = saved;
        if (!blocked) return 0;
    }
    if (g.goal_map[s] == 0 && off_goal != nullptr) *off_goal = 1;
    return 1;
}

}  // namespace analysis

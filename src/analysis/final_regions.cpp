#include "analysis/analysis.h"
#include "analysis/region_fill.h"

namespace analysis {

using namespace board;

namespace {

int count_area(const Level& lv, const AreaMarks& m) {
    int size = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (m.stamp[s] == m.gen) ++size;
    }
    return size;
}

// Lifts every box that the player, starting from `seed`, can pull once;
// each lift may open the way to more. Returns the number of boxes lifted; the
// player's last area is left in `area`.
int pull_boxes_off(const Level& lv, int32_t* goal_board, AreaMarks& area, int seed) {
    int removed = 0;
    bool removed_any = true;
    do {
        removed_any = false;
        marks_new_area(area);
        area_fill(lv.grid, goal_board, area, seed);
        for (int i = 0; i < lv.box_count; ++i) {
            const int g = lv.goal_squares[i];
            if (goal_board[g] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int near = neighbour_or_none(lv.grid, g, d);
                if (!marked(area, near)) continue;
                const int far = neighbour_or_none(lv.grid, near, d);
                if (far < 0 || goal_board[far] != MAP_FREE) continue;
                goal_board[g] = MAP_FREE;
                ++removed;
                marks_new_area(area);
                area_fill(lv.grid, goal_board, area, seed);
                removed_any = true;
                break;
            }
        }
    } while (removed_any && removed < lv.box_count);
    return removed;
}

}  // namespace

void find_final_regions(Level& lv) {
    const int n = lv.cell_count;
    lv.final_region_count = 0;

    // The solved position: walls, and a box on every goal.
    int32_t goal_board[MAX_CELLS];
    for (int s = 0; s < n; ++s) goal_board[s] = lv.search_map[s] & MAP_WALL;
    for (int i = 0; i < lv.box_count; ++i) goal_board[lv.goal_squares[i]] = MAP_BOX;

    // Candidates: the free areas of 5 squares or more, by smallest square.
    AreaMarks seen, area;
    marks_reset(seen, n);
    marks_new_area(seen);
    marks_reset(area, n);
    int32_t seeds[MAX_FINAL_REGIONS];
    int32_t sizes[MAX_FINAL_REGIONS];
    int candidates = 0;
    for (int s = 0; s < n && candidates < MAX_FINAL_REGIONS; ++s) {
        if (goal_board[s] != MAP_FREE || marked(seen, s)) continue;
        area_fill(lv.grid, goal_board, seen, s);
        marks_new_area(area);
        area_fill(lv.grid, goal_board, area, s);
        const int size = count_area(lv, area);
        if (size >= 5) {
            seeds[candidates] = s;
            sizes[candidates] = size;
            ++candidates;
        }
    }
    if (candidates == 0) return;
    if (candidates == 1) {
        lv.final_region_seeds[0] = seeds[0];
        lv.final_region_count = 1;
        return;
    }

    // Keep the areas from which every box can be pulled off its goal.
    int32_t accepted_size[MAX_FINAL_REGIONS];
    for (int c = 0; c < candidates; ++c) {
        const int removed = pull_boxes_off(lv, goal_board, area, seeds[c]);
        if (removed == lv.box_count) {
            lv.final_region_seeds[lv.final_region_count] = seeds[c];
            accepted_size[lv.final_region_count] = sizes[c];
            ++lv.final_region_count;
        } else {
            // Many start boxes inside an area the player cannot clear tells
            // thread B that a goal-room plan is unlikely to work.
            int start_boxes = 0;
            for (int s = 0; s < n; ++s) {
                if (marked(area, s) && lv.obstacle_map[s] == MAP_BOX) ++start_boxes;
            }
            if (start_boxes > removed + 3) lv.stuck_region_flag = 1;
        }
        for (int i = 0; i < lv.box_count; ++i) goal_board[lv.goal_squares[i]] = MAP_BOX;
    }

    // Largest first; a selection sort with swaps, as equal sizes may trade places.
    const int count = lv.final_region_count;
    for (int i = 0; i + 1 < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j) {
            if (accepted_size[j] > accepted_size[best]) best = j;
        }
        if (best != i) {
            const int32_t s = lv.final_region_seeds[i];
            lv.final_region_seeds[i] = lv.final_region_seeds[best];
            lv.final_region_seeds[best] = s;
            const int32_t z = accepted_size[i];
            accepted_size[i] = accepted_size[best];
            accepted_size[best] = z;
        }
    }
}

}  // namespace analysis

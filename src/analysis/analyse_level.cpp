#include <cstring>

#include "analysis/analysis.h"
#include "analysis/region_fill.h"
#include "analysis/square_classes.h"
#include "board/board_utils.h"

namespace analysis {

using namespace board;

namespace {

// Ascending by key[square]; adjacent swaps only on a strictly greater key, so
// squares with equal keys keep the order they came in.
void sort_by_key(int32_t* squares, int count, const int32_t* key) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (key[squares[i]] > key[squares[i + 1]]) {
                const int32_t t = squares[i];
                squares[i] = squares[i + 1];
                squares[i + 1] = t;
                swapped = true;
            }
        }
    }
}

// Shifts one more box or goal into a per-square set: the earlier entries of a
// list end up in the higher bits.
void shift_into(const Level& lv, uint64_t* sets, const int32_t* reached) {
    for (int x = 0; x < lv.cell_count; ++x) sets[x] = (sets[x] << 1) | (reached[x] != 0 ? 1u : 0u);
}

// Boxes that the player can push at least once are lifted off the board, until
// nothing more can be lifted. The player's area is taken once per sweep.
void relax_pushes(Level& lv, int player, int box_total, AreaMarks& area) {
    bool changed = true;
    while (changed) {
        changed = false;
        marks_new_area(area);
        area_fill(lv.grid, lv.search_map, area, player);
        for (int i = 0; i < box_total; ++i) {
            const int b = lv.box_squares[i];
            if (lv.search_map[b] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int behind = neighbour_or_none(lv.grid, b, (d + 2) & 3);
                const int ahead = neighbour_or_none(lv.grid, b, d);
                if (marked(area, behind) && ahead >= 0 && lv.search_map[ahead] == MAP_FREE) {
                    lv.search_map[b] = MAP_FREE;
                    changed = true;
                    break;
                }
            }
        }
    }
}

// With a box on every goal, a box that could be pulled off once is lifted,
// until nothing more can be lifted. No player area is consulted.
void relax_pulls(Level& lv, int goal_total) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < goal_total; ++i) {
            const int g = lv.goal_squares[i];
            if (lv.search_map[g] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int near = neighbour_or_none(lv.grid, g, (d + 2) & 3);
                const int far = near < 0 ? -1 : neighbour_or_none(lv.grid, near, (d + 2) & 3);
                if (far >= 0 && lv.search_map[near] == MAP_FREE && lv.search_map[far] == MAP_FREE) {
                    lv.search_map[g] = MAP_FREE;
                    changed = true;
                    break;
                }
            }
        }
    }
}

// Floor squares with a single way in, neither goal nor box, are walled up.
// When the player stands in such a square and the way out is free, the player
// steps out first; the same sweep may carry the player further.
int fill_dead_ends(Level& lv, int player) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int s = 0; s < lv.cell_count; ++s) {
            if (lv.search_map[s] != MAP_FREE || lv.goal_map[s] != 0) continue;
            int found = 0, exit = -1;
            for (int d = 0; d < 4 && found < 2; ++d) {
                const int t = neighbour_or_none(lv.grid, s, d);
                if (t >= 0 && lv.search_map[t] != MAP_WALL) {
                    if (++found == 1) exit = t;
                }
            }
            if (found != 1) continue;
            if (s == player) {
                if (lv.search_map[exit] != MAP_FREE) continue;
                player = exit;
            }
            lv.search_map[s] = MAP_WALL;
            changed = true;
        }
    }
    return player;
}

// Boxes sorted by how far they are from the goals (goals with walls around,
// which are usually filled late, weigh more), then goals by how far they are
// from the boxes.
void order_boxes_and_goals(Level& lv, int32_t* dist, int32_t* key) {
    const int count = lv.box_count;
    std::memset(key, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    for (int i = 0; i < count; ++i) {
        const int g = lv.goal_squares[i];
        int weight = 1;
        for (int d = 0; d < 4; ++d) {
            if (value_towards(lv.grid, lv.search_map, g, d) == MAP_WALL) ++weight;
        }
        distance_fill(lv.grid, lv.search_map, dist, g);
        for (int j = 0; j < count; ++j) key[lv.box_squares[j]] += weight * dist[lv.box_squares[j]];
    }
    sort_by_key(lv.box_squares, count, key);

    for (int i = 0; i < count; ++i) key[lv.goal_squares[i]] = 0;
    for (int j = 0; j < count; ++j) {
        distance_fill(lv.grid, lv.search_map, dist, lv.box_squares[j]);
        for (int i = 0; i < count; ++i) key[lv.goal_squares[i]] += dist[lv.goal_squares[i]];
    }
    sort_by_key(lv.goal_squares, count, key);
}

// For every goal, the squares from which a lone box can be pushed onto it:
// pulls from the goal with the player in each separate area beside it.
void build_goal_sets(Level& lv, ReachQueue& q, int32_t* reached, int32_t* any, AreaMarks& visited) {
    const int n = lv.cell_count;
    std::memset(lv.square_goal_mask, 0, sizeof(uint64_t) * static_cast<size_t>(n));
    for (int i = 0; i < lv.box_count; ++i) {
        const int g = lv.goal_squares[i];
        lv.search_map[g] = MAP_BOX;
        marks_new_area(visited);
        std::memset(any, 0, sizeof(int32_t) * static_cast<size_t>(n));
        for (int d = 0; d < 4; ++d) {
            const int f = neighbour_or_none(lv.grid, g, d);
            if (f < 0 || lv.search_map[f] != MAP_FREE || marked(visited, f)) continue;
            area_fill(lv.grid, lv.search_map, visited, f);
            pull_reach(lv.grid, q, lv.search_map, reached, g, f);
            for (int x = 0; x < n; ++x) any[x] |= reached[x];
        }
        lv.search_map[g] = MAP_FREE;
        shift_into(lv, lv.square_goal_mask, any);
    }
}

// For every box, the squares it can be pushed to alone from its start square.
void build_box_sets(Level& lv, ReachQueue& q, int32_t* reached) {
    std::memset(lv.square_box_mask, 0, sizeof(uint64_t) * static_cast<size_t>(lv.cell_count));
    for (int j = 0; j < lv.box_count; ++j) {
        const int b = lv.box_squares[j];
        lv.search_map[b] = MAP_BOX;
        push_reach(lv.grid, q, lv.search_map, reached, b, lv.start_player_norm);
        lv.search_map[b] = MAP_FREE;
        shift_into(lv, lv.square_box_mask, reached);
    }
}

// A square is kept for the searches only when some box can reach it and some
// goal can be reached from it; then every goal must find a box and every box
// a goal among what is left.
int sets_matchable(Level& lv) {
    const int count = lv.box_count;
    for (int x = 0; x < lv.cell_count; ++x) {
        if (lv.square_goal_mask[x] == 0 || lv.square_box_mask[x] == 0) {
            lv.square_goal_mask[x] = 0;
            lv.square_box_mask[x] = 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            lv.match_matrix[i][j] =
                static_cast<int32_t>((lv.square_goal_mask[lv.box_squares[j]] >> (count - 1 - i)) & 1u);
        }
    }
    if (matching_feasible(lv.match_matrix, count, 1) == 0) return 0;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            lv.match_matrix[i][j] =
                static_cast<int32_t>((lv.square_box_mask[lv.goal_squares[i]] >> (count - 1 - j)) & 1u);
        }
    }
    return matching_feasible(lv.match_matrix, count, 1) == 0 ? 0 : 1;
}

}  // namespace

int analyse_level(Level& lv, ReachQueue& q, const int32_t* map, int player) {
    const int n = lv.cell_count;
    AreaMarks area;
    marks_reset(area, n);

    // Copy the position and list its boxes and goals in square order. A
    // position is solved when the running counts of boxes and goals never
    // differ, i.e. every box stands on a goal.
    std::memcpy(lv.search_map, map, sizeof(int32_t) * static_cast<size_t>(n));
    int boxes = 0, goals = 0;
    bool differed = false;
    for (int s = 0; s < n; ++s) {
        if (lv.search_map[s] == MAP_WALL) continue;
        if (lv.search_map[s] == MAP_BOX) {
            if (boxes < MAX_BOXES) lv.box_squares[boxes] = s;
            ++boxes;
        }
        if (lv.goal_map[s] == 1) {
            if (goals < MAX_BOXES) lv.goal_squares[goals] = s;
            ++goals;
        }
        if (boxes != goals) differed = true;
    }
    if (!differed && lv.starts_solved == 0) {
        lv.box_count = 0;
        return 8;
    }
    if (boxes > MAX_BOXES || goals > MAX_BOXES) {  // lists would not fit
        lv.box_count = 0;
        return 0;
    }
    lv.box_count = boxes;

    // Boxes that can never move must already stand on goals; they become walls.
    relax_pushes(lv, player, boxes, area);
    for (int i = 0; i < boxes; ++i) {
        const int b = lv.box_squares[i];
        if (lv.search_map[b] != MAP_BOX) continue;
        if (lv.goal_map[b] == 0) return 0;
        lv.search_map[b] = MAP_WALL;
    }

    // Goals from which no box can ever be pulled must be filled already by
    // their own box; those become walls too.
    for (int i = 0; i < goals; ++i) {
        if (lv.search_map[lv.goal_squares[i]] != MAP_WALL) lv.search_map[lv.goal_squares[i]] = MAP_BOX;
    }
    relax_pulls(lv, goals);
    for (int i = 0; i < goals; ++i) {
        const int g = lv.goal_squares[i];
        if (lv.search_map[g] != MAP_BOX) continue;
        if (map[g] != MAP_BOX) return 0;
        lv.search_map[g] = MAP_WALL;
    }

    // What the player can never reach is wall; then the boxes go back.
    marks_new_area(area);
    area_fill(lv.grid, lv.search_map, area, player);
    for (int s = 0; s < n; ++s) {
        if (!marked(area, s)) lv.search_map[s] = MAP_WALL;
    }
    for (int i = 0; i < boxes; ++i) {
        if (lv.search_map[lv.box_squares[i]] != MAP_WALL) lv.search_map[lv.box_squares[i]] = MAP_BOX;
    }

    player = fill_dead_ends(lv, player);
    marks_new_area(area);
    lv.start_player_norm = area_fill(lv.grid, lv.search_map, area, player);

    // Fresh lists of what is still in play; the board keeps only walls.
    boxes = 0;
    goals = 0;
    for (int s = 0; s < n; ++s) {
        if (lv.search_map[s] == MAP_WALL) continue;
        if (lv.search_map[s] == MAP_BOX) lv.box_squares[boxes++] = s;
        if (lv.goal_map[s] == 1) lv.goal_squares[goals++] = s;
        lv.search_map[s] = MAP_FREE;
    }
    lv.box_count = boxes;
    if (boxes != goals) return 0;

    int32_t dist[MAX_CELLS];
    int32_t work[MAX_CELLS];
    int32_t reached[MAX_CELLS];
    order_boxes_and_goals(lv, dist, work);
    build_goal_sets(lv, q, reached, work, area);
    build_box_sets(lv, q, reached);
    if (sets_matchable(lv) == 0) return 0;

    mark_gates(lv);
    for (int j = 0; j < lv.box_count; ++j) lv.search_map[lv.box_squares[j]] = MAP_BOX;
    mark_tunnels(lv);
    return 1;
}

}  // namespace analysis

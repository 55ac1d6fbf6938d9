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
void shift_into(uint64_t* sets, const int32_t* reached) {
    for (int x = 0; x < cell_count; ++x) sets[x] = (sets[x] << 1) | (reached[x] != 0 ? 1u : 0u);
}

// Boxes that the player can push at least once are lifted off the board, until
// nothing more can be lifted. The player's area is taken once per sweep.
void relax_pushes(int player, int box_total, AreaMarks& area) {
    bool changed = true;
    while (changed) {
        changed = false;
        marks_new_area(area);
        area_fill(search_map, area, player);
        for (int i = 0; i < box_total; ++i) {
            const int b = box_squares[i];
            if (search_map[b] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int behind = neighbour_or_none(b, (d + 2) & 3);
                const int ahead = neighbour_or_none(b, d);
                if (marked(area, behind) && ahead >= 0 && search_map[ahead] == MAP_FREE) {
                    search_map[b] = MAP_FREE;
                    changed = true;
                    break;
                }
            }
        }
    }
}

// With a box on every goal, a box that could be pulled off once is lifted,
// until nothing more can be lifted. No player area is consulted.
void relax_pulls(int goal_total) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < goal_total; ++i) {
            const int g = goal_squares[i];
            if (search_map[g] != MAP_BOX) continue;
            for (int d = 0; d < 4; ++d) {
                const int near = neighbour_or_none(g, (d + 2) & 3);
                const int far = near < 0 ? -1 : neighbour_or_none(near, (d + 2) & 3);
                if (far >= 0 && search_map[near] == MAP_FREE && search_map[far] == MAP_FREE) {
                    search_map[g] = MAP_FREE;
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
int fill_dead_ends(int player) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (int s = 0; s < cell_count; ++s) {
            if (search_map[s] != MAP_FREE || goal_map[s] != 0) continue;
            int found = 0, exit = -1;
            for (int d = 0; d < 4 && found < 2; ++d) {
                const int t = neighbour_or_none(s, d);
                if (t >= 0 && search_map[t] != MAP_WALL) {
                    if (++found == 1) exit = t;
                }
            }
            if (found != 1) continue;
            if (s == player) {
                if (search_map[exit] != MAP_FREE) continue;
                player = exit;
            }
            search_map[s] = MAP_WALL;
            changed = true;
        }
    }
    return player;
}

// Boxes sorted by how far they are from the goals (goals with walls around,
// which are usually filled late, weigh more), then goals by how far they are
// from the boxes.
void order_boxes_and_goals(int32_t* dist, int32_t* key) {
    const int count = box_count;
    std::memset(key, 0, sizeof(int32_t) * static_cast<size_t>(cell_count));
    for (int i = 0; i < count; ++i) {
        const int g = goal_squares[i];
        int weight = 1;
        for (int d = 0; d < 4; ++d) {
            if (value_towards(search_map, g, d) == MAP_WALL) ++weight;
        }
        distance_fill(search_map, dist, g);
        for (int j = 0; j < count; ++j) key[box_squares[j]] += weight * dist[box_squares[j]];
    }
    sort_by_key(box_squares, count, key);

    for (int i = 0; i < count; ++i) key[goal_squares[i]] = 0;
    for (int j = 0; j < count; ++j) {
        distance_fill(search_map, dist, box_squares[j]);
        for (int i = 0; i < count; ++i) key[goal_squares[i]] += dist[goal_squares[i]];
    }
    sort_by_key(goal_squares, count, key);
}

// For every goal, the squares from which a lone box can be pushed onto it:
// pulls from the goal with the player in each separate area beside it.
void build_goal_sets(int32_t* reached, int32_t* any, AreaMarks& visited) {
    const int n = cell_count;
    std::memset(square_goal_mask, 0, sizeof(uint64_t) * static_cast<size_t>(n));
    for (int i = 0; i < box_count; ++i) {
        const int g = goal_squares[i];
        search_map[g] = MAP_BOX;
        marks_new_area(visited);
        std::memset(any, 0, sizeof(int32_t) * static_cast<size_t>(n));
        for (int d = 0; d < 4; ++d) {
            const int f = neighbour_or_none(g, d);
            if (f < 0 || search_map[f] != MAP_FREE || marked(visited, f)) continue;
            area_fill(search_map, visited, f);
            pull_reach(search_map, reached, g, f);
            for (int x = 0; x < n; ++x) any[x] |= reached[x];
        }
        search_map[g] = MAP_FREE;
        shift_into(square_goal_mask, any);
    }
}

// For every box, the squares it can be pushed to alone from its start square.
void build_box_sets(int32_t* reached) {
    std::memset(square_box_mask, 0, sizeof(uint64_t) * static_cast<size_t>(cell_count));
    for (int j = 0; j < box_count; ++j) {
        const int b = box_squares[j];
        search_map[b] = MAP_BOX;
        push_reach(search_map, reached, b, start_player_norm);
        search_map[b] = MAP_FREE;
        shift_into(square_box_mask, reached);
    }
}

// A square is kept for the searches only when some box can reach it and some
// goal can be reached from it; then every goal must find a box and every box
// a goal among what is left.
int sets_matchable() {
    const int count = box_count;
    for (int x = 0; x < cell_count; ++x) {
        if (square_goal_mask[x] == 0 || square_box_mask[x] == 0) {
            square_goal_mask[x] = 0;
            square_box_mask[x] = 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            match_matrix[i][j] =
                static_cast<int32_t>((square_goal_mask[box_squares[j]] >> (count - 1 - i)) & 1u);
        }
    }
    if (matching_feasible(match_matrix, count, 1) == 0) return 0;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            match_matrix[i][j] =
                static_cast<int32_t>((square_box_mask[goal_squares[i]] >> (count - 1 - j)) & 1u);
        }
    }
    return matching_feasible(match_matrix, count, 1) == 0 ? 0 : 1;
}

}  // namespace

int analyse_level(const int32_t* map, int player) {
    const int n = cell_count;
    AreaMarks area;
    marks_reset(area);

    // Copy the position and list its boxes and goals in square order. A
    // position is solved when the running counts of boxes and goals never
    // differ, i.e. every box stands on a goal.
    std::memcpy(search_map, map, sizeof(int32_t) * static_cast<size_t>(n));
    int boxes = 0, goals = 0;
    bool differed = false;
    for (int s = 0; s < n; ++s) {
        if (search_map[s] == MAP_WALL) continue;
        if (search_map[s] == MAP_BOX) {
            if (boxes < MAX_BOXES) box_squares[boxes] = s;
            ++boxes;
        }
        if (goal_map[s] == 1) {
            if (goals < MAX_BOXES) goal_squares[goals] = s;
            ++goals;
        }
        if (boxes != goals) differed = true;
    }
    if (!differed && starts_solved == 0) {
        box_count = 0;
        return 8;
    }
    if (boxes > MAX_BOXES || goals > MAX_BOXES) {  // lists would not fit
        box_count = 0;
        return 0;
    }
    box_count = boxes;

    // Boxes that can never move must already stand on goals; they become walls.
    relax_pushes(player, boxes, area);
    for (int i = 0; i < boxes; ++i) {
        const int b = box_squares[i];
        if (search_map[b] != MAP_BOX) continue;
        if (goal_map[b] == 0) return 0;
        search_map[b] = MAP_WALL;
    }

    // Goals from which no box can ever be pulled must be filled already by
    // their own box; those become walls too.
    for (int i = 0; i < goals; ++i) {
        if (search_map[goal_squares[i]] != MAP_WALL) search_map[goal_squares[i]] = MAP_BOX;
    }
    relax_pulls(goals);
    for (int i = 0; i < goals; ++i) {
        const int g = goal_squares[i];
        if (search_map[g] != MAP_BOX) continue;
        if (map[g] != MAP_BOX) return 0;
        search_map[g] = MAP_WALL;
    }

    // What the player can never reach is wall; then the boxes go back.
    marks_new_area(area);
    area_fill(search_map, area, player);
    for (int s = 0; s < n; ++s) {
        if (!marked(area, s)) search_map[s] = MAP_WALL;
    }
    for (int i = 0; i < boxes; ++i) {
        if (search_map[box_squares[i]] != MAP_WALL) search_map[box_squares[i]] = MAP_BOX;
    }

    player = fill_dead_ends(player);
    marks_new_area(area);
    start_player_norm = area_fill(search_map, area, player);

    // Fresh lists of what is still in play; the board keeps only walls.
    boxes = 0;
    goals = 0;
    for (int s = 0; s < n; ++s) {
        if (search_map[s] == MAP_WALL) continue;
        if (search_map[s] == MAP_BOX) box_squares[boxes++] = s;
        if (goal_map[s] == 1) goal_squares[goals++] = s;
        search_map[s] = MAP_FREE;
    }
    box_count = boxes;
    if (boxes != goals) return 0;

    int32_t dist[MAX_CELLS];
    int32_t work[MAX_CELLS];
    int32_t reached[MAX_CELLS];
    order_boxes_and_goals(dist, work);
    build_goal_sets(reached, work, area);
    build_box_sets(reached);
    if (sets_matchable() == 0) return 0;

    mark_gates();
    for (int j = 0; j < box_count; ++j) search_map[box_squares[j]] = MAP_BOX;
    mark_tunnels();
    return 1;
}

}  // namespace analysis

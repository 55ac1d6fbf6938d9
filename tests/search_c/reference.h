#pragma once
// Independent references for search C's tests: a breadth-first search over
// every push of a small level (no pruning, no bound, no analysis tables) and
// the lone-box push distances found forwards, each written as plainly as
// possible so that it can be trusted by reading.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "board/board.h"

namespace search_c_test {

// A position: the sorted box squares and the smallest square of the player's area.
using Position = std::pair<std::vector<int>, int>;

// The player's area on `map` (walls 8, boxes 2) from `start`, as a sorted set.
inline std::set<int> player_area(const board::Level& lv, const std::vector<int32_t>& map, int start) {
    std::set<int> seen{start};
    std::vector<int> todo{start};
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (int d = 0; d < 4; ++d) {
            const int n = s + lv.dir_offset[d];
            if (n < 0 || n >= lv.cell_count || map[n] != board::MAP_FREE || seen.count(n)) continue;
            seen.insert(n);
            todo.push_back(n);
        }
    }
    return seen;
}

// Fewest pushes that solve the level as parsed (obstacle_map, player_square,
// goal_map), or -1 when no sequence of pushes solves it.
inline int fewest_pushes(const board::Level& lv) {
    std::vector<int32_t> walls(lv.obstacle_map, lv.obstacle_map + lv.cell_count);
    std::vector<int> start_boxes;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (walls[s] == board::MAP_BOX) {
            start_boxes.push_back(s);
            walls[s] = board::MAP_FREE;
        }
    }
    auto solved = [&](const std::vector<int>& boxes) {
        for (int b : boxes)
            if (lv.goal_map[b] == 0) return false;
        return true;
    };
    auto board_of = [&](const std::vector<int>& boxes) {
        std::vector<int32_t> map = walls;
        for (int b : boxes) map[b] = board::MAP_BOX;
        return map;
    };
    const std::set<int> start_area = player_area(lv, board_of(start_boxes), lv.player_square);
    std::map<Position, int> depth;
    std::deque<Position> queue;
    const Position start{start_boxes, *start_area.begin()};
    depth[start] = 0;
    queue.push_back(start);
    while (!queue.empty()) {
        const Position at = queue.front();
        queue.pop_front();
        if (solved(at.first)) return depth[at];
        const std::vector<int32_t> map = board_of(at.first);
        const std::set<int> area = player_area(lv, map, at.second);
        for (size_t i = 0; i < at.first.size(); ++i) {
            const int s = at.first[i];
            for (int d = 0; d < 4; ++d) {
                const int p = s - lv.dir_offset[d], t = s + lv.dir_offset[d];
                if (!area.count(p) || map[t] != board::MAP_FREE) continue;
                std::vector<int> boxes = at.first;
                boxes[i] = t;
                std::sort(boxes.begin(), boxes.end());
                const std::set<int> next_area = player_area(lv, board_of(boxes), s);
                const Position next{boxes, *next_area.begin()};
                if (depth.count(next)) continue;
                depth[next] = depth[at] + 1;
                queue.push_back(next);
            }
        }
    }
    return -1;
}

// Fewest pushes of a lone box from `from` to `to` on `walls` (walls 8, else
// free), the player starting anywhere it likes: a breadth-first search
// forwards over (box, player) with the walks free. -1 when it cannot be done.
inline int lone_box_pushes(const board::Level& lv, const int32_t* walls, int from, int to) {
    if (from == to) return 0;
    const int cells = lv.cell_count;
    std::vector<int> dist(static_cast<size_t>(cells) * cells, -1);
    std::deque<std::pair<int, int>> queue;  // (box, player)
    std::vector<int32_t> map(walls, walls + cells);
    map[from] = board::MAP_BOX;
    // Any side of the box may be where the player starts.
    for (int p = 0; p < cells; ++p) {
        if (map[p] != board::MAP_FREE) continue;
        dist[static_cast<size_t>(from) * cells + p] = 0;
        queue.push_back({from, p});
    }
    // Walks cost nothing, pushes one: a double-ended queue keeps the states
    // in order of their distance, and a state may be improved once.
    while (!queue.empty()) {
        const auto [b, p] = queue.front();
        queue.pop_front();
        const int k = dist[static_cast<size_t>(b) * cells + p];
        if (b == to) return k;
        for (int d = 0; d < 4; ++d) {
            const int n = p + lv.dir_offset[d];
            if (n < 0 || n >= cells || walls[n] == board::MAP_WALL) continue;
            if (n == b) {
                const int t = b + lv.dir_offset[d];
                if (t < 0 || t >= cells || walls[t] == board::MAP_WALL) continue;
                int& e = dist[static_cast<size_t>(t) * cells + b];
                if (e >= 0 && e <= k + 1) continue;
                e = k + 1;
                queue.push_back({t, b});
            } else {
                int& e = dist[static_cast<size_t>(b) * cells + n];
                if (e >= 0 && e <= k) continue;
                e = k;
                queue.push_front({b, n});
            }
        }
    }
    return -1;
}

}  // namespace search_c_test

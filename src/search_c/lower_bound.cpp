#include "search_c/lower_bound.h"

#include <climits>

#include "run/control.h"

namespace search_c {

using namespace board;

namespace {

// Marks the player's area from `start` over the free squares of `walls` with
// `blocked` (the box) taken as a wall; returns the stamp the area carries.
int32_t fill_area(PushDistances& pd, const Grid& g, const int32_t* walls, int start, int blocked) {
    const int32_t stamp = ++pd.stamp;
    int head = 0, tail = 0;
    pd.fill_stamp[start] = stamp;
    pd.fill_queue[tail++] = start;
    while (head < tail) {
        const int s = pd.fill_queue[head++];
        for (int d = 0; d < 4; ++d) {
            const int n = s + g.dir_offset[d];
            if (n == blocked || walls[n] != MAP_FREE || pd.fill_stamp[n] == stamp) continue;
            pd.fill_stamp[n] = stamp;
            pd.fill_queue[tail++] = n;
        }
    }
    return stamp;
}

// Gives every side of the box on q that the player on side d reaches the
// distance k, unless it has one, and queues those states.
void enter_sides(PushDistances& pd, const Grid& g, const int32_t* walls, int q, int d, uint16_t k, int* tail) {
    const int32_t stamp = fill_area(pd, g, walls, q + g.dir_offset[d], q);
    for (int e = 0; e < 4; ++e) {
        const int side = q + g.dir_offset[e];
        if (pd.fill_stamp[side] != stamp || pd.state_distance[q][e] != NO_DISTANCE) continue;
        pd.state_distance[q][e] = k;
        pd.queue[(*tail)++] = q * 4 + e;
    }
}

}  // namespace

bool compute_push_distances(PushDistances& pd, const Grid& g, const int32_t* walls, const int32_t* goals,
                            int count) {
    pd.goal_count = count;
    for (int s = 0; s < g.cells; ++s) {
        pd.nearest[s] = NO_DISTANCE;
        pd.fill_stamp[s] = 0;
    }
    pd.stamp = 0;
    for (int i = 0; i < count; ++i) {
        if (run::must_stop_at_deadline()) return false;
        const int goal = goals[i];
        for (int s = 0; s < g.cells; ++s)
            for (int d = 0; d < 4; ++d) pd.state_distance[s][d] = NO_DISTANCE;
        // Backwards from the goal: every pull of the box is a push undone, so
        // the pulls needed to bring the box to a state are the pushes that
        // bring it from that state to the goal.
        int head = 0, tail = 0;
        for (int d = 0; d < 4; ++d) {
            const int side = goal + g.dir_offset[d];
            if (walls[side] == MAP_FREE && pd.state_distance[goal][d] == NO_DISTANCE)
                enter_sides(pd, g, walls, goal, d, 0, &tail);
        }
        while (head < tail) {
            const int state = pd.queue[head++];
            const int q = state / 4, d = state % 4;
            // The player on side d backs away one square and drags the box onto its square.
            const int r = q + g.dir_offset[d];
            const int behind = r + g.dir_offset[d];
            if (walls[behind] != MAP_FREE) continue;
            if (pd.state_distance[r][d] != NO_DISTANCE) continue;
            enter_sides(pd, g, walls, r, d, static_cast<uint16_t>(pd.state_distance[q][d] + 1), &tail);
        }
        for (int s = 0; s < g.cells; ++s) {
            uint16_t best = NO_DISTANCE;
            for (int d = 0; d < 4; ++d)
                if (pd.state_distance[s][d] < best) best = pd.state_distance[s][d];
            if (s == goal) best = 0;
            pd.to_goal[i][s] = best;
            for (int d = 0; d < 4; ++d) pd.side_to_goal[i][s][d] = s == goal ? 0 : pd.state_distance[s][d];
            if (best < pd.nearest[s]) pd.nearest[s] = best;
        }
    }
    return true;
}

namespace {

// One augmenting path for row i (the shortest, in reduced costs): every
// potential stays feasible and the path's edges become the matching's.
void augment(Assignment& a, int i) {
    const int n = a.n;
    a.row_of[0] = i;
    int j0 = 0;
    for (int j = 0; j <= n; ++j) {
        a.min_slack[j] = INT32_MAX;
        a.used[j] = 0;
    }
    do {
        a.used[j0] = 1;
        const int i0 = a.row_of[j0];
        int32_t delta = INT32_MAX;
        int j1 = 0;
        for (int j = 1; j <= n; ++j) {
            if (a.used[j]) continue;
            const int32_t slack = a.cost[i0][j] - a.u[i0] - a.v[j];
            if (slack < a.min_slack[j]) {
                a.min_slack[j] = slack;
                a.way[j] = j0;
            }
            if (a.min_slack[j] < delta) {
                delta = a.min_slack[j];
                j1 = j;
            }
        }
        for (int j = 0; j <= n; ++j) {
            if (a.used[j]) {
                a.u[a.row_of[j]] += delta;
                a.v[j] -= delta;
            } else {
                a.min_slack[j] -= delta;
            }
        }
        j0 = j1;
    } while (a.row_of[j0] != 0);
    do {
        const int j1 = a.way[j0];
        a.row_of[j0] = a.row_of[j1];
        j0 = j1;
    } while (j0 != 0);
}

}  // namespace

int32_t assignment_total(const Assignment& a) {
    int32_t total = 0;
    for (int j = 1; j <= a.n; ++j) total += a.cost[a.row_of[j]][j];
    return total;
}

int32_t assign_all(Assignment& a) {
    for (int j = 0; j <= a.n; ++j) {
        a.u[j] = 0;
        a.v[j] = 0;
        a.row_of[j] = 0;
    }
    // Costs are never negative, so zero potentials are feasible to start with.
    for (int i = 1; i <= a.n; ++i) augment(a, i);
    return assignment_total(a);
}

int32_t reassign_row(Assignment& a, int i) {
    for (int j = 1; j <= a.n; ++j) {
        if (a.row_of[j] == i) {
            a.row_of[j] = 0;
            break;
        }
    }
    // The row's new potential is the largest that keeps its reduced costs
    // non-negative; the other rows' potentials still hold as they were.
    int32_t lowest = INT32_MAX;
    for (int j = 1; j <= a.n; ++j) {
        const int32_t r = a.cost[i][j] - a.v[j];
        if (r < lowest) lowest = r;
    }
    a.u[i] = lowest;
    augment(a, i);
    return assignment_total(a);
}

}  // namespace search_c

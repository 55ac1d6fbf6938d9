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
// potential stays feasible and the path's edges become the matching's. A
// Dijkstra over the columns: min_slack[j] is the shortest distance found to
// column j so far, and only the columns not yet reached are scanned (their
// list `open`, kept by swapping the one reached to the end). The potentials
// change once, at the end: each column reached at distance d, and its row,
// move by the sink's distance less d, which is what the method's step by
// step updates add up to.
void augment(Assignment& a, int i) {
    const int n = a.n;
    int32_t* const open = a.open;
    int32_t* const reached = a.reached;
    for (int j = 1; j <= n; ++j) {
        a.min_slack[j] = INT32_MAX;
        open[j - 1] = j;
    }
    a.row_of[0] = i;
    int left = n, count = 0;
    int j0 = 0;
    int32_t dist = 0;  // distance of column j0
    a.min_slack[0] = 0;
    for (;;) {
        reached[count++] = j0;
        const int i0 = a.row_of[j0];
        const int32_t* const row = a.cost[i0];
        const int32_t base = dist - a.u[i0];
        int32_t best = INT32_MAX;
        int at = 0;
        for (int k = 0; k < left; ++k) {
            const int j = open[k];
            const int32_t d = row[j] - a.v[j] + base;
            if (d < a.min_slack[j]) {
                a.min_slack[j] = d;
                a.way[j] = j0;
            }
            if (a.min_slack[j] < best) {
                best = a.min_slack[j];
                at = k;
            }
        }
        const int j1 = open[at];
        open[at] = open[--left];
        dist = best;
        j0 = j1;
        if (a.row_of[j0] == 0) break;
    }
    for (int k = 0; k < count; ++k) {
        const int j = reached[k];
        const int32_t shift = dist - a.min_slack[j];
        a.u[a.row_of[j]] += shift;
        a.v[j] -= shift;
    }
    do {
        const int j1 = a.way[j0];
        a.row_of[j0] = a.row_of[j1];
        j0 = j1;
    } while (j0 != 0);
}

// Every row not yet taken takes the first free column tight under the
// potentials (reduced cost 0); the rows left over are augmented. The total.
int32_t match_tight_then_augment(Assignment& a) {
    const int n = a.n;
    int unmatched = 0;
    for (int i = 1; i <= n; ++i) {
        if (a.taken[i]) continue;
        const int32_t* const row = a.cost[i];
        int j = 1;
        while (j <= n && (a.row_of[j] != 0 || row[j] - a.u[i] - a.v[j] != 0)) ++j;
        if (j <= n)
            a.row_of[j] = i;
        else
            a.pending[unmatched++] = i;
    }
    for (int k = 0; k < unmatched; ++k) augment(a, a.pending[k]);
    return assignment_total(a);
}

}  // namespace

int32_t assignment_total(const Assignment& a) {
    int32_t total = 0;
    for (int j = 1; j <= a.n; ++j) total += a.cost[a.row_of[j]][j];
    return total;
}

int32_t assign_all(Assignment& a) {
    const int n = a.n;
    // A start that leaves few rows to augment: each column's potential is its
    // cheapest cost (feasible with rows at zero, and every column's cheapest
    // edge tight), and each row takes a tight column no other row took. Any
    // optimal start gives the same total: the optimum's cost is unique.
    a.u[0] = 0;
    a.v[0] = 0;
    a.row_of[0] = 0;
    for (int j = 1; j <= n; ++j) {
        int32_t lowest = a.cost[1][j];
        for (int i = 2; i <= n; ++i)
            if (a.cost[i][j] < lowest) lowest = a.cost[i][j];
        a.v[j] = lowest;
        a.row_of[j] = 0;
    }
    for (int i = 1; i <= n; ++i) {
        a.u[i] = 0;
        a.taken[i] = 0;
    }
    return match_tight_then_augment(a);
}

int32_t assign_from(Assignment& a, const int32_t* hint) {
    const int n = a.n;
    // Any column potentials are a start: each row's potential is then the
    // largest its reduced costs allow. Shifted so that the highest is zero
    // and held above a floor, so that potentials carried from solve to solve
    // never grow without end (an optimal dual's columns lie within one
    // impossible cost of each other, so the floor seldom binds).
    int32_t top = a.v[1];
    for (int j = 2; j <= n; ++j)
        if (a.v[j] > top) top = a.v[j];
    for (int j = 1; j <= n; ++j) {
        const int32_t v = a.v[j] - top;
        a.v[j] = v < -2 * ASSIGN_INFINITY ? -2 * ASSIGN_INFINITY : v;
        a.row_of[j] = 0;
    }
    a.u[0] = 0;
    a.v[0] = 0;
    a.row_of[0] = 0;
    uint8_t* const taken = a.taken;
    for (int i = 1; i <= n; ++i) {
        const int32_t* const row = a.cost[i];
        int32_t lowest = row[1] - a.v[1];
        for (int j = 2; j <= n; ++j)
            if (row[j] - a.v[j] < lowest) lowest = row[j] - a.v[j];
        a.u[i] = lowest;
        taken[i] = 0;
    }
    // The hinted pairs where they are tight, then any tight column left.
    for (int j = 1; j <= n; ++j) {
        const int r = hint[j];
        if (r <= 0 || taken[r] || a.cost[r][j] - a.u[r] - a.v[j] != 0) continue;
        a.row_of[j] = r;
        taken[r] = 1;
    }
    return match_tight_then_augment(a);
}

int32_t kept_column_total(const int32_t* v, int n, int column, const int32_t* old_row, const int32_t* new_row,
                          int32_t total) {
    const int32_t kept = new_row[column] - v[column];
    for (int j = 1; j <= n; ++j)
        if (new_row[j] - v[j] < kept) return -1;
    return total - old_row[column] + new_row[column];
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

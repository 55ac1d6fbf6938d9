#include "board/board_utils.h"

#include <bit>
#include <cassert>

#include "board/board.h"
#include "board/flood.h"

namespace board {

namespace {

// Levels are closed, so every square a fill can enter has its four
// neighbours inside the grid. The unsigned compare below is the cheap guard
// that keeps a malformed board from sending a fill outside the tables: an
// index outside [0, cell_count) behaves like a wall. Left and right steps from
// a border column wrap into the next row, which stays inside the tables.
inline bool in_grid(int s, int cells) {
    return static_cast<unsigned>(s) < static_cast<unsigned>(cells);
}

#ifndef NDEBUG
inline bool off_border(const Grid& g, int s) {
    const int r = s / g.width;
    const int c = s % g.width;
    return r > 0 && r < g.height - 1 && c > 0 && c < g.width - 1;
}
#endif

inline int32_t cell_or_wall(const Grid& g, const int32_t* b, int s) {
    return in_grid(s, g.cells) ? b[s] : MAP_WALL;
}

// Player-area fill used by the push and pull reach: marks are generation
// stamps, so a new fill costs no clearing, and the fill stops as soon as every
// free neighbour of the box square is settled, since only the box's side set is
// wanted. The side set equals the one of a complete fill.
struct SideFill {
    int32_t stamp[MAX_CELLS];
    int32_t queue[MAX_CELLS];
    int32_t current;
};

void side_fill_reset(SideFill& f, int cells) {
    for (int i = 0; i < cells; ++i) f.stamp[i] = 0;
    f.current = 0;
}

// Side set of a box on `box` (already on the board) with the player starting
// on `start`: direction bit d is set when the neighbour of `box` in direction
// d is reached.
int fill_sides(const Grid& g, const int32_t* b, SideFill& f, int start, int box) {
    const int cells = g.cells;
    int nb[4];
    int want = 0;
    int got = 0;
    for (int d = 0; d < 4; ++d) {
        nb[d] = box + g.dir_offset[d];
        if (nb[d] == start) {
            want |= 1 << d;
            got |= 1 << d;
        } else if (in_grid(nb[d], cells) && b[nb[d]] == 0) {
            want |= 1 << d;
        }
    }
    if (got == want) return got;
    const int32_t gen = ++f.current;
    int32_t* stamp = f.stamp;
    stamp[start] = gen;
    flood_free(
        g, b, f.queue, start, [&](int n) { return stamp[n] == gen; },
        [&](int n, int) {
            assert(off_border(g, n));
            stamp[n] = gen;
            for (int d = 0; d < 4; ++d) {
                if (n == nb[d]) {
                    got |= 1 << d;
                    return got != want;
                }
            }
            return true;
        });
    return got;
}

// Shared body of the push and pull reach. Side sets of the listed states are
// kept in a private list; the caller's lists hold squares and links.
template <bool Pull>
int box_reach(const Grid& g, int32_t* b, int32_t* sides, int s, int q, int32_t* squares, int32_t* links,
              bool record_start_sides) {
    const int cells = g.cells;
    const int list_cap = 4 * cells;
    SideFill fill;
    side_fill_reset(fill, cells);
    const int start_sides = fill_sides(g, b, fill, q, s);
    if (start_sides == 0) return 0;

    for (int i = 0; i < cells; ++i) sides[i] = 0;
    if (record_start_sides) sides[s] = start_sides;
    uint8_t state_sides[4 * MAX_CELLS];
    squares[0] = s;
    links[0] = q;
    state_sides[0] = static_cast<uint8_t>(start_sides);
    int count = 1;
    b[s] = 0;

    for (int i = 0; i < count; ++i) {
        const int a = squares[i];
        const int t = state_sides[i];
        for (int d = 0; d < 4; ++d) {
            const int bit = 1 << d;
            if (!(t & bit)) continue;
            const int off = g.dir_offset[d];
            int n;       // where the box goes
            int player;  // where the player stands afterwards
            if (Pull) {
                n = a + off;
                player = n + off;
                if (!in_grid(player, cells) || b[player] != 0 || b[n] != 0) continue;
            } else {
                n = a - off;
                player = a;
                if (!in_grid(n, cells) || b[n] != 0) continue;
            }
            if (sides[n] & bit) continue;
            b[n] = MAP_BOX;
            const int u = fill_sides(g, b, fill, player, n);
            b[n] = 0;
            sides[n] |= u;
            if (count < list_cap) {
                squares[count] = n;
                links[count] = player;
                state_sides[count] = static_cast<uint8_t>(u);
                ++count;
            }
        }
    }
    b[s] = MAP_BOX;
    return count;
}

template <bool Label>
inline int area_fill(const Grid& g, const int32_t* b, int32_t* mark, int start, int32_t value) {
    int32_t queue[MAX_CELLS];
    int smallest = start;
    mark[start] = value;
    flood_free(
        g, b, queue, start, [&](int n) { return mark[n] != 0; },
        [&](int n, int) {
            assert(off_border(g, n));
            mark[n] = value;
            if (!Label && n < smallest) smallest = n;
            return true;
        });
    return smallest;
}

}  // namespace

int distance_fill(const Grid& g, const int32_t* b, int32_t* dist, int start) {
    const int cells = g.cells;
    for (int i = 0; i < cells; ++i) dist[i] = 0;
    int32_t queue[MAX_CELLS];
    dist[start] = 1;
    return flood_free(
        g, b, queue, start, [&](int n) { return dist[n] != 0; },
        [&](int n, int from) {
            assert(off_border(g, n));
            dist[n] = dist[from] + 1;
            return true;
        });
}

int reach_fill(const Grid& g, const int32_t* b, int32_t* mark, int start) {
    return area_fill<false>(g, b, mark, start, 1);
}

void label_area(const Grid& g, const int32_t* b, int32_t* label, int start, int32_t label_value) {
    area_fill<true>(g, b, label, start, label_value);
}

int check_frozen_box(const Grid& g, int32_t* b, int s) {
    const int w = g.width;
    const int up = s - w, down = s + w, left = s - 1, right = s + 1;
    if ((cell_or_wall(g, b, up) == 0 && cell_or_wall(g, b, down) == 0) ||
        (cell_or_wall(g, b, left) == 0 && cell_or_wall(g, b, right) == 0)) {
        return 0;
    }
    int result = g.goal_map[s] != 0 ? 2 : 1;
    // While this box is examined it is a wall to its neighbours, so a group of
    // boxes leaning on each other is settled without coming back here.
    b[s] = MAP_WALL;
    const int axis[2][2] = {{up, down}, {left, right}};
    for (int k = 0; k < 2; ++k) {
        const int m = axis[k][0];
        const int p = axis[k][1];
        if (cell_or_wall(g, b, m) == MAP_WALL || cell_or_wall(g, b, p) == MAP_WALL) continue;
        // A side blocks when it holds a frozen box or any other obstacle; both
        // sides are always tested, the second after the first one's recursion.
        auto side_blocked = [&](int n) {
            const int32_t v = b[n];
            if (v != MAP_BOX) return v != 0;
            const int r = check_frozen_box(g, b, n);
            if (r == 1) result = 1;
            return r != 0;
        };
        const bool m_blocked = side_blocked(m);
        const bool p_blocked = side_blocked(p);
        if (!m_blocked && !p_blocked) {
            b[s] = MAP_BOX;
            return 0;
        }
    }
    b[s] = MAP_BOX;
    return result;
}

int box_push_reach(const Grid& g, int32_t* b, int32_t* sides, int s, int q, int32_t* squares, int32_t* links) {
    return box_reach<false>(g, b, sides, s, q, squares, links, true);
}

int box_push_reach_unrecorded(const Grid& g, int32_t* b, int32_t* sides, int s, int q, int32_t* squares,
                              int32_t* links) {
    return box_reach<false>(g, b, sides, s, q, squares, links, false);
}

int box_pull_reach(const Grid& g, int32_t* b, int32_t* sides, int s, int q, int32_t* squares, int32_t* links) {
    return box_reach<true>(g, b, sides, s, q, squares, links, true);
}

int box_first_move(const Grid& g, const int32_t* b, const int32_t* reach, int s, int pull) {
    const int cells = g.cells;
    for (int d = 0; d < 4; ++d) {
        const int off = g.dir_offset[d];
        const int side = s + off;
        if (!in_grid(side, cells) || reach[side] != 1) continue;
        if (cell_or_wall(g, b, pull ? side + off : s - off) == MAP_FREE) return 1;
    }
    return 0;
}

int box_pull_reach_count(const Grid& g, int32_t* b, int32_t* sides, int s, int q) {
    int32_t squares[4 * MAX_CELLS];
    int32_t links[4 * MAX_CELLS];
    return box_reach<true>(g, b, sides, s, q, squares, links, true);
}

namespace {

// The live state of one matching test: rows and columns as bit sets
// (row_bits[i] bit j and col_bits[j] bit i set when matrix[i][j] is non-zero).
struct Matching {
    int32_t (*matrix)[64];
    int k;
    bool prune;
    uint64_t row_bits[64];
    uint64_t col_bits[64];
    uint64_t live_rows;
    uint64_t live_cols;
    int remaining;
    int half;
    bool changed;
};

// One sweep over the lines of one side: the rows (lines = rows, cross = columns)
// or, with `columns`, the columns. A line of small degree whose equal lines are
// as many as its degree takes those cross entries for its group; more equal
// lines than that is an obstruction (returns false).
bool matching_sweep(Matching& m, bool columns) {
    uint64_t* line_bits = columns ? m.col_bits : m.row_bits;
    uint64_t* cross_bits = columns ? m.row_bits : m.col_bits;
    uint64_t& live_lines = columns ? m.live_cols : m.live_rows;
    uint64_t& live_cross = columns ? m.live_rows : m.live_cols;
    auto later = [](int i) { return i >= 63 ? uint64_t{0} : ~uint64_t{0} << (i + 1); };
    for (int i = 0; i < m.k; ++i) {
        if (!(live_lines >> i & 1)) continue;
        const uint64_t cross = line_bits[i] & live_cross;
        const int degree = std::popcount(cross);
        if (degree == 0) return false;
        if (degree > m.half) continue;
        uint64_t group = uint64_t{1} << i;
        for (uint64_t rest = live_lines & later(i); rest != 0; rest &= rest - 1) {
            const int r = std::countr_zero(rest);
            if (((line_bits[r] ^ line_bits[i]) & live_cross) == 0) group |= uint64_t{1} << r;
        }
        const int size = std::popcount(group);
        if (size > degree) return false;
        if (size < degree) continue;
        // As many lines as cross entries: these entries belong to this group.
        m.changed = true;
        live_cross &= ~cross;
        if (m.prune) {
            for (uint64_t c = cross; c != 0; c &= c - 1) {
                const int j = std::countr_zero(c);
                for (uint64_t out = cross_bits[j] & ~group; out != 0; out &= out - 1) {
                    const int r = std::countr_zero(out);
                    (columns ? m.matrix[j][r] : m.matrix[r][j]) = 0;
                    line_bits[r] &= ~(uint64_t{1} << j);
                }
                cross_bits[j] &= group;
            }
        }
        live_lines &= ~group;
        m.remaining -= degree;
        m.half = m.remaining / 2;
    }
    return true;
}

}  // namespace

namespace {

// Sweeps rows and columns of a matching set up in row_bits and col_bits until
// nothing changes; 0 on an obstruction.
int matching_run(Matching& m) {
    const int k = m.k;
    const uint64_t all = k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
    m.live_rows = all;
    m.live_cols = all;
    m.remaining = k;
    m.half = k / 2;
    m.changed = true;
    while (m.changed) {
        m.changed = false;
        if (!matching_sweep(m, false)) return 0;
        if (!matching_sweep(m, true)) return 0;
    }
    return 1;
}

}  // namespace

int matching_feasible(int32_t (*matrix)[64], int k, int prune) {
    Matching m;
    m.matrix = matrix;
    m.k = k;
    m.prune = prune != 0;
    for (int j = 0; j < k; ++j) m.col_bits[j] = 0;
    for (int i = 0; i < k; ++i) {
        uint64_t bits = 0;
        for (int j = 0; j < k; ++j) {
            if (matrix[i][j] != 0) {
                bits |= uint64_t{1} << j;
                m.col_bits[j] |= uint64_t{1} << i;
            }
        }
        m.row_bits[i] = bits;
    }
    return matching_run(m);
}

int matching_feasible_lines(const uint64_t* rows, const uint64_t* cols, int k) {
    Matching m;
    m.matrix = nullptr;
    m.k = k;
    m.prune = false;
    for (int i = 0; i < k; ++i) {
        m.row_bits[i] = rows[i];
        m.col_bits[i] = cols[i];
    }
    return matching_run(m);
}

int matching_feasible_rows(const uint64_t* rows, int k) {
    Matching m;
    m.matrix = nullptr;
    m.k = k;
    m.prune = false;
    const uint64_t all = k >= 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
    for (int j = 0; j < k; ++j) m.col_bits[j] = 0;
    for (int i = 0; i < k; ++i) {
        const uint64_t bits = rows[i] & all;
        m.row_bits[i] = bits;
        for (uint64_t c = bits; c != 0; c &= c - 1) m.col_bits[std::countr_zero(c)] |= uint64_t{1} << i;
    }
    return matching_run(m);
}

// The matrix of box i by goal bit j is a box's goal mask itself, so the bit
// rows are read off the masks directly; nothing is pruned, so no matrix is kept.
int boxes_goals_matchable(const int32_t* goal_mask, const int32_t* boxes, int count) {
    assert(count <= 32);
    Matching m;
    m.matrix = nullptr;
    m.k = count;
    m.prune = false;
    const uint64_t all = (uint64_t{1} << count) - 1;
    for (int j = 0; j < count; ++j) m.col_bits[j] = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t bits = static_cast<uint32_t>(goal_mask[boxes[i]]) & all;
        m.row_bits[i] = bits;
        for (uint64_t c = bits; c != 0; c &= c - 1) m.col_bits[std::countr_zero(c)] |= uint64_t{1} << i;
    }
    return matching_run(m);
}

}  // namespace board

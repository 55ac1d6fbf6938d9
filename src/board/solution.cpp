/*
 * Turns box moves into walk and push letters, keeping a trace board in step with the text. A reset
 * must come first; each box move then searches for pushes from the trace position, and on success
 * writes them one by one, each preceded by the player's walk. The next search starts from the
 * board and player square those pushes left behind. The replay check ignores the trace board and
 * plays the letters on the level's own flags, so it tests the text independently of the search.
 */
#include "board/solution.h"

#include <cstdint>

#include "board/board_utils.h"
#include "board/flood.h"

namespace board {

namespace {

// Indexed by direction, in the same clockwise order as the grid's offsets, so (d + 1) & 3 is a
// right turn. The replay check decodes letters by this order too.
constexpr char WALK_LETTER[4] = {'u', 'r', 'd', 'l'};
constexpr char PUSH_LETTER[4] = {'U', 'R', 'D', 'L'};
// Larger than any real push count, so the first candidate wins and the search loop has no cut-off
// until one exists.
constexpr int32_t NO_CANDIDATE = INT32_MAX;

// The unsigned cast turns a negative square into a huge number, so one comparison rejects both
// ends of the range.
inline bool in_grid(const Grid& g, int s) {
    return static_cast<unsigned>(s) < static_cast<unsigned>(g.cells);
}

inline int direction_of(const Grid& g, int delta) {
    for (int d = 0; d < 4; ++d) {
        if (g.dir_offset[d] == delta) return d;
    }
    return -1;
}

// Breadth-first distances + 1 over the free squares of a board. Visits are
// generation stamps, so repeated fills clear nothing; a fill may stop once
// its targets are found, because breadth-first order has then already
// settled every square nearer than the farthest target.
struct DistanceFill {
    int32_t stamp[MAX_CELLS];
    int32_t dist[MAX_CELLS];
    int32_t queue[MAX_CELLS];
    int32_t current;
};

void distance_fill_reset(DistanceFill& f, int cells) {
    for (int i = 0; i < cells; ++i) f.stamp[i] = 0;
    f.current = 0;
}

// 0 means the latest fill did not reach the square; the fill's start has 1, so a square three
// steps away has 4.
inline int32_t distance_at(const Grid& g, const DistanceFill& f, int s) {
    return in_grid(g, s) && f.stamp[s] == f.current ? f.dist[s] : 0;
}

// Fills from `start` until every square of `targets` is reached (or the area
// is exhausted). Targets must be distinct.
void distances_until(const Grid& g, DistanceFill& f, const int32_t* b, int start, const int* targets,
                     int target_count) {
    // A new generation makes every older stamp stale at once. Stamps are reset to 0 and the first
    // generation is 1, so nothing counts as visited beforehand.
    const int32_t gen = ++f.current;
    int pending = target_count;
    // The start is marked below without passing through the visitor, so a target lying on it has
    // to be counted here.
    for (int i = 0; i < target_count; ++i) {
        if (targets[i] == start) --pending;
    }
    f.stamp[start] = gen;
    f.dist[start] = 1;
    if (pending == 0) return;
    flood_free(
        g, b, f.queue, start, [&](int n) { return f.stamp[n] == gen; },
        [&](int n, int from) {
            f.stamp[n] = gen;
            f.dist[n] = f.dist[from] + 1;
            for (int i = 0; i < target_count; ++i) {
                if (targets[i] == n) return --pending != 0;
            }
            return true;
        });
}

// Fewer pushes win first, then lower cost: 3 pushes at cost 20 beat 4 at cost 10. On a full tie
// the earlier candidate stays.
inline void consider(BoxMoveSearch& ms, int pushes, int cost, int f, int t, int link) {
    if (pushes < ms.best_pushes || (pushes == ms.best_pushes && cost < ms.best_cost)) {
        ms.best_pushes = pushes;
        ms.best_cost = cost;
        ms.best_from = f;
        ms.best_to = t;
        ms.best_link = link;
    }
}

// A full queue drops the entry and raises the flag, but the search goes on with the entries it
// has.
inline void enqueue(BoxMoveSearch& ms, int f, int pushes, int t, int cost, int link) {
    if (ms.length >= MOVE_QUEUE_SIZE) {
        ms.queue_full = 1;
        return;
    }
    const int i = ms.length++;
    ms.push_from[i] = f;
    ms.pushes[i] = pushes;
    ms.push_to[i] = t;
    ms.cost[i] = cost;
    ms.link[i] = link;
}

}  // namespace

// The buffer has one byte beyond the limit, so the NUL always fits. After a dropped letter the
// text is incomplete, which the flag records for the replay check.
void SolutionBuilder::append_letter(char c) {
    if (solution_length < MAX_SOLUTION_LEN) {
        solution_text[solution_length++] = c;
        solution_text[solution_length] = 0;
    } else {
        solution_overflow = 1;
    }
}

// Plays one push of the box from f to t on the trace, walking the player to
// the square behind the box first.
void SolutionBuilder::write_push(int f, int t) {
    // The squares must be neighbours, since the offset between them selects the letter.
    const int d = direction_of(level->grid, t - f);
    // The square behind mirrors t across f: pushing from 34 to 35 needs the player on 33. The walk
    // comes before the map changes because the box still blocks f.
    walk_player(f - (t - f), trace_player_square);
    append_letter(PUSH_LETTER[d]);
    trace_map[f] = MAP_FREE;
    trace_player_square = f;
    trace_map[t] = MAP_BOX;
}

void SolutionBuilder::reset(const Level& lv) {
    level = &lv;
    solution_text[0] = 0;
    solution_length = 0;
    solution_overflow = 0;
    const int cells = lv.cell_count;
    for (int i = 0; i < cells; ++i) trace_map[i] = lv.obstacle_map[i];
    trace_player_square = lv.player_square;
}

// The fill runs backwards from the destination, so each square knows its distance to go, and the
// walk steps to a neighbour exactly one nearer. A distance of 4 at the source gives three letters.
// The player's trace square is left alone; the push that follows sets it.
void SolutionBuilder::walk_player(int destination, int source) {
    const Grid& g = level->grid;
    if (source == destination) return;
    if (!in_grid(g, source) || !in_grid(g, destination)) return;
    DistanceFill fill;
    distance_fill_reset(fill, g.cells);
    distances_until(g, fill, trace_map, destination, &source, 1);
    const int32_t start_dist = distance_at(g, fill, source);
    if (start_dist == 0) return;  // unreachable: nothing to write
    int cur = source;
    int32_t cur_dist = start_dist;
    int preferred = DIR_UP;
    // Keep going straight while possible, otherwise turn clockwise.
    for (int32_t step = 1; step < start_dist; ++step) {
        for (int k = 0; k < 4; ++k) {
            const int d = (preferred + k) & 3;
            const int n = cur + g.dir_offset[d];
            if (distance_at(g, fill, n) == cur_dist - 1) {
                append_letter(WALK_LETTER[d]);
                cur = n;
                --cur_dist;
                preferred = d;
                break;
            }
        }
    }
}

// Breadth-first by pushes over pairs of box square and last push direction. The pair also fixes
// where the player stands, one square behind the box. Cost breaks ties between equal push counts,
// and a way counts only if its last push leaves the player in the area of player_ref.
int SolutionBuilder::find_box_move(BoxMoveSearch& ms, int to, int player_ref, int from) {
    const Grid& g = level->grid;
    ms.length = 0;
    ms.queue_full = 0;
    ms.best_pushes = NO_CANDIDATE;
    ms.best_cost = NO_CANDIDATE;
    ms.best_from = -1;
    ms.best_to = -1;
    ms.best_link = -1;
    if (!in_grid(g, to) || !in_grid(g, from) || !in_grid(g, player_ref) || !in_grid(g, trace_player_square))
        return 0;
    int32_t* map = trace_map;
    // The target may equal the start: the box then leaves and comes back, which can bring the
    // player to another side of it.
    if (map[from] != MAP_BOX || (to != from && map[to] != MAP_FREE)) return 0;

    const int cells = g.cells;
    // Best (push count, cost) per (box square, direction of the last push).
    int32_t push_count[4 * MAX_CELLS];
    int32_t best_cost[4 * MAX_CELLS];
    for (int i = 0; i < 4 * cells; ++i) push_count[i] = 0;
    for (int i = 0; i < 4 * cells; ++i) best_cost[i] = 0;

    // Where the player may end: the area of player_ref with the box on `to`.
    int32_t end_area[MAX_CELLS];
    // Both this order and the restoring order below matter when the two squares are equal: the box
    // is written last each time, so it is present for the fill and again afterwards.
    map[from] = MAP_FREE;
    map[to] = MAP_BOX;
    distance_fill(g, map, end_area, player_ref);
    map[to] = MAP_FREE;
    map[from] = MAP_BOX;

    DistanceFill walk;
    distance_fill_reset(walk, g.cells);
    int targets[4];
    int target_count = 0;
    for (int d = 0; d < 4; ++d) {
        const int n = from + g.dir_offset[d];
        const int behind = from - g.dir_offset[d];
        if (in_grid(g, n) && map[n] == MAP_FREE && in_grid(g, behind) && map[behind] == MAP_FREE)
            targets[target_count++] = behind;
    }
    distances_until(g, walk, map, trace_player_square, targets, target_count);

    // First pushes, in direction order.
    for (int d = 0; d < 4; ++d) {
        const int n = from + g.dir_offset[d];
        if (!in_grid(g, n) || map[n] != MAP_FREE) continue;
        // Distances start at 1, so this is the walking steps plus the push itself: 1 when the
        // player already stands behind the box.
        const int32_t walk_cost = distance_at(g, walk, from - g.dir_offset[d]);
        if (walk_cost == 0) continue;
        enqueue(ms, from, 1, n, walk_cost, -1);
        push_count[4 * n + d] = 1;
        best_cost[4 * n + d] = walk_cost;
        if (n == to && end_area[from] != 0) consider(ms, 1, walk_cost, from, n, -1);
    }

    // Nothing beats a single push, and all first pushes have been tried, so the longer search is
    // skipped.
    if (ms.best_pushes != 1) {
        // The box has left its starting square, which must be open to the player and to later
        // pushes. Each entry puts the box on its own square only while the walk is measured.
        map[from] = MAP_FREE;
        for (int i = 0; i < ms.length; ++i) {
            const int32_t k = ms.pushes[i];
            // Entries come in rising push order, and entry k can only give k + 1 pushes. Those one
            // short of the best are still expanded, because they may match its count at a lower
            // cost.
            if (k >= ms.best_pushes) break;
            const int b = ms.push_to[i];
            const int a = ms.push_from[i];
            const int first_dir = direction_of(g, b - a);
            map[b] = MAP_BOX;
            target_count = 0;
            for (int d = 0; d < 4; ++d) {
                const int n = b + g.dir_offset[d];
                const int behind = b - g.dir_offset[d];
                if (in_grid(g, n) && map[n] == MAP_FREE && in_grid(g, behind) && map[behind] == MAP_FREE)
                    targets[target_count++] = behind;
            }
            // After the previous push the player stands where the box was, so the walk starts
            // there.
            distances_until(g, walk, map, a, targets, target_count);
            map[b] = MAP_FREE;
            // Keep pushing the same way first, then turn clockwise.
            for (int j = 0; j < 4; ++j) {
                const int d = (first_dir + j) & 3;
                const int n = b + g.dir_offset[d];
                if (!in_grid(g, n) || map[n] != MAP_FREE) continue;
                const int32_t walk_cost = distance_at(g, walk, b - g.dir_offset[d]);
                if (walk_cost == 0) continue;
                const int32_t np = k + 1;
                const int32_t nc = ms.cost[i] + walk_cost;
                const int slot = 4 * n + d;
                // A count of 0 marks an unseen slot, as real counts start at 1. A slot reached in
                // 3 pushes at cost 12 is queued again for 3 at cost 9, but not for 4 at cost 5.
                if (push_count[slot] == 0 || push_count[slot] > np ||
                    (push_count[slot] == np && best_cost[slot] > nc)) {
                    push_count[slot] = np;
                    best_cost[slot] = nc;
                    enqueue(ms, b, np, n, nc, i);
                    // The candidate carries its last push itself and links to the entry before, so
                    // it survives even if its own entry found no room.
                    if (n == to && end_area[b] != 0) consider(ms, np, nc, b, n, i);
                }
            }
        }
        map[from] = MAP_BOX;
    }
    return ms.best_pushes != NO_CANDIDATE ? 1 : 0;
}

void SolutionBuilder::emit_push_chain(int entry, const int32_t* links, const int32_t* from, const int32_t* to) {
    // Links always point to earlier entries, so a chain is never longer than the queue.
    int32_t* const chain = push_chain;
    int length = 0;
    // Links lead from the last push back to the first, so they are collected and then written in
    // reverse.
    for (int e = entry; e >= 0 && length < MOVE_QUEUE_SIZE; e = links[e]) chain[length++] = e;
    for (int i = length - 1; i >= 0; --i) write_push(from[chain[i]], to[chain[i]]);
}

// Letters are written only after the search has succeeded. A link of -1 means the first push is
// also the last, so there is no chain to write before it.
int SolutionBuilder::move_box(int to, int player_ref, int from) {
    BoxMoveSearch& search = move_search;
    if (!find_box_move(search, to, player_ref, from)) return 0;
    if (search.best_link >= 0)
        emit_push_chain(search.best_link, search.link, search.push_from, search.push_to);
    write_push(search.best_from, search.best_to);
    return 1;
}

// Plays on a local copy of the flags, leaving the level unchanged. Letter case must match the
// board: a capital needs a box ahead with an open square beyond it, and a small letter needs no
// box.
int SolutionBuilder::replay_check() const {
    if (solution_overflow != 0 || level == nullptr) return 0;
    const Grid& grid = level->grid;
    const int cells = grid.cells;
    int32_t g[MAX_CELLS];
    for (int i = 0; i < cells; ++i) g[i] = level->cell_flags[i];
    int cur = level->start_player_square;
    const int32_t length = solution_length;
    for (int32_t i = 0; i < length; ++i) {
        const char c = solution_text[i];
        int d;
        bool push;
        switch (c) {
            case 'u': d = 0; push = false; break;
            case 'r': d = 1; push = false; break;
            case 'd': d = 2; push = false; break;
            case 'l': d = 3; push = false; break;
            case 'U': d = 0; push = true; break;
            case 'R': d = 1; push = true; break;
            case 'D': d = 2; push = true; break;
            case 'L': d = 3; push = true; break;
            default: return 0;
        }
        // Flags are added and subtracted as numbers, which works only because each is known to be
        // set before removal and clear before adding.
        g[cur] -= CELL_PLAYER;
        const int n = cur + grid.dir_offset[d];
        // Squares outside the player's area are as closed as walls.
        if (!in_grid(grid, n) || (g[n] & (CELL_WALL | CELL_OUTSIDE)) != 0) return 0;
        if (g[n] & CELL_BOX) {
            if (!push) return 0;  // walking onto a box is never a legal step
            const int m = n + grid.dir_offset[d];
            if (!in_grid(grid, m) || (g[m] & (CELL_BOX | CELL_WALL | CELL_OUTSIDE)) != 0) return 0;
            g[n] -= CELL_BOX;
            g[m] += CELL_BOX;
        } else if (push) {
            return 0;
        }
        g[n] += CELL_PLAYER;
        cur = n;
    }
    // Exact values are compared: a goal flag alone is an unfilled goal, a box flag alone a box off
    // any goal. A box on a goal carries both and passes.
    for (int i = 0; i < cells; ++i) {
        if (g[i] == CELL_GOAL || g[i] == CELL_BOX) return 0;
    }
    return 1;
}

int32_t SolutionBuilder::push_count() const {
    int32_t pushes = 0;
    for (int32_t i = 0; i < solution_length; ++i)
        if (solution_text[i] >= 'A' && solution_text[i] <= 'Z') ++pushes;
    return pushes;
}

}  // namespace board

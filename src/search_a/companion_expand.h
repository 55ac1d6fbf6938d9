#pragma once
// The companion search's expansion steps: every box of a node except the one
// moved last is carried by pulls (backward side) or pushes (forward side) of
// that box alone to every square it can reach, and each reachable resting
// square becomes a new node. Candidates are pruned by the analysis' reach
// sets, a matching test over all boxes when a box's reach set changes, and on
// the forward side by the freeze test and the companion's cluster test.

#include <cstdint>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "search_a/companion.h"

namespace search_a {

// Row i belongs to box i of the node being expanded: entry k is 1 when start
// box k can be pushed to that box's square (backward side) or goal k can be
// reached from it (forward side). The saved copy is the node's; the working
// copy's row i changes while box i moves.
extern int32_t hall_rows[board::MAX_BOXES][64];
extern int32_t hall_rows_saved[board::MAX_BOXES][64];

// Fills row i of both matrices from a reach set of the bidir_box_count boxes.
void hall_row_fill(int32_t (*rows)[64], int i, uint64_t set);

// The states a box move walks through: where the box stands, the player's
// normalized square and the sides of the box the player can reach.
struct MoveQueue {
    int32_t square[4 * board::MAX_CELLS];
    int32_t player[4 * board::MAX_CELLS];
    int32_t sides[4 * board::MAX_CELLS];
    int32_t length;
};
extern MoveQueue move_queue;                 // the last walk's accepted states; entry 0 the start
extern int32_t move_visited[board::MAX_CELLS];  // side masks with which the box stood on each square
extern int32_t move_region[board::MAX_CELLS];   // the player's region after the last move tried

// Sides of the box on s whose neighbour lies in `region`.
inline int side_mask(const int32_t* region, int s) {
    int m = 0;
    for (int e = 1; e <= 8; e <<= 1) {
        if (region[s + board::bit_offset[e]] != 0) m |= e;
    }
    return m;
}

// Flood of the player's region over bidir_board from `from` on a cleared array.
int bidir_flood(int32_t* region, int from);

// Walks every square box i (on bidir_board, bidir_boxes[i]) can be pulled
// (Pull) or pushed to from the node's player region `region`, breadth first,
// and queues each square that `accept(c, t, h)` keeps (the box stands on t, 2
// on bidir_board and in bidir_boxes[i], after a move from c; h is the
// player's normalized square). A square that `allowed` has no set for is never
// entered. The box stays lifted off its square; false when the player reaches
// no side of it (nothing was lifted).
template <bool Pull, class Accept>
bool walk_box_moves(const int32_t* region, int i, const uint64_t* allowed, Accept accept) {
    using namespace board;
    const int s = bidir_boxes[i];
    const int m0 = side_mask(region, s);
    if (m0 == 0) return false;
    for (int x = 0; x < cell_count; ++x) move_visited[x] = 0;
    move_visited[s] = m0;
    MoveQueue& q = move_queue;
    q.square[0] = s;
    q.player[0] = 0;
    q.sides[0] = m0;
    q.length = 1;
    bidir_board[s] = MAP_FREE;
    for (int32_t j = 0; j < q.length; ++j) {
        const int c = q.square[j];
        const int m = q.sides[j];
        for (int e = 1; e <= 8; e <<= 1) {
            if ((m & e) == 0) continue;
            const int k = bit_offset[e];
            // A pull takes the box onto the player's square, the player one
            // further; a push takes it away from the player.
            const int t = Pull ? c + k : c - k;
            if (bidir_board[t] != MAP_FREE || allowed[t] == 0 || (move_visited[t] & e) != 0) continue;
            if (Pull && bidir_board[c + 2 * k] != MAP_FREE) continue;
            bidir_board[t] = MAP_BOX;
            bidir_boxes[i] = t;
            const int h = bidir_flood(move_region, Pull ? c + 2 * k : c);
            const int mt = side_mask(move_region, t);
            move_visited[t] |= mt;
            if (accept(c, t, h)) {
                q.square[q.length] = t;
                q.player[q.length] = h;
                q.sides[q.length] = mt;
                ++q.length;
            }
            bidir_board[t] = MAP_FREE;
        }
    }
    return true;
}

// Inserts the queued squares of box i, last first, skipping tunnel squares,
// then puts the box back on its start square s. GoOn, or the first insert
// result other than GoOn (the box is then left on the met square).
template <class Insert>
BidirResult store_box_moves(int i, int s, Insert insert) {
    using namespace board;
    const MoveQueue& q = move_queue;
    for (int32_t j = q.length - 1; j >= 1; --j) {
        const int t = q.square[j];
        if (bidir_square_class[t] == analysis::SQUARE_TUNNEL) continue;  // no box rests there
        bidir_boxes[i] = t;
        bidir_board[t] = MAP_BOX;
        const BidirResult r = insert(q.player[j]);
        if (r != BidirResult::GoOn) return r;
        bidir_board[t] = MAP_FREE;
    }
    bidir_board[s] = MAP_BOX;
    bidir_boxes[i] = s;
    return BidirResult::GoOn;
}

// Moves the box on `from` to `to` on bidir_board and in bidir_boxes (the
// first entry on `from`); from = to keeps its box.
inline void bidir_apply_move(int from, int to) {
    bidir_board[from] = board::MAP_FREE;
    bidir_board[to] = board::MAP_BOX;
    for (int k = 0; k < bidir_box_count; ++k) {
        if (bidir_boxes[k] == from) {
            bidir_boxes[k] = to;
            break;
        }
    }
}

// Takes the position's boxes off bidir_board, sets up the solved position
// (a box on every goal, goal_squares order) and calls `insert(s)` once per
// region of the player, s its smallest square; then takes the goal boxes off.
template <class Insert>
void bidir_backward_roots(Insert insert) {
    using namespace board;
    for (int i = 0; i < bidir_box_count; ++i) bidir_board[bidir_boxes[i]] = MAP_FREE;
    for (int i = 0; i < bidir_box_count; ++i) {
        bidir_boxes[i] = goal_squares[i];
        bidir_board[bidir_boxes[i]] = MAP_BOX;
    }
    // Accumulates: each region is entered once, from its smallest square.
    for (int s = 0; s < cell_count; ++s) move_region[s] = 0;
    for (int s = 0; s < cell_count; ++s) {
        if (bidir_board[s] != MAP_FREE || move_region[s] != 0) continue;
        reach_fill(bidir_board, move_region, s);
        insert(s);
    }
    for (int i = 0; i < bidir_box_count; ++i) bidir_board[bidir_boxes[i]] = MAP_FREE;
}

// The moves of box i from the node on bidir_board / bidir_boxes, whose
// player's region is `region`: each new resting square is inserted. GoOn, or
// the first insert result other than GoOn (Met or Full).
BidirResult backward_moves(const int32_t* region, int i);
BidirResult forward_moves(const int32_t* region, int i);

}  // namespace search_a

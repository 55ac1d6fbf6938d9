#pragma once
// What thread A's two two-sided searches, the companion and the fallback,
// have in common: the node tags, the open-list buckets, and the working state
// of one search (its board, its copies of the level's sets, its open-node
// counts per square, the walk of one box's moves) with the operations on it:
// the position hash, the probe of a node table, the walk and store of one
// box's moves, the solved position's roots and the splice of a meeting into
// a solution. Each search object holds a working state of its own.

#include <cstdint>

#include "analysis/analysis.h"
#include "board/bit_flood.h"
#include "board/board.h"
#include "board/board_utils.h"
#include "board/solution.h"
#include "search_a/dense_table.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"

namespace search_a {

// Tags of a node: the side markers, or for a forward root the history
// position (reduced so that it never reads as a marker; the exact position is
// kept in the node's `history`).
constexpr uint8_t TAG_BACKWARD = 255;
constexpr uint8_t TAG_FORWARD = 254;
constexpr uint32_t ROOT_TAG_MODULUS = 254;
inline uint8_t root_tag(int32_t position) {
    return static_cast<uint8_t>(static_cast<uint32_t>(position) % ROOT_TAG_MODULUS);
}

// --- Open lists: first-in first-out buckets served highest first ---
template <class Node, int Count>
struct BidirBuckets {
    Node* head[Count];
    Node* tail[Count];
    int32_t top;  // highest bucket that may be non-empty; below 0 once all were found empty

    void clear() {
        for (int i = 0; i < Count; ++i) head[i] = tail[i] = nullptr;
        top = 0;
    }
    // Appends `node` at the tail of bucket `b` (0 <= b < Count) and raises `top` to it.
    void append(Node* node, int b) {
        node->bucket_next = nullptr;
        if (tail[b] != nullptr) {
            tail[b]->bucket_next = node;
        } else {
            head[b] = node;
        }
        tail[b] = node;
        if (top < b) top = b;
    }
    // Head of the highest non-empty bucket, or null when every bucket is empty.
    // Once `top` is below 0 no bucket is read at all.
    Node* pop() {
        while (top >= 0 && head[top] == nullptr) --top;
        if (top < 0) return nullptr;
        Node* node = head[top];
        head[top] = node->bucket_next;
        if (head[top] == nullptr) tail[top] = nullptr;
        return node;
    }
};

// What a probe of a node table found.
enum class ProbeResult : uint8_t { New, Known, Met, Full };

// An insert's answer for a probe that found the position, or for a table
// whose node limit is reached (New).
constexpr BidirResult found_result(ProbeResult r) {
    return r == ProbeResult::Known ? BidirResult::GoOn
           : r == ProbeResult::Met ? BidirResult::Met
                                   : BidirResult::Full;
}

// The states a box move walks through: where the box stands, the player's
// normalized square and the sides of the box the player can reach.
struct MoveQueue {
    int32_t square[4 * board::MAX_CELLS];
    int32_t player[4 * board::MAX_CELLS];
    int32_t sides[4 * board::MAX_CELLS];
    int32_t length;
};

// The working state of one two-sided search and the operations on it.
struct BidirState {
    BidirState(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena_a)
        : lv(level), rq(reach), arena(arena_a) {}
    board::Level& lv;          // the level it searches: thread A's working level
    analysis::ReachQueue& rq;  // queue of its reach searches: thread A's
    ArenaA& arena;             // the arena its tables lie in: thread A's
    int32_t bidir_board[board::MAX_CELLS];         // walls; boxes only while a position is at hand
    // bidir_board's walls as bits, taken when the search sets the board up
    // (bidir_take_walls): they stay the same for the whole search, so its
    // cluster tests need not read them off the board at every test.
    uint64_t bidir_wall_bits[board::BIT_WORDS];
    int32_t bidir_boxes[board::MAX_BOXES];         // boxes of the position at hand, in its side's order
    int32_t bidir_box_count = 0;                   // boxes of a position
    uint64_t bidir_box_mask[board::MAX_CELLS];     // copy of square_box_mask
    uint64_t bidir_goal_mask[board::MAX_CELLS];    // copy of square_goal_mask
    int32_t bidir_square_class[board::MAX_CELLS];  // copy of square_class
    int32_t forward_occupancy[board::MAX_CELLS];   // open forward nodes with a box on the square
    int32_t backward_occupancy[board::MAX_CELLS];  // open backward nodes with a box on the square
    int32_t open_count_forward = 0;                // open forward nodes
    int32_t open_count_backward = 0;               // open backward nodes
    int32_t meeting_box = 0;                       // box whose move met the other side
    int32_t bidir_node_count = 0;                  // nodes stored by the running search
    bool bidir_expanding_backward = false;         // the node being expanded is a backward one
    MoveQueue move_queue;                          // the last walk's accepted states; entry 0 the start
    // Side masks with which the box stood on each square; zero but for the
    // squares of move_touched, so that a walk clears only what the last one set.
    int32_t move_visited[board::MAX_CELLS] = {};
    int32_t move_touched[board::MAX_CELLS];        // squares whose move_visited the last walk made non-zero
    int32_t move_touched_count = 0;                // entries of move_touched
    int32_t move_region[board::MAX_CELLS];         // bidir_backward_roots' marks of the regions entered
    // While walk_box_moves walks a box: bidir_board's free squares as bits,
    // kept in step with the squares the box takes and leaves, and the
    // player's region after the last move tried, over them (what `accept`
    // sees for the move it is asked about).
    uint64_t move_free_bits[board::BIT_WORDS];
    uint64_t move_region_bits[board::BIT_WORDS];
    // The node being expanded, as bits (bidir_node_bits): bidir_board's free
    // squares with all its boxes on, and the player's region. Every box's walk
    // starts from them instead of reading the board and the region again.
    uint64_t node_free_bits[board::BIT_WORDS];
    uint64_t node_region_bits[board::BIT_WORDS];
    // The sum of the position key's box words over the node's boxes, taken
    // with them (bidir_node_bits): the moves of one box are keyed from it less
    // that box's word, instead of a sum over the other boxes for each box.
    uint64_t node_box_words = 0;
    // The player's region of each entry of move_queue (entry j at
    // j * bit_word_count(cell_count)): a move from an entry derives its
    // region from the entry's instead of flooding it when it can.
    uint64_t move_entry_regions[4 * board::MAX_CELLS * board::BIT_WORDS];
    MacroMoves* history = nullptr;                 // the incremental solve's moves; set by the owner

    // The home slot hash of the position on bidir_boxes with normalized
    // player square p. A strong hash: the sum-product-XOR hash of the small
    // tables gives whole families of these positions one home, and a probe
    // then walks a chain of a hundred slots. Which slot a record lands on
    // does not change what a probe answers: equal positions share a home and
    // lie along its chain in the order they were stored.
    uint32_t bidir_hash(int p) const { return key_slot_hash(bidir_key(p)); }
    // The position key the hash and the mark are taken from.
    uint64_t bidir_key(int p) const { return position_key(p, bidir_boxes, bidir_box_count); }

    // The slot-map mark of the position on bidir_boxes with normalized player square p.
    uint32_t bidir_mark(int p) const { return position_mark(p, bidir_boxes, bidir_box_count); }

    // Probes for the position on bidir_boxes / bidir_board with player p, tag
    // `tag`, over a table of `slots` slots; `record_at(slot, &filled)` gives
    // the record at a slot that may hold the position, else null with
    // `filled` telling a slot that holds another position (passed by
    // unread) from an empty one. Returns the record of the same position
    // with *result Known (same side) or Met (the other side: a meeting), or null
    // with *result New and *empty the empty slot where the position belongs, or
    // null with *result Full when the table has no empty slot.
    template <class Node, class RecordAt>
    Node* bidir_probe(RecordAt record_at, uint32_t slots, int p, uint8_t tag, int32_t history, bool expanding,
                      int moved, uint32_t* empty, ProbeResult* result) {
        return bidir_probe_keyed<Node>(record_at, slots, p, bidir_key(p), tag, history, expanding, moved, empty,
                                       result);
    }
    // bidir_probe with the position's key (bidir_key(p)) known.
    template <class Node, class RecordAt>
    Node* bidir_probe_keyed(RecordAt record_at, uint32_t slots, int p, uint64_t key, uint8_t tag, int32_t history,
                            bool expanding, int moved, uint32_t* empty, ProbeResult* result) {
        uint32_t slot = key_slot_hash(key) % slots;
        for (uint32_t looked = 0; looked < slots; ++looked) {
            bool filled = true;
            Node* const n = record_at(slot, &filled);
            if (n == nullptr && !filled) {
                *empty = slot;
                *result = ProbeResult::New;
                return nullptr;
            }
            if (n != nullptr && n->player == p) {
                bool same = true;
                for (int i = 0; i < bidir_box_count; ++i) {
                    if (bidir_board[n->box_square[i]] != board::MAP_BOX) {
                        same = false;
                        break;
                    }
                }
                if (same) {
                    if (n->tag == tag || (n->tag != TAG_BACKWARD && tag != TAG_BACKWARD)) {
                        *result = ProbeResult::Known;
                        return n;
                    }
                    if (expanding) {
                        meeting_box = moved;
                        *result = ProbeResult::Met;
                        return n;
                    }
                    // A root meets the other side; the start root (history 0) is
                    // passed by, as a position of its own. Its tag alone does not
                    // tell it: roots at history 254, 508, ... carry tag 0 too.
                    const bool start_root = n->tag != TAG_BACKWARD && n->tag != TAG_FORWARD && n->history == 0;
                    if (!start_root) {
                        n->tag = tag;
                        n->history = history;
                        *result = ProbeResult::Met;
                        return n;
                    }
                }
            }
            slot = next_slot(slot, slots);
        }
        *result = ProbeResult::Full;
        return nullptr;
    }

    // Builds the solution text from a meeting. After an expansion (`expanding`
    // set) the backward half is spliced under the forward half; after a root was
    // stored, `found` is the met backward node, whose chain already leads to the
    // solved position. Then the history prefix up to the chain's forward root and
    // the chain's moves are given to the solution builder.
    // `new_boxes` is the met position in the expanding side's box order.
    template <class Node>
    void bidir_finish(Node* expanding, Node* found, int32_t meeting, const int32_t* new_boxes, int n) {
        Node* first = found;
        const bool spliced = expanding != nullptr;
        if (spliced) {
            const bool forward_expanding = !bidir_expanding_backward;
            Node* const f = forward_expanding ? expanding : found;
            Node* const b = forward_expanding ? found : expanding;
            // perm[j]: the forward index of backward box j, matched by square on the met position.
            int32_t perm[board::MAX_BOXES] = {};
            for (int j = 0; j < n; ++j) {
                const int sq = forward_expanding ? b->box_square[j] : new_boxes[j];
                perm[j] = 0;
                for (int k = 0; k < n; ++k) {
                    if ((forward_expanding ? new_boxes[k] : f->box_square[k]) == sq) {
                        perm[j] = k;
                        break;
                    }
                }
            }
            // Hang the backward chain under F: each node takes the forward box
            // numbering and the box of the move into it.
            int32_t carried = forward_expanding ? meeting : perm[meeting];
            Node* prev = f;
            for (Node* x = b; x != nullptr;) {
                Node* const old_parent = x->parent;
                int16_t squares[board::MAX_BOXES];
                for (int j = 0; j < n; ++j) squares[j] = x->box_square[j];
                for (int j = 0; j < n; ++j) x->box_square[perm[j]] = squares[j];
                const int old_moved = x->moved_box;
                x->parent = prev;
                x->moved_box = static_cast<int8_t>(carried);
                carried = old_moved < 0 ? -1 : perm[old_moved];
                prev = x;
                x = old_parent;
            }
            // prev is the solved position; turn the chain round so that it runs
            // from the forward root to there.
            Node* next = nullptr;
            for (Node* cur = prev; cur != nullptr;) {
                Node* const up = cur->parent;
                cur->parent = next;
                next = cur;
                cur = up;
            }
            first = next;
        }
        // The incremental solve's moves up to the chain's forward root, then the chain.
        board::SolutionBuilder& text = *history->solution;
        text.reset(lv);
        const int32_t t = first->history;
        history->macro_move_count = t;
        for (int32_t k = 0; k < t && k < MAX_MACRO_MOVES; ++k)
            text.move_box(history->move_to[k], history->move_player[k], history->move_from[k]);
        for (Node* q = first; q->parent != nullptr; q = q->parent) {
            Node* const qn = q->parent;
            const int m = spliced ? qn->moved_box : q->moved_box;
            text.move_box(qn->box_square[m], qn->player, q->box_square[m]);
        }
    }

    // Flood of the player's region over bidir_board from `from` on a cleared array.
    int bidir_flood(int32_t* region, int from);

    // Takes bidir_board's walls into bidir_wall_bits; once the board is set up.
    void bidir_take_walls() { board::bits_of_value(bidir_board, lv.cell_count, board::MAP_WALL, bidir_wall_bits); }

    // Takes the node on bidir_board (all its boxes on) and the player's
    // region from its normalized square `from` into node_free_bits and
    // node_region_bits (the squares bidir_flood would mark); before the
    // node's first walk_box_moves.
    void bidir_node_bits(int from) {
        const int words = board::bit_word_count(lv.cell_count);
        board::bits_of_value(bidir_board, lv.cell_count, board::MAP_FREE, node_free_bits);
        board::bit_fill(node_free_bits, node_region_bits, from, words, lv.grid.width);
        uint64_t sum = 0;
        for (int k = 0; k < bidir_box_count; ++k) sum += position_box_word(bidir_boxes[k]);
        node_box_words = sum;
    }

    // Walks every square box i (on bidir_board, bidir_boxes[i]) can be pulled
    // (Pull) or pushed to from the node's player region, breadth first,
    // and queues each square that `accept(c, t, h)` keeps (the box stands on t, 2
    // on bidir_board and in bidir_boxes[i], after a move from c; h is the
    // player's normalized square). A square that `allowed` has no set for is never
    // entered. The box stays lifted off its square; false when the player reaches
    // no side of it (nothing was lifted). bidir_node_bits has taken in the
    // node and its region.
    template <bool Pull, class Accept>
    bool walk_box_moves(int i, const uint64_t* allowed, Accept accept) {
        using namespace board;
        const int s = bidir_boxes[i];
        const int m0 = bit_side_mask(lv, node_region_bits, s);
        if (m0 == 0) return false;
        for (int32_t x = 0; x < move_touched_count; ++x) move_visited[move_touched[x]] = 0;
        move_touched[0] = s;
        move_touched_count = 1;
        move_visited[s] = m0;
        MoveQueue& q = move_queue;
        q.square[0] = s;
        q.player[0] = 0;
        q.sides[0] = m0;
        q.length = 1;
        bidir_board[s] = MAP_FREE;
        const int cells = lv.cell_count;
        const int words = bit_word_count(cells);
        for (int w = 0; w < words; ++w) move_free_bits[w] = node_free_bits[w];
        bit_set(move_free_bits, s);
        // Entry 0's region: the node's, with the box still on s.
        for (int w = 0; w < words; ++w) move_entry_regions[w] = node_region_bits[w];
        for (int32_t j = 0; j < q.length; ++j) {
            const int c = q.square[j];
            const int m = q.sides[j];
            const uint64_t* const parent = move_entry_regions + static_cast<size_t>(j) * words;
            for (int e = 1; e <= 8; e <<= 1) {
                if ((m & e) == 0) continue;
                const int k = lv.bit_offset[e];
                // A pull takes the box onto the player's square, the player one
                // further; a push takes it away from the player.
                const int t = Pull ? c + k : c - k;
                if (bidir_board[t] != MAP_FREE || allowed[t] == 0 || (move_visited[t] & e) != 0) continue;
                if (Pull && bidir_board[c + 2 * k] != MAP_FREE) continue;
                bidir_board[t] = MAP_BOX;
                bit_clear(move_free_bits, t);
                bidir_boxes[i] = t;
                int h;
                if (!bit_has(parent, t, cells)) {
                    // A push onto floor the player did not reach: the region
                    // stays whole and gains the square the box left.
                    for (int w = 0; w < words; ++w) move_region_bits[w] = parent[w];
                    bit_grow_by(move_free_bits, move_region_bits, c, words, lv.grid.width);
                    h = bits_lowest(move_region_bits, words);
                } else if (bit_region_moved_box(lv.grid, move_free_bits, parent, move_region_bits, c, t, words)) {
                    h = bits_lowest(move_region_bits, words);
                } else {
                    h = bit_fill(move_free_bits, move_region_bits, Pull ? c + 2 * k : c, words, lv.grid.width);
                }
                const int mt = bit_side_mask(lv, move_region_bits, t);
                if (move_visited[t] == 0 && mt != 0) move_touched[move_touched_count++] = t;
                move_visited[t] |= mt;
                if (accept(c, t, h)) {
                    uint64_t* const entry = move_entry_regions + static_cast<size_t>(q.length) * words;
                    for (int w = 0; w < words; ++w) entry[w] = move_region_bits[w];
                    q.square[q.length] = t;
                    q.player[q.length] = h;
                    q.sides[q.length] = mt;
                    ++q.length;
                }
                bidir_board[t] = MAP_FREE;
                bit_set(move_free_bits, t);
            }
        }
        return true;
    }

    // Inserts the queued squares of box i, last first, skipping tunnel squares,
    // then puts the box back on its start square s. GoOn, or the first insert
    // result other than GoOn (the box is then left on the met square).
    // `insert(p, key)` stores the position with the player at p and position
    // key `key` (bidir_key(p)); `prefetch(key)` asks for its slot-map entry
    // early, `look(key)` for the record that entry names.
    template <class Insert, class Prefetch, class Look>
    BidirResult store_box_moves(int i, int s, Insert insert, Prefetch prefetch, Look look) {
        // The positions differ in box i's square and the player's: their keys
        // share the other boxes' words.
        uint64_t others = 0;
        for (int k = 0; k < bidir_box_count; ++k)
            if (k != i) others += position_box_word(bidir_boxes[k]);
        return store_box_moves_keyed(i, s, others, insert, prefetch, look);
    }
    // The same for the moves of a node bidir_node_bits took in, whose other
    // boxes' words are its sum less box i's (the sum wraps: taking a word out
    // is exact).
    template <class Insert, class Prefetch, class Look>
    BidirResult store_node_box_moves(int i, int s, Insert insert, Prefetch prefetch, Look look) {
        return store_box_moves_keyed(i, s, node_box_words - position_box_word(s), insert, prefetch, look);
    }
    // store_box_moves with the other boxes' words summed in `others`.
    template <class Insert, class Prefetch, class Look>
    BidirResult store_box_moves_keyed(int i, int s, uint64_t others, Insert insert, Prefetch prefetch, Look look) {
        using namespace board;
        const MoveQueue& q = move_queue;
        const auto key_of = [&q, others](int32_t j) {
            return others + position_box_word(q.square[j]) + position_player_word(q.player[j]);
        };
        // The entry at or below j whose square a box rests on (no tunnel
        // square), or 0 when none is left.
        const auto resting_from = [this, &q](int32_t j) {
            while (j >= 1 && bidir_square_class[q.square[j]] == analysis::SQUARE_TUNNEL) --j;
            return j;
        };
        // Each position's home entry in the slot map is asked for before the
        // first probe, so that the misses overlap; then, once those entries
        // have come, the records they name: most of these positions are
        // stored already, and their probe would wait for the record.
        for (int32_t j = resting_from(q.length - 1); j >= 1; j = resting_from(j - 1)) prefetch(key_of(j));
        for (int32_t j = resting_from(q.length - 1); j >= 1; j = resting_from(j - 1)) look(key_of(j));
        for (int32_t j = resting_from(q.length - 1); j >= 1; j = resting_from(j - 1)) {
            const int t = q.square[j];
            bidir_boxes[i] = t;
            bidir_board[t] = MAP_BOX;
            const BidirResult r = insert(q.player[j], key_of(j));
            if (r != BidirResult::GoOn) return r;
            bidir_board[t] = MAP_FREE;
        }
        bidir_board[s] = MAP_BOX;
        bidir_boxes[i] = s;
        return BidirResult::GoOn;
    }

    // Moves the box on `from` to `to` on bidir_board and in bidir_boxes (the
    // first entry on `from`); from = to keeps its box.
    void bidir_apply_move(int from, int to) {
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
            bidir_boxes[i] = lv.goal_squares[i];
            bidir_board[bidir_boxes[i]] = MAP_BOX;
        }
        // Accumulates: each region is entered once, from its smallest square.
        for (int s = 0; s < lv.cell_count; ++s) move_region[s] = 0;
        for (int s = 0; s < lv.cell_count; ++s) {
            if (bidir_board[s] != MAP_FREE || move_region[s] != 0) continue;
            reach_fill(lv.grid, bidir_board, move_region, s);
            insert(s);
        }
        for (int i = 0; i < bidir_box_count; ++i) bidir_board[bidir_boxes[i]] = MAP_FREE;
    }
};

}  // namespace search_a

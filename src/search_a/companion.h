#pragma once
// The companion search: a two-sided search that thread A steps from inside
// the incremental solve's loops, a few node expansions at a time, and runs
// alone when the incremental solve gives up. Its backward side pulls boxes
// from every solved position; its forward side pushes boxes from the positions
// the incremental solve has reached (its macro move history). Both sides share
// one hash table; a position stored by both joins the halves into a solution.
//
// This header also holds what the companion shares with the fallback search
// (the working board and box list, the heat tables, the open-list buckets and
// the splice that turns a meeting into a solution): the two never run at the
// same time.

#include <cstdint>

#include "board/board.h"
#include "board/solution.h"
#include "search_a/dense_table.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t COMPANION_IDLE = 0;     // not started
constexpr int32_t COMPANION_RUNNING = 1;  // started; stepped between nodes
constexpr int32_t COMPANION_SOLVED = 2;   // its solution is in the solution text
constexpr int32_t COMPANION_FAILED = 3;   // gave up for good

constexpr int COMPANION_MAX_BOXES = 20;            // larger levels never start it
constexpr int32_t COMPANION_NODE_LIMIT = 20897740; // nodes stored before an insert fails
constexpr int COMPANION_BUCKETS = 21;              // bucket k: nodes with k hot boxes
constexpr int32_t FORWARD_STEP_MIN_OPEN = 12288;   // backward open nodes before forward steps
constexpr int32_t FORWARD_STEP_MASK = 6144;        // ... and then for 3 of 4 open counts

// Tags of a node: the side markers, or for a forward root the history
// position (reduced so that it never reads as a marker; the exact position is
// kept in the node's `history`).
constexpr uint8_t TAG_BACKWARD = 255;
constexpr uint8_t TAG_FORWARD = 254;
constexpr uint32_t ROOT_TAG_MODULUS = 254;
inline uint8_t root_tag(int32_t position) {
    return static_cast<uint8_t>(static_cast<uint32_t>(position) % ROOT_TAG_MODULUS);
}

// One position of the companion search.
struct CompanionNode {
    int16_t box_square[COMPANION_MAX_BOXES];  // forward side: box_squares order; backward: goal_squares order
    int16_t player;                           // normalized player square
    int8_t moved_box;                         // box of the move that produced the node; -1 for roots
    uint8_t tag;                              // TAG_BACKWARD, TAG_FORWARD, or root_tag() of a forward root
    int32_t history;                          // a forward root's exact history position (the padding)
    CompanionNode* parent;                    // node whose expansion produced this one; null for roots
    CompanionNode* bucket_next;               // next node of the same open-list bucket
};
static_assert(sizeof(CompanionNode) == COMPANION_NODE_SIZE, "the arena carving rests on 64-byte companion nodes");
static_assert(COMPANION_NODE_LIMIT <= static_cast<int32_t>(COMPANION_RECORD_LIMIT),
              "the records stored up to the node limit fit before the slot map");

// The companion's own look at the stop word and the clock, between its steps
// and before each box of a step. It takes the later of the two deadline rules,
// so that every host loop, whichever rule it follows, sees the same stop at
// its next poll and reports it; a companion that answers 1 on a stop thus
// never lets a host go on with a half-done step.
inline bool companion_stop_seen() {
    return run::must_stop_after_deadline();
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

// --- Working state shared with the fallback search (never both at once) ---
extern int32_t bidir_board[board::MAX_CELLS];        // walls; boxes only while a position is at hand
extern int32_t bidir_boxes[board::MAX_BOXES];        // boxes of the position at hand, in its side's order
extern int32_t bidir_box_count;                      // boxes of a position
extern uint64_t bidir_box_mask[board::MAX_CELLS];    // copy of square_box_mask
extern uint64_t bidir_goal_mask[board::MAX_CELLS];   // copy of square_goal_mask
extern int32_t bidir_square_class[board::MAX_CELLS]; // copy of square_class
extern int32_t forward_occupancy[board::MAX_CELLS];  // open forward nodes with a box on the square
extern int32_t backward_occupancy[board::MAX_CELLS]; // open backward nodes with a box on the square
extern int32_t open_count_forward;                   // open forward nodes
extern int32_t open_count_backward;                  // open backward nodes
extern int32_t meeting_box;                          // box whose move met the other side
extern int32_t bidir_node_count;                     // nodes stored by the running search
extern bool bidir_expanding_backward;                // the node being expanded is a backward one

// --- Companion state ---
extern int32_t companion_mode;   // one of the values above; thread A writes it
extern int32_t companion_steps;  // step pairs run per companion_advance (1, 2 or 4)
extern int32_t companion_node_limit;        // COMPANION_NODE_LIMIT; the bench tool lowers it
extern CompanionNode* companion_expanding;  // node being expanded; null while roots are stored
extern CompanionNode* companion_found;      // node the last insert met or stored
extern BidirBuckets<CompanionNode, COMPANION_BUCKETS> companion_forward_open;
extern BidirBuckets<CompanionNode, COMPANION_BUCKETS> companion_backward_open;
extern int32_t heat_threshold;         // occupancy from which a square is hot; set by every step
extern double backward_heat_factor;    // n * 0.8 / R
extern double forward_heat_factor;     // n * 5.0 / R
extern int32_t companion_resting_count;  // R: squares with a goal set that are not tunnel squares
extern int32_t resync_position;          // history entries taken in so far
extern int32_t saved_boxes[board::MAX_BOXES];  // the incremental solve's boxes at resync_position

// The companion's node table: COMPANION_SLOTS slots, its records kept
// densely in the order they were stored (dense_table.h).
extern DenseTable<CompanionNode> companion_nodes;

// Stores the position on bidir_boxes / bidir_board (its boxes, and only they,
// hold 2 there) with the moved box, normalized player square p and tag (and,
// for a forward root, its history position): 1 stored, or already stored on
// the same side; 8 the other side has it (meeting_box is set, or, while roots
// are stored, the met backward node now carries the root's tag and history);
// 9 the table is full.
BidirResult companion_insert(int moved, int p, uint8_t tag, int32_t history);

// Starts the companion (at most 20 boxes, a history that never overflowed) or
// takes in the macro moves recorded since its last start; Met when it solved
// the level, Full when its table filled up, else GoOn.
BidirResult companion_start_or_resync();
// Runs companion_steps pairs of steps; GoOn (also when not running or on a
// stop), else the result that stopped it: Met (the solution is written and
// companion_mode is COMPANION_SOLVED), Full (COMPANION_FAILED), Exhausted.
BidirResult companion_advance();
// One expansion step of each side (companion_expand.cpp): Met, Full, GoOn, or
// Exhausted when nothing is left on that side.
BidirResult companion_step_a();
BidirResult companion_step_b();
// Writes the companion's solution into the solution text, from the meeting
// the last insert found.
void companion_finish();

// The companion steps the incremental solve's searches run between two of
// their nodes: up to companion_steps pairs while the companion is running.
// When the companion solves the level its solution is written, companion_mode
// becomes COMPANION_SOLVED and the answer is true: the host search then ends
// with its own CompanionSolved. A companion that fails becomes
// COMPANION_FAILED. Otherwise false.
bool companion_poll();

// Whether companion records lie in arena A since it was last zeroed.
bool companion_records_present();

// --- Shared by both two-sided searches ---

// The hash of the position on bidir_boxes with normalized player square p.
inline uint32_t bidir_hash(int p) {
    const uint32_t h = static_cast<uint32_t>(p);
    uint32_t sum = 0, product = 1, mix = h;
    for (int i = 0; i < bidir_box_count; ++i) {
        const uint32_t c = static_cast<uint32_t>(bidir_boxes[i]);
        sum += c;
        product *= c;
        mix ^= c;
    }
    return h + sum + h * product + mix;
}

// Probes for the position on bidir_boxes / bidir_board with player p, tag
// `tag`, over a table of `slots` slots whose record at a slot `record_at`
// gives (null for an empty slot): returns the record of the same position
// with *result Known (same side) or Met (the other side: a meeting), or null
// with *result New and *empty the empty slot where the position belongs, or
// null with *result Full when the table has no empty slot.
enum class ProbeResult : uint8_t { New, Known, Met, Full };
template <class Node, class RecordAt>
Node* bidir_probe(RecordAt record_at, uint32_t slots, int p, uint8_t tag, int32_t history, bool expanding,
                  int moved, uint32_t* empty, ProbeResult* result) {
    uint32_t slot = bidir_hash(p) % slots;
    for (uint32_t looked = 0; looked < slots; ++looked) {
        Node* const n = record_at(slot);
        if (n == nullptr) {
            *empty = slot;
            *result = ProbeResult::New;
            return nullptr;
        }
        if (n->player == p) {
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

// An insert's answer for a probe that found the position, or for a table
// whose node limit is reached (New).
constexpr BidirResult found_result(ProbeResult r) {
    return r == ProbeResult::Known ? BidirResult::GoOn
           : r == ProbeResult::Met ? BidirResult::Met
                                   : BidirResult::Full;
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
    board::reset_solution_builder();
    const int32_t t = first->history;
    macro_move_count = t;
    for (int32_t k = 0; k < t && k < MAX_MACRO_MOVES; ++k) board::move_box(move_to[k], move_player[k], move_from[k]);
    for (Node* q = first; q->parent != nullptr; q = q->parent) {
        Node* const qn = q->parent;
        const int m = spliced ? qn->moved_box : q->moved_box;
        board::move_box(qn->box_square[m], qn->player, q->box_square[m]);
    }
}

}  // namespace search_a

#pragma once
// Solution builder: turns box moves into walk and push letters on a trace
// board, and the replay check that plays a finished text on the parsed level.

#include <cstdint>

#include "board/board.h"

namespace board {

// Large enough for any solution the searches can produce; a text that would
// overflow is flagged and never reported as solved.
constexpr int MAX_SOLUTION_LEN = 1000000;
// Queue of move_box's search; bounded and checked.
constexpr int MOVE_QUEUE_SIZE = 40000;

// The push search behind move_box, kept apart so that its queue can be
// inspected. Every entry is one push of the box from push_from to push_to;
// link is the entry it follows (-1 for a first push). The object is large
// (about 1 MB); a SolutionBuilder keeps one for its own moves.
struct BoxMoveSearch {
    int32_t push_from[MOVE_QUEUE_SIZE];
    int32_t push_to[MOVE_QUEUE_SIZE];
    int32_t link[MOVE_QUEUE_SIZE];
    int32_t pushes[MOVE_QUEUE_SIZE];
    int32_t cost[MOVE_QUEUE_SIZE];  // walking steps plus pushes so far
    int32_t length;                 // entries used
    int32_t queue_full;             // 1 when a state was dropped for want of room
    // Best way found to finish the move: its last push and the entry before it.
    int32_t best_pushes;
    int32_t best_cost;
    int32_t best_from;
    int32_t best_to;
    int32_t best_link;
};

// One solution text being built: the walk and push letters and the trace
// board they are played on. Each search thread owns one; thread A appends to
// its text as its solve goes, thread B writes its text from its box-move list
// once it has solved the level.
struct SolutionBuilder {
    // Starts an empty text on the start position of `level` (its obstacle
    // board, dead ends filled, and player square); the replay check plays on
    // the same level as parsed. `level` must outlive the text.
    void reset(const Level& level);
    // Appends the walk letters of a shortest path on trace_map; nothing when the
    // destination equals the source or cannot be reached.
    void walk_player(int destination, int source);
    // Carries the box on `from` to `to`; 1 on success, 0 (nothing appended) when impossible.
    int move_box(int to, int player_ref, int from);
    // Fills `search` for the box move (to, player_ref, from) on the trace board,
    // which it leaves as it found it; 1 when a way was found.
    int find_box_move(BoxMoveSearch& search, int to, int player_ref, int from);
    // Appends, root first, the walk and push of every push in the chain ending at
    // `entry`, and plays each push on the trace board.
    void emit_push_chain(int entry, const int32_t* links, const int32_t* from, const int32_t* to);
    // 1 when the whole text (never one with a dropped letter) plays on the
    // level as parsed and leaves every box on a goal, else 0.
    int replay_check() const;
    // Push letters (upper case) of the text.
    int32_t push_count() const;

    const Level* level = nullptr;          // the level of the last reset
    char solution_text[MAX_SOLUTION_LEN + 1];  // the letters, NUL-terminated after reset
    int32_t solution_length = 0;           // letters in solution_text
    int32_t solution_overflow = 0;         // 1 once a letter had to be dropped
    int32_t trace_map[MAX_CELLS];          // the position after the letters so far
    int32_t trace_player_square = 0;       // the player's square there

  private:
    // Working tables of move_box: its push search and the chain it writes,
    // kept with the builder rather than on the stack, where their megabyte
    // would be made resident whole on every thread that writes a text.
    BoxMoveSearch move_search;
    int32_t push_chain[MOVE_QUEUE_SIZE];

    void append_letter(char c);
    void write_push(int f, int t);
};

}  // namespace board

#include "search_a/macro_moves.h"

#include "board/board.h"
#include "board/solution.h"
#include "search_a/incremental_solve.h"
#include "search_a/node_stores.h"

namespace search_a {

void MacroMoves::reset_macro_moves() {
    macro_move_count = 0;
    move_list_overflow = 0;
}

void IncrementalSolve::record_path() {
    // Walk the parent chain from the committing node to the root, then play it
    // root first. A forward search's path is at most as long as the number of
    // nodes its table can hold.
    ForwardNode** const chain = path_chain;
    int length = 0;
    for (ForwardNode* n = fwd_found; n != nullptr && length < static_cast<int>(FORWARD_TABLE_SLOTS);
         n = n->parent)
        chain[length++] = n;
    bool last_stored = false;
    for (int k = length - 1; k >= 1; --k) {
        const ForwardNode* earlier = chain[k];
        const ForwardNode* later = chain[k - 1];
        const int b = later->moved_box;
        const int from = earlier->box_square[b];
        const int to = later->box_square[b];
        solution->move_box(to, later->player, from);
        if (macro_move_count < MAX_MACRO_MOVES) {
            move_from[macro_move_count] = static_cast<int16_t>(from);
            move_to[macro_move_count] = static_cast<int16_t>(to);
            move_player[macro_move_count] = later->player;
            move_end[macro_move_count] = 0;
            last_stored = true;
        } else {
            move_list_overflow = 1;
            last_stored = false;
        }
        ++macro_move_count;
    }
    // An empty path (the committing node is the root) marks nothing: there is
    // no move of this search to mark, and the entry before the list must not
    // be touched.
    if (length >= 2 && last_stored) move_end[macro_move_count - 1] = 1;
}

int IncrementalSolve::repetition_check() {
    if (move_list_overflow == 1) return 0;
    const int count = macro_move_count;
    if (count < 2) return 0;
    int32_t* const final_map = repetition_final_map;
    int32_t* const step_map = repetition_step_map;
    const int cells = lv.cell_count;
    for (int s = 0; s < cells; ++s) final_map[s] = step_map[s] = lv.obstacle_map[s];
    for (int i = 0; i < count; ++i) {
        final_map[move_from[i]] -= 2;
        final_map[move_to[i]] += 2;
    }
    const int16_t q = move_player[count - 1];
    for (int i = 0; i + 1 < count; ++i) {
        step_map[move_from[i]] -= 2;
        step_map[move_to[i]] += 2;
        if (move_end[i] != 1 || move_player[i] != q) continue;
        bool equal = true;
        for (int s = 0; s < cells; ++s) {
            if (step_map[s] != final_map[s]) {
                equal = false;
                break;
            }
        }
        if (equal) return 1;
    }
    return 0;
}

}  // namespace search_a

#include "search_a/incremental_solve.h"

#include "analysis/analysis.h"
#include "analysis/region_fill.h"
#include "board/bit_flood.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/companion.h"
#include "search_a/thread_a.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_internal.h"
#include "search_a/plan.h"

namespace search_a {

using namespace board;

// The fill looks at place_map alone, so it runs through parked boxes, which are recorded in
// parked_map. The square it returns serves as the normalized player square, standing for the whole
// region.
int IncrementalSolve::flood_place_region(int from) {
    analysis::marks_new_area(place_region);
    return analysis::area_fill(lv.grid, place_map, place_region, from);
}

// Needs place_region filled beforehand. If the neighbours for bits 1 and 4 are in the region, the
// mask is 5.
int32_t IncrementalSolve::side_mask_in_region(int s) {
    int32_t sides = 0;
    for (int bit = 1; bit <= 8; bit <<= 1) {
        if (analysis::marked(place_region, s + lv.bit_offset[bit])) sides |= bit;
    }
    return sides;
}

int IncrementalSolve::first_unparked_at_or_above(int from) {
    return first_unparked_in(from, [this](int s) { return analysis::marked(place_region, s); });
}

void IncrementalSolve::move_player_off_parked() {
    if (parked_map[place_player] == 0) return;
    flood_place_region(place_player);
    const int s = first_unparked_at_or_above(place_player);
    // With nowhere else to stand the player stays where it is.
    if (s != 0) place_player = s;
}

// Start box 0 sits in the highest of the n bits: with n = 3, binary 110 unpacks to the row 1, 1,
// 0. retire_test packs its set in the same order.
void unpack_set(int32_t* row, uint64_t set, int n) {
    for (int j = 0; j < n; ++j) row[j] = static_cast<int32_t>((set >> (n - 1 - j)) & 1u);
}

// Walls are taken from search_map but its boxes are not, since the boxes now stand on the goals.
// Without a forced start square place_player keeps its old value; the roots hand their own square
// to store_placement.
void IncrementalSolve::placement_reset() {
    const int n = lv.box_count;
    for (int s = 0; s < lv.cell_count; ++s) {
        place_map[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
        parked_map[s] = 0;
        start_box_at[s] = -1;
    }
    for (int j = 0; j < n; ++j) start_box_at[lv.box_squares[j]] = j;
    for (int i = 0; i < n; ++i) {
        const int g = lv.goal_squares[i];
        pbox_square[i] = static_cast<int16_t>(g);
        place_map[g] = MAP_BOX;
        pbox_state[i] = GBOX_AT_GOAL;
        pbox_set[i] = lv.square_box_mask[g];
        unpack_set(place_matrix[i], pbox_set[i], lv.box_count);
        unpack_set(place_matrix_saved[i], pbox_set[i], lv.box_count);
    }
    if (forced_start_square != 0) place_player = forced_start_square;
}

void IncrementalSolve::restore_row(int i) {
    for (int j = 0; j < lv.box_count; ++j) place_matrix[i][j] = place_matrix_saved[i][j];
}

// A matrix row (64 entries) as bits: bit c set where row[c] is non-zero, c < n.
// The row is read sixteen entries at a time; entries at or past n are not
// counted.
static uint64_t row_bits(const int32_t* row, int n) {
    uint64_t bits = 0;
    for (int c = 0; c < n; c += 16) bits |= uint64_t{~board::equal_mask16(row + c, 0) & 0xFFFFu} << c;
    return n >= 64 ? bits : bits & ((uint64_t{1} << n) - 1);
}

// The start box standing on the square of goal-box i (in state 0, 1 or 4)
// when the box may be matched with it alone; -1 otherwise. The test is the
// matrix test with row i the start box's alone, on bit rows: one store asks
// it of many boxes, and reading the whole matrix for each cost more than
// the test itself.
int IncrementalSolve::done_start_box(int i, uint64_t* rows, uint64_t* cols, bool* rows_ready) {
    const int h = pbox_square[i];
    if (lv.search_map[h] != MAP_BOX) return -1;
    const int j = start_box_at[h];
    if (j < 0) return -1;
    const int n = lv.box_count;
    if (!*rows_ready) {
        for (int r = 0; r < n; ++r) rows[r] = cols[r] = 0;
        for (int r = 0; r < n; ++r) matching_set_row(rows, cols, r, row_bits(place_matrix[r], n));
        *rows_ready = true;
    }
    matching_set_row(rows, cols, i, uint64_t{1} << j);
    const int ok = matching_feasible_lines(rows, cols, n);
    restore_row(i);
    matching_set_row(rows, cols, i, row_bits(place_matrix[i], n));
    return ok == 1 ? j : -1;
}

static bool on_board(uint8_t state) {
    return state == GBOX_AT_GOAL || state == GBOX_PULLED || state == GBOX_REPULLED;
}

// Whether the stored node holds the working position (states 3 and 4 are not compared).
bool IncrementalSolve::placement_match(const PlacementNode* node, int a, int free_count, int parked_count) {
    if (node->player != a || node->free_count != free_count || node->parked_count != parked_count)
        return false;
    // Squares are looked up in the maps instead of box against box, so positions that differ just
    // in which goal-box stands where count as equal.
    for (int i = 0; i < lv.box_count; ++i) {
        const uint8_t st = node->box_state[i];
        if (st == GBOX_AT_GOAL || st == GBOX_PULLED) {
            if (place_map[node->box_square[i]] != MAP_BOX) return false;
        } else if (st == GBOX_PARKED) {
            if (parked_map[node->box_square[i]] != MAP_BOX) return false;
        }
    }
    return true;
}

PlacementResult IncrementalSolve::store_placement(int m, int s) {
    const int n = lv.box_count;
    // The player's region as bits, flooded over place_map's free squares:
    // nothing after this store reads the region, and a bit flood costs a
    // few word steps instead of a queue entry per square.
    const int cells = lv.cell_count;
    const int words = bit_word_count(cells);
    uint64_t free_bits[BIT_WORDS];
    uint64_t region[BIT_WORDS];
    bits_of_value(place_map, cells, MAP_FREE, free_bits);
    int a = bit_fill(free_bits, region, s, words, lv.grid.width);
    if (parked_map[a] != 0) {
        a = first_unparked_in(a, [&region, cells](int t) { return bit_has(region, t, cells); });
        if (a == 0) return PlacementResult::GoOn;
    }

    int free_count = 0, parked_count = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t st = pbox_state[i];
        if (st == GBOX_PARKED) {
            ++parked_count;
        } else if (st != GBOX_RETIRED) {
            ++free_count;
        }
    }

    PlacementNode* table = arena.placement_store();
    uint32_t slot = placement_hash(a, pbox_square, pbox_state, n);
    bool empty_found = false;
    for (uint32_t probes = 0; probes < PLACEMENT_TABLE_SLOTS; ++probes) {
        PlacementNode* node = table + slot;
        place_found = node;
        if (node->player == 0) {
            empty_found = true;
            break;
        }
        if (placement_match(node, a, free_count, parked_count)) {
            // Known already: the node's score, and the matching tests it
            // rests on, are not needed. Only what those tests leave behind
            // is done: the row of each box they would have tried is put back.
            for (int i = 0; i < n; ++i) {
                const uint8_t st = pbox_state[i];
                if (st == GBOX_RETIRED || st == GBOX_PARKED) continue;
                const int h = pbox_square[i];
                if (lv.search_map[h] == MAP_BOX && start_box_at[h] >= 0) restore_row(i);
            }
            return PlacementResult::GoOn;
        }
        slot = next_slot(slot, PLACEMENT_TABLE_SLOTS);
    }

    // The score of a new node: retired, parked and free boxes, a free one more
    // when it stands on a start box it alone may be matched with.
    int score = 0, done = 0;
    // place_matrix's rows and columns as bits, made when first needed.
    uint64_t rows[MAX_BOXES], cols[MAX_BOXES];
    bool rows_ready = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t st = pbox_state[i];
        done_on_start[i] = false;
        if (st == GBOX_RETIRED) {
            score += 5;
            ++done;
        } else if (st == GBOX_PARKED) {
            score += 3;
        } else if (done_start_box(i, rows, cols, &rows_ready) >= 0) {
            done_on_start[i] = true;
            score += 4;
            ++done;
        } else {
            score += st == GBOX_AT_GOAL ? 2 : st == GBOX_PULLED ? 1 : 0;
        }
    }
    if (!empty_found || place_node_count >= PLACEMENT_NODE_LIMIT) return PlacementResult::Limit;

    PlacementNode* node = table + slot;
    for (int i = 0; i < n; ++i) {
        node->box_set[i] = pbox_set[i];
        node->box_square[i] = pbox_square[i];
        node->box_state[i] = pbox_state[i];
    }
    node->player = static_cast<int16_t>(a);
    node->free_count = static_cast<int8_t>(free_count);
    node->parked_count = static_cast<int8_t>(parked_count);
    node->moved_box = static_cast<int8_t>(m);
    node->parent = place_current;
    note_placement_slot(slot);
    place_open.append(node, score);
    ++place_node_count;

    if (done < n) return PlacementResult::GoOn;

    // Goal test: the retired boxes' start boxes, off the reserved squares, and
    // the boxes already on their start squares must pair off completely, with
    // the start player's square in this position's region.
    for (int i = 0; i < n; ++i) {
        int32_t* row = final_matrix[i];
        if (pbox_state[i] == GBOX_RETIRED) {
            for (int j = 0; j < n; ++j)
                row[j] = ((pbox_set[i] >> (n - 1 - j)) & 1u) != 0 &&
                         reserved_squares[lv.box_squares[j]] == 0;
        } else {
            const int jd = done_on_start[i] ? start_box_at[pbox_square[i]] : -1;
            for (int j = 0; j < n; ++j) row[j] = j == jd ? 1 : 0;
        }
    }
    if (matching_feasible(final_matrix, n, 1) == 1 && bit_has(region, lv.start_player_norm, cells))
        return PlacementResult::PlanFound;
    return PlacementResult::GoOn;
}

// Expects box i lifted from place_map and rq filled by pull_reach for it. Three suitable squares
// are required before any counts; the one returned is the first found, which is the latest in the
// queue.
int IncrementalSolve::park_test(int i, int park) {
    const int n = lv.box_count;
    if (n <= 4 && rq.length <= 10) return 0;
    const int h = pbox_square[i];
    const uint64_t g = pbox_set[i];
    const int w_row = lv.board_width;
    int found = 0, first = 0;
    for (int k = rq.length - 1; k >= 1 && found < 3; --k) {
        const int w = rq.square[k];
        if (strict_placement == 1 && reserved_squares[w] != 0) continue;
        if (w == h || parked_map[w] != 0 || fixed_map[w] != 0) continue;
        // An equal mask means parking leaves the box's possible start boxes unchanged, so pbox_set
        // needs no update.
        if (lv.square_box_mask[w] != g) continue;
        // The square needs an open neighbour on both axes: a box or wall on both the left and
        // right, or both above and below, rules it out.
        if (place_map[w - 1] != 0 && place_map[w + 1] != 0) continue;
        if (place_map[w - w_row] != 0 && place_map[w + w_row] != 0) continue;
        // The parked box must leave the player a way back to the box's square.
        place_map[w] = MAP_BOX;
        flood_place_region(rq.player_norm[k]);
        place_map[w] = MAP_FREE;
        if (!analysis::marked(place_region, h)) continue;
        if (found++ == 0) first = w;
    }
    if (found < 3) return 0;
    if (park == 1) {
        parked_map[first] = MAP_BOX;
        pbox_square[i] = static_cast<int16_t>(first);
        pbox_state[i] = GBOX_PARKED;
        place_player = flood_place_region(place_player);
    }
    return first;
}

int IncrementalSolve::retire_test(int i, int h) {
    const int n = lv.box_count;
    if (n <= 4 && rq.length <= 10) return 0;
    // With three start boxes of which the first and last are reached, set goes 1, 2, 5, which is
    // binary 101. far counts reached boxes off the reserved squares that are neither on h nor
    // among its eight neighbours.
    uint64_t set = 0;
    int far = 0;
    for (int j = 0; j < n; ++j) {
        const int sq = lv.box_squares[j];
        const bool reached = reach_flags[sq] != 0;
        set = set * 2 + (reached ? 1u : 0u);
        place_matrix[i][j] = reached ? 1 : 0;
        if (!reached || reserved_squares[sq] != 0 || sq == h) continue;
        bool near = false;
        for (int r = 0; r < 8; ++r) near = near || sq == h + lv.ring_offset[r];
        if (!near) ++far;
    }
    // The row keeps the reached boxes even when the box is not retired: the
    // stores that follow test against it until the expansion restores it.
    if (set == 0) return 0;
    if (matching_feasible(place_matrix, n, 0) == 0) return 0;
    // Two far start boxes are enough to retire; with fewer, the box must at least have room to be
    // parked. park = 0 asks this without parking it.
    if (far <= 1 && park_test(i, 0) == 0) return 0;
    pbox_square[i] = 0;
    pbox_state[i] = GBOX_RETIRED;
    pbox_set[i] = set;
    place_player = flood_place_region(place_player);
    return 1;
}

PlacementResult IncrementalSolve::expand_goal_box(int i) {
    const int h = pbox_square[i];
    const uint8_t e = pbox_state[i];
    const uint64_t g = pbox_set[i];
    const int p = place_player;

    if (e == GBOX_PARKED) {
        // A parked box does not block others, so one may now stand on its square. It then cannot
        // be put back on the board, and it gets no successors from this node.
        if (place_map[h] != 0) return PlacementResult::GoOn;
        place_map[h] = MAP_BOX;
        parked_map[h] = 0;
    }
    analysis::pull_reach(lv.grid, rq, place_map, reach_flags, h, p);
    place_map[h] = MAP_FREE;  // lifted while its successors are tried

    // Retiring or parking gives one successor in place of all single pulls. Results other than
    // GoOn return without undoing the changes, which works because placement_search ends on each
    // of them.
    if (rq.length > 1) {
        int t = 0;
        if (retire_test(i, h) == 1) {
            const PlacementResult r = store_placement(i, place_player);
            if (r != PlacementResult::GoOn) return r;
        } else if (e != GBOX_PARKED && (t = park_test(i, 1)) != 0) {
            const PlacementResult r = store_placement(i, place_player);
            if (r != PlacementResult::GoOn) return r;
            parked_map[t] = 0;
        } else {
            for (int k = 1; k < rq.length; ++k) {
                const int w = rq.square[k];
                const uint64_t set = lv.square_box_mask[w];
                if (lv.square_class[w] == analysis::SQUARE_TUNNEL || parked_map[w] != 0)
                    continue;
                // With an unchanged mask the matrix stays the same, so the pairing test is needed
                // just for a different one.
                if (set != g) {
                    unpack_set(place_matrix[i], set, lv.box_count);
                    const int ok = matching_feasible(place_matrix, lv.box_count, 0);
                    restore_row(i);
                    if (ok == 0) continue;
                }
                pbox_square[i] = static_cast<int16_t>(w);
                pbox_set[i] = set;
                pbox_state[i] = e == GBOX_AT_GOAL ? GBOX_PULLED : GBOX_REPULLED;
                place_map[w] = MAP_BOX;
                const PlacementResult r = store_placement(i, rq.player_norm[k]);
                if (r != PlacementResult::GoOn) return r;
                place_map[w] = MAP_FREE;
            }
        }
    }

    // Puts back row, map, square, state, set and player, because the next goal-box is expanded
    // from the same node.
    restore_row(i);
    if (e == GBOX_PARKED) {
        parked_map[h] = MAP_BOX;
    } else {
        place_map[h] = MAP_BOX;
    }
    pbox_square[i] = static_cast<int16_t>(h);
    pbox_state[i] = e;
    pbox_set[i] = g;
    place_player = p;
    return PlacementResult::GoOn;
}

PlacementResult IncrementalSolve::placement_search() {
    clear_placement_store();
    place_node_count = 0;
    place_current = nullptr;
    analysis::marks_reset(place_region, lv.cell_count);

    // A single final region fixes where the player ends; with several, each seed becomes a root of
    // its own.
    forced_start_square = lv.final_region_count == 1 ? lv.final_region_seeds[0] : 0;
    placement_reset();
    const int n = lv.box_count;
    if (forced_start_square != 0) {
        store_placement(-1, forced_start_square);
    } else {
        for (int k = 0; k < lv.final_region_count; ++k)
            store_placement(-1, lv.final_region_seeds[k]);
    }
    // The loop expects maps without boxes, as every popped node places its own and removes them
    // afterwards.
    for (int i = 0; i < n; ++i) place_map[pbox_square[i]] = MAP_FREE;

    for (;;) {
        if (run::must_stop_at_deadline()) return PlacementResult::Stopped;
        if (companion_.companion_poll()) return PlacementResult::CompanionSolved;
        PlacementNode* node = place_open.pop();
        if (node == nullptr) return PlacementResult::Exhausted;
        place_current = node;
        for (int i = 0; i < n; ++i) {
            pbox_square[i] = node->box_square[i];
            pbox_state[i] = node->box_state[i];
            pbox_set[i] = node->box_set[i];
            if (pbox_state[i] == GBOX_PARKED) {
                parked_map[pbox_square[i]] = MAP_BOX;
            } else if (on_board(pbox_state[i])) {
                place_map[pbox_square[i]] = MAP_BOX;
            }
            unpack_set(place_matrix[i], pbox_set[i], lv.box_count);
            unpack_set(place_matrix_saved[i], pbox_set[i], lv.box_count);
        }
        place_player = node->player;

        for (int i = 0; i < n; ++i) {
            // The box that made this node is not moved twice in a row. Roots carry -1, so all
            // their boxes are tried.
            if (i == node->moved_box || pbox_state[i] == GBOX_RETIRED) continue;
            const PlacementResult r = expand_goal_box(i);
            if (r == PlacementResult::GoOn) continue;
            if (r != PlacementResult::PlanFound) return r;
            if (!extract_plan()) return PlacementResult::Limit;
            // The strict run exists to give a target; one that gives none failed.
            if (strict_placement == 1 && plan_kind == PLAN_NONE) return PlacementResult::Exhausted;
            return PlacementResult::PlanFound;
        }

        // Relies on expand_goal_box having restored the squares. Retired boxes are skipped because
        // their square is 0 and they are on neither map.
        for (int i = 0; i < n; ++i) {
            if (pbox_state[i] == GBOX_RETIRED) continue;
            place_map[pbox_square[i]] = MAP_FREE;
            parked_map[pbox_square[i]] = 0;
        }
    }
}

}  // namespace search_a

#include "search_a/inner_check.h"

#include <cstring>

#include "analysis/analysis.h"
#include "board/bit_flood.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/cluster_tests.h"
#include "search_a/companion.h"
#include "search_a/thread_a.h"
#include "search_a/incremental_solve.h"
#include "search_a/incremental_solve.h"
#include "search_a/placement_internal.h"

namespace search_a {

using namespace board;

namespace {

// splits_area's answer for each set of blocked ring squares (bit r: ring
// square r blocked, ring order up, up-right, right, down-right, down,
// down-left, left, up-left), worked out once by the same rule.
constexpr int ring_splits(unsigned mask) {
    bool blocked[8] = {};
    for (int r = 0; r < 8; ++r) blocked[r] = ((mask >> r) & 1u) != 0;
    // A diagonal beside a blocked edge neighbour is closed off when the other
    // edge neighbour next to it is blocked too.
    if (blocked[0]) {
        blocked[1] = blocked[1] || blocked[2];
        blocked[7] = blocked[7] || blocked[6];
    }
    if (blocked[4]) {
        blocked[3] = blocked[3] || blocked[2];
        blocked[5] = blocked[5] || blocked[6];
    }
    // Each blocked run followed by a free square is one arc of the ring.
    int arcs = 0;
    for (int r = 0; r < 8; ++r) {
        if (blocked[(r + 7) % 8] && !blocked[r]) ++arcs;
    }
    return arcs > 1 ? 1 : 0;
}

struct RingSplitTable {
    uint8_t splits[256];  // ring_splits of each mask
    constexpr RingSplitTable() : splits{} {
        for (unsigned m = 0; m < 256; ++m) splits[m] = static_cast<uint8_t>(ring_splits(m));
    }
};
constexpr RingSplitTable RING_SPLITS{};

}  // namespace

int IncrementalSolve::splits_area(int a) {
    // The ring's blocked squares as one byte, looked up: the walks ask this
    // of every square they rest a box on.
    unsigned mask = 0;
    for (int r = 0; r < 8; ++r) mask |= static_cast<unsigned>(place_map[a + lv.ring_offset[r]] != 0) << r;
    return RING_SPLITS.splits[mask];
}

int IncrementalSolve::splits_area_plain(int a) {
    // The rule itself, worked out for this ring rather than read from the table.
    unsigned mask = 0;
    for (int r = 0; r < 8; ++r) mask |= static_cast<unsigned>(place_map[a + lv.ring_offset[r]] != 0) << r;
    return ring_splits(mask);
}

// Whether the box just put on d (2 there) is frozen in a way that can never
// be undone: frozen off a goal, or frozen on a goal while it freezes a box
// next to it that is off a goal.
bool IncrementalSolve::frozen_for_good(int d) {
    int32_t off_goal = 0;
    if (analysis::is_frozen(lv.grid, place_map, d, &off_goal) == 0) return false;
    if (off_goal != 0) return true;
    bool dead = false;
    // Standing in as a wall, the box on d counts as immovable while its neighbours are tested. It
    // must be a box again on return, since the caller still treats d as occupied.
    place_map[d] = MAP_WALL;
    for (int r = 0; r < 8 && !dead; ++r) {
        const int q = d + lv.ring_offset[r];
        if (place_map[q] == MAP_BOX && lv.goal_map[q] == 0 && analysis::is_frozen(lv.grid, place_map, q) == 1)
            dead = true;
    }
    place_map[d] = MAP_BOX;
    return dead;
}

bool IncrementalSolve::region_less_box(const uint64_t* region, uint64_t* child, int c, int d, int words) {
    // d's side neighbours must stay joined without d; the square the box
    // left joins the region, and when it opens onto free floor outside it
    // the region grows on from there.
    return board::bit_region_moved_box_grown(lv.grid, walk_free_bits, region, child, c, d, words, lv.grid.width);
}

void IncrementalSolve::list_walk_boxes() {
    int listed = 0;
    const int box_count = lv.box_count;
    for (int i = 0; i < box_count; ++i) {
        walk_box_entry[i] = -1;
        if (pbox_square[i] == 0 || pbox_state[i] == CBOX_FREE || pbox_state[i] == GBOX_RETIRED ||
            place_map[pbox_square[i]] != MAP_BOX)
            continue;
        walk_box_entry[i] = listed;
        walk_cluster_boxes[listed++] = pbox_square[i];
    }
    walk_cluster_count = listed;
    walk_list_kept = true;
}

int IncrementalSolve::cluster_check_in_walk(int d, int pd, const uint64_t* region, uint32_t slot) {
    if (plain_walk_memo)
        return cluster_check_inner_listed(d, pd, walk_free_bits, region, walk_cluster_boxes, walk_cluster_count);
    // A push with no area to test is answered at once.
    const int cells = lv.cell_count;
    inner_cluster.search_board = place_map;
    if (!cluster::cluster_area_possible(&inner_cluster, d, [region, cells](int b) { return board::bit_has(region, b, cells); }))
        return 0;
    int answer = test_memo.find(slot, walk_free_bits, d, pd);
    if (answer >= 0) {
        ++test_memo_hits;
        return answer;
    }
    answer = cluster_check_inner_listed(d, pd, walk_free_bits, region, walk_cluster_boxes, walk_cluster_count, true);
    test_memo.keep(slot, walk_free_bits, d, pd, answer);
    return answer;
}

int IncrementalSolve::push_reach_guarded(int k, int h, int p, int full, uint64_t* board_free) {
    if (full == 0 && one_axis_reach[h] == 1) return 0;
    analysis::ReachQueue& q = rq;
    // cell_count read once: the stores below would otherwise make the
    // compiler read it again for every square it clears.
    const int cells = lv.cell_count;
    const int words = bit_word_count(cells);
    const int width = lv.grid.width;
    if (!check_seen_clean) {
        std::memset(check_seen_sides, 0, sizeof(check_seen_sides));
        check_seen_clean = true;
    } else {
        for (int i = 0; i < check_seen_touched_count; ++i) check_seen_sides[check_seen_touched[i]] = 0;
    }
    check_seen_touched_count = 0;
    // A square joins the list when its sides first become non-zero.
    const auto note_seen = [this](int s, int32_t sides) {
        if (check_seen_sides[s] == 0 && sides != 0) check_seen_touched[check_seen_touched_count++] = s;
        check_seen_sides[s] |= sides;
    };
    // The walk floods over bits of place_map's free squares: no mark table
    // to stamp, and the cluster tests take the same sets as they stand.
    if (board_free != nullptr) {
        for (int i = 0; i < words; ++i) walk_free_bits[i] = board_free[i];
    } else {
        bits_of_value(place_map, cells, MAP_FREE, walk_free_bits);
    }
    uint64_t* const region0 = walk_entry_regions;
    // The walks of one sweep over the boxes start on the same board from the
    // same player: the region of the last walk's start is taken again when
    // the board is the same and p lies in it.
    bool same = walk_start_cells == cells && walk_start_width == width && bit_has(walk_start_region, p, cells);
    for (int i = 0; i < words && same; ++i) same = walk_start_free[i] == walk_free_bits[i];
    int pn;
    if (same) {
        for (int i = 0; i < words; ++i) region0[i] = walk_start_region[i];
        pn = walk_start_norm;
    } else {
        pn = bit_fill(walk_free_bits, region0, p, words, width);
        for (int i = 0; i < words; ++i) {
            walk_start_free[i] = walk_free_bits[i];
            walk_start_region[i] = region0[i];
        }
        walk_start_norm = pn;
        walk_start_cells = cells;
        walk_start_width = width;
    }
    const int32_t s0 = bit_side_mask(lv, region0, h);
    q.square[0] = h;
    q.player_norm[0] = pn;
    q.sides[0] = s0;
    rq.length = 1;
    note_seen(h, s0);
    if (s0 == 0) return 0;

    int open = splits_area(h) == 0 ? 1 : 0;
    // The cluster tests' boxes, listed as inner_cluster_inputs lists them
    // with box k on a pushed square: an obstacle unless freed or retired.
    // Counted in locals: the stores into the list would otherwise make the
    // counts be written and read back for every box.
    int listed = 0, moving = -1;
    const int box_count = lv.box_count;
    const bool k_listed = walk_list_kept && walk_box_entry[k] >= 0 && walk_cluster_boxes[walk_box_entry[k]] == h;
    if (walk_list_kept && (k_listed || pbox_state[k] == CBOX_FREE || pbox_state[k] == GBOX_RETIRED)) {
        // The kept list is this walk's: box k is in it on h, or it is no
        // obstacle and the list leaves it out as the loop below would.
        listed = walk_cluster_count;
        moving = k_listed ? walk_box_entry[k] : -1;
    } else {
        walk_list_kept = false;
        listed = 0;
    }
    for (int i = walk_list_kept ? box_count : 0; i < box_count; ++i) {
        if (i == k) {
            if (pbox_state[k] == CBOX_FREE || pbox_state[k] == GBOX_RETIRED) continue;
            moving = listed;
            walk_cluster_boxes[listed++] = h;
            continue;
        }
        if (pbox_square[i] == 0 || pbox_state[i] == CBOX_FREE || pbox_state[i] == GBOX_RETIRED ||
            place_map[pbox_square[i]] != MAP_BOX)
            continue;
        walk_cluster_boxes[listed++] = pbox_square[i];
    }
    walk_cluster_count = listed;
    walk_moving_entry = moving;
    place_map[h] = MAP_FREE;
    bit_set(walk_free_bits, h);
    // Three resting squares that do not split the surroundings are enough to
    // call the box free; the search stops after the entry that found them.
    for (int e = 0; e < rq.length && open < 3; ++e) {
        const int c = q.square[e];
        const int32_t sides = q.sides[e];
        const uint64_t* const region = walk_entry_regions + static_cast<size_t>(e) * words;
        for (int bit = 1; bit <= 8; bit <<= 1) {
            if ((sides & bit) == 0) continue;
            const int d = c - lv.bit_offset[bit];
            if (place_map[d] != 0 || lv.square_goal_mask[d] == 0 || (check_seen_sides[d] & bit) != 0)
                continue;
            place_map[d] = MAP_BOX;
            // Whether the box is frozen on d for good is a matter of the
            // board alone, the same for every push onto d this walk tries:
            // a frozen one needs no region, and d's sides all count as seen.
            if (frozen_for_good(d)) {
                note_seen(d, 15);
                place_map[d] = MAP_FREE;
                continue;
            }
            bit_clear(walk_free_bits, d);
            pbox_square[k] = static_cast<int16_t>(d);
            // The test memo's slot is read once the region is worked out, so
            // it is asked for now, from the board and d alone (the player's
            // square is not known yet; the entry's head tells players apart).
            uint32_t test_slot = 0;
            if (!plain_walk_memo) {
                test_slot = test_memo.slot(test_memo.board_key(walk_free_bits), d, 0);
                test_memo.prefetch(test_slot);
            }
            // The region goes where the entry's would: kept when it is one.
            uint64_t* const child = walk_entry_regions + static_cast<size_t>(rq.length) * words;
            int pd;
            if (bit_has(region, d, cells)) {
                // The player could walk round to d: the box there takes d
                // out of the region, which stays whole when d cuts nothing.
                if (region_less_box(region, child, c, d, words)) {
                    pd = bits_lowest(child, words);
                } else {
                    pd = bit_fill(walk_free_bits, child, c + lv.bit_offset[bit], words, width);
                }
            } else {
                // The box went onto floor the player could not reach: the
                // region stays whole and gains the square the box left.
                for (int i = 0; i < words; ++i) child[i] = region[i];
                bit_grow_by(walk_free_bits, child, c, words, width);
                pd = bits_lowest(child, words);
            }
            const int32_t sd = bit_side_mask(lv, child, d);
            note_seen(d, sd);
            if (walk_moving_entry >= 0) walk_cluster_boxes[walk_moving_entry] = d;
            if (cluster_check_in_walk(d, pd, child, test_slot) == 0) {
                const int t = rq.length++;
                q.square[t] = d;
                q.player_norm[t] = pd;
                q.sides[t] = sd;
                if (splits_area(d) == 0) ++open;
            }
            place_map[d] = MAP_FREE;
            bit_set(walk_free_bits, d);
        }
    }
    place_map[h] = MAP_BOX;
    if (board_free != nullptr) bit_clear(board_free, h);
    pbox_square[k] = static_cast<int16_t>(h);
    if (walk_moving_entry >= 0) walk_cluster_boxes[walk_moving_entry] = h;
    return one_axis_reach[h] == 0 && open >= 3 ? 1 : 0;
}

// Tests whether the boxes can be assigned to goals one to one, given which goals each can reach by
// itself. Unmoved boxes act as walls and all others are lifted off, so moved boxes never block
// each other here.
int IncrementalSolve::goal_reach_test(const uint8_t* states, int p) {
    int32_t* const test_board = goal_reach_board;
    int32_t* const reach = goal_reach_reach;
    int32_t(*const matrix)[64] = goal_reach_matrix;
    const int n = lv.box_count;
    for (int s = 0; s < lv.cell_count; ++s)
        test_board[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    for (int j = 0; j < n; ++j)
        if (states[j] == CBOX_UNMOVED) test_board[pbox_square[j]] = MAP_WALL;
    for (int j = 0; j < n; ++j) {
        const int s = pbox_square[j];
        for (int g = 0; g < n; ++g) matrix[j][g] = lv.goal_squares[g] == s ? 1 : 0;
        // An unmoved box is a wall on its own square and is not searched; its row keeps only the
        // goal it stands on, if there is one.
        if (test_board[s] != 0) continue;
        test_board[s] = MAP_BOX;
        analysis::push_reach(lv.grid, rq, test_board, reach, s, p);
        test_board[s] = MAP_FREE;
        // Every square the box was found on, its own square included.
        for (int g = 0; g < n; ++g)
            if (reach[lv.goal_squares[g]] != 0) matrix[j][g] = 1;
    }
    return matching_feasible(matrix, n, 0);
}

// Marks the squares a box can visit when it starts on some goal and all its pushes there run along
// a single axis. Such a box is never declared free by push_reach_guarded. The boxes are lifted
// from lv.search_map for the duration and put back at the end, so the map must hold them on entry.
void IncrementalSolve::mark_one_axis_reach() {
    int32_t* const reach = one_axis_scratch;
    const int n = lv.box_count;
    for (int s = 0; s < lv.cell_count; ++s) one_axis_reach[s] = 0;
    for (int j = 0; j < n; ++j) lv.search_map[lv.box_squares[j]] = MAP_FREE;
    for (int i = 0; i < n; ++i) {
        const int g = lv.goal_squares[i];
        lv.search_map[g] = MAP_BOX;
        analysis::push_reach(lv.grid, rq, lv.search_map, reach, g, lv.start_player_norm);
        lv.search_map[g] = MAP_FREE;
        const int32_t used = rq.push_sides_used;
        // The masks 10 and 5 cover the two axes. Used sides 3 give 2 and 1, so both axes occur and
        // the goal is skipped; used sides 5 give 0 and 5, so its squares are marked. No pushes at
        // all also counts as one axis.
        if ((used & 10) != 0 && (used & 5) != 0) continue;
        for (int e = 0; e < rq.length; ++e)
            one_axis_reach[rq.square[e]] = 1;
    }
    for (int j = 0; j < n; ++j) lv.search_map[lv.box_squares[j]] = MAP_BOX;
}

// Compares the occupied squares, not which box stands where or whether it has moved. Equal counts
// plus every node box found on the map make the two sets equal, because no two boxes share a
// square. check_hash ignores box order as well, so swapped boxes probe the same slots.
bool IncrementalSolve::check_match(const PlacementNode* node, int a, int free_count) {
    if (node->player != a || node->free_count != free_count) return false;
    for (int i = 0; i < lv.box_count; ++i) {
        if (node->box_state[i] != CBOX_FREE && place_map[node->box_square[i]] != MAP_BOX)
            return false;
    }
    return true;
}

CheckResult IncrementalSolve::store_check(int p) {
    const int n = lv.box_count;
    // The states as this store sees them; pbox_state follows them while the
    // boxes are freed so that the cluster tests no longer see a freed box.
    uint8_t states[MAX_BOXES];
    for (int i = 0; i < n; ++i) states[i] = pbox_state[i];

    // A store asked before frees the same boxes.
    uint64_t position[MAX_BOXES / 4 + 1];
    uint32_t freeing_slot = 0;
    if (!plain_walk_memo) {
        uint16_t squares[MAX_BOXES];
        for (int i = 0; i < n; ++i) squares[i] = pbox_state[i] == CBOX_FREE ? 0xFFFF : static_cast<uint16_t>(pbox_square[i]);
        freeing_memo.pack(squares, n, position);
        freeing_slot = freeing_memo.slot(position, p);
        uint64_t freed_set = 0;
        int kept = 0;
        if (freeing_memo.find(freeing_slot, position, p, &freed_set, &kept)) {
            ++freeing_memo_hits;
            for (int i = 0; i < n; ++i) {
                if (((freed_set >> i) & 1u) == 0) continue;
                pbox_state[i] = CBOX_FREE;
                place_map[pbox_square[i]] = MAP_FREE;
            }
            walk_list_kept = false;
            return store_freed(kept, states);
        }
    }

    // place_map's free squares, read once and then kept in step with the
    // board: the walks leave it as they found it but for their box standing
    // on its square, and a freed box leaves its square here.
    uint64_t board_free[BIT_WORDS];
    bits_of_value(place_map, lv.cell_count, MAP_FREE, board_free);
    // The boxes the walks' cluster tests see, listed once for the board and
    // again only when a box is freed off it.
    if (!plain_walk_bits) list_walk_boxes();
    // The memo's slot of each box's walk on the board as it stands, asked
    // for ahead: every walk of a sweep reads one, and the sweep after a box
    // is freed walks the boxes before it again on the same board.
    uint32_t memo_slot[MAX_BOXES];
    const auto take_memo_slots = [&]() {
        if (plain_walk_memo) return;
        const uint64_t board_key = walk_memo.board_key(board_free);
        for (int i = 0; i < n; ++i) {
            if (pbox_state[i] == CBOX_FREE || one_axis_reach[pbox_square[i]] != 0) continue;
            memo_slot[i] = walk_memo.slot(board_key, pbox_square[i], p);
            walk_memo.prefetch(memo_slot[i]);
        }
    };
    take_memo_slots();
    bool freed = true;
    while (freed) {
        freed = false;
        for (int i = 0; i < n; ++i) {
            if (pbox_state[i] == CBOX_FREE) continue;
            const int h = pbox_square[i];
            int answer = -1;
            // A box that arrives along one axis only is answered at once.
            const bool memo = !plain_walk_memo && one_axis_reach[h] == 0;
            const uint32_t slot = memo ? memo_slot[i] : 0;
            if (memo) answer = walk_memo.find(slot, board_free, h, p);
            if (answer >= 0) {
                ++walk_memo_hits;
            } else {
                answer = push_reach_guarded(i, h, p, 0, plain_walk_bits ? nullptr : board_free);
                if (memo) walk_memo.keep(slot, board_free, h, p, answer);
            }
            if (answer == 1) {
                pbox_state[i] = CBOX_FREE;
                place_map[pbox_square[i]] = MAP_FREE;
                bit_set(board_free, pbox_square[i]);
                freed = true;
                if (!plain_walk_bits) list_walk_boxes();
                take_memo_slots();
            }
        }
    }
    // Walks outside a store list their boxes themselves.
    walk_list_kept = false;

    // The player's normalized square on the board the freeing left: the
    // smallest square of p's area over its free squares, flooded in bits.
    uint64_t player_area[BIT_WORDS];
    const int a = bit_fill(board_free, player_area, p, bit_word_count(lv.cell_count), lv.grid.width);
    if (!plain_walk_memo) {
        uint64_t freed_set = 0;
        for (int i = 0; i < n; ++i)
            if (states[i] != CBOX_FREE && pbox_state[i] == CBOX_FREE) freed_set |= uint64_t{1} << i;
        freeing_memo.keep(freeing_slot, position, p, freed_set, a);
    }
    return store_freed(a, states);
}

CheckResult IncrementalSolve::store_freed(int a, const uint8_t* states) {
    const int n = lv.box_count;
    int score = 0, free_count = 0, unmoved = 0, done = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t st = pbox_state[i];
        if (st == CBOX_FREE) {
            score += 4;
            ++done;
            continue;
        }
        ++free_count;
        if (st == CBOX_UNMOVED) ++unmoved;
        if (lv.goal_map[pbox_square[i]] != 0) {
            score += 3;
            ++done;
        } else {
            score += st == CBOX_UNMOVED ? 2 : st == CBOX_MOVED ? 1 : 0;
        }
    }

    CheckResult result = CheckResult::GoOn;
    if (done == n && (free_count == 0 || unmoved == 0 || goal_reach_test(pbox_state, a) == 1)) {
        result = CheckResult::Reached;
    } else {
        PlacementNode* table = arena.check_table();
        uint32_t slot = check_hash(a, pbox_square, pbox_state, n, CBOX_FREE);
        bool empty_found = false, known = false;
        for (uint32_t probes = 0; probes < CHECK_TABLE_SLOTS; ++probes) {
            PlacementNode* node = table + slot;
            place_found = node;
            if (node->player == 0) {
                empty_found = true;
                break;
            }
            if (check_match(node, a, free_count)) {
                known = true;
                break;
            }
            slot = next_slot(slot, CHECK_TABLE_SLOTS);
        }
        if (!known) {
            if (!empty_found || place_node_count >= CHECK_NODE_LIMIT) {
                result = CheckResult::Limit;
            } else {
                PlacementNode* node = table + slot;
                for (int i = 0; i < n; ++i) {
                    node->box_square[i] = pbox_square[i];
                    node->box_state[i] = pbox_state[i];
                }
                node->player = static_cast<int16_t>(a);
                node->free_count = static_cast<int8_t>(free_count);
                note_placement_slot(slot);
                place_open.append(node, score);
                ++place_node_count;
                ++check_nodes_total;
            }
        }
    }

    // The boxes freed above stand on the board again for the next successor.
    for (int i = 0; i < n; ++i) {
        pbox_state[i] = states[i];
        if (states[i] != CBOX_FREE) place_map[pbox_square[i]] = MAP_BOX;
    }
    return result;
}

CheckResult IncrementalSolve::inner_check() {
    clear_check_table();
    reset_inner_cluster();
    walk_memo.start(lv.cell_count);
    freeing_memo.start(lv.box_count);
    test_memo.start(lv.cell_count);
    analysis::marks_reset(place_region, lv.cell_count);
    place_node_count = 0;
    place_current = nullptr;
    const int n = lv.box_count;
    check_box_count = n;
    for (int s = 0; s < lv.cell_count; ++s) {
        parked_map[s] = 0;
        place_map[s] = lv.search_map[s];
    }
    for (int i = 0; i < n; ++i) {
        pbox_square[i] = static_cast<int16_t>(lv.box_squares[i]);
        pbox_state[i] = CBOX_UNMOVED;
    }
    mark_one_axis_reach();
    // Only boxes are put on and taken off place_map from here on.
    bits_of_value(place_map, lv.cell_count, MAP_WALL, check_wall_bits);
    inner_cluster.search_walls = check_wall_bits;

    if (store_check(lv.start_player_norm) == CheckResult::Reached) return CheckResult::Reached;
    for (int i = 0; i < n; ++i) place_map[pbox_square[i]] = MAP_FREE;

    // The queue of one box's pushes, copied: the stores below take the push
    // reach of the other boxes and overwrite the shared queue.
    int32_t* const push_square = check_push_square;
    int32_t* const push_player = check_push_player;
    for (;;) {
        if (run::must_stop_at_deadline()) return CheckResult::Stopped;
        if (companion_.companion_poll()) return CheckResult::CompanionSolved;
        PlacementNode* node = place_open.pop();
        if (node == nullptr) return CheckResult::Exhausted;
        place_current = node;
        for (int i = 0; i < n; ++i) {
            pbox_square[i] = node->box_square[i];
            pbox_state[i] = node->box_state[i];
            if (pbox_state[i] != CBOX_FREE) place_map[pbox_square[i]] = MAP_BOX;
        }
        const int player = node->player;

        for (int i = 0; i < n; ++i) {
            const uint8_t e = pbox_state[i];
            if (e == CBOX_FREE) continue;
            const int h = pbox_square[i];
            push_reach_guarded(i, h, player, 1);
            const int len = rq.length;
            if (len <= 1) continue;
            for (int j = 0; j < len; ++j) {
                push_square[j] = rq.square[j];
                push_player[j] = rq.player_norm[j];
            }
            place_map[h] = MAP_FREE;
            for (int j = len - 1; j >= 1; --j) {
                const int g = push_square[j];
                if (lv.square_class[g] == analysis::SQUARE_TUNNEL) continue;
                pbox_square[i] = static_cast<int16_t>(g);
                pbox_state[i] = e == CBOX_UNMOVED ? CBOX_MOVED : CBOX_MOVED_AGAIN;
                place_map[g] = MAP_BOX;
                const CheckResult r = store_check(push_player[j]);
                if (r != CheckResult::GoOn) return r;
                place_map[g] = MAP_FREE;
            }
            place_map[h] = MAP_BOX;
            pbox_square[i] = static_cast<int16_t>(h);
            pbox_state[i] = e;
        }

        for (int i = 0; i < n; ++i)
            if (pbox_state[i] != CBOX_FREE) place_map[pbox_square[i]] = MAP_FREE;
    }
}

}  // namespace search_a

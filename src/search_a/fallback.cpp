/*
 * Searches from both ends at once: pushes from the start and pulls from the solved positions share
 * one node table, and a position reached from both sides gives the solution. fallback_search fills
 * the working board, empties the tables and open lists, computes the ranks, stores the roots and
 * then alternates steps. Roots and children alike pass through fallback_insert, which files a new
 * record into its side's buckets by priority. The occupancy counts it raises are lowered again
 * when a step takes a node, and rescale_heat turns one side's counts into heat ranks for the
 * other.
 */
#include "search_a/fallback.h"

#include <algorithm>
#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "run/control.h"
#include "search_a/cluster_tests.h"
#include "search_a/incremental_solve.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

namespace search_a {

using namespace board;

// The node table is given pointers to fallback_used and to the caller's arena, so the arena must
// outlive this object and the object must stay where it was built.
Fallback::Fallback(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena)
    : BidirState(level, reach, arena),
      fallback_used(FALLBACK_RECORD_LIMIT),
      fallback_nodes{FALLBACK_TABLE_OFFSET, FALLBACK_MAP_OFFSET, FALLBACK_RECORD_LIMIT, FALLBACK_MAP_ENTRIES,
                     SLOT_MAP_FIRST_CAPACITY, &fallback_used, &arena},
      cluster_used(FALLBACK_CLUSTER_SLOTS) {
    // One mark for each record the table may hold. The array belongs to fallback_marks; the table
    // borrows the raw pointer.
    fallback_marks.reset(new uint16_t[FALLBACK_RECORD_LIMIT]);
    fallback_nodes.marks = fallback_marks.get();
    fallback_cluster.grid = &lv.grid;
}

bool Fallback::fallback_records_present() const {
    return arena.current(&fallback_used) || arena.current(&cluster_used);
}

// A peer that was not set counts as having no records, so a fallback run alone does not zero the
// arena on its account.
bool Fallback::other_records_present() const {
    return (incremental_peer != nullptr && incremental_peer->records_present()) ||
           (companion_peer != nullptr && companion_peer->companion_records_present());
}

BidirResult Fallback::fallback_insert(int moved, int p, uint8_t tag, int32_t history) {
    return fallback_insert(moved, p, tag, history, bidir_key(p));
}

BidirResult Fallback::fallback_insert(int moved, int p, uint8_t tag, int32_t history, uint64_t key) {
    uint32_t slot = 0;
    ProbeResult result = ProbeResult::New;
    const uint32_t mark = key_mark(key);
    const auto find = [this, mark](uint32_t s, bool* filled) {
        return fallback_nodes.find(s, mark, filled);
    };
    FallbackNode* const met =
        bidir_probe_keyed<FallbackNode>(find, FALLBACK_SLOTS, p, key, tag, history,
                                        fallback_expanding != nullptr, moved, &slot, &result);
    // Set before the early return: after Met, fallback_finish joins this record to
    // fallback_expanding.
    fallback_found = met;
    if (result != ProbeResult::New) return found_result(result);
    // A limit set at run time never goes past the records the table has
    // room for: the slot map's load rests on that bound.
    if (bidir_node_count >= std::min(fallback_node_limit, static_cast<int32_t>(FALLBACK_RECORD_LIMIT)))
        return BidirResult::Full;
    ++bidir_node_count;
    ++fallback_nodes_total;
    // The callback works out a stored record's mark again from its squares, which holds because
    // the records of one run have the same number of boxes.
    FallbackNode* const n = fallback_nodes.fill(slot, mark, [this](const FallbackNode& r) {
        return position_mark(r.player, r.box_square, bidir_box_count);
    });
    fallback_found = n;
    // Boxes keep their index in the list, because moved_box names a box by index and the expansion
    // step skips that one.
    for (int i = 0; i < bidir_box_count; ++i) n->box_square[i] = static_cast<int16_t>(bidir_boxes[i]);
    n->player = static_cast<int16_t>(p);
    n->moved_box = static_cast<int8_t>(moved);
    n->tag = tag;
    n->history = history;
    n->parent = fallback_expanding;
    n->bucket_next = nullptr;

    int priority;
    // A box adds at most 7 + 7 = 14, so 64 boxes give at most 896, the last bucket. The heat ranks
    // come from the rescale at the start of the current step; while roots are stored they are
    // still 0.
    if (tag == TAG_BACKWARD) {
        int sum = 0;
        for (int i = 0; i < bidir_box_count; ++i) {
            const int c = bidir_boxes[i];
            ++backward_occupancy[c];
            sum += goal_distance_rank[c] + heat_rank7[c];
        }
        priority = sum;
    } else {
        int heat = 0, distance = 0, fine_heat = 0;
        for (int i = 0; i < bidir_box_count; ++i) {
            const int c = bidir_boxes[i];
            ++forward_occupancy[c];
            heat += heat_rank7[c];
            distance += goal_distance_rank[c];
            fine_heat += heat_rank14[c];
        }
        // Heat is added to distance only while it is not the larger of the two. Heat 10 and
        // distance 12 give 22; with heat 20 and distance 12 the finer heat alone decides, again at
        // most 14 a box.
        priority = heat <= distance ? heat + distance : fine_heat;
    }
    if (priority < 0) priority = 0;
    if (priority > FALLBACK_BUCKETS - 1) priority = FALLBACK_BUCKETS - 1;
    if (tag == TAG_BACKWARD) {
        fallback_backward_open.append(n, priority);
        ++open_count_backward;
    } else {
        fallback_forward_open.append(n, priority);
        ++open_count_forward;
    }
    return BidirResult::GoOn;
}

// Sums each square's distances to the goals, takes off the smallest sum and scales the rest. Sums
// of 12, 20 and 27 become 0, 8 and 15, then ranks 0, 4 and 7. Squares with an empty box mask keep
// rank 0.
void Fallback::fallback_init_ranks() {
    // Every rank table starts empty, so no level sees the one before.
    const size_t bytes = sizeof(int32_t) * static_cast<size_t>(lv.cell_count);
    std::memset(goal_distance_rank, 0, bytes);
    std::memset(heat_rank7, 0, bytes);
    std::memset(heat_rank14, 0, bytes);
    int32_t walls[MAX_CELLS];
    int32_t dist[MAX_CELLS];
    for (int s = 0; s < lv.cell_count; ++s) walls[s] = lv.search_map[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
    for (int g = 0; g < lv.box_count; ++g) {
        distance_fill(lv.grid, walls, dist, lv.goal_squares[g]);
        for (int s = 0; s < lv.cell_count; ++s) {
            if (lv.square_box_mask[s] != 0) goal_distance_rank[s] += dist[s];
        }
    }
    int32_t smallest = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        const int32_t v = goal_distance_rank[s];
        // Zero marks a square without a sum, which must not pull the minimum down.
        if (v != 0 && (smallest == 0 || v < smallest)) smallest = v;
    }
    int32_t largest = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (goal_distance_rank[s] == 0) continue;
        goal_distance_rank[s] -= smallest;
        if (goal_distance_rank[s] > largest) largest = goal_distance_rank[s];
    }
    // All sums equal: every square ranks alike, 0.
    for (int s = 0; s < lv.cell_count; ++s) {
        // Without this case the scaling would divide 0 by 0.
        if (largest == 0) {
            goal_distance_rank[s] = 0;
            continue;
        }
        // The extra half lets values from 14/15 of the largest upward reach rank 7; with a factor
        // of 7 only the largest itself would.
        const int32_t r = static_cast<int32_t>(goal_distance_rank[s] * 7.5 / largest);
        goal_distance_rank[s] = r > 7 ? 7 : r;
    }
}

// Touches the resting squares alone; other squares keep the 0 from fallback_init_ranks.
// Occupancies 3, 5 and 10 become 0, 2 and 7, which gives coarse ranks 0, 2 and 7 and fine ranks 0,
// 4 and 14.
void Fallback::rescale_heat(const int32_t* occupancy) {
    const int count = resting_square_count;
    if (count == 0) return;
    int32_t smallest = occupancy[resting_squares[0]];
    for (int j = 1; j < count; ++j) {
        if (occupancy[resting_squares[j]] < smallest) smallest = occupancy[resting_squares[j]];
    }
    int32_t largest = 0;
    for (int j = 0; j < count; ++j) {
        const int s = resting_squares[j];
        heat_rank7[s] = occupancy[s] - smallest;
        if (heat_rank7[s] > largest) largest = heat_rank7[s];
    }
    for (int j = 0; j < count; ++j) {
        const int s = resting_squares[j];
        if (largest == 0) {  // all alike: no square is hotter than another
            heat_rank7[s] = 0;
            heat_rank14[s] = 0;
            continue;
        }
        // heat_rank7 holds the plain difference up to here, so both ranks are worked out from it
        // before it is overwritten.
        const int32_t v = heat_rank7[s];
        const int32_t fine = static_cast<int32_t>(v * 14.5 / largest);
        const int32_t coarse = static_cast<int32_t>(v * 7.5 / largest);
        heat_rank14[s] = fine > 14 ? 14 : fine;
        heat_rank7[s] = coarse > 7 ? 7 : coarse;
    }
}

// Meant for the moment right after a step returned Met, since the next insert replaces
// fallback_found.
void Fallback::fallback_finish() {
    bidir_finish(fallback_expanding, fallback_found, meeting_box, bidir_boxes, bidir_box_count);
}

FallbackResult Fallback::fallback_search() {
    side_ran_dry = false;
    // A search that could not take a single step is a stopped search.
    if (run::must_stop_after_deadline()) return FallbackResult::Stopped;

    analysis::analyse_level(lv, rq, lv.obstacle_map, lv.player_square);

    resting_square_count = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        bidir_box_mask[s] = lv.square_box_mask[s];
        bidir_board[s] = lv.search_map[s];
        bidir_goal_mask[s] = lv.square_goal_mask[s];
        bidir_square_class[s] = lv.square_class[s];
        if (lv.square_goal_mask[s] != 0 && lv.square_class[s] != analysis::SQUARE_TUNNEL)
            resting_squares[resting_square_count++] = s;
    }
    bidir_take_walls();
    bidir_box_count = lv.box_count;
    for (int i = 0; i < lv.box_count; ++i) bidir_boxes[i] = lv.box_squares[i];

    // The tables lie over every other table of the arena.
    if (other_records_present()) arena.zero();
    // What an earlier fallback run left needs no zeroing of the arena: its cluster table and node
    // table are emptied here.
    reset_fallback_cluster();
    fallback_nodes.empty();
    bidir_node_count = 0;
    fallback_forward_open.clear();
    fallback_backward_open.clear();
    std::memset(forward_occupancy, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    std::memset(backward_occupancy, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    open_count_forward = 0;
    open_count_backward = 0;

    // Comes before the first root, because fallback_insert reads the ranks for the priority.
    fallback_init_ranks();

    // Forward roots: the start, and the end of every forward search's path in
    // the incremental solve's history (its stored entries only).
    fallback_expanding = nullptr;
    // No box was moved last at a root, so -1 makes the step try every box.
    fallback_insert(-1, lv.start_player_norm, 0, 0);
    int32_t region[MAX_CELLS];
    for (int32_t i = 0; i < history->macro_move_count && i < MAX_MACRO_MOVES; ++i) {
        // Every entry is applied, even one that ends no search, because later entries start from
        // the board it leaves. Entry i is stored as i + 1, which leaves history 0 to the start
        // position.
        bidir_apply_move(history->move_from[i], history->move_to[i]);
        if (history->move_end[i] == 0) continue;
        const int h = bidir_flood(region, history->move_player[i]);
        fallback_insert(-1, h, root_tag(i + 1), i + 1);
    }

    // Backward roots: the solved position, once per region of the player.
    bidir_backward_roots([this](int s) { fallback_insert(-1, s, TAG_BACKWARD, 0); });

    // Three backward steps to one forward step.
    while (!run::must_stop_after_deadline()) {
        BidirResult r = fallback_step_back();
        // Each step runs only if the one before returned GoOn, so the first other result reaches
        // the tests below unchanged.
        if (r == BidirResult::GoOn) r = fallback_step_back();
        if (r == BidirResult::GoOn) r = fallback_step_back();
        if (r == BidirResult::GoOn) r = fallback_step_forward();
        if (r == BidirResult::GoOn) continue;
        if (r == BidirResult::Met) {
            fallback_finish();
            return FallbackResult::Solved;
        }
        return r == BidirResult::Stopped ? FallbackResult::Stopped : FallbackResult::Failed;
    }
    return FallbackResult::Stopped;
}

}  // namespace search_a

#include "search_a/companion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"
#include "board/board_utils.h"
#include "search_a/cluster_tests.h"
#include "search_a/fallback.h"
#include "search_a/macro_moves.h"
#include "search_a/thread_a.h"

namespace search_a {

using namespace board;

Companion::Companion(board::Level& level, analysis::ReachQueue& reach, ArenaA& arena)
    : BidirState(level, reach, arena),
      companion_used(COMPANION_RECORD_LIMIT),
      companion_nodes{COMPANION_TABLE_OFFSET, COMPANION_MAP_OFFSET, COMPANION_RECORD_LIMIT, COMPANION_MAP_ENTRIES,
                      SLOT_MAP_FIRST_CAPACITY, &companion_used, &arena},
      cluster_used(COMPANION_CLUSTER_SLOTS) {
    companion_marks.reset(new uint16_t[COMPANION_RECORD_LIMIT]);
    companion_nodes.marks = companion_marks.get();
    companion_cluster.grid = &lv.grid;
}

bool Companion::companion_records_present() const {
    return arena.current(&companion_used) || arena.current(&cluster_used);
}

BidirResult Companion::companion_insert(int moved, int p, uint8_t tag, int32_t history) {
    return companion_insert(moved, p, tag, history, bidir_key(p));
}

BidirResult Companion::companion_insert(int moved, int p, uint8_t tag, int32_t history, uint64_t key) {
    uint32_t slot = 0;
    ProbeResult result = ProbeResult::New;
    const uint32_t mark = key_mark(key);
    const auto find = [this, mark](uint32_t s, bool* filled) {
        return companion_nodes.find(s, mark, filled);
    };
    CompanionNode* const met =
        bidir_probe_keyed<CompanionNode>(find, COMPANION_SLOTS, p, key, tag, history,
                                         companion_expanding != nullptr, moved, &slot, &result);
    companion_found = met;
    if (result != ProbeResult::New) return found_result(result);
    // A limit set at run time never goes past the records the table has
    // room for: the slot map's load rests on that bound.
    if (bidir_node_count >= std::min(companion_node_limit, static_cast<int32_t>(COMPANION_RECORD_LIMIT)))
        return BidirResult::Full;
    ++bidir_node_count;
    ++companion_nodes_total;
    CompanionNode* const n = companion_nodes.fill(slot, mark, [this](const CompanionNode& r) {
        return position_mark(r.player, r.box_square, bidir_box_count);
    });
    companion_found = n;
    for (int i = 0; i < bidir_box_count; ++i) n->box_square[i] = static_cast<int16_t>(bidir_boxes[i]);
    n->player = static_cast<int16_t>(p);
    n->moved_box = static_cast<int8_t>(moved);
    n->tag = tag;
    n->history = history;
    n->parent = companion_expanding;
    n->bucket_next = nullptr;

    // A box is hot where the other side's open nodes crowd.
    const bool backward = tag == TAG_BACKWARD;
    int32_t* const own = backward ? backward_occupancy : forward_occupancy;
    const int32_t* const other = backward ? forward_occupancy : backward_occupancy;
    // The count and the threshold are taken once: the occupancy counts are
    // words the compiler cannot tell from them, and would read them again
    // after every count it raises.
    const int count = bidir_box_count;
    const int32_t threshold = heat_threshold;
    int hot = 0;
    for (int i = 0; i < count; ++i) {
        const int c = bidir_boxes[i];
        ++own[c];
        if (other[c] >= threshold) ++hot;
    }
    if (backward) {
        companion_backward_open.append(n, hot);
        ++open_count_backward;
    } else {
        companion_forward_open.append(n, hot);
        ++open_count_forward;
    }
    return BidirResult::GoOn;
}

BidirResult Companion::companion_start() {
    if (lv.box_count > COMPANION_MAX_BOXES) return BidirResult::GoOn;
    // Its solution replays the history up to a root: a history that lost
    // entries can never be replayed.
    if (history->move_list_overflow != 0) return BidirResult::GoOn;
    // The fallback search lays its records over the whole arena; once it has
    // run, the arena must be zeroed before another table is used.
    if (fallback_peer != nullptr && fallback_peer->fallback_records_present()) arena.zero();

    int resting = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        bidir_box_mask[s] = lv.square_box_mask[s];
        bidir_board[s] = lv.search_map[s];
        bidir_goal_mask[s] = lv.square_goal_mask[s];
        bidir_square_class[s] = lv.square_class[s];
        if (lv.square_goal_mask[s] != 0 && lv.square_class[s] != analysis::SQUARE_TUNNEL) ++resting;
    }
    companion_resting_count = resting;
    bidir_take_walls();

    const int n = lv.box_count;
    bidir_box_count = n;
    for (int s = 0; s < lv.cell_count; ++s) {
        box_mask_rows[s] = hall_row(bidir_box_mask[s]);
        goal_mask_rows[s] = hall_row(bidir_goal_mask[s]);
    }
    for (int i = 0; i < n; ++i) {
        bidir_boxes[i] = lv.box_squares[i];
        saved_boxes[i] = lv.box_squares[i];
    }
    backward_heat_factor = resting > 0 ? n * 0.8 / resting : 0.0;
    forward_heat_factor = resting > 0 ? n * 5.0 / resting : 0.0;

    reset_companion_cluster();
    companion_nodes.empty();
    bidir_node_count = 0;
    companion_forward_open.clear();
    companion_backward_open.clear();
    std::memset(forward_occupancy, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    std::memset(backward_occupancy, 0, sizeof(int32_t) * static_cast<size_t>(lv.cell_count));
    open_count_forward = 0;
    open_count_backward = 0;
    heat_threshold = 0;
    resync_position = history->macro_move_count;
    companion_expanding = nullptr;

    companion_insert(-1, lv.start_player_norm, root_tag(history->macro_move_count), history->macro_move_count);
    bidir_backward_roots([this](int s) { companion_insert(-1, s, TAG_BACKWARD, 0); });

    companion_mode = COMPANION_RUNNING;
    companion_steps = 1;
    // Density of boxes over the squares where they may rest in open floor.
    int open_resting = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        if (lv.square_goal_mask[s] == 0) continue;
        const int cls = lv.square_class[s];
        if (cls == analysis::SQUARE_OPEN || (cls == analysis::SQUARE_GATE && lv.goal_map[s] == 0)) ++open_resting;
    }
    const double density = open_resting > 0 ? static_cast<double>(n) / open_resting * 1000.0 + 0.5 : 1e9;
    if (static_cast<int64_t>(density) >= 300 || n <= 8) {
        companion_steps = 4;
    } else if (n <= 12) {
        companion_steps = 2;
    }
    return BidirResult::GoOn;
}

// Expects a board without boxes, as a completed step leaves it, and restores that state on
// success. With resync_position 3 and 5 recorded moves, it applies entries 3 and 4 and stores
// roots for histories 4 and 5.
BidirResult Companion::companion_resync() {
    for (int i = 0; i < bidir_box_count; ++i) {
        bidir_boxes[i] = saved_boxes[i];
        bidir_board[bidir_boxes[i]] = MAP_BOX;
    }
    // Makes the inserts below store roots instead of children of the last expanded node.
    companion_expanding = nullptr;
    int32_t region[MAX_CELLS];
    int32_t i = resync_position;
    // Only stored entries can be taken in (the list keeps counting past them).
    for (; i < history->macro_move_count && i < MAX_MACRO_MOVES; ++i) {
        bidir_apply_move(history->move_from[i], history->move_to[i]);
        const int h = bidir_flood(region, history->move_player[i]);
        const BidirResult r = companion_insert(-1, h, root_tag(i + 1), i + 1);
        if (r == BidirResult::Met) {
            companion_finish();
            companion_mode = COMPANION_SOLVED;
            return BidirResult::Met;
        }
        if (r == BidirResult::Full) {
            companion_mode = COMPANION_FAILED;
            return BidirResult::Full;
        }
    }
    for (int k = 0; k < bidir_box_count; ++k) {
        saved_boxes[k] = bidir_boxes[k];
        bidir_board[bidir_boxes[k]] = MAP_FREE;
    }
    resync_position = i;
    return BidirResult::GoOn;
}

// A start that is refused leaves the mode idle, so the next call tries again.
BidirResult Companion::companion_start_or_resync() {
    if (companion_mode == COMPANION_IDLE) return companion_start();
    if (companion_mode == COMPANION_RUNNING) return companion_resync();
    return BidirResult::GoOn;
}

BidirResult Companion::companion_advance() {
    if (companion_mode != COMPANION_RUNNING) return BidirResult::GoOn;
    for (int32_t k = 0; k < companion_steps; ++k) {
        // The steps between two polls of the host search can take long on a
        // large level: a stop seen here answers 1, and the host's own poll,
        // whichever deadline rule it follows, then reports it.
        if (companion_stop_seen()) return BidirResult::GoOn;
        BidirResult c = companion_step_a();
        if (c == BidirResult::GoOn) c = companion_step_b();
        if (c == BidirResult::GoOn) continue;
        // Exhausted changes no mode, so the companion still counts as running afterwards.
        if (c == BidirResult::Met) {
            companion_finish();
            companion_mode = COMPANION_SOLVED;
        } else if (c == BidirResult::Full) {
            companion_mode = COMPANION_FAILED;
        }
        return c;
    }
    return BidirResult::GoOn;
}

// Must run before the board lists change again: the insert that met leaves bidir_boxes at the
// meeting position.
void Companion::companion_finish() {
    bidir_finish(companion_expanding, companion_found, meeting_box, bidir_boxes, bidir_box_count);
}

// Full, Exhausted and a stop all read as false here; only companion_mode tells a failure apart.
bool Companion::companion_poll() { return companion_advance() == BidirResult::Met; }

}  // namespace search_a

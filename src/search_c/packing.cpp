// The packing order of the goals. Where goals lie together in a room, the
// goals deep inside must be filled before the ones at its door, or the boxes
// on the door's goals shut the deeper goals off; the bound, which prices each
// box alone, does not see that. The order is found backwards: with a box on
// every goal, the boxes the player can pull off a goal form layer 0 (filled
// last), those that can be pulled once layer 0 is gone form layer 1, and so
// on; boxes never freed this way get the last layer. A position that has a
// goal filled while a goal of a higher layer is still open pays
// packing_weight in priority for each such goal: the bound and the goal test
// are untouched, so this steers the order of the search and proves nothing.

#include "search_c/search_c.h"

namespace search_c {

using namespace board;

void SearchC::unpack_goals(PullFrom from, bool widen, int32_t* layer) {
    const int n = box_count_;
    const int cells = grid_.cells;
    const int32_t* goals = level_->goal_squares;
    for (int s = 0; s < cells; ++s) packing_work_[s] = walls_[s];
    for (int j = 0; j < n; ++j) {
        packing_work_[goals[j]] = MAP_BOX;
        layer[j] = -1;
    }
    int removed = 0, round = 0;
    while (removed < n) {
        // The player's squares this round.
        const uint32_t gen = ++child_gen_;
        int head = 0, tail = 0;
        for (int s = 0; s < cells; ++s) {
            if (packing_work_[s] != MAP_FREE) continue;
            bool seed = true;
            switch (from) {
                case PullFrom::Start:
                    seed = s == level_->start_player_norm;
                    break;
                case PullFrom::AnyFreeSquare:
                    break;
                case PullFrom::OutsideGoalAreas:
                    seed = goal_[s] == 0 && area_door_[s] < 0;
                    break;
            }
            if (!seed) continue;
            child_[s] = gen;
            fill_queue_[tail++] = s;
        }
        while (head < tail) {
            const int s = fill_queue_[head++];
            for (int d = 0; d < 4; ++d) {
                const int x = s + grid_.dir_offset[d];
                if (packing_work_[x] != MAP_FREE || child_[x] == gen) continue;
                child_[x] = gen;
                fill_queue_[tail++] = x;
            }
        }
        int freed = 0;
        for (int j = 0; j < n; ++j) {
            if (layer[j] >= 0) continue;
            for (int d = 0; d < 4; ++d) {
                const int p = goals[j] + grid_.dir_offset[d];
                const int beyond = p + grid_.dir_offset[d];
                if (child_[p] != gen || packing_work_[p] != MAP_FREE || beyond < 0 || beyond >= cells ||
                    packing_work_[beyond] != MAP_FREE)
                    continue;
                layer[j] = round;
                ++freed;
                break;
            }
        }
        if (freed == 0) {
            if (!widen || from == PullFrom::AnyFreeSquare) break;
            from = PullFrom::AnyFreeSquare;
            continue;
        }
        for (int j = 0; j < n; ++j)
            if (layer[j] == round) packing_work_[goals[j]] = MAP_FREE;
        removed += freed;
        ++round;
    }
    // Boxes never pulled off are filled first of all.
    for (int j = 0; j < n; ++j)
        if (layer[j] < 0) layer[j] = round;
}

void SearchC::find_packing_layers() {
    // From where the player starts; when that frees no box, from every free square.
    unpack_goals(PullFrom::Start, true, packing_layer_);
}

int SearchC::out_of_order_goals() const {
    const int n = box_count_;
    const int32_t* goals = level_->goal_squares;
    int open_top = -1;
    for (int j = 0; j < n; ++j)
        if (board_[goals[j]] != MAP_BOX && packing_layer_[j] > open_top) open_top = packing_layer_[j];
    int count = 0;
    for (int j = 0; j < n; ++j)
        if (board_[goals[j]] == MAP_BOX && packing_layer_[j] < open_top) ++count;
    return count;
}

}  // namespace search_c

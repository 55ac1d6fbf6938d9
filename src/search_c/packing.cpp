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

void SearchC::find_packing_layers() {
    const int n = box_count_;
    const int32_t* goals = level_->goal_squares;
    for (int s = 0; s < grid_.cells; ++s) packing_work_[s] = walls_[s];
    for (int j = 0; j < n; ++j) {
        packing_work_[goals[j]] = MAP_BOX;
        packing_layer_[j] = -1;
    }
    int removed = 0, layer = 0;
    bool everywhere = false;  // the player may stand on any free square
    while (removed < n) {
        // The player's squares: from where it starts, or (when that frees no
        // box) every free square.
        const uint32_t gen = ++child_gen_;
        int head = 0, tail = 0;
        for (int s = 0; s < grid_.cells; ++s) {
            const bool seed = everywhere ? packing_work_[s] == MAP_FREE : s == level_->start_player_norm;
            if (!seed || packing_work_[s] != MAP_FREE) continue;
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
            if (packing_layer_[j] >= 0) continue;
            for (int d = 0; d < 4; ++d) {
                const int p = goals[j] + grid_.dir_offset[d];
                const int beyond = p + grid_.dir_offset[d];
                if (child_[p] != gen || packing_work_[p] != MAP_FREE || beyond < 0 || beyond >= grid_.cells ||
                    packing_work_[beyond] != MAP_FREE)
                    continue;
                packing_layer_[j] = layer;
                ++freed;
                break;
            }
        }
        if (freed == 0) {
            if (everywhere) break;
            everywhere = true;
            continue;
        }
        for (int j = 0; j < n; ++j)
            if (packing_layer_[j] == layer) packing_work_[goals[j]] = MAP_FREE;
        removed += freed;
        ++layer;
    }
    for (int j = 0; j < n; ++j)
        if (packing_layer_[j] < 0) packing_layer_[j] = layer;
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

// Macro moves: one node for a run of pushes of one box that the search would
// otherwise make one at a time. Two kinds.
//
// Tunnel: a box pushed into a corridor one square wide, with the player in the
// corridor behind it, can only go on or come back, and the player can do
// nothing else there; so the box keeps going while it stays in the corridor
// and off a goal.
//
// Goal area: goals that touch each other form an area, the free squares beside
// it are its doors. Filling such an area in the wrong order shuts its deeper
// goals off, which the bound (each box alone) does not see; so the goals get a
// packing order, found once per level backwards (with a box on every goal,
// the boxes the player could pull off first are filled last), and a box
// pushed from outside onto a door or a goal of the area is pushed on, along
// the fewest pushes over the area and its doors, to a goal that comes next in
// that order, as one more move beside the single push (a door may also be a
// way past the area, and the order is a guess, so the push itself stays).
// Areas of a few goals get none. Both kinds are knobs, off at weight 1, whose
// first solution must stay one of the fewest pushes.

#include "search_c/search_c.h"

namespace search_c {

using namespace board;

void SearchC::find_goal_areas() {
    const int cells = grid_.cells;
    for (int s = 0; s < cells; ++s) {
        goal_area_[s] = -1;
        area_door_[s] = -1;
        area_layer_[s] = 0;
    }
    area_count_ = 0;
    for (int s = 0; s < cells; ++s) {
        if (goal_[s] == 0 || walls_[s] == MAP_WALL || goal_area_[s] >= 0) continue;
        const int16_t area = static_cast<int16_t>(area_count_++);
        int head = 0, tail = 0;
        goal_area_[s] = area;
        fill_queue_[tail++] = s;
        while (head < tail) {
            const int x = fill_queue_[head++];
            for (int d = 0; d < 4; ++d) {
                const int y = x + grid_.dir_offset[d];
                if (walls_[y] == MAP_WALL) continue;
                if (goal_[y] == 0) {
                    if (area_door_[y] < 0) area_door_[y] = area;
                    continue;
                }
                if (goal_area_[y] >= 0) continue;
                goal_area_[y] = area;
                fill_queue_[tail++] = y;
            }
        }
    }

    // Areas of few goals are no rooms: their doors are as often ways past
    // them, and the bound alone packs them well enough.
    int32_t goals_in[MAX_BOXES];
    for (int a = 0; a < area_count_; ++a) goals_in[a] = 0;
    for (int s = 0; s < cells; ++s)
        if (goal_area_[s] >= 0) ++goals_in[goal_area_[s]];
    for (int s = 0; s < cells; ++s) {
        if (goal_area_[s] >= 0 && goals_in[goal_area_[s]] < GOAL_AREA_MIN_GOALS) goal_area_[s] = -1;
        if (area_door_[s] >= 0 && goals_in[area_door_[s]] < GOAL_AREA_MIN_GOALS) area_door_[s] = -1;
    }

    // The packing layers: a box on every goal, then rounds in which the
    // player, coming from any square that is neither a goal nor a door, pulls
    // off every box it can get beside with a free square behind it.
    int32_t layer[MAX_BOXES];
    unpack_goals(PullFrom::OutsideGoalAreas, false, layer);
    for (int j = 0; j < box_count_; ++j) area_layer_[level_->goal_squares[j]] = layer[j];
}

int SearchC::tunnel_end(int s, int d, int* player_sq) const {
    const int step = grid_.dir_offset[d];
    const int side_a = grid_.dir_offset[(d + 1) & 3];
    const int side_b = grid_.dir_offset[(d + 3) & 3];
    int p = s, b = s + step, pushes = 1;
    while (goal_[b] == 0 && pushes < MAX_MACRO_PUSHES) {
        if (walls_[b + side_a] != MAP_WALL || walls_[b + side_b] != MAP_WALL) break;
        if (walls_[p + side_a] != MAP_WALL || walls_[p + side_b] != MAP_WALL) break;
        const int next = b + step;
        if (board_[next] != MAP_FREE || distances_.nearest[next] == NO_DISTANCE) break;
        p = b;
        b = next;
        ++pushes;
    }
    *player_sq = p;
    return pushes;
}

int SearchC::goal_macro(int s, int d, int goal, int* end, int* player_sq, int32_t* from, int32_t* to) {
    const int t = s + grid_.dir_offset[d];
    const int area = goal_area_[t] >= 0 ? goal_area_[t] : area_door_[t];
    if (area < 0) return 0;
    // The layer that comes next: the highest among the area's open goals.
    int top = -1;
    if (goal < 0) {
        const int32_t* goals = level_->goal_squares;
        for (int j = 0; j < box_count_; ++j) {
            const int g = goals[j];
            if (goal_area_[g] == area && board_[g] == MAP_FREE && area_layer_[g] > top) top = area_layer_[g];
        }
        if (top < 0) return 0;
    }
    auto target = [&](int x) {
        return goal >= 0 ? x == goal : goal_area_[x] == area && area_layer_[x] == top;
    };
    if (target(t)) return 0;  // the single push already is the move
    if (macro_gen_ > 0xfffffff0u) {
        for (int x = 0; x < grid_.cells; ++x)
            for (int e = 0; e < 4; ++e) macro_seen_[x][e] = 0;
        macro_gen_ = 0;
    }
    if (child_gen_ > 0xf0000000u) {
        for (int x = 0; x < grid_.cells; ++x) child_[x] = 0;
        child_gen_ = 0;
    }
    const uint32_t gen = ++macro_gen_;
    // States: box square * 4 + the direction of the push that brought it there
    // (the player stands behind it), in order of pushes.
    int head = 0, tail = 0;
    macro_seen_[t][d] = gen;
    macro_prev_[t * 4 + d] = -1;
    macro_queue_[tail++] = t * 4 + d;
    while (head < tail) {
        const int state = macro_queue_[head++];
        const int b = state >> 2, e = state & 3;
        // The pushes on from b that the rules allow; of each, whether the
        // player behind the box can get to its side. The player's area is
        // filled only until it holds all those sides: they are mostly near.
        const int player = b - grid_.dir_offset[e];
        int sides[4], wanted = 0;
        bool open[4];
        for (int dd = 0; dd < 4; ++dd) {
            const int p = b - grid_.dir_offset[dd];
            const int x = b + grid_.dir_offset[dd];
            open[dd] = (board_[p] == MAP_FREE || p == player) && board_[x] == MAP_FREE &&
                       distances_.nearest[x] != NO_DISTANCE && (goal_area_[x] == area || area_door_[x] == area) &&
                       macro_seen_[x][dd] != gen;
            if (open[dd]) sides[wanted++] = p;
        }
        if (wanted == 0) continue;
        board_[b] = MAP_BOX;
        fill_until(player, sides, wanted);
        board_[b] = MAP_FREE;
        for (int dd = 0; dd < 4; ++dd) {
            const int p = b - grid_.dir_offset[dd];
            const int x = b + grid_.dir_offset[dd];
            if (!open[dd] || child_[p] != child_gen_) continue;
            macro_seen_[x][dd] = gen;
            const int next = x * 4 + dd;
            macro_prev_[next] = state;
            if (!target(x)) {
                macro_queue_[tail++] = next;
                continue;
            }
            int pushes = 0;
            for (int k = next; k >= 0; k = macro_prev_[k]) ++pushes;
            if (pushes > MAX_MACRO_PUSHES) return 0;
            if (from != nullptr) {
                int i = pushes;
                for (int k = next; k >= 0; k = macro_prev_[k]) {
                    --i;
                    to[i] = k >> 2;
                    from[i] = (k >> 2) - grid_.dir_offset[k & 3];
                }
            }
            *end = x;
            *player_sq = b;
            return pushes;
        }
    }
    return 0;
}

}  // namespace search_c

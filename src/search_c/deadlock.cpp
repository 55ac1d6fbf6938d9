// The pushes search C generates, and the two rules that drop positions
// without losing a solution: frozen boxes and corrals.

#include "search_c/search_c.h"

#include <cstring>

namespace search_c {

using namespace board;

// A box cannot move along an axis when a wall (or a box that cannot move)
// stands on either side, or when both sides are dead squares. While its
// neighbours are examined the box reads as a wall, so two boxes that hold each
// other are found frozen and the recursion never returns to a square it is
// testing. `off_goal` learns of a box off its goal only along the boxes that
// did hold this one: a box found frozen on a branch that then failed may not
// be frozen at all, and must not condemn the position.
bool SearchC::frozen(int s, bool* off_goal) {
    const int32_t saved = board_[s];
    board_[s] = MAP_WALL;
    bool off = goal_[s] == 0;
    bool result = true;
    for (int axis = 0; axis < 2 && result; ++axis) {
        const int a = s + grid_.dir_offset[axis];
        const int c = s + grid_.dir_offset[axis + 2];
        if (board_[a] == MAP_WALL || board_[c] == MAP_WALL) continue;
        if (board_[a] == MAP_FREE && board_[c] == MAP_FREE) {
            if (distances_.nearest[a] == NO_DISTANCE && distances_.nearest[c] == NO_DISTANCE) continue;
            result = false;
            break;
        }
        bool sub = false;
        if (board_[a] == MAP_BOX && frozen(a, &sub)) {
            off = off || sub;
            continue;
        }
        sub = false;
        if (board_[c] == MAP_BOX && frozen(c, &sub)) {
            off = off || sub;
            continue;
        }
        result = false;
    }
    board_[s] = saved;
    if (result && off) *off_goal = true;
    return result;
}

// An empty goal that no box can ever be pushed onto: along every direction
// the square the box would come from, or the player's square behind it, is a
// wall or a frozen box. Boxes and goals are as many, so the position is dead.
// Asked only around a box that was just frozen on its goal, the one change
// that can shut a goal for good.
bool SearchC::goal_shut(int g) {
    for (int d = 0; d < 4; ++d) {
        const int from = g - grid_.dir_offset[d];
        const int behind = from - grid_.dir_offset[d];
        if (walls_[from] == MAP_WALL || walls_[behind] == MAP_WALL) continue;
        bool sub = false;
        if (board_[from] == MAP_BOX && frozen(from, &sub)) continue;
        sub = false;
        if (board_[behind] == MAP_BOX && frozen(behind, &sub)) continue;
        return false;
    }
    return true;
}

bool SearchC::shuts_a_goal(int t) {
    bool sealed = false;
    for (int d = 0; d < 4; ++d) {
        for (int x = t + grid_.dir_offset[d], k = 0; k < 2; ++k, x += grid_.dir_offset[d]) {
            if (walls_[x] == MAP_WALL) break;
            if (goal_[x] == 0 || board_[x] != MAP_FREE) continue;
            if (goal_shut(x)) return true;
            if (!prune_unreachable_goals) continue;
            if (!sealed) {
                seal_settled_boxes();
                sealed = true;
            }
            if (goal_beyond_reach(x)) return true;
        }
    }
    return false;
}

// The boxes of the child at hand (child_boxes_, on board_) frozen on their
// goals with every box holding them on a goal: they never move again.
void SearchC::seal_settled_boxes() {
    if (sealed_gen_ > 0xfffffff0u) {
        for (int x = 0; x < grid_.cells; ++x) sealed_[x] = 0;
        sealed_gen_ = 0;
    }
    const uint32_t gen = ++sealed_gen_;
    for (int i = 0; i < box_count_; ++i)
        if (settled_on_goal(child_boxes_[i])) sealed_[child_boxes_[i]] = gen;
}

// An empty goal that no box can be pushed onto any more, with the boxes
// seal_settled_boxes marked as walls. The other boxes are taken off the
// board, which only frees the player and the box at hand, so what no box
// reaches so, none reaches at all. Backwards from g: a state is a square for
// the box and a side of it for the player from which g can be reached; the
// player may walk to every side of the box that its square, the box there
// blocking it, joins; and a box standing on a square with such a side for
// the player came there by a push from the square beyond that side. When a
// box (not sealed) stands on a square some state holds, g may be reached.
// The lone push distances miss this where a box must cross a square that
// shuts the player out of the floor behind it: a pocket of goals whose one
// door for boxes lets no player in behind a box, its other way in for the
// player walled up by boxes frozen on goals below it, looks open to every
// box while none can ever get in. The walk is bounded (REACH_WORK_LIMIT
// squares): past it the goal counts as reachable, never as shut.
bool SearchC::goal_beyond_reach(int g) {
    if (reverse_gen_ > 0xfffffff0u || flood_gen_ > 0xfffff000u) {
        for (int x = 0; x < grid_.cells; ++x) reverse_seen_[x] = flood_seen_[x] = 0;
        reverse_gen_ = flood_gen_ = 0;
    }
    const uint32_t seen = ++reverse_gen_;
    const uint32_t sealed = sealed_gen_;
    const int32_t* const off = grid_.dir_offset;
    auto blocked = [&](int x) { return walls_[x] == MAP_WALL || sealed_[x] == sealed; };
    auto box_may_stand = [&](int x) { return !blocked(x) && distances_.nearest[x] != NO_DISTANCE; };
    auto sides_of = [&](int x) { return reverse_seen_[x] == seen ? reverse_sides_[x] : 0; };
    int head = 0, tail = 0, work = 0;
    // Enters the state (box on x, player on side e); true when a box stands there.
    auto enter = [&](int x, int e) {
        const int sides = sides_of(x);
        if ((sides >> e & 1) != 0) return false;
        reverse_seen_[x] = seen;
        reverse_sides_[x] = static_cast<uint8_t>(sides | 1 << e);
        reverse_queue_[tail++] = x * 4 + e;
        return board_[x] == MAP_BOX && sealed_[x] != sealed;
    };
    for (int d = 0; d < 4; ++d) {
        const int from = g - off[d];
        if (box_may_stand(from) && !blocked(from - off[d]) && enter(from, (d + 2) & 3)) return false;
    }
    while (head < tail) {
        const int x = reverse_queue_[head] >> 2, e = reverse_queue_[head] & 3;
        ++head;
        // The sides of x the player joins from side e, the box on x.
        const uint32_t flood = ++flood_gen_;
        int open_sides = 0, found = 1 << e;
        for (int f = 0; f < 4; ++f) open_sides |= (!blocked(x + off[f])) << f;
        int fh = 0, ft = 0;
        flood_seen_[x] = flood;
        flood_seen_[x + off[e]] = flood;
        fill_queue_[ft++] = x + off[e];
        while (fh < ft && found != open_sides) {
            if (++work > REACH_WORK_LIMIT) return false;
            const int y = fill_queue_[fh++];
            for (int f = 0; f < 4; ++f) {
                const int z = y + off[f];
                if (blocked(z) || flood_seen_[z] == flood) continue;
                flood_seen_[z] = flood;
                fill_queue_[ft++] = z;
                for (int h = 0; h < 4; ++h) found |= (z == x + off[h]) << h;
            }
        }
        for (int f = 0; f < 4; ++f) {
            if ((found >> f & 1) == 0) continue;
            if (f != e) {
                // The same component: its states are the one at hand's.
                const int sides = sides_of(x);
                reverse_seen_[x] = seen;
                reverse_sides_[x] = static_cast<uint8_t>(sides | 1 << f);
            }
            // Pushed onto x from the square on side f, the player behind it.
            const int y = x + off[f];
            if (box_may_stand(y) && !blocked(y + off[f]) && enter(y, f)) return false;
        }
    }
    return true;
}

// Frozen boxes on goals never move again, so they are walls for the rest:
// walls the bound, over the level's walls alone, does not know. With them,
// each other box is given the goals it could reach if the player could stand
// anywhere (a box moves from x to y when y and the square behind x are
// neither wall nor fixed, nor y dead), which is more than it really reaches;
// when the boxes cannot each get a goal of their own that way, the position
// is dead. `moved` is box index i of cur_boxes_, now on t (board_ shows it).
int SearchC::fixed_reach_entry(const int16_t* fixed_list, int count) {
    uint64_t key = 0;
    for (int k = 0; k < count; ++k) key += (uint64_t{square_keys[fixed_list[k]]} << 16) + static_cast<uint64_t>(fixed_list[k]);
    for (int e = 0; e < FIXED_CACHE_ENTRIES; ++e) {
        if (fixed_cache_count_[e] != count || fixed_cache_key_[e] != key) continue;
        if (std::memcmp(fixed_cache_squares_[e], fixed_list, sizeof(int16_t) * static_cast<size_t>(count)) == 0) return e;
    }
    // A new set takes the slot used longest ago; its squares' goals are found as they are asked for.
    const int e = fixed_cache_next_;
    fixed_cache_next_ = (e + 1) % FIXED_CACHE_ENTRIES;
    if (fixed_cache_gen_ > 0xfffffff0u) {
        for (int f = 0; f < FIXED_CACHE_ENTRIES; ++f)
            for (int x = 0; x < MAX_CELLS; ++x) fixed_cache_stamp_[f][x] = 0;
        fixed_cache_gen_ = 0;
        for (int f = 0; f < FIXED_CACHE_ENTRIES; ++f) fixed_cache_entry_gen_[f] = ++fixed_cache_gen_;
    }
    fixed_cache_entry_gen_[e] = ++fixed_cache_gen_;
    fixed_cache_count_[e] = count;
    fixed_cache_key_[e] = key;
    std::memcpy(fixed_cache_squares_[e], fixed_list, sizeof(int16_t) * static_cast<size_t>(count));
    return e;
}

void SearchC::reset_fixed_cache() {
    for (int e = 0; e < FIXED_CACHE_ENTRIES; ++e) {
        fixed_cache_count_[e] = -1;
        // The stamps an entry wrote for a former level never match again.
        fixed_cache_entry_gen_[e] = ++fixed_cache_gen_;
    }
    fixed_cache_next_ = 0;
}

bool SearchC::fixed_goals_block(int moved, int t) {
    const int n = box_count_;
    if (fixed_gen_ > 0xfffffff0u || relax_gen_ > 0xffff0000u) {
        for (int x = 0; x < grid_.cells; ++x) fixed_[x] = relax_seen_[x] = 0;
        fixed_gen_ = relax_gen_ = 0;
    }
    const uint32_t fixed = ++fixed_gen_;
    auto square = [&](int b) { return b == moved ? t : static_cast<int>(cur_boxes_[b]); };
    int loose = 0, fixed_count = 0;
    for (int b = 0; b < n; ++b) {
        const int x = square(b);
        bool off = false;
        if (goal_[x] != 0 && frozen(x, &off) && !off) {
            fixed_[x] = fixed;
            // In ascending order, the list of the fixed set's cache key.
            int k = fixed_count++;
            for (; k > 0 && fixed_list_[k - 1] > x; --k) fixed_list_[k] = fixed_list_[k - 1];
            fixed_list_[k] = static_cast<int16_t>(x);
        }
    }
    // A box's goals depend on its square and the fixed set alone (walls and
    // dead squares are the level's), and the search meets a few fixed sets
    // over and over: the goals found from a square are kept per set.
    const bool keep = cache_fixed_reach;
    const int entry = keep ? fixed_reach_entry(fixed_list_, fixed_count) : 0;
    const uint32_t entry_gen = fixed_cache_entry_gen_[entry];
    uint32_t* const cached_at = fixed_cache_stamp_[entry];
    uint64_t* const cached = fixed_cache_reach_[entry];
    for (int b = 0; b < n; ++b) {
        const int x = square(b);
        if (fixed_[x] == fixed) continue;
        if (keep && cached_at[x] == entry_gen) {
            if (cached[x] == 0) return true;
            loose_reach_[loose++] = cached[x];
            continue;
        }
        // The goals box b could reach.
        const uint32_t seen = ++relax_gen_;
        uint64_t reach = 0;
        int head = 0, tail = 0;
        relax_seen_[x] = seen;
        fill_queue_[tail++] = x;
        while (head < tail) {
            const int y = fill_queue_[head++];
            if (goal_[y] != 0) reach |= uint64_t{1} << goal_index_[y];
            for (int d = 0; d < 4; ++d) {
                const int z = y + grid_.dir_offset[d];
                const int behind = y - grid_.dir_offset[d];
                if (walls_[z] == MAP_WALL || walls_[behind] == MAP_WALL || fixed_[z] == fixed ||
                    fixed_[behind] == fixed || relax_seen_[z] == seen || distances_.nearest[z] == NO_DISTANCE)
                    continue;
                relax_seen_[z] = seen;
                fill_queue_[tail++] = z;
            }
        }
        if (keep) {
            cached_at[x] = entry_gen;
            cached[x] = reach;
        }
        if (reach == 0) return true;
        loose_reach_[loose++] = reach;
    }
    // A box for every loose box: augmenting paths over the goals' bits.
    for (int g = 0; g < n; ++g) match_of_goal_[g] = -1;
    for (int b = 0; b < loose; ++b) {
        uint64_t tried = 0;
        if (!augment(b, &tried)) return true;
    }
    return false;
}

bool SearchC::augment(int b, uint64_t* tried) {
    uint64_t open = loose_reach_[b] & ~*tried;
    while (open != 0) {
        const int g = __builtin_ctzll(open);
        open &= open - 1;
        *tried |= uint64_t{1} << g;
        if (match_of_goal_[g] < 0 || augment(match_of_goal_[g], tried)) {
            match_of_goal_[g] = static_cast<int8_t>(b);
            return true;
        }
    }
    return false;
}

bool SearchC::list_pushes() {
    push_total_ = 0;
    const int last = last_push_to_ >= 0 && board_[last_push_to_] == MAP_BOX ? box_at_[last_push_to_] : -1;
    // The box the last push moved goes last: the open list takes equal
    // priorities last in, first out, so its pushes are tried first.
    for (int k = 0; k <= box_count_; ++k) {
        const int i = k < box_count_ ? k : last;
        if ((k < box_count_ && i == last) || i < 0) continue;
        const int s = cur_boxes_[i];
        for (int d = 0; d < 4; ++d) {
            const int p = s - grid_.dir_offset[d];
            const int t = s + grid_.dir_offset[d];
            if (reach_[p] != reach_gen_ || board_[t] != MAP_FREE || distances_.nearest[t] == NO_DISTANCE) continue;
            pushes_[push_total_++] = Push{static_cast<int8_t>(i), static_cast<int8_t>(d)};
        }
    }
    return !prune_corrals || restrict_to_corral();
}

// A corral is an area of free squares the player cannot reach; its fence, the
// boxes beside it. Say every push of a fence box either goes into the corral
// and is open to the player now (P), or cannot happen before some fence box
// has moved: its squares are walls, the corral itself, other fence boxes, or
// a dead square as target (I). Say also that the corral is not finished: a
// fence box stands off a goal, or a goal lies inside. Then every solution
// pushes a fence box at some time, and by (I) the first such push goes into
// the corral; by (P) it is open now. The pushes before it touch neither the
// fence nor the corral (nothing else borders the corral), and with that push
// made first they still can be made, ending in the same position. So some
// solution of the same length starts with a push into the corral, and the
// other pushes need not be generated; when no such push is left, there is no
// solution at all. Of several such corrals, the one with the fewest pushes is
// taken.
bool SearchC::restrict_to_corral() {
    if (corral_base_ > 0xf0000000u) {
        for (int s = 0; s < grid_.cells; ++s) corral_[s] = 0;
        corral_base_ = 0;
    }
    const uint32_t base = corral_base_ + 1;
    const uint32_t gen = reach_gen_;
    int count = 0;
    for (int i = 0; i < box_count_; ++i) {
        const int s = cur_boxes_[i];
        for (int d = 0; d < 4; ++d) {
            fence_of_[i][d] = -1;
            const int x = s + grid_.dir_offset[d];
            if (board_[x] != MAP_FREE || reach_[x] == gen) continue;
            if (corral_[x] < base) {
                // A new corral: label its squares and count its goals.
                const uint32_t label = base + static_cast<uint32_t>(count);
                int head = 0, tail = 0, goals = 0;
                corral_[x] = label;
                fill_queue_[tail++] = x;
                while (head < tail) {
                    const int y = fill_queue_[head++];
                    goals += goal_[y];
                    for (int e = 0; e < 4; ++e) {
                        const int z = y + grid_.dir_offset[e];
                        if (board_[z] != MAP_FREE || corral_[z] == label) continue;
                        corral_[z] = label;
                        fill_queue_[tail++] = z;
                    }
                }
                fence_mask_[count] = 0;
                corral_goals_[count++] = goals;
            }
            const int c = static_cast<int>(corral_[x] - base);
            fence_mask_[c] |= uint64_t{1} << i;
            bool known = false;
            for (int e = 0; e < d; ++e) known = known || fence_of_[i][e] == c;
            if (!known) fence_of_[i][d] = static_cast<int16_t>(c);
        }
    }
    corral_base_ = base + static_cast<uint32_t>(count);
    if (count == 0) return true;

    // A box frozen on its goal, with every box holding it on a goal too,
    // never moves again in any solution from here: it is a wall for the rest,
    // and the argument above holds with it read as one. So it is no fence
    // box (a corral it alone closes off stays closed for good), and a push
    // of a fence box onto it or from its square is blocked. Without this a
    // corral sealed by one box off the player's side, whose other fence box
    // is held on its goal by a box outside the fence, read as open: the greedy
    // lanes of a level with a column of goals spent most of their time on
    // positions whose last goals were walled off so. Whether a box is settled
    // is asked only of the boxes on goals these tests read, once a call.
    for (int i = 0; i < box_count_; ++i) settled_state_[i] = 0;
    auto settled = [&](int box) {
        if (!corral_settled) return false;
        if (settled_state_[box] == 0) settled_state_[box] = settled_on_goal(cur_boxes_[box]) ? 1 : 2;
        return settled_state_[box] == 1;
    };
    auto settled_at = [&](int x) { return board_[x] == MAP_BOX && settled(box_at_[x]); };
    if (corral_settled) {
        uint64_t walls = 0;
        for (int c = 0; c < count; ++c)
            for (uint64_t left = fence_mask_[c]; left != 0; left &= left - 1) {
                const int i = __builtin_ctzll(left);
                if (settled(i)) walls |= uint64_t{1} << i;
            }
        for (int c = 0; c < count; ++c) fence_mask_[c] &= ~walls;
    }

    // Sets of corrals, each grown from one corral: a push that breaks (I) or
    // (P) only through a square or box of another corral is blocked once
    // that corral joins the set (the argument above holds for any set of
    // whole corrals), so the set takes it in and is examined again.
    // The set at hand as bits by corral number, and the boxes beside its
    // corrals as bits by index, so that its fence is walked in index order
    // without a look at every box.
    uint64_t members[4 * MAX_BOXES / 64];
    uint64_t fence = 0;
    auto member = [&](int c) { return ((members[c >> 6] >> (c & 63)) & 1u) != 0; };
    auto clear_members = [&] {
        for (uint64_t& w : members) w = 0;
    };
    auto add_member = [&](int c) {
        members[c >> 6] |= uint64_t{1} << (c & 63);
        fence |= fence_mask_[c];
    };
    auto fenced = [&](int box) { return ((fence >> box) & 1u) != 0; };
    auto corral_of = [&](int x) { return board_[x] == MAP_FREE && corral_[x] >= base ? static_cast<int>(corral_[x] - base) : -1; };
    auto in_set = [&](int x) {
        const int c = corral_of(x);
        return c >= 0 && member(c);
    };
    // The corral a square belongs to (free) or touches (a box outside the set's fence); -1 none.
    auto corral_at = [&](int x) {
        if (board_[x] == MAP_FREE) return reach_[x] == gen || corral_[x] < base ? -1 : static_cast<int>(corral_[x] - base);
        if (board_[x] != MAP_BOX || settled(box_at_[x])) return -1;
        for (int e = 0; e < 4; ++e)
            if (fence_of_[box_at_[x]][e] >= 0 && !member(fence_of_[box_at_[x]][e])) return static_cast<int>(fence_of_[box_at_[x]][e]);
        return -1;
    };
    // What a fence box's pushes meet that no set changes, read once: the
    // sets below look at them again and again.
    uint64_t any_fence = 0;
    for (int c = 0; c < count; ++c) any_fence |= fence_mask_[c];
    for (uint64_t left = any_fence; left != 0; left &= left - 1) {
        const int i = __builtin_ctzll(left);
        const int s = cur_boxes_[i];
        for (int d = 0; d < 4; ++d) {
            const int t = s + grid_.dir_offset[d];
            const int p = s - grid_.dir_offset[d];
            FenceSide& f = fence_sides_[i][d];
            f.t_corral = static_cast<int16_t>(corral_of(t));
            f.p_corral = static_cast<int16_t>(corral_of(p));
            const bool t_settled = settled_at(t), p_settled = settled_at(p);
            f.t_box = static_cast<int8_t>(board_[t] == MAP_BOX && !t_settled ? box_at_[t] : -1);
            f.p_box = static_cast<int8_t>(board_[p] == MAP_BOX && !p_settled ? box_at_[p] : -1);
            f.p_wall = walls_[p] == MAP_WALL || p_settled;
            f.p_reached = reach_[p] == gen;
            f.t_wall = walls_[t] == MAP_WALL || t_settled;
            f.t_live = distances_.nearest[t] != NO_DISTANCE;
            f.t_free = board_[t] == MAP_FREE;
        }
    }
    int best_pushes = 1 << 30, best_size = 0;
    int work = 0;
    for (int first = 0; first < count && work < CORRAL_WORK_LIMIT; ++first) {
        clear_members();
        fence = 0;
        add_member(first);
        set_members_[0] = first;
        int size = 1;
        for (;;) {
            ++work;
            bool holds = true, unfinished = false;
            int grow = -1, pushes = 0;
            for (int m = 0; m < size; ++m) unfinished = unfinished || corral_goals_[set_members_[m]] > 0;
            for (uint64_t left = fence; left != 0 && holds && grow < 0; left &= left - 1) {
                const int i = __builtin_ctzll(left);
                const int s = cur_boxes_[i];
                unfinished = unfinished || goal_[s] == 0;
                for (int d = 0; d < 4; ++d) {
                    const FenceSide& f = fence_sides_[i][d];
                    const bool p_blocked =
                        f.p_wall || (f.p_corral >= 0 && member(f.p_corral)) || (f.p_box >= 0 && fenced(f.p_box));
                    if (f.t_corral >= 0 && member(f.t_corral)) {
                        if (p_blocked) continue;
                        if (f.p_reached) {
                            if (f.t_live) ++pushes;
                            continue;
                        }
                        grow = corral_at(s - grid_.dir_offset[d]);
                    } else {
                        if (f.t_wall || p_blocked) continue;
                        if (f.t_box >= 0 && fenced(f.t_box)) continue;
                        if (f.t_free && !f.t_live) continue;
                        grow = corral_at(s + grid_.dir_offset[d]);
                        if (grow < 0) grow = corral_at(s - grid_.dir_offset[d]);
                    }
                    if (grow < 0) holds = false;
                    break;
                }
            }
            if (!holds) break;
            if (grow >= 0) {
                if (size >= CORRAL_SET_LIMIT) break;
                add_member(grow);
                set_members_[size++] = grow;
                continue;
            }
            if (unfinished && pushes < best_pushes) {
                best_pushes = pushes;
                best_size = size;
                for (int m = 0; m < size; ++m) best_members_[m] = set_members_[m];
            }
            break;
        }
    }
    if (best_size == 0) return true;
    if (best_pushes == 0) {
        ++corral_deads;
        return false;
    }
    clear_members();
    fence = 0;
    for (int m = 0; m < best_size; ++m) add_member(best_members_[m]);
    int kept = 0;
    for (int e = 0; e < push_total_; ++e) {
        const int i = pushes_[e].box;
        const int t = cur_boxes_[i] + grid_.dir_offset[pushes_[e].dir];
        if (fenced(i) && in_set(t)) pushes_[kept++] = pushes_[e];
    }
    if (kept < push_total_) ++corral_cuts;
    push_total_ = kept;
    return true;
}

}  // namespace search_c

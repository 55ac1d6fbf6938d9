#include "search_c/search_c.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "run/control.h"

namespace search_c {

using namespace board;

const char* result_name(ResultC r) {
    switch (r) {
        case ResultC::Solved: return "solved";
        case ResultC::Exhausted: return "exhausted";
        case ResultC::Stopped: return "stopped";
        case ResultC::TimeUp: return "time-up";
        case ResultC::TurnOver: return "turn-over";
        case ResultC::MemoryFull: return "memory-full";
        case ResultC::Refused: return "refused";
    }
    return "?";
}

void* SearchC::operator new(std::size_t bytes) {
    // Pages of its own, zero until touched: a level of few squares touches
    // few of the object's tables.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

// munmap needs the length that was mapped, which the sized form of delete supplies.
void SearchC::operator delete(void* p, std::size_t bytes) { munmap(p, bytes); }

std::unique_ptr<SearchC> SearchC::create(size_t memory_bytes) {
    void* arena = mmap(nullptr, memory_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (arena == MAP_FAILED) return nullptr;
    std::unique_ptr<SearchC> c;
    try {
        c.reset(new SearchC);
    } catch (const std::bad_alloc&) {
        munmap(arena, memory_bytes);
        return nullptr;
    }
    c->mapping_ = static_cast<unsigned char*>(arena);
    c->mapping_bytes_ = memory_bytes;
    // Each lane's store takes an equal part of the mapping, on a page boundary.
    const size_t part = memory_bytes / C_LANES & ~size_t{4095};
    for (int lane = 0; lane < C_LANES; ++lane) {
        NodeStore& s = c->parked_[lane];
        s.arena = c->mapping_ + part * lane;
        s.arena_bytes = part;
        s.index = nullptr;
        s.index_written = 0;
        s.node_count = 0;
        s.entry_count = 0;
        for (int32_t b = 0; b < PRIORITY_BUCKETS; ++b) s.bucket_head[b] = NO_NODE;
        s.lowest_bucket = 0;
        s.highest_bucket = -1;
    }
    c->store_ = c->parked_[0];
    return c;
}

SearchC::~SearchC() {
    if (mapping_ != nullptr) munmap(mapping_, mapping_bytes_);
}

// Breadth-first fill over the free squares of board_. A square is stamped before it is queued, so
// it enters once. The smallest square found stands for the whole area, so two positions that
// differ only in where the player stands inside it become one node. There is no bounds check:
// solve refuses levels with a free square on the border.
int SearchC::fill_area(int start, uint32_t* stamps, uint32_t gen) {
    int head = 0, tail = 0, smallest = start;
    stamps[start] = gen;
    fill_queue_[tail++] = start;
    while (head < tail) {
        const int s = fill_queue_[head++];
        if (s < smallest) smallest = s;
        for (int d = 0; d < 4; ++d) {
            const int n = s + grid_.dir_offset[d];
            if (board_[n] != MAP_FREE || stamps[n] == gen) continue;
            stamps[n] = gen;
            fill_queue_[tail++] = n;
        }
    }
    return smallest;
}

void SearchC::fill_until(int start, const int* targets, int count) {
    const uint32_t gen = ++child_gen_;
    int head = 0, tail = 0, left = count;
    auto reached = [&](int s) {
        for (int k = 0; k < count; ++k) left -= targets[k] == s;
        return left == 0;
    };
    child_[start] = gen;
    fill_queue_[tail++] = start;
    if (reached(start)) return;
    while (head < tail) {
        const int s = fill_queue_[head++];
        for (int d = 0; d < 4; ++d) {
            const int n = s + grid_.dir_offset[d];
            if (board_[n] != MAP_FREE || child_[n] == gen) continue;
            child_[n] = gen;
            fill_queue_[tail++] = n;
            if (reached(n)) return;
        }
    }
}

bool SearchC::area_after_push(int s, int t, int d, int parent_player, int* player) const {
    const uint32_t gen = reach_gen_;
    // Across the push, s may open onto floor the player did not reach.
    for (const int e : {(d + 1) & 3, (d + 3) & 3}) {
        const int q = s + grid_.dir_offset[e];
        if (board_[q] == MAP_FREE && reach_[q] != gen) return false;
    }
    if (reach_[t] == gen) {
        if (t == parent_player) return false;  // the smallest square is lost: unknown without a fill
        // Square t leaves the area whole when its free neighbours (s among
        // them) are joined around it: then a way through t goes round it.
        // Its eight neighbours clockwise, the even ones beside it: at most
        // one run of free ones may hold neighbours beside it.
        bool free[8];
        int closed = -1;
        for (int k = 0; k < 8; ++k) {
            free[k] = board_[t + grid_.ring_offset[k]] == MAP_FREE;
            if (!free[k]) closed = k;
        }
        if (closed >= 0) {
            int runs = 0;
            bool beside = false;
            for (int m = 1; m <= 8; ++m) {
                const int k = (closed + m) & 7;
                if (free[k]) {
                    beside = beside || (k & 1) == 0;
                    continue;
                }
                runs += beside;
                beside = false;
            }
            if (runs > 1) return false;
        }
    }
    *player = s < parent_player ? s : parent_player;
    return true;
}

// reach_ keeps the area of the loaded position during an expansion while fill_child overwrites
// child_ for each push. A new generation number makes the old stamps invalid without clearing
// them.
int SearchC::fill_reach(int start) {
    return fill_area(start, reach_, ++reach_gen_);
}

int SearchC::fill_child(int start) {
    return fill_area(start, child_, ++child_gen_);
}

// Old boxes are lifted before new ones are placed, because the two lists may share squares.
// box_at_ is not cleared, so its entries count only where board_ has a box.
void SearchC::load_position(uint32_t k) {
    if (loaded_) {
        for (int i = 0; i < box_count_; ++i) board_[cur_boxes_[i]] = MAP_FREE;
    }
    const int16_t* list = store_.box_list(k);
    for (int i = 0; i < box_count_; ++i) {
        cur_boxes_[i] = list[i];
        board_[list[i]] = MAP_BOX;
        box_at_[list[i]] = static_cast<int8_t>(i);
    }
    loaded_ = true;
}

void SearchC::write_solution(uint32_t k) {
    const int m = store_.nodes[k].pushes;
    int count = 0;
    for (uint32_t x = k; store_.nodes[x].parent != NO_NODE; x = store_.nodes[x].parent) path_nodes_[count++] = x;
    // Start first: each node's pushes, a goal macro's found again on its
    // parent's position (the same search there finds as many pushes).
    int i = 0;
    for (int q = count - 1; q >= 0; --q) {
        const NodeC& x = store_.nodes[path_nodes_[q]];
        const int s = x.push_from, step = grid_.dir_offset[x.first_dir];
        if (x.macro == MOVE_GOAL) {
            load_position(x.parent);
            board_[s] = MAP_FREE;
            int end = 0, behind = 0;
            i += goal_macro(s, x.first_dir, x.push_to, &end, &behind, chain_from_ + i, chain_to_ + i);
            board_[s] = MAP_BOX;
            continue;
        }
        for (int b = s; b != x.push_to; b += step) {
            chain_from_[i] = b;
            chain_to_[i] = b + step;
            ++i;
        }
    }
    solution_.reset(*level_);
    // One chain of a single push per call: no link is ever followed.
    const int32_t no_link = -1;
    for (int j = 0; j < i; ++j) solution_.emit_push_chain(0, &no_link, chain_from_ + j, chain_to_ + j);
    solution_pushes = m;
}

int SearchC::stuck_boxes(const int16_t* boxes, const uint32_t* area, uint32_t gen) const {
    int stuck = 0;
    for (int i = 0; i < box_count_ && stuck < 7; ++i) {
        const int b = boxes[i];
        if (goal_[b] != 0) continue;
        bool pushable = false;
        for (int d = 0; d < 4 && !pushable; ++d) {
            const int to = b + grid_.dir_offset[d];
            pushable = area[b - grid_.dir_offset[d]] == gen && board_[to] == MAP_FREE && distances_.nearest[to] != NO_DISTANCE;
        }
        stuck += !pushable;
    }
    return stuck;
}

bool SearchC::taken_dead(uint32_t k) {
    const NodeC& node = store_.nodes[k];
    load_position(k);
    fill_reach(node.player);
    if (!prune_clusters || !lane_lazy_ || node.parent == NO_NODE) return false;
    // The test reads the position as the push left it: its boxes, its area
    // and any square of it for the player (the smallest does).
    child_area_ = reach_;
    child_area_gen_ = reach_gen_;
    for (int i = 0; i < box_count_; ++i) child_boxes_[i] = cur_boxes_[i];
    return cluster_dead(node.push_to, node.player);
}

SearchC::Expansion SearchC::expand(uint32_t k) {
    NodeC& node = store_.nodes[k];
    const int parent_player = node.player;
    last_push_to_ = node.push_to;
    if (!list_pushes()) return Expansion::Done;

    const int n = box_count_;
    Assignment& a = assignment_;
    a.n = n;
    uint32_t key_sum = 0;
    for (int i = 0; i < n; ++i) {
        key_sum += square_keys[cur_boxes_[i]];
        const int sides = reached_sides(cur_boxes_[i], reach_, reach_gen_);
        for (int j = 0; j < n; ++j) a.cost[i + 1][j + 1] = box_cost_from(j, cur_boxes_[i], sides);
    }
    // Started from the last expansion's optimum (mostly this position's
    // parent, or a sibling): its column potentials, and each goal paired
    // with the box on the square it was given then, where that still holds.
    for (int j = 1; j <= n; ++j) {
        a.v[j] = saved_v_[j];
        const int sq = matched_square_[j - 1];
        hint_[j] = sq >= 0 && board_[sq] == MAP_BOX ? box_at_[sq] + 1 : 0;
    }
    const int32_t total = assign_from(a, hint_);
    for (int j = 1; j <= n; ++j) {
        matched_square_[j - 1] = cur_boxes_[a.row_of[j] - 1];
        column_of_[a.row_of[j]] = j;
    }
    std::memcpy(saved_u_, a.u, sizeof(int32_t) * (n + 1));
    std::memcpy(saved_v_, a.v, sizeof(int32_t) * (n + 1));
    std::memcpy(saved_row_of_, a.row_of, sizeof(int32_t) * (n + 1));

    const int pushes = node.pushes + 1;
    if (pushes > MAX_PUSHES) return Expansion::Done;
    const bool macros = weight != 1;
    for (int e = 0; e < push_total_; ++e) {
        const int i = pushes_[e].box;
        const int s = cur_boxes_[i];
        const int dir = pushes_[e].dir;
        const int pushed_to = s + grid_.dir_offset[dir];
        // The moves of this push (macros.cpp): the push itself, or the
        // tunnel's pushes in its place; and a goal macro beside it, entered
        // last so that it is taken first of equal priorities.
        board_[s] = MAP_FREE;
        int tunnel_player = s, tunnel_length = 1;
        if (macros && tunnel_macros) tunnel_length = tunnel_end(s, dir, &tunnel_player);
        int goal_end = pushed_to, goal_player = s, goal_length = 0;
        if (macros && goal_macros && tunnel_length == 1 && goal_area_[s] < 0 &&
            (goal_area_[pushed_to] >= 0 || area_door_[pushed_to] >= 0))
            goal_length = goal_macro(s, dir, -1, &goal_end, &goal_player, nullptr, nullptr);
        board_[s] = MAP_BOX;
        for (int variant = 0; variant < (goal_length > 1 ? 2 : 1); ++variant) {
            // The move ends with the box on t and the player on player_sq.
            const uint8_t kind = variant == 1 ? MOVE_GOAL : tunnel_length > 1 ? MOVE_TUNNEL : MOVE_PUSH;
            const int length = variant == 1 ? goal_length : tunnel_length;
            const int player_sq = variant == 1 ? goal_player : tunnel_player;
            const int t = variant == 1 ? goal_end : player_sq + grid_.dir_offset[dir];
            if (pushes - 1 + length > MAX_PUSHES) continue;
            const int child_pushes = pushes - 1 + length;
            board_[s] = MAP_FREE;
            board_[t] = MAP_BOX;
            auto undo = [&] {
                board_[t] = MAP_FREE;
                board_[s] = MAP_BOX;
            };
            // The child is looked up first: most pushes lead to positions
            // already stored, and one that does not give a known position a
            // shorter path needs neither the checks below nor a bound. The
            // lookup needs only the child's box list and the player's area.
            // The child's area: the parent's with s in and t out where a
            // single push changes nothing else (the stamps of reach_ changed
            // for as long as this child is at hand), else filled anew.
            ReachPatch patch;
            int player;
            if (length == 1 && area_from_parent && area_after_push(s, t, dir, parent_player, &player)) {
                patch.set(reach_, s, t, reach_gen_);
                child_area_ = reach_;
                child_area_gen_ = reach_gen_;
            } else {
                player = fill_child(player_sq);
                child_area_ = child_;
                child_area_gen_ = child_gen_;
            }
            // The child's list: the parent's with s taken out and t put in order.
            int w = 0;
            bool placed = false;
            for (int j = 0; j < n; ++j) {
                const int16_t b = cur_boxes_[j];
                if (b == s) continue;
                if (!placed && t < b) {
                    child_boxes_[w++] = static_cast<int16_t>(t);
                    placed = true;
                }
                child_boxes_[w++] = b;
            }
            if (!placed) child_boxes_[w++] = static_cast<int16_t>(t);
            const uint32_t h = position_hash(key_sum - square_keys[s] + square_keys[t], player);
            uint32_t slot;
            const uint32_t found = store_.find(h, child_boxes_, player, &slot);
            if (found != NO_NODE) {
                // A shorter way to a known position: it takes the new path and
                // waits again under its lower priority. The bound takes the
                // nearest side of each box, so one push can lower it by more than
                // one and a position may be expanded before its shortest path is
                // known: at weight 1 such a position is opened again, which keeps
                // the first solution one of the fewest pushes. The other weights
                // give that up for speed.
                const NodeC& c = store_.nodes[found];
                if (child_pushes >= c.pushes || (c.closed && weight != 1)) {
                    undo();
                    continue;
                }
            }
            bool off_goal = false;
            const bool stuck = (prune_frozen || prune_shut_goals) && frozen(t, &off_goal);
            // A box frozen off its goal; or frozen on it, shutting an empty
            // goal or leaving another box no goal of its own. These read the
            // moved box, so a known position reached by another push is
            // tested again before it takes the new path.
            int64_t* dropped = nullptr;
            if (stuck && prune_frozen && off_goal)
                dropped = &frozen_drops;
            else if (stuck && prune_shut_goals && !off_goal && shuts_a_goal(t))
                dropped = &shut_drops;
            else if (stuck && prune_fixed_goals && !off_goal && fixed_goals_block(i, t))
                dropped = &fixed_drops;
            if (dropped != nullptr) {
                ++*dropped;
                undo();
                continue;
            }
            if (found != NO_NODE) {
                // A stored position's boxes can all be given goals (its bound
                // was finite, and whether it is depends on the boxes alone).
                undo();
                NodeC& c = store_.nodes[found];
                c.closed = 0;
                c.parent = k;
                c.pushes = static_cast<uint16_t>(child_pushes);
                c.push_from = static_cast<int16_t>(s);
                c.push_to = static_cast<int16_t>(t);
                c.macro = kind;
                c.first_dir = static_cast<uint8_t>(dir);
                if (!store_.push(found, priority(child_pushes, c.bound, c.out_of_order, c.hash, c.stuck))) return Expansion::MemoryFull;
                continue;
            }
            // The child's bound: only row i changes. When its goal keeps
            // the row's least reduced cost, the parent's potentials (row i's
            // lowered to it) still prove the parent's pairs optimal, and the
            // total changes by row i's cost alone; else one augmenting path.
            const int sides = reached_sides(t, child_area_, child_area_gen_);
            for (int j = 1; j <= n; ++j) child_row_[j] = box_cost_from(j - 1, t, sides);
            int32_t bound = kept_column_total(saved_v_, n, column_of_[i + 1], a.cost[i + 1], child_row_, total);
            if (bound < 0) {
                std::memcpy(a.u, saved_u_, sizeof(int32_t) * (n + 1));
                std::memcpy(a.v, saved_v_, sizeof(int32_t) * (n + 1));
                std::memcpy(a.row_of, saved_row_of_, sizeof(int32_t) * (n + 1));
                std::memcpy(saved_row_, a.cost[i + 1], sizeof(int32_t) * (n + 1));
                std::memcpy(a.cost[i + 1] + 1, child_row_ + 1, sizeof(int32_t) * n);
                bound = reassign_row(a, i + 1);
                std::memcpy(a.cost[i + 1], saved_row_, sizeof(int32_t) * (n + 1));
            }
            if (bound >= ASSIGN_INFINITY) {
                undo();
                continue;
            }
            const int disorder = packing_weight != 0 ? out_of_order_goals() : 0;
            const int unpushable = lane_steers_ ? stuck_boxes(child_boxes_, child_area_, child_area_gen_) : 0;
            undo();
            const uint16_t child_bound = static_cast<uint16_t>(bound < 0xfffe ? bound : 0xfffe);
            // A new position only: one stored before passed the test then
            // (or, in a lazy lane, is tested when it is taken).
            if (prune_clusters && !lane_lazy_) {
                board_[s] = MAP_FREE;
                board_[t] = MAP_BOX;
                const bool dead = cluster_dead(t, player_sq);
                board_[t] = MAP_FREE;
                board_[s] = MAP_BOX;
                if (dead) {
                    ++cluster_drops;
                    continue;
                }
            }
            const uint32_t c_index = store_.add(h, child_boxes_, slot);
            if (c_index == NO_NODE) return Expansion::MemoryFull;
            NodeC& c = store_.nodes[c_index];
            c.parent = k;
            c.pushes = static_cast<uint16_t>(child_pushes);
            c.bound = child_bound;
            c.player = static_cast<int16_t>(player);
            c.push_from = static_cast<int16_t>(s);
            c.push_to = static_cast<int16_t>(t);
            c.closed = 0;
            c.macro = kind;
            c.first_dir = static_cast<uint8_t>(dir);
            c.out_of_order = static_cast<uint8_t>(disorder < 255 ? disorder : 255);
            c.stuck = static_cast<uint8_t>(unpushable);
            if (kind == MOVE_TUNNEL) ++tunnel_moves;
            if (kind == MOVE_GOAL) ++goal_moves;
            if (child_bound == 0 && weight != 1) {
                solution_node_ = c_index;
                return Expansion::Solved;
            }
            if (!store_.push(c_index, priority(child_pushes, child_bound, c.out_of_order, h, c.stuck))) return Expansion::MemoryFull;
        }
    }
    return Expansion::Done;
}

bool SearchC::add_start() {
    uint32_t slot;
    store_.find(start_hash_, start_boxes_, start_player_, &slot);
    const uint32_t root = store_.add(start_hash_, start_boxes_, slot);
    if (root == NO_NODE) return false;
    NodeC& r = store_.nodes[root];
    r.parent = NO_NODE;
    r.pushes = 0;
    r.bound = static_cast<uint16_t>(start_bound_ < 0xfffe ? start_bound_ : 0xfffe);
    r.player = static_cast<int16_t>(start_player_);
    r.push_from = -1;
    r.push_to = -1;
    r.closed = 0;
    r.out_of_order = static_cast<uint8_t>(start_disorder_ < 255 ? start_disorder_ : 255);
    r.stuck = static_cast<uint8_t>(start_stuck_);
    return store_.push(root, priority(0, r.bound, r.out_of_order, start_hash_, r.stuck));
}

ResultC SearchC::search() {
    // At weight 1 the first solution must be one of the fewest pushes: the
    // lowest priority is always taken there.
    const bool explore = explore_every > 0 && weight != 1;
    uint32_t k;
    int32_t popped;
    for (int64_t round = 0;; ++round) {
        // An expansion of a large level takes up to a few hundred microseconds.
        if ((round & 3) == 0) {
            if (run::must_stop_at_deadline()) return run::stop_requested() ? ResultC::Stopped : ResultC::TimeUp;
            if (turn_end != INT64_MAX && run::clock_seconds() >= turn_end) return ResultC::TurnOver;
        }
        if (lane_count_ > 1 && expansions >= next_turn_) {
            switch_lane((lane_ + 1) % lane_count_);
            next_turn_ = expansions + portfolio_turn * LANE_SETTINGS[lane_].units;
        }
        bool taken;
        const int64_t lane_round = lane_rounds_++;
        const uint64_t draw_before = draw_state_;
        if (explore && lane_explores_ && lane_round % explore_every == explore_every - 1 && store_.highest_bucket > store_.lowest_bucket) {
            // A plateau of the bound holds the search in one region for long:
            // now and then a node of a drawn priority is taken instead.
            draw_state_ ^= draw_state_ << 13;
            draw_state_ ^= draw_state_ >> 7;
            draw_state_ ^= draw_state_ << 17;
            const int32_t span = store_.highest_bucket - store_.lowest_bucket + 1;
            taken = store_.pop_at_or_above(store_.lowest_bucket + static_cast<int32_t>(draw_state_ % span), &k, &popped);
        } else {
            taken = store_.pop(&k, &popped);
        }
        if (!taken) return ResultC::Exhausted;
        NodeC& node = store_.nodes[k];
        if (node.closed) continue;
        int32_t p = priority(node.pushes, node.bound, node.out_of_order, node.hash, node.stuck);
        if (p >= PRIORITY_BUCKETS) p = PRIORITY_BUCKETS - 1;
        if (p != popped) continue;  // an entry left behind by a shorter path
        if (node.bound == 0) {
            solution_node_ = k;
            return ResultC::Solved;
        }
        node.closed = 1;
        if (taken_dead(k)) {
            // Dropped as if it had never been stored: it takes no round of
            // the lane, no draw and no expansion.
            ++cluster_drops;
            --lane_rounds_;
            draw_state_ = draw_before;
            continue;
        }
        ++expansions;
        if (lane_restarts_ && --lane_run_left_ <= 0) {
            // The run is over: the lane starts afresh (the node is not expanded).
            if (!restart_lane()) return ResultC::MemoryFull;
            continue;
        }
        const int64_t lane_expanded = ++lane_expanded_[lane_];
        if (node.bound < lowest_bound[lane_]) {
            lowest_bound[lane_] = node.bound;
            lane_lowered_at_[lane_] = lane_expanded;
        } else if (lane_count_ > 1 && !lane_restarts_ && restarts && restart_unit > 0 && stall_expansions > 0 &&
                   LANE_SETTINGS[lane_].stall_restarts &&
                   lane_expanded - lane_lowered_at_[lane_] > stall_expansions) {
            // The lane has stalled: from now on it starts afresh as the
            // restarting lane does, beginning now (the node is not expanded).
            lane_stalled_[lane_] = true;
            lane_restarts_ = true;
            lane_seed_ = STALL_SEED * static_cast<uint32_t>(lane_ + 3);
            if (!restart_lane()) return ResultC::MemoryFull;
            continue;
        }
        const Expansion e = expand(k);
        if (e == Expansion::Solved) return ResultC::Solved;
        if (e == Expansion::MemoryFull) return ResultC::MemoryFull;
    }
}

ResultC SearchC::solve(const Level& level) {
    level_ = &level;
    expansions = 0;
    corral_cuts = 0;
    corral_deads = 0;
    frozen_drops = 0;
    shut_drops = 0;
    fixed_drops = 0;
    tunnel_moves = 0;
    goal_moves = 0;
    cluster_tests = 0;
    cluster_drops = 0;
    cluster_resets = 0;
    restart_count = 0;
    dropped_nodes_ = 0;
    solution_pushes = 0;
    solved_by_lane = -1;
    for (int l = 0; l < C_LANES; ++l) lowest_bound[l] = 0xffff;
    loaded_ = false;
    if (lane_ != 0) switch_lane(0);  // a solve starts in lane 0
    // After the switch, which brings back the drawing lane 0 was left with
    // when the last solve ended in another lane.
    draw_state_ = 0x9e3779b97f4a7c15ull;
    lane_count_ = portfolio && weight != 1 && portfolio_turn > 0 ? (plain_lane ? 3 : 2) : 1;
    next_turn_ = portfolio_turn * LANE_SETTINGS[0].units;
    for (int l = 0; l < C_LANES; ++l) {
        parked_draw_[l] = 0x9e3779b97f4a7c15ull;
        parked_rounds_[l] = 0;
        parked_seed_[l] = 0x51ed27u * static_cast<uint32_t>(l + 1);
        parked_run_left_[l] = restart_unit;
        lane_runs_[l] = 0;
        lane_stalled_[l] = false;
        lane_expanded_[l] = 0;
        lane_lowered_at_[l] = 0;
    }
    lane_weight_ = weight;
    lane_explores_ = true;
    lane_restarts_ = restarts && restart_unit > 0 && LANE_SETTINGS[0].restarts && lane_count_ > 1;
    lane_steers_ = stuck_steer && LANE_SETTINGS[0].steers && lane_count_ > 1;
    lane_lazy_ = lazy_clusters && LANE_SETTINGS[0].lazy && lane_count_ > 1;
    lane_seed_ = parked_seed_[0];
    lane_run_left_ = parked_run_left_[0];
    lane_rounds_ = 0;
    solution_.reset(level);
    grid_ = level.grid;
    const int n = level.box_count;
    box_count_ = n;
    store_.carve(n > 0 ? n : 1);
    for (int l = 1; l < lane_count_; ++l) parked_[l].carve(n > 0 ? n : 1);
    lane_capacity_ = store_.node_capacity;
    limit_lane_nodes();
    if (n == 0) return ResultC::Solved;  // nothing left in play: the empty text

    // The search board's walls; a square that is not a wall must have four
    // neighbours on the grid, since the moves step off it without a check.
    const int w = grid_.width, cells = grid_.cells;
    for (int s = 0; s < cells; ++s) {
        goal_index_[s] = 0;
        fixed_[s] = 0;
        relax_seen_[s] = 0;
        walls_[s] = level.search_map[s] == MAP_WALL ? MAP_WALL : MAP_FREE;
        goal_[s] = level.goal_map[s] != 0 ? 1 : 0;
        board_[s] = walls_[s];
        reach_[s] = 0;
        child_[s] = 0;
        corral_[s] = 0;
        sealed_[s] = 0;
        reverse_seen_[s] = 0;
        flood_seen_[s] = 0;
    }
    sealed_gen_ = 0;
    reverse_gen_ = 0;
    flood_gen_ = 0;
    for (int j = 0; j < n; ++j) goal_index_[level.goal_squares[j]] = static_cast<int8_t>(j);
    for (int j = 0; j <= n; ++j) saved_v_[j] = 0;
    for (int j = 0; j < n; ++j) matched_square_[j] = -1;
    fixed_gen_ = 0;
    relax_gen_ = 0;
    reset_fixed_cache();
    reach_gen_ = 0;
    child_gen_ = 0;
    corral_base_ = 0;
    for (int s = 0; s < cells; ++s) {
        if (walls_[s] == MAP_WALL) continue;
        const int row = s / w, col = s % w;
        if (row == 0 || col == 0 || row == grid_.height - 1 || col == w - 1) return ResultC::Refused;
    }
    if (store_.node_capacity == 0) return ResultC::MemoryFull;
    if (!compute_push_distances(distances_, grid_, walls_, level.goal_squares, n))
        return run::stop_requested() ? ResultC::Stopped : ResultC::TimeUp;

    // The start position.
    for (int i = 0; i < n; ++i) child_boxes_[i] = static_cast<int16_t>(level.box_squares[i]);
    for (int i = 1; i < n; ++i) {
        const int16_t b = child_boxes_[i];
        int j = i;
        for (; j > 0 && child_boxes_[j - 1] > b; --j) child_boxes_[j] = child_boxes_[j - 1];
        child_boxes_[j] = b;
    }
    uint32_t key_sum = 0;
    for (int i = 0; i < n; ++i) {
        board_[child_boxes_[i]] = MAP_BOX;
        key_sum += square_keys[child_boxes_[i]];
    }
    const int player = fill_child(level.start_player_norm);
    start_stuck_ = stuck_boxes(child_boxes_, child_, child_gen_);
    Assignment& a = assignment_;
    a.n = n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a.cost[i + 1][j + 1] = box_cost(j, child_boxes_[i], child_, child_gen_);
    const int32_t bound = assign_all(a);
    for (int lane = 0; lane < lane_count_; ++lane) reset_cluster(lane);
    find_packing_layers();
    find_goal_areas();
    const int disorder = packing_weight != 0 ? out_of_order_goals() : 0;
    for (int i = 0; i < n; ++i) board_[child_boxes_[i]] = MAP_FREE;
    if (bound >= ASSIGN_INFINITY) return ResultC::Exhausted;

    for (int i = 0; i < n; ++i) start_boxes_[i] = child_boxes_[i];
    start_player_ = player;
    start_bound_ = bound;
    start_disorder_ = disorder;
    start_hash_ = position_hash(key_sum, player);
    // The start in each lane's store (under that lane's weight).
    for (int lane = 0; lane < lane_count_; ++lane) {
        if (lane > 0) switch_lane(lane);
        if (!add_start()) return ResultC::MemoryFull;
    }
    if (lane_ != 0) switch_lane(0);

    const ResultC result = search();
    if (result == ResultC::Solved) {
        write_solution(solution_node_);
        solved_by_lane = lane_;
    }
    return result;
}

}  // namespace search_c

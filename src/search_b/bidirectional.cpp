#include "search_b/bidirectional.h"

#include <cstring>

#include "board/board_utils.h"
#include "run/control.h"
#include "search_b/thread_b.h"

namespace search_b {

using namespace board;

void ThreadB::stamp_list(int count) {
    if (list_stamp_value == INT32_MAX) {
        std::memset(list_stamp, 0, sizeof(list_stamp));
        list_stamp_value = 0;
    }
    ++list_stamp_value;
    for (int e = 1; e < count; ++e) list_stamp[push_squares[e]] = list_stamp_value;
}

// A mouth square whose exit the same box also reaches in this expansion.
bool ThreadB::exit_also_reached(int t) const {
    const int e = tunnel_exit[t];
    return e != 0 && list_stamp[e] == list_stamp_value;
}

void ThreadB::put_boxes_of(const SearchNode* r) {
    for (int i = 0; i < box_count_b; ++i) {
        box_squares_b[i] = r->boxes[i];
        search_map_b[box_squares_b[i]] = MAP_BOX;
    }
}

void ThreadB::lift_all_boxes() {
    for (int i = 0; i < box_count_b; ++i) search_map_b[box_squares_b[i]] = MAP_FREE;
}

// Floods the player's region from `from` into `reach` (cleared first); the
// normalized square.
int ThreadB::flood_player(int32_t* reach, int from) {
    std::memset(reach, 0, sizeof(int32_t) * grid.cells);
    return reach_fill(grid, search_map_b, reach, from);
}

// Counts the floor regions outside the marked player's region, up to five.
int ThreadB::priority_from_reach(int32_t* reach) {
    int others = 0;
    for (int s = 0; s < grid.cells && others <= 4; ++s) {
        if (search_map_b[s] == MAP_FREE && reach[s] == 0) {
            reach_fill(grid, search_map_b, reach, s);
            ++others;
        }
    }
    return others <= 4 ? 4 - others : 0;
}

namespace {

// boxes_goals_matchable for one box moved about, the others standing still:
// the answer depends only on the mask of the square the box is moved to, and
// one box's list meets few different masks, so it keeps the answers it had.
struct MatchAnswers {
    static constexpr int SIZE = 8;
    int32_t mask[SIZE];
    bool answer[SIZE];
    int count = 0;
    // The answer with box j of `boxes` on a square of mask `m`.
    bool matchable(const int32_t* masks, const int32_t* boxes, int n, int32_t m) {
        for (int i = 0; i < count; ++i)
            if (mask[i] == m) return answer[i];
        const bool a = boxes_goals_matchable(masks, boxes, n) != 0;
        if (count < SIZE) {
            mask[count] = m;
            answer[count++] = a;
        }
        return a;
    }
};

}  // namespace

ThreadB::ChildArea ThreadB::child_area(int t, int o) const {
    const int piece = lifted_piece(t, o);
    const int first = piece >= 0 ? lifted.sub_min[piece] : lifted.first[lifted.label[o]];
    return {t, o, piece, first};
}

// Some floor square next to t lies outside the player's area: only then can the
// cluster test find a closed area to examine.
bool ThreadB::child_closes_area(const ChildArea& c) const {
    // With one area on the board and t cutting nothing off, every free ring
    // square lies in the player's area and piece.
    if (lifted.count == 1 && lifted.cut_children[c.t] == 0) return false;
    for (int k = 0; k < 8; ++k) {
        const int q = c.t + grid.ring_offset[k];
        if (search_map_b[q] != MAP_FREE) continue;
        if (lifted.label[q] != lifted.label[c.o] || lifted_piece(c.t, q) != c.piece) return true;
    }
    return false;
}

int ThreadB::child_priority(const ChildArea& c) const {
    const int others = lifted_area_count(c.t) - 1;
    return others <= 4 ? 4 - others : 0;
}

int ThreadB::backward_score() const {
    int64_t sum = 0;
    for (int i = 0; i < box_count_b; ++i) sum += square_visits[box_squares_b[i]];
    const double e = static_cast<double>(sum) * pull_weight + 0.5;
    return e >= 54.0 ? BACKWARD_SCORE_CAP : static_cast<int>(e);
}

void ThreadB::count_visits() {
    for (int i = 0; i < box_count_b; ++i) ++square_visits[box_squares_b[i]];
}

// One box move from the position in replay_map_b to node x. `same_square` is
// the moved box's square for a move that brought the box back where it stood.
// Exactly one box may differ; anything else is no box move and fails.
int ThreadB::record_node_move(const SearchNode* x, int same_square) {
    std::memset(move_board, 0, sizeof(int32_t) * grid.cells);
    for (int i = 0; i < box_count_b; ++i) move_board[x->boxes[i]] = MAP_BOX;
    int to = 0, from = 0;
    const int found = box_move_off_replay(move_board, &to, &from);
    if (found < 0) return 0;
    if (found == 0) to = from = same_square;
    return append_box_move(to, x->player, from);
}

// The push of box j from g to t (player next to it on o) puts every box on a
// goal: the level is solved whatever region the player ends in, final region
// or not. The box moves are recorded at once; the child is never stored.
Step ThreadB::record_solved_child(SearchNode* r, int j, int g, int t, int o, bool start_level) {
    box_squares_b[j] = t;
    const int p = child_area(t, o).player;
    int recorded;
    if (start_level) {
        recorded = append_box_move(t, p, g);
    } else {
        SearchNode solved{};
        for (int i = 0; i < box_count_b; ++i) {
            solved.boxes[i] = static_cast<int16_t>(box_squares_b[i]);
        }
        solved.player = static_cast<int16_t>(p);
        solved.moved_box = static_cast<int8_t>(j);
        solved.tag = 2;
        solved.parent = r;
        recorded = record_forward_path(&solved);
    }
    box_squares_b[j] = g;
    lift_all_boxes();
    return recorded ? Step::Solved : Step::HandoverFailed;
}

// The children of the position on search_map_b / box_squares_b (node r, null for
// the start position) by pushes of every box but `skip`, the player's region
// given by `player` and area 1 of node_areas. The start position's level stores without
// the node limit and hands over a solving move at once.
Step ThreadB::push_children(SearchNode* r, int player, int skip, bool start_level) {
    const int n = box_count_b;
    int off_goal = 0;
    for (int i = 0; i < n; ++i) off_goal += goal_map[box_squares_b[i]] == 0 ? 1 : 0;
    const uint32_t key_sum = box_key_sum();
    for (int j = 0; j < n; ++j) {
        if (j == skip) continue;
        const int g = box_squares_b[j];
        // A box without a first push has no children: spare its walk.
        if (!box_first_move(grid, search_map_b, node_areas.label, g, 0)) continue;
        // With every other box on a goal, a push of this one onto a goal solves the level.
        const bool others_on_goals = off_goal - (goal_map[g] == 0 ? 1 : 0) == 0;
        const uint32_t others_sum = key_sum - square_key(g);
        search_map_b[g] = MAP_FREE;
        walk_lifted_box_area(g);
        const int count = lifted_push_list(g, player, !start_level, push_sides, push_squares, push_links);
        stamp_list(count);
        MatchAnswers matches;
        int kept = 0;
        int solving = 0;  // list entry that puts the box on a goal with all others on theirs
        for (int e = 1; e < count; ++e) {
            const int t = push_squares[e];
            const int o = push_links[e];
            if (others_on_goals && goal_map[t] != 0) {
                solving = e;
                break;
            }
            if (square_goal_mask_b[t] == 0) continue;
            if (tunnel_stop[t] == 1 || exit_also_reached(t)) {
                forward_pruned = true;
                continue;
            }
            box_squares_b[j] = t;
            search_map_b[t] = MAP_BOX;
            if (check_frozen_box(grid, search_map_b, t) != 1 &&
                (square_goal_mask_b[t] == square_goal_mask_b[g] ||
                 matches.matchable(square_goal_mask_b, box_squares_b, n, square_goal_mask_b[t]))) {
                const ChildArea child = child_area(t, o);
                if (!child_closes_area(child) || cluster_test_closed_lifted_b(t, o) != 1) {
                    const uint32_t h = hash_of_key_sum(others_sum + square_key(t), child.player);
                    prefetch_index(h);
                    survivors[kept++] = {child, h};
                }
            }
            search_map_b[t] = MAP_FREE;
        }
        for (int k = 0; k < kept; ++k) prefetch_candidate(survivors[k].hash);
        for (int k = 0; k < kept; ++k) {
            const ChildArea& child = survivors[k].child;
            const int t = child.t;
            const int p = child.player;
            box_squares_b[j] = t;
            search_map_b[t] = MAP_BOX;
            Step result = Step::Expanded;
            SearchNode* slot = find_node_hashed(p, survivors[k].hash);
            // A stored node is a forward node met again: while the forward
            // side runs, the only backward nodes are solved positions, and a
            // solving push never gets here.
            if (slot->player == 0) {
                if (!start_level && node_count >= node_limit) {
                    // At the limit, a solution found in this list still counts.
                    if (solving == 0) result = Step::NodeLimit;
                } else {
                    ++node_count;
                    fill_node(slot, p, j, 2, r);
                    queue_push(&forward_queue, slot, child_priority(child));
                    count_visits();
                }
            }
            search_map_b[t] = MAP_FREE;
            if (result != Step::Expanded) {
                box_squares_b[j] = g;
                lift_all_boxes();
                return result;
            }
        }
        // The entries before it are stored as usual, then the solution is recorded.
        if (solving != 0) {
            return record_solved_child(r, j, g, push_squares[solving], push_links[solving],
                                       start_level);
        }
        search_map_b[g] = MAP_BOX;
        box_squares_b[j] = g;
    }
    return Step::Expanded;
}

int ThreadB::forward_priority(int p) {
    flood_player(child_reach, p);
    return priority_from_reach(child_reach);
}

int ThreadB::backward_priority(int p) { return backward_score() + forward_priority(p); }

int ThreadB::record_forward_path(const SearchNode* m) {
    int length = 0;
    for (const SearchNode* x = m; x != nullptr; x = x->parent) {
        if (length == MAX_BOX_MOVES) return 0;
        chain[length++] = x;
    }
    for (int i = length - 1; i >= 0; --i) {
        const SearchNode* x = chain[i];
        if (!record_node_move(x, x->boxes[x->moved_box])) return 0;
    }
    return 1;
}

int ThreadB::record_backward_chain() {
    const SearchNode* m = solution_node;
    int a = m->boxes[m->moved_box];
    for (const SearchNode* x = m->parent; x != nullptr; x = x->parent) {
        if (!record_node_move(x, a)) return 0;
        // The solved position at the end has no moved box.
        if (x->parent != nullptr) a = x->boxes[x->moved_box];
    }
    return 1;
}

Step ThreadB::expand_forward() {
    SearchNode* r = queue_pop(&forward_queue);
    if (r == nullptr) return Step::QueueEmpty;
    put_boxes_of(r);
    label_node_areas(r->player);
    const Step result = push_children(r, r->player, r->moved_box, false);
    if (result != Step::Expanded) return result;
    lift_all_boxes();
    return Step::Expanded;
}

Step ThreadB::expand_backward() {
    SearchNode* r = queue_pop(&backward_queue);
    if (r == nullptr) return Step::QueueEmpty;
    return expand_backward_node(r);
}

Step ThreadB::expand_backward_node(SearchNode* r) {
    const int n = box_count_b;
    put_boxes_of(r);
    label_node_areas(r->player);
    const uint32_t key_sum = box_key_sum();
    for (int j = 0; j < n; ++j) {
        if (j == r->moved_box) continue;
        const int e = box_squares_b[j];
        const uint32_t others_sum = key_sum - square_key(e);
        if (!box_first_move(grid, search_map_b, node_areas.label, e, 1)) continue;
        search_map_b[e] = MAP_FREE;
        walk_lifted_box_area(e);
        const int count = lifted_pull_list(e, r->player, push_sides, push_squares, push_links);
        stamp_list(count);
        MatchAnswers matches;
        int kept = 0;
        for (int k = 1; k < count; ++k) {
            const int h = push_squares[k];
            const int q = push_links[k];
            if (square_box_mask_b[h] == 0 || tunnel_stop[h] == 1 || exit_also_reached(h)) continue;
            box_squares_b[j] = h;
            if (square_box_mask_b[h] != square_box_mask_b[e] &&
                !matches.matchable(square_box_mask_b, box_squares_b, n, square_box_mask_b[h]))
                continue;
            const ChildArea child = child_area(h, q);
            const uint32_t hash = hash_of_key_sum(others_sum + square_key(h), child.player);
            prefetch_index(hash);
            survivors[kept++] = {child, hash};
        }
        for (int k = 0; k < kept; ++k) prefetch_candidate(survivors[k].hash);
        for (int k = 0; k < kept; ++k) {
            const ChildArea& child = survivors[k].child;
            const int h = child.t;
            const int v = child.player;
            box_squares_b[j] = h;
            search_map_b[h] = MAP_BOX;
            SearchNode* slot = find_node_hashed(v, survivors[k].hash);
            Step result = Step::Expanded;
            if (slot->player == 0) {
                if (node_count >= node_limit) {
                    // The children stored so far stay: expanded again in a
                    // larger store, r finds them and adds only the others.
                    limit_node = r;
                    result = Step::NodeLimit;
                } else {
                    ++node_count;
                    fill_node(slot, v, j, 1, r);
                    queue_push(&backward_queue, slot, backward_score() + child_priority(child));
                }
            } else if (slot->tag == 2) {
                if (!record_forward_path(slot)) {
                    result = Step::HandoverFailed;
                } else {
                    for (int i = 0; i < n; ++i) slot->boxes[i] = static_cast<int16_t>(box_squares_b[i]);
                    slot->moved_box = static_cast<int8_t>(j);
                    slot->parent = r;
                    solution_node = slot;
                    result = Step::Solved;
                }
            }
            search_map_b[h] = MAP_FREE;
            if (result != Step::Expanded) {
                box_squares_b[j] = e;
                lift_all_boxes();
                return result;
            }
        }
        search_map_b[e] = MAP_BOX;
        box_squares_b[j] = e;
    }
    lift_all_boxes();
    return Step::Expanded;
}

Outcome ThreadB::bidirectional_search() {
    store_filled = false;
    limit_node = nullptr;
    if (arena_b == nullptr) return Outcome::NoSolution;
    // search_map_b's walls stay as they are until this search returns: once a
    // cluster search has set them on the cluster board, none after it needs
    // to compare them again.
    struct SteadyWalls {
        ThreadB* b;
        ~SteadyWalls() { b->walls_steady = b->walls_on_cluster_board = false; }
    } steady{this};
    walls_steady = true;
    walls_on_cluster_board = false;
    const int n = box_count_b;
    mark_tunnels_b();

    for (int s = 0; s < grid.cells; ++s) replay_map_b[s] = obstacle_map[s];
    replay_player_b = player_square;
    box_move_count = 0;

    reset_node_store();
    for (int b = 0; b < BUCKET_COUNT; ++b) backward_queue.heads[b] = backward_queue.tails[b] = nullptr;
    forward_queue.top = 0;
    backward_queue.top = 0;
    std::memset(list_stamp, 0, sizeof(list_stamp));
    list_stamp_value = 0;

    // With every box frozen on its goal there is nothing to move: the start is solved.
    if (n == 0) return Outcome::Solved;

    int live = 0;
    for (int s = 0; s < grid.cells; ++s) {
        square_visits[s] = search_map_b[s] != MAP_FREE ? OCCUPIED_VISIT_WEIGHT : 0;
        if (square_box_mask_b[s] != 0 && tunnel_stop[s] == 0) ++live;
    }
    pull_weight = live * 54.0 * 3.0 / n / n / 19700000.0;

    // Solved positions, one per final region, stored before anything else.
    for (int s = 0; s < grid.cells; ++s) {
        if (search_map_b[s] == MAP_BOX) search_map_b[s] = MAP_FREE;
    }
    for (int j = 0; j < n; ++j) {
        box_squares_b[j] = goal_squares_b[j];
        search_map_b[box_squares_b[j]] = MAP_BOX;
    }
    node_count += final_region_count;
    for (int i = 0; i < final_region_count; ++i) {
        const int p = flood_player(child_reach, final_region_seeds[i]);
        SearchNode* slot = find_node(p);
        if (slot->player != 0) continue;
        fill_node(slot, p, n, 1, nullptr);
        queue_push(&backward_queue, slot, 0);
    }
    lift_all_boxes();

    // The start position: expanded once, never stored.
    for (int j = 0; j < n; ++j) {
        box_squares_b[j] = start_box_squares_b[j];
        search_map_b[box_squares_b[j]] = MAP_BOX;
    }
    forward_pruned = false;
    bool forward_cut = false;
    const int start_player = label_node_areas(start_square_b(child_reach, push_squares));
    const Step first = push_children(nullptr, start_player, -1, true);
    if (first == Step::Solved) return Outcome::Solved;
    if (first != Step::Expanded) return Outcome::NoSolution;
    lift_all_boxes();

    for (;;) {
        if (run::must_stop_after_deadline()) return Outcome::TimeUp;
        const Step r = expand_forward();
        if (r == Step::Solved) return Outcome::Solved;
        // A solution was met but its moves could not be read off: no search
        // can mend that, and the handover is half written.
        if (r == Step::HandoverFailed) return Outcome::NoSolution;
        // Every position the start leads to was generated, none with every
        // box on a goal, and only deadlock tests dropped any: a proof.
        if (r == Step::QueueEmpty && !forward_pruned) return Outcome::Unsolvable;
        if (r != Step::Expanded) {
            forward_cut = r == Step::NodeLimit;
            break;
        }
        if (node_count > phase_switch_nodes) break;
    }
    const Outcome outcome = backward_phase();
    // Cut short on the forward side, the search is not one whose backward
    // side a larger store would take on: a larger store would go on forward.
    if (forward_cut) store_filled = false;
    return outcome;
}

Outcome ThreadB::backward_phase() {
    for (;;) {
        if (run::must_stop_after_deadline()) return Outcome::TimeUp;
        const Step r = expand_backward();
        if (r == Step::Expanded) continue;
        if (r == Step::Solved) return record_backward_chain() ? Outcome::Solved : Outcome::NoSolution;
        // The backward side starts only from the solved positions whose player
        // region is a final region, so its queue running dry proves nothing.
        // A full store is kept as it is, for a continuation with a larger limit.
        store_filled = r == Step::NodeLimit && limit_node != nullptr;
        return Outcome::NoSolution;
    }
}

Outcome ThreadB::continue_bidirectional(int32_t limit) {
    if (!store_filled || limit_node == nullptr || limit <= node_limit) return Outcome::NoSolution;
    store_filled = false;
    node_limit = limit;
    const int32_t before = node_count;
    SearchNode* const r = limit_node;
    limit_node = nullptr;
    // The node the limit cut short, expanded whole; then the backward side
    // goes on from its queue as it would have in a store of this limit.
    Outcome status;
    if (run::must_stop_after_deadline()) {
        status = Outcome::TimeUp;
    } else if (const Step first = expand_backward_node(r); first == Step::Solved) {
        status = record_backward_chain() ? Outcome::Solved : Outcome::NoSolution;
    } else if (first != Step::Expanded) {
        store_filled = first == Step::NodeLimit;
        status = Outcome::NoSolution;
    } else {
        status = backward_phase();
    }
    continued_nodes = node_count - before;
    if (status == Outcome::Solved && (box_moves_solve_level() == 0 || write_solution_text() == 0))
        status = Outcome::NoSolution;
    return status;
}

}  // namespace search_b

// The lower bound against plain references: the assignment against every
// permutation, a changed row against a new solve, and the push distances of
// random small boards against a forward search of a lone box.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "../support/ascii_board.h"
#include "../support/run_window.h"
#include "driver/level_file.h"
#include "reference.h"
#include "search_c/lower_bound.h"

using namespace search_c;

namespace {

// The cheapest of all n! assignments of cost[1..n][1..n]; ASSIGN_INFINITY
// when every one of them uses an impossible pair.
int32_t cheapest_permutation(const Assignment& a) {
    // Entry i - 1 holds the column given to row i. Starting from sorted order matters:
    // next_permutation returns false once it wraps round to it, so the loop sees all n! orders.
    std::vector<int> perm(static_cast<size_t>(a.n));
    std::iota(perm.begin(), perm.end(), 1);
    int32_t best = ASSIGN_INFINITY;
    do {
        int32_t sum = 0;
        // Stopping as soon as the sum reaches ASSIGN_INFINITY keeps several impossible pairs from
        // piling up towards overflow. Such a sum can't lower best, which starts at that same
        // value, so the result is never above ASSIGN_INFINITY.
        for (int i = 1; i <= a.n && sum < ASSIGN_INFINITY; ++i) sum += a.cost[i][perm[static_cast<size_t>(i - 1)]];
        best = std::min(best, sum);
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

// What the search reads of a total: the exact cost, or "impossible".
int32_t verdict(int32_t total) { return total >= ASSIGN_INFINITY ? ASSIGN_INFINITY : total; }

}  // namespace

TEST(Assignment, SolvedAndReassignedMatchEveryPermutation) {
    std::mt19937 random(20261215);
    Assignment a;
    for (int round = 0; round < 400; ++round) {
        // Sizes run from 1 to 7, so the reference tries at most 5040 permutations per call.
        a.n = 1 + static_cast<int>(random() % 7);
        for (int i = 1; i <= a.n; ++i)
            for (int j = 1; j <= a.n; ++j)
                a.cost[i][j] = random() % 5 == 0 ? ASSIGN_INFINITY : static_cast<int32_t>(random() % 12);
        // This full solve has to come first: it leaves in `a` the solution that the reassign_row
        // calls below start from.
        ASSERT_EQ(verdict(assign_all(a)), cheapest_permutation(a)) << "round " << round;
        // Successive rows change, each answered from the last solution, as
        // the search changes the row of the box a push moves.
        for (int change = 0; change < 3; ++change) {
            // The changes add up: the second and third start from the matrix and solution the
            // previous one left, so an error in the kept state can show up in a later change.
            const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(a.n));
            for (int j = 1; j <= a.n; ++j)
                a.cost[i][j] = random() % 6 == 0 ? ASSIGN_INFINITY : static_cast<int32_t>(random() % 12);
            ASSERT_EQ(verdict(reassign_row(a, i)), cheapest_permutation(a)) << "round " << round;
        }
    }
}

// The Hungarian method as plainly as it can be written: zero potentials,
// one augmenting path per row, every potential updated at each step. The
// search's solve starts from the columns' cheapest costs and updates the
// potentials once per path, or from the potentials and pairs of a former
// solve; the totals must agree exactly (the bound stored,
// and whether a position is dead, rest on them).
int32_t plain_hungarian(const Assignment& a) {
    const int n = a.n;
    std::vector<int64_t> u(static_cast<size_t>(n + 1)), v(static_cast<size_t>(n + 1));
    std::vector<int> row_of(static_cast<size_t>(n + 1)), way(static_cast<size_t>(n + 1));
    for (int i = 1; i <= n; ++i) {
        row_of[0] = i;
        int j0 = 0;
        std::vector<int64_t> slack(static_cast<size_t>(n + 1), INT64_MAX);
        std::vector<bool> used(static_cast<size_t>(n + 1), false);
        do {
            used[static_cast<size_t>(j0)] = true;
            const int i0 = row_of[static_cast<size_t>(j0)];
            int64_t delta = INT64_MAX;
            int j1 = 0;
            for (int j = 1; j <= n; ++j) {
                if (used[static_cast<size_t>(j)]) continue;
                const int64_t r = a.cost[i0][j] - u[static_cast<size_t>(i0)] - v[static_cast<size_t>(j)];
                if (r < slack[static_cast<size_t>(j)]) {
                    slack[static_cast<size_t>(j)] = r;
                    way[static_cast<size_t>(j)] = j0;
                }
                if (slack[static_cast<size_t>(j)] < delta) {
                    delta = slack[static_cast<size_t>(j)];
                    j1 = j;
                }
            }
            for (int j = 0; j <= n; ++j) {
                if (used[static_cast<size_t>(j)]) {
                    u[static_cast<size_t>(row_of[static_cast<size_t>(j)])] += delta;
                    v[static_cast<size_t>(j)] -= delta;
                } else {
                    slack[static_cast<size_t>(j)] -= delta;
                }
            }
            j0 = j1;
        } while (row_of[static_cast<size_t>(j0)] != 0);
        do {
            const int j1 = way[static_cast<size_t>(j0)];
            row_of[static_cast<size_t>(j0)] = row_of[static_cast<size_t>(j1)];
            j0 = j1;
        } while (j0 != 0);
    }
    int32_t total = 0;
    for (int j = 1; j <= n; ++j) total += a.cost[row_of[static_cast<size_t>(j)]][j];
    return total;
}

TEST(Assignment, TotalsMatchThePlainMethodExactly) {
    // Sizes up to the level's limit; few distinct costs (ties everywhere,
    // many tight columns at the start) and many; impossible pairs from none
    // to most, so that whole rows and columns are impossible too.
    struct Case {
        int n;
        int32_t costs;      // costs drawn from 0 .. costs - 1
        int infinite_in;    // one pair in this many is impossible (0: none)
    };
    const Case cases[] = {{2, 3, 0},   {5, 2, 3},   {12, 4, 0},   {12, 40, 5}, {25, 3, 10},
                          {40, 2, 0},  {40, 200, 8}, {40, 6, 2},  {64, 10000, 20}, {64, 5, 0}};
    std::mt19937 random(42);
    static Assignment a;  // large: off the stack
    int kept_answers = 0;
    for (const Case& c : cases) {
        for (int round = 0; round < 40; ++round) {
            a.n = c.n;
            auto draw = [&] {
                return c.infinite_in > 0 && random() % static_cast<unsigned>(c.infinite_in) == 0
                           ? ASSIGN_INFINITY
                           : static_cast<int32_t>(random() % static_cast<unsigned>(c.costs));
            };
            for (int i = 1; i <= a.n; ++i)
                for (int j = 1; j <= a.n; ++j) a.cost[i][j] = draw();
            const int32_t plain = plain_hungarian(a);
            // From any column potentials and pairs (as from a former solve).
            std::vector<int32_t> hint(static_cast<size_t>(a.n + 1), 0);
            for (int j = 1; j <= a.n; ++j) {
                a.v[j] = static_cast<int32_t>(random() % 4000) - 2000 + (random() % 9 == 0 ? ASSIGN_INFINITY : 0);
                hint[static_cast<size_t>(j)] = static_cast<int32_t>(random() % static_cast<unsigned>(a.n + 1));
            }
            ASSERT_EQ(assign_from(a, hint.data()), plain) << "n " << c.n << " round " << round;
            ASSERT_EQ(assign_all(a), plain) << "n " << c.n << " round " << round;
            // Rows changed one after another, as the pushes of a box change
            // its row: where the row's column stays one of its cheapest, the
            // total comes without a path (the new row mostly the old one
            // with small changes, so that it often does).
            for (int change = 0; change < 4; ++change) {
                const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(a.n));
                int32_t old_row[board::MAX_BOXES + 1], new_row[board::MAX_BOXES + 1];
                int column = 0;
                for (int j = 1; j <= a.n; ++j) {
                    old_row[j] = a.cost[i][j];
                    if (a.row_of[j] == i) column = j;
                    const int32_t step = static_cast<int32_t>(random() % 3) - 1;
                    new_row[j] = random() % 4 == 0 ? draw() : std::max(0, a.cost[i][j] + step);
                }
                const int32_t total = assignment_total(a);
                std::vector<int32_t> v(a.v, a.v + a.n + 1);
                for (int j = 1; j <= a.n; ++j) a.cost[i][j] = new_row[j];
                const int32_t plain = plain_hungarian(a);
                const int32_t kept = kept_column_total(v.data(), a.n, column, old_row, new_row, total);
                if (kept >= 0) {
                    ASSERT_EQ(kept, plain) << "n " << c.n << " round " << round;
                    ++kept_answers;
                }
                ASSERT_EQ(reassign_row(a, i), plain) << "n " << c.n << " round " << round;
            }
            // Solved again from the potentials and pairs the changes left.
            for (int j = 1; j <= a.n; ++j) hint[static_cast<size_t>(j)] = a.row_of[j];
            for (int j = 1; j <= a.n; ++j) a.cost[1][j] = draw();
            ASSERT_EQ(assign_from(a, hint.data()), plain_hungarian(a)) << "n " << c.n << " round " << round;
        }
    }
    EXPECT_GT(kept_answers, 100);  // the answer without a path was checked often
}

TEST(PushDistances, BoundOfRandomBoardsMatchesLoneBoxSearches) {
    test_support::open_run_window();
    std::mt19937 random(7);
    // Being static, it also carries the tables of one round into the next, so each computation
    // runs over old contents.
    static PushDistances pd;  // large: off the stack
    const int width = 8, height = 7;
    for (int round = 0; round < 60; ++round) {
        std::string picture;
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const bool border = r == 0 || c == 0 || r == height - 1 || c == width - 1;
                // The closed border keeps every neighbour of a free square on the board. The short
                // circuit draws a random number for the 30 inner squares only.
                picture += border || random() % 4 == 0 ? '#' : ' ';
            }
            picture += '\n';
        }
        std::vector<int> free_squares;
        // A picture row is width + 1 characters long because of its line break: square 10 is row
        // 1, column 2, found at index 1 * 9 + 2 = 11.
        for (int s = 0; s < width * height; ++s)
            if (picture[static_cast<size_t>(s / width * (width + 1) + s % width)] == ' ') free_squares.push_back(s);
        // Up to 4 goals and 4 boxes are taken from this list without overlap, hence at least 8
        // squares.
        if (free_squares.size() < 8) continue;
        std::shuffle(free_squares.begin(), free_squares.end(), random);
        const int count = 1 + static_cast<int>(random() % 4);
        const std::vector<int> goals(free_squares.begin(), free_squares.begin() + count);
        const std::vector<int> boxes(free_squares.begin() + count, free_squares.begin() + 2 * count);
        // The picture has only walls and floor, so obstacle_map holds no boxes; goals and boxes
        // exist only in the two vectors.
        test_support::load_ascii_board(picture.c_str());
        const board::Level& lv = driver::level();
        std::vector<int32_t> walls(static_cast<size_t>(lv.cell_count));
        for (int s = 0; s < lv.cell_count; ++s) walls[static_cast<size_t>(s)] = lv.obstacle_map[s];
        ASSERT_TRUE(compute_push_distances(pd, lv.grid, walls.data(), goals.data(), count));

        for (int i = 0; i < count; ++i) {
            for (int s : free_squares) {
                const int expected = search_c_test::lone_box_pushes(lv, walls.data(), s, goals[static_cast<size_t>(i)]);
                // The reference reports an unreachable goal as -1, so NO_DISTANCE is mapped to
                // that before comparing.
                ASSERT_EQ(pd.to_goal[i][s] == NO_DISTANCE ? -1 : pd.to_goal[i][s], expected)
                    << "round " << round << " goal " << goals[static_cast<size_t>(i)] << " square " << s << "\n"
                    << picture;
            }
        }
        Assignment a;
        a.n = count;
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                // Rows are boxes and columns are goals, both shifted by one because Assignment
                // counts from 1.
                const int d = search_c_test::lone_box_pushes(lv, walls.data(), boxes[static_cast<size_t>(i)],
                                                             goals[static_cast<size_t>(j)]);
                a.cost[i + 1][j + 1] = d < 0 ? ASSIGN_INFINITY : d;
            }
        // Taken now, since the loop below overwrites the same matrix with the distances under
        // test.
        const int32_t expected = cheapest_permutation(a);
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                // The table is indexed by goal first and then square, the reverse of the cost
                // matrix.
                const uint16_t d = pd.to_goal[j][boxes[static_cast<size_t>(i)]];
                a.cost[i + 1][j + 1] = d == NO_DISTANCE ? ASSIGN_INFINITY : d;
            }
        EXPECT_EQ(verdict(assign_all(a)), expected) << "round " << round << "\n" << picture;
    }
}

// The public interface: boxsolver::solve on drawn levels. Every solution it
// hands back is played here on the level by a replay of the test's own, so a
// solution is checked by something else than the replay check it already
// passed inside the driver.

#include "boxsolver/solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/status.h"
#include "run/control.h"

namespace {

using boxsolver::Outcome;

// Plays `moves` on the first level drawn in `text` (a block of lines that
// hold a '#'); empty when every move is legal and every box ends on a goal,
// else what went wrong.
std::string replay_error(const std::string& text, const std::string& moves) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find('#') != std::string::npos) {
            rows.push_back(line);
        } else if (!rows.empty()) {
            break;
        }
    }
    int pr = -1, pc = -1;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            if (rows[r][c] == '@' || rows[r][c] == '+') pr = r, pc = c;
    if (pr < 0) return "no player";
    auto at = [&](int r, int c) -> char {
        if (r < 0 || r >= int(rows.size()) || c < 0 || c >= int(rows[r].size())) return '#';
        return rows[r][c];
    };
    auto is_box = [&](int r, int c) { return at(r, c) == '$' || at(r, c) == '*'; };
    auto is_free = [&](int r, int c) { return !is_box(r, c) && at(r, c) != '#'; };
    auto is_goal = [&](int r, int c) {
        const char v = at(r, c);
        return v == '.' || v == '*' || v == '+';
    };
    auto put = [&](int r, int c, bool box) {
        rows[r][c] = is_goal(r, c) ? (box ? '*' : '.') : (box ? '$' : ' ');
    };
    for (size_t i = 0; i < moves.size(); ++i) {
        const char m = moves[i];
        const char lower = char(std::tolower(static_cast<unsigned char>(m)));
        const int dr = lower == 'u' ? -1 : lower == 'd' ? 1 : 0;
        const int dc = lower == 'l' ? -1 : lower == 'r' ? 1 : 0;
        if (dr == 0 && dc == 0) return "letter " + std::string(1, m) + " at " + std::to_string(i);
        const int r = pr + dr, c = pc + dc;
        const bool push = m != lower;
        if (push) {
            if (!is_box(r, c) || !is_free(r + dr, c + dc))
                return "push " + std::string(1, m) + " at " + std::to_string(i) + " moves no box";
            put(r, c, false);
            put(r + dr, c + dc, true);
        } else if (!is_free(r, c)) {
            return "walk " + std::string(1, m) + " at " + std::to_string(i) + " is blocked";
        }
        pr = r, pc = c;
    }
    for (const std::string& row : rows)
        if (row.find('$') != std::string::npos) return "a box is off its goal at the end";
    return "";
}

int64_t capitals(const std::string& moves) {
    int64_t n = 0;
    for (const char c : moves) n += std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
    return n;
}

// A closed room of the given inner size with the player in its top left
// corner and `boxes` boxes and as many goals on the rows below.
std::string room(int inner_width, int inner_height, int boxes) {
    std::vector<std::string> inner(size_t(inner_height), std::string(size_t(inner_width), ' '));
    inner[0][0] = '@';
    int placed = 0;
    for (int r = 1; r + 1 < inner_height && placed < boxes; r += 2)
        for (int c = 1; c + 1 < inner_width && placed < boxes; c += 2, ++placed) {
            inner[size_t(r)][size_t(c)] = '$';
            inner[size_t(r + 1)][size_t(c)] = '.';
        }
    const std::string wall(size_t(inner_width + 2), '#');
    std::string text = wall + "\n";
    for (const std::string& row : inner) text += "#" + row + "#\n";
    return text + wall + "\n";
}

struct Case {
    const char* name;
    std::string text;
    Outcome outcome;
};

// Levels each decided within a second; refused ones never reach the searches.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"one_push", "#####\n#@$.#\n#####\n", Outcome::solved},
        {"two_boxes_in_a_room",
         "#######\n#     #\n# $ . #\n#  @  #\n# . $ #\n#     #\n#######\n", Outcome::solved},
        {"text_around_two_levels",
         "Title line\n\n####\n# .#\n#  ###\n#*@  #\n#  $ #\n#  ###\n####\n\nA second level:\n"
         "#####\n#@$.#\n#####\n",
         Outcome::solved},
        {"crlf_line_ends", "######\r\n#@ $.#\r\n######\r\n", Outcome::solved},
        {"standing_solved", "#####\n#@ *#\n#####\n", Outcome::solved},
        {"box_in_a_corner", "######\n#$  .#\n#  @ #\n######\n", Outcome::unsolvable},
        {"more_boxes_than_goals", "######\n#@$$.#\n######\n", Outcome::invalid},
        {"player_area_open", "#####\n#@$.#\n#    \n#####\n", Outcome::invalid},
        {"wider_than_fifty", room(50, 3, 1), Outcome::too_large},
        {"sixty_five_boxes", room(40, 9, 65), Outcome::too_many_boxes},
        {"no_level_at_all", "Only prose here,\nand no map line.\n", Outcome::no_level},
    };
    return all;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SolveLevel : public ::testing::TestWithParam<Case> {};

TEST_P(SolveLevel, OutcomeAndSolution) {
    const Case& c = GetParam();
    boxsolver::Options options;
    options.time_limit_seconds = 20;
    const boxsolver::Result r = boxsolver::solve(c.text, options);
    ASSERT_EQ(r.outcome, c.outcome) << boxsolver::outcome_name(r.outcome);
    EXPECT_GE(r.milliseconds, 0);

    const boxsolver::Solution& s = r.solution;
    if (c.outcome == Outcome::solved) {
        EXPECT_EQ(replay_error(c.text, s.moves), "") << s.moves;
        EXPECT_EQ(s.move_count, int64_t(s.moves.size()));
        EXPECT_EQ(s.push_count, capitals(s.moves));
        EXPECT_EQ(s.moves.empty(), s.push_count == 0);
        // A level that needs moves was solved by one of the threads.
        if (!s.moves.empty()) {
            EXPECT_NE(r.winner, boxsolver::Winner::none);
        }
    } else {
        EXPECT_EQ(s.moves, "");
        EXPECT_EQ(s.move_count, 0);
        EXPECT_EQ(s.push_count, 0);
        EXPECT_EQ(r.winner, boxsolver::Winner::none);
    }
    // A refused level, or no level, never reaches the searches.
    if (c.outcome != Outcome::solved && c.outcome != Outcome::unsolvable) {
        EXPECT_EQ(r.nodes_a, 0);
        EXPECT_EQ(r.nodes_b, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SolveLevel, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The searches stop at the time limit, and the result says so. The limit
// ends as a whole second of the clock begins: a limit of 2 runs more than one
// second and at most two (and the deadline second itself for a search that
// works through it).
TEST(Solve, TimeLimitEndsTheSearches) {
    std::ifstream in(BX_SOURCE_DIR "/tests/fixtures/hard/time_limit.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    boxsolver::Options options;
    options.time_limit_seconds = 2;
    const boxsolver::Result r = boxsolver::solve(text.str(), options);
    EXPECT_EQ(r.outcome, Outcome::time_limit) << boxsolver::outcome_name(r.outcome);
    EXPECT_GE(r.milliseconds, 950);
    EXPECT_LT(r.milliseconds, 10000);
    EXPECT_GT(r.nodes_a + r.nodes_b, 0);
    EXPECT_EQ(r.solution.moves, "");
}

// Overlapping calls from several threads wait for each other: each gets the
// result of its own level, never of the level another thread was solving.
TEST(Solve, OverlappingCallsEachSolveTheirOwnLevel) {
    const std::vector<std::string> levels = {cases()[0].text, cases()[1].text, cases()[3].text};
    std::vector<std::vector<boxsolver::Result>> results(levels.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < levels.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) results[t].push_back(boxsolver::solve(levels[t]));
        });
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < levels.size(); ++t) {
        ASSERT_EQ(results[t].size(), 3u);
        for (const boxsolver::Result& r : results[t]) {
            ASSERT_EQ(r.outcome, Outcome::solved);
            EXPECT_EQ(replay_error(levels[t], r.solution.moves), "") << r.solution.moves;
        }
    }
}

// The outcomes carry the level result numbers of the statistics CSV, and
// each has a name of its own.
TEST(Solve, ArenasTheCallerMappedStayMappedAsTheyWere) {
    // A call maps the arenas for itself and gives them back; arenas mapped
    // before it (by the caller or a tool in the same process) are neither
    // mapped again nor taken away.
    const boxsolver::Result alone = boxsolver::solve("#####\n#@$.#\n#####\n");
    EXPECT_EQ(alone.outcome, Outcome::solved);
    EXPECT_EQ(run::arena_ready, 0);
    ASSERT_EQ(run::allocate_arenas(), 1);
    const unsigned char* mapped = run::arena_a;
    EXPECT_EQ(run::allocate_arenas(), 1);
    EXPECT_EQ(run::arena_a, mapped);
    EXPECT_EQ(boxsolver::solve("#####\n#@$.#\n#####\n").outcome, Outcome::solved);
    EXPECT_EQ(run::arena_ready, 1);
    EXPECT_EQ(run::arena_a, mapped);
    run::free_arenas();
}

TEST(Solve, OutcomesAreTheDriversResultNumbers) {
    const std::vector<std::pair<Outcome, int>> numbers = {
        {Outcome::too_large, board::STATUS_TOO_LARGE},
        {Outcome::too_many_boxes, board::STATUS_TOO_MANY_BOXES},
        {Outcome::invalid, board::STATUS_INVALID},
        {Outcome::unsolvable, board::STATUS_UNSOLVABLE},
        {Outcome::solved, board::STATUS_SOLVED},
        {Outcome::no_solution_found, board::STATUS_NO_SOLUTION},
        {Outcome::time_limit, board::STATUS_TIME_UP},
        {Outcome::replay_failed, board::STATUS_REPLAY_FAILED},
        {Outcome::no_level, board::STATUS_NO_LEVEL},
    };
    std::vector<std::string> names;
    for (const auto& [outcome, number] : numbers) {
        EXPECT_EQ(static_cast<int>(outcome), number);
        names.push_back(boxsolver::outcome_name(outcome));
    }
    names.push_back(boxsolver::outcome_name(Outcome::out_of_memory));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "unknown"), names.end());
}

}  // namespace

// Fuzz target for everything that reads a level file: the level scanner and
// level sequence, the parser in both modes and the report writer, fed
// arbitrary bytes. Besides crashes and sanitizer reports it checks the
// properties the rest of the program relies on:
//   - check mode and full mode agree on whether a text is a level;
//   - a level built in full mode has a consistent board (sizes, player,
//     live boxes and goals);
//   - the levels of a file come in increasing file order, each starting with
//     the first line of its map text, and the map text holds only map lines;
//   - every report entry is the level's number, its map lines, its time and
//     its result, all with CR LF line ends;
//   - the public boxsolver::solve answers a text that holds no level, whose
//     first level is refused, or whose first level stands solved, as the
//     level sequence reads it (these never start the searches, so they run
//     at fuzzing speed).
// File writes land in memory (write_piece below replaces the file version),
// so the report can be read back and the fuzzer runs at full speed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/parser.h"
#include "board/solution.h"
#include "board/status.h"
#include "boxsolver/solve.h"
#include "driver/file_io.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program.h"
#include "driver/report.h"
#include "driver/stats.h"

namespace {

std::string report_file;
std::string stats_file;
const char REPORT_PATH[] = "fuzz-report.txt";
const char STATS_PATH[] = "fuzz-stats.csv";

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

bool map_char(char c) {
    return c != 0 && std::strchr("-_ .$*@+#", c) != nullptr;
}

// The map text is whole lines, each ended by '\n', each holding a '#' and only
// map characters; returns the number of lines.
int check_map_text(const char* text, size_t length) {
    int lines = 0;
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') {
            FUZZ_CHECK(map_char(text[i]));
            continue;
        }
        FUZZ_CHECK(std::memchr(text + start, '#', i - start) != nullptr);
        ++lines;
        start = i + 1;
    }
    FUZZ_CHECK(start == length);
    return lines;
}

std::string with_crlf(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

// The board a full-mode parse left behind for a level it accepted.
void check_accepted_board() {
    const board::Level& lv = driver::level();
    using namespace board;
    FUZZ_CHECK(lv.board_width >= 3 && lv.board_width <= MAX_SIDE);
    FUZZ_CHECK(lv.board_height >= 3 && lv.board_height <= MAX_SIDE);
    FUZZ_CHECK(lv.cell_count == lv.board_width * lv.board_height);
    FUZZ_CHECK(lv.player_square >= 0 && lv.player_square < lv.cell_count);
    FUZZ_CHECK((lv.cell_flags[lv.player_square] & CELL_PLAYER) != 0);
    FUZZ_CHECK(lv.obstacle_map[lv.player_square] == MAP_FREE);
    int boxes = 0, goals = 0;
    for (int s = 0; s < lv.cell_count; ++s) {
        FUZZ_CHECK(lv.obstacle_map[s] == MAP_FREE || lv.obstacle_map[s] == MAP_BOX ||
                   lv.obstacle_map[s] == MAP_WALL);
        if (lv.obstacle_map[s] == MAP_BOX) ++boxes;
        if (lv.goal_map[s] == 1) ++goals;
        const int r = s / lv.board_width, c = s % lv.board_width;
        // The player's area is walled in: no open square on the border.
        if (r == 0 || c == 0 || r == lv.board_height - 1 || c == lv.board_width - 1)
            FUZZ_CHECK(lv.obstacle_map[s] != MAP_FREE || lv.cell_flags[s] == CELL_OUTSIDE);
    }
    // Frozen boxes took their goals with them into the walls. A box that could
    // move but stands outside the player's area became a wall while it still
    // counts as live; its goal stays (the analysis refuses such a level).
    FUZZ_CHECK(goals == lv.live_box_count);
    FUZZ_CHECK(boxes <= lv.live_box_count);
    FUZZ_CHECK(lv.live_box_count <= MAX_BOXES && lv.live_box_count <= lv.box_count_parsed);
}

// Runs the input as a level file: every level in order, each with its report
// and statistics entry.
void run_level_file(const char* text, size_t size, const char* time_arg) {
    report_file.clear();
    stats_file.clear();
    driver::load_input_text(text, size);
    if (!driver::open_first_level()) return;
    FUZZ_CHECK(driver::report_create(REPORT_PATH, "dir/levels.txt", time_arg,
                                     driver::parse_time_limit(time_arg)) == 1);
    FUZZ_CHECK(driver::stats_create(STATS_PATH) == 1);
    const std::string header_end = "-in levels.txt" + std::string(time_arg[0] ? " -time " : "\r\n");
    FUZZ_CHECK(report_file.find(header_end) != std::string::npos);

    int64_t previous_pos = -1;
    for (int32_t number = 1;; ++number) {
        FUZZ_CHECK(driver::level_number == number);
        const int64_t pos = driver::current_level_pos;
        FUZZ_CHECK(pos > previous_pos && pos < int64_t(size));
        FUZZ_CHECK(pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r' ||
                   text[pos - 1] == '\v');
        FUZZ_CHECK(driver::next_level_pos == -1 || driver::next_level_pos > pos);
        previous_pos = pos;

        const int status = driver::parse_status;
        FUZZ_CHECK(status == 0 || status == 1 || (status >= 4 && status <= 7));
        const int lines = check_map_text(board::level_map_text, board::level_map_length);
        FUZZ_CHECK(lines == driver::level().board_height);
        const char* first_end = static_cast<const char*>(
            std::memchr(board::level_map_text, '\n', board::level_map_length));
        FUZZ_CHECK(first_end != nullptr);
        const size_t first_length = size_t(first_end - board::level_map_text);
        FUZZ_CHECK(size_t(pos) + first_length <= size);
        FUZZ_CHECK(std::memcmp(text + pos, board::level_map_text, first_length) == 0);
        if (status == 1) check_accepted_board();

        // A level solved in its text is reported with the empty solution; the
        // others as the searches would leave an unsolved level.
        const bool solved = status == 1 && driver::level().starts_solved == 1;
        static board::SolutionBuilder empty_text;
        if (solved) {
            empty_text.reset(driver::level());
            driver::level_solution = &empty_text;
        }
        driver::level_result = solved ? board::STATUS_SOLVED : status;
        driver::elapsed_s = 0;
        const size_t stats_before = stats_file.size();
        const size_t report_before = report_file.size();
        FUZZ_CHECK(driver::report_append_level() == 1);
        FUZZ_CHECK(driver::stats_append_level() == 1);
        FUZZ_CHECK(stats_file.size() > stats_before && stats_file.back() == '\n');

        // The entry is appended whole after what was there.
        std::string expected = "Level " + std::to_string(number) + "\r\n";
        expected += with_crlf(board::level_map_text, board::level_map_length);
        expected += "Time 0sec\r\n";
        expected += solved ? "Solution\r\n\r\n\r\n" : "\r\n";
        FUZZ_CHECK(report_file.size() == report_before + expected.size());
        FUZZ_CHECK(report_file.compare(report_before, expected.size(), expected) == 0);

        if (driver::next_level_pos == -1) break;
        FUZZ_CHECK(number < int32_t(size));
        driver::advance_level();
    }
}

// The public interface on the whole input: its outcome is the first level's
// status as the level sequence found it, and nothing was searched.
void check_public_solve(const char* text, size_t size) {
    driver::load_input_text(text, size);
    const int status = driver::open_first_level() ? driver::parse_status : board::STATUS_NO_LEVEL;
    const bool stands_solved = status == board::STATUS_OK && driver::level().starts_solved == 1;
    // Any other level would start the search threads.
    if (status == board::STATUS_OK && !stands_solved) return;
    const boxsolver::Result r = boxsolver::solve(std::string_view(text, size));
    FUZZ_CHECK(static_cast<int>(r.outcome) == (stands_solved ? board::STATUS_SOLVED : status));
    FUZZ_CHECK(r.solution.moves.empty() && r.solution.move_count == 0 &&
               r.solution.push_count == 0);
    FUZZ_CHECK(r.winner == boxsolver::Winner::none && r.nodes_a == 0 && r.nodes_b == 0);
}

}  // namespace

namespace driver {

// In-memory stand-in for the file version: a truncating write starts the file
// afresh, an appending one adds to it.
int write_piece(const char* path, const char* data, size_t length, bool truncate) {
    std::string& file = std::strcmp(path, STATS_PATH) == 0 ? stats_file : report_file;
    if (truncate) file.clear();
    file.append(data, length);
    return 1;
}

// The in-memory files are told apart by their names alone. The target never
// runs the program's command line, whose output checks call these; they stand
// in for the file versions, which are left out with the rest of file_io.cpp.
bool same_existing_file(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool same_file_or_path(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace driver

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    // The parser itself on the raw bytes: check mode and full mode agree on
    // whether the text starts a level, and full mode answers a known status.
    board::set_level_map_capacity(size + 1);
    const int check = board::parse_level(driver::level(), text, size, 0);
    const int full = board::parse_level(driver::level(), text, size, 1);
    FUZZ_CHECK(check == 0 || check == 1);
    FUZZ_CHECK((check == 0) == (full == 0));
    FUZZ_CHECK(full == 0 || full == 1 || (full >= 4 && full <= 7));
    if (full == 1) check_accepted_board();

    // The time value as typed only shows in the report's header.
    static const char* const TIME_ARGS[] = {"", "30", "abc", "-5", "0", "99999999999999"};
    run_level_file(text, size, TIME_ARGS[size % 6]);
    check_public_solve(text, size);
    return 0;
}

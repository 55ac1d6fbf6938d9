// boxsolver-inspect LEVELS [N]: shows, per level, what the parser and the
// static analysis made of it, by running exactly the preparation that a solve
// runs before its search threads start.

#include "driver/inspect.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/analysis.h"
#include "board/board.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program_help.h"
#include "run/control.h"
#include "search_a/thread_a.h"
#include "search_b/thread_b.h"

namespace driver {
namespace {

using namespace board;

// The print helpers append here and return nothing. inspect_current_level empties it first and
// swaps the text out at the end, so no level's lines reach the next level's block.
std::string out;

void line(const std::string& text) {
    out += text;
    out += '\n';
}

// Row and column both count from 0: on a board 8 wide, square 19 is "(2,3)", from 19 / 8 and 19 %
// 8.
std::string square_text(int s) {
    return "(" + std::to_string(s / level().board_width) + "," + std::to_string(s % level().board_width) + ")";
}

// "label (r,c) (r,c) ...", or the bare label for an empty list.
std::string square_list(const char* label, const int32_t* squares, int count) {
    std::string text = label;
    for (int i = 0; i < count; ++i) text += " " + square_text(squares[i]);
    return text;
}

// Calls cell with the square's index, row by row, and expects one character back; each board row
// becomes one output line.
template <class F>
void picture(F cell) {
    for (int r = 0; r < level().board_height; ++r) {
        std::string row;
        for (int c = 0; c < level().board_width; ++c) row += cell(r * level().board_width + c);
        line(row);
    }
}

// Runs before prepare_level, so the size and box lines also appear for a level whose analysis
// fails.
void print_geometry() {
    line("size " + std::to_string(level().board_width) + "x" + std::to_string(level().board_height));
    line("boxes " + std::to_string(level().live_box_count));
}

void print_lists() {
    line("player-norm " + square_text(level().start_player_norm));
    line(square_list("box-order", level().box_squares, level().box_count));
    line(square_list("goal-order", level().goal_squares, level().box_count));
}

void print_final_regions() {
    line("final-regions " + std::to_string(level().final_region_count));
    line(square_list("final-seeds", level().final_region_seeds, level().final_region_count));
    line("stuck-region " + std::to_string(level().stuck_region_flag));
}

// The choice needs thread B set up for this level, which prepare_level does at its end;
// solve_level asks in the same order.
void print_thread_b_method() {
    line(std::string("thread-b-method ") + search_b::method_name(thread_b().choose_method_b()));
}

// Wall and box are tested before the goal map, so a box on a goal shows as '*' and a goal without
// a box as '.'. The player is not drawn.
void print_board() {
    line("board");
    picture([](int s) {
        const int32_t v = level().search_map[s];
        if (v == MAP_WALL) return '#';
        if (v == MAP_BOX) return level().goal_map[s] ? '*' : '$';
        return level().goal_map[s] ? '.' : ' ';
    });
}

void print_classes() {
    line("classes");
    picture([](int s) {
        if (level().search_map[s] == MAP_WALL) return '#';
        if (level().square_class[s] == analysis::SQUARE_GATE) return 'g';
        if (level().square_class[s] == analysis::SQUARE_TUNNEL) return 't';
        return '.';
    });
}

// Thread B's tunnel marks on the start position.
void print_tunnel_marks() {
    search_b::ThreadB& b = thread_b();
    // Must come before the reads of tunnel_stop and tunnel_exit below, which show what this call
    // marks.
    b.mark_tunnels_b();
    line("tunnel-stop");
    picture([&b](int s) {
        if (b.search_map_b[s] == MAP_WALL) return '#';
        return b.tunnel_stop[s] == 1 ? 's' : '.';
    });
    std::string exits = "tunnel-exits";
    // An exit of 0 means none. On a board 8 wide, square 10 with exit 13 adds " (1,2)>(1,5)"; with
    // no exits the bare label is printed.
    for (int s = 0; s < level().cell_count; ++s)
        if (b.tunnel_exit[s] != 0) exits += " " + square_text(s) + ">" + square_text(b.tunnel_exit[s]);
    line(exits);
}

// Thread A's first plan, as its incremental solve makes it; with no arena to
// search in, the plan lines are left out.
void print_first_plan() {
    if (run::arena_ready != 1) return;
    run::start_level_clock();
    // Counted from a reading taken after the clock start, as in solve_level, so each level's plan
    // gets the full time limit.
    run::deadline.store(run::clock_seconds() + run::time_limit_s);
    search_a::IncrementalSolve& solve = search_a::incremental();
    out += solve.plan_lines(solve.make_first_plan(level()));
}

void print_level() {
    const std::string block = inspect_current_level();
    std::fwrite(block.data(), 1, block.size(), stdout);
}

int usage() {
    std::fputs("usage: boxsolver-inspect LEVELS [N]\n", stderr);
    return 2;
}

}  // namespace

// The preparation runs only on a level that parsed.
std::string inspect_current_level() {
    out.clear();
    line("level " + std::to_string(level_number));
    line("parse " + std::to_string(parse_status));
    // A level that failed to parse gets only its "level", "parse" and "end" lines.
    if (parse_status == STATUS_OK) {
        print_geometry();
        const int result = prepare_level();
        line("analysis " + std::to_string(result));
        // With any other result prepare_level_tables has skipped the final regions, so the
        // sections that rest on the analysis are left out.
        if (result == 1) {
            print_lists();
            print_final_regions();
            print_thread_b_method();
            print_board();
            print_classes();
            print_tunnel_marks();
            print_first_plan();
        }
    }
    line("end");
    std::string block;
    // Hands the text over without copying it and leaves the shared buffer empty.
    block.swap(out);
    return block;
}

int run_inspect(int argc, char** argv) {
    static const char* const key_lines[] = {
        "LEVELS       the level file to inspect (required)",
        "N            the number of the one level to show (default: every level)",
        "-h, --help   print this help and exit", "--version    print the version line and exit",
        nullptr};
    if (const int request = driver::help_request(argc, argv, nullptr))
        return driver::print_help(request,
                                  {"boxsolver-inspect", "boxsolver-inspect LEVELS [N]", key_lines});
    if (argc < 2 || argc > 3) return usage();
    // 0 stands for every level; a number given by the user must be at least 1.
    long wanted = 0;
    if (argc == 3) {
        const char* text = argv[2];
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // refuse a good number.
        errno = 0;
        wanted = std::strtol(text, &end, 10);
        // strtol itself would take " 3", "+3" and the start of "3x"; the first-character and end
        // tests refuse these, and an empty argument too.
        if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || wanted < 1)
            return usage();
    }
    const char* path = argv[1];
    // Comes before any level is prepared, because thread_b() and print_first_plan look at
    // arena_ready.
    run::allocate_arenas();
    if (load_input_file(path) == 0) {
        std::fprintf(stderr, "boxsolver-inspect: cannot read %s\n", path);
        return 1;
    }
    if (!open_first_level()) {
        std::fprintf(stderr, "boxsolver-inspect: no level in %s\n", path);
        return 1;
    }
    // Levels can only be reached in file order. With 3 levels and N = 5 the loop stops at level 3,
    // and level_number is then the total that the message reports.
    if (wanted > 0) {
        while (level_number < wanted && next_level_pos >= 0) advance_level();
        if (level_number != wanted) {
            std::fprintf(stderr, "boxsolver-inspect: %s holds %d levels, no level %ld\n", path,
                         level_number, wanted);
            return 1;
        }
        print_level();
        return 0;
    }
    for (;;) {
        print_level();
        // Tested after printing, so the last level is shown once; advance_level does nothing at
        // the end and would leave the loop repeating it.
        if (next_level_pos < 0) break;
        advance_level();
    }
    return 0;
}

}  // namespace driver

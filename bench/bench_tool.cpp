// The bench tool: thread B's bidirectional search alone on a fixed list of
// small levels, with fixed node limits and no time limit. One line per level
// (result, nodes stored, box moves, solution letters) and a last line with the
// total of nodes stored, which is the search's signature: a change of the
// search that changes any node count shows there.
//
// The levels were made for this tool by pulling boxes off their goals at
// random in small rooms, so each of them can be solved; a few are out of reach
// of the search within the limits (result 9) or refused by it (result 7).
//
// Thread A's placement search then makes the first plan of every level (with
// its strict second run when the first gives no target): one line per level
// with its result, the nodes stored, the plan kind and the target squares.
// Thread A's incremental solve then runs alone on the same levels (the
// companion idle, no fallback): one line per level with its result, the
// forward and placement nodes it stored, its commits and the solution letters
// it wrote; the nodes join the total.
//
// Then every instance of the cluster deadlock test runs over drawn closed-area
// positions (cluster_positions.h): one line per instance with its verdicts and
// the records it stored, which join the total.

#include <sys/mman.h>

#include <chrono>
#include <utility>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/solution.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program_help.h"
#include "run/control.h"
#include "search_a/commit.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/forward_search.h"
#include "search_a/macro_moves.h"
#include "search_a/node_stores.h"
#include "search_a/plan.h"
#include "search_a/incremental_solve.h"
#include "search_a/thread_a.h"
#include "search_b/thread_b.h"
#include "search_c/search_c.h"

#include "cluster_positions.h"
#include "goal_room_levels.h"

namespace {

// Limits of the tool: the same ratio of phase switch to node limit as the
// program's, ten times smaller.
constexpr int32_t BENCH_NODE_LIMIT = 1970000;
constexpr int32_t BENCH_PHASE_SWITCH = 197000;

const char kLevels[] = R"LEVELS(
; 1
########
# *@$ .#
# ##   #
##   # #
#   #  #
#  #  ##
### *# #
#    # #
#      #
##    ##
########

; 2
###########
##  #    ##
## #  # $.#
## * #*  .#
##* * . $$#
#      # @#
###########

; 3
##########
#      #@#
## #    $#
#* #* .#.#
##  ##   #
#        #
#  .$# * #
###     .#
#     $$ #
# #      #
##########

; 4
#########
#   .   #
#   $ # #
#.$     #
# $   ###
# #.    #
#       #
#$ #  # #
#+#     #
#########

; 5
###########
#    ## . #
#   ##@$  #
#     #   #
#     #.$ #
#       # #
# #  *  *##
# #* #  ###
# ##*     #
###########

; 6
###########
#   .   . #
# ##$   #*#
##    # # #
# #  $    #
#    # $. #
#   *@#*# #
###########

; 7
########
# @#   #
#     ##
## #   #
###  $.#
##  $ ##
#   .$##
#      #
##  .  #
#   ####
########

; 8
########
##+$ .##
##*  # #
#.   #.#
#$$  # #
#   #  #
# #.   #
# #  $$#
#      #
########

; 9
############
##    #    #
##      $  #
#  # $  . ##
#      .#  #
#         ##
# ####   $@#
#       .###
############

; 10
#########
# #     #
# $..# ##
#  #* *##
#   $@#*#
##  # * #
#########

; 11
###########
#   #@$. ##
#    *#   #
#         #
#  $. #  ##
##       *#
###########

; 12
#############
#     #     #
##     . #  #
#  .$ #*    #
##.    #*#  #
#   $ # *   #
##   $   #  #
#   #@#   # #
#  # * ##   #
#   #  #   ##
#############

; 13
##########
#        #
# .      #
#      * #
# $* #   #
#* #   * #
#@*  ##  #
##########

; 14
#########
# @##   #
##$# *  #
##  #   #
## #  # #
#   .#*.#
#      $#
#   #   #
# ##  ###
#  #    #
#########

; 15
########
##     #
#@$.$###
# #  . #
###. $ #
#**. $ #
#   *# #
########

; 16
###########
#   . $+###
#  ##  $###
#  .$    .#
#         #
#  # .  $##
#         #
#         #
#    #$   #
#       # #
###########

; 17
############
#   .      #
# $        #
##  #.    ##
#@# # $ # ##
#$      ## #
#      #   #
#. #     ###
############

; 18
#########
#       #
##   #  #
#    $ ##
#       #
#  .  # #
#.      #
#     $.#
#      $#
#    ##@#
#########

; 19
###########
#*  # #  ##
# #     $ #
##  #.    #
#   * . # #
#    #   $#
#   ##    #
#      #  #
#     $#  #
#    #@**.#
###########

; 20
##########
# *   ####
#*  # ####
#  *   ###
#..    ###
#$$    ###
# @# #####
##*  $.###
#        #
##########

; 21
#########
#.   ####
#.$  ####
#.##   ##
#$     ##
#@$. #  #
#$   #  #
#    *  #
#*#  #  #
#########

; 22
#############
#     .*  .##
# $      #  #
#    .#    .#
##   #   #  #
#  #       $#
# # $#      #
# #      #$##
#        #@ #
#############

; 23
#########
# * # $.#
# .  $@##
#  .$ ###
# $ .##*#
#       #
#########

; 24
############
#    #   ###
#    #    ##
# #     #* #
#       #  #
#*#     @  #
##*# $  * ##
##    .    #
############

; 25
#########
# * *   #
#.#   ###
# * *   #
#$*#    #
# @ # * #
#########

; 26
########
#      #
#     ##
# # *  #
### * ##
##  # ##
#    ###
##  #  #
#   .$ #
#* # #@#
########

; 27
###########
#. *@$ ..##
#   #$$   #
#         #
# $ $   #*#
##     . .#
###########

; 28
############
#    #.   ##
##    #   ##
#          #
#   # $$  *#
# #.       #
# $   #* . #
#@$     #  #
# $     # ##
#.   #   .##
############

; 29
##########
#   .    #
## #$$   #
#   @#   #
#  $.$.. #
#    $  ##
##    .  #
## $## . #
#        #
##########

; 30
#############
#  ###  ## *#
# $ #       #
# $    .    #
#  #.  . #  #
# ###  $ $ ##
#.        @ #
# #$#  ##.$ #
#        #.##
#############
)LEVELS";

}  // namespace

// Runs the chosen method of the driver's thread-B object on the prepared
// level, prints its line and returns the nodes it stored.
int64_t run_method(bool goal_room) {
    search_b::ThreadB& b = driver::thread_b();
    int result;
    int64_t nodes;
    if (goal_room) {
        b.goal_room_mode = 1;
        result = search_b::status_code(b.goal_room_search());
        nodes = b.goal_room_nodes;
    } else {
        b.goal_room_mode = 0;
        result = search_b::status_code(b.bidirectional_search());
        nodes = b.node_count;
    }
    std::printf("result %d nodes %lld moves %d", result, static_cast<long long>(nodes), b.box_move_count);
    if (result == board::STATUS_SOLVED) {
        const bool replayed = b.write_solution_text() == 1;
        std::printf(" %s %s", replayed ? "solution" : "failed", b.solution.solution_text);
    }
    std::printf("\n");
    return nodes;
}

// Runs thread A's incremental solve alone on the prepared level, prints its
// line and returns the forward and placement nodes it stored.
int64_t run_incremental() {
    search_a::thread_a().take_level(driver::level());
    search_a::incremental().forward_nodes_total = 0;
    search_a::incremental().placement_nodes_total = 0;
    search_a::incremental().placement_searches_total = 0;
    search_a::incremental().commits_total = 0;
    search_a::incremental().unsolvable_flag = 0;
    search_a::companion().companion_mode = search_a::COMPANION_IDLE;
    const int result = search_a::status_code(search_a::incremental().incremental_solve());
    std::printf("result %d forward %lld placement %lld searches %lld commits %lld", result,
                static_cast<long long>(search_a::incremental().forward_nodes_total),
                static_cast<long long>(search_a::incremental().placement_nodes_total),
                static_cast<long long>(search_a::incremental().placement_searches_total),
                static_cast<long long>(search_a::incremental().commits_total));
    if (result == board::STATUS_SOLVED) {
        const board::SolutionBuilder& text = search_a::thread_a().solution;
        const bool replayed = text.solution_overflow == 0 && text.replay_check() == 1;
        std::printf(" %s %s", replayed ? "solution" : "failed", text.solution_text);
    }
    std::printf("\n");
    return search_a::incremental().forward_nodes_total + search_a::incremental().placement_nodes_total;
}

// Walks every level of a text: prints `prefix label level N `, then the
// parse or analysis status of a level that cannot be searched, or lets `run`
// search the prepared level and print the rest of the line. The nodes that
// the runs return, summed.
template <class Run>
int64_t over_levels(const char* prefix, const char* label, const char* text, Run run) {
    int64_t total = 0;
    driver::load_input_text(text, std::strlen(text));
    for (bool more = driver::open_first_level(); more;) {
        std::printf("%s%s level %d ", prefix, label, driver::level_number);
        if (driver::parse_status != board::STATUS_OK) {
            std::printf("parse %d\n", driver::parse_status);
        } else if (const int analysis = driver::prepare_level(); analysis != 1) {
            std::printf("analysis %d\n", analysis);
        } else {
            total += run();
        }
        if (driver::next_level_pos < 0) break;
        driver::advance_level();
    }
    return total;
}

// Runs one method on every level of a text; returns the nodes stored over all of them.
int64_t run_levels(const char* label, const char* text, bool goal_room, bool incremental = false) {
    return over_levels("", label, text, [&]() -> int64_t {
        return incremental ? run_incremental() : run_method(goal_room);
    });
}

// Makes thread A's first plan on every level of a text; returns the placement nodes stored.
int64_t run_placement(const char* label, const char* text) {
    return over_levels("placement ", label, text, []() -> int64_t {
        int64_t nodes = 0;
        const int result = search_a::incremental().make_first_plan(driver::level(), &nodes);
        std::printf("result %d nodes %lld kind %d targets", result, static_cast<long long>(nodes),
                    search_a::incremental().plan_kind);
        for (int k = 0; k < search_a::incremental().target_count; ++k) {
            const int s = search_a::incremental().target_squares[k];
            std::printf(" (%d,%d)", s / driver::level().board_width, s % driver::level().board_width);
        }
        std::printf("\n");
        return nodes;
    });
}

// Thread A's two-sided searches alone, each with its own node limit: the
// companion stepped as thread A's body steps it once the incremental solve
// gave up, and the fallback search. No history: both start from the level's
// start position.
constexpr int32_t BENCH_COMPANION_NODE_LIMIT = 60000;
constexpr int32_t BENCH_FALLBACK_NODE_LIMIT = 20000;

int64_t run_companion_alone() {
    search_a::thread_a().take_level(driver::level());
    search_a::thread_a().arena.zero();
    search_a::incremental().reset_macro_moves();
    search_a::Companion& comp = search_a::companion();
    comp.companion_mode = search_a::COMPANION_IDLE;
    comp.companion_node_limit = BENCH_COMPANION_NODE_LIMIT;
    using search_a::BidirResult;
    BidirResult c = comp.companion_start_or_resync();
    if (comp.companion_mode == search_a::COMPANION_RUNNING) {
        while (c == BidirResult::GoOn) {
            c = comp.companion_step_a();
            if (c == BidirResult::GoOn) c = comp.companion_step_a();
            if (c == BidirResult::GoOn) c = comp.companion_step_b();
        }
        if (c == BidirResult::Met) comp.companion_finish();
    }
    const int64_t nodes = comp.bidir_node_count;
    std::printf("result %d nodes %lld", search_a::status_code(c), static_cast<long long>(nodes));
    const board::SolutionBuilder& text = search_a::thread_a().solution;
    if (c == BidirResult::Met) std::printf(" %s %s", text.replay_check() == 1 ? "solution" : "failed", text.solution_text);
    std::printf("\n");
    comp.companion_mode = search_a::COMPANION_IDLE;
    comp.companion_node_limit = search_a::COMPANION_NODE_LIMIT;
    return nodes;
}

int64_t run_fallback_alone() {
    search_a::thread_a().take_level(driver::level());
    search_a::thread_a().arena.zero();
    search_a::incremental().reset_macro_moves();
    search_a::Fallback& fb = search_a::fallback();
    fb.fallback_node_limit = BENCH_FALLBACK_NODE_LIMIT;
    const search_a::FallbackResult c = fb.fallback_search();
    const int64_t nodes = fb.bidir_node_count;
    std::printf("result %d nodes %lld", search_a::status_code(c), static_cast<long long>(nodes));
    const board::SolutionBuilder& text = search_a::thread_a().solution;
    if (c == search_a::FallbackResult::Solved) std::printf(" %s %s", text.replay_check() == 1 ? "solution" : "failed", text.solution_text);
    std::printf("\n");
    fb.fallback_node_limit = search_a::FALLBACK_NODE_LIMIT;
    return nodes;
}

// Runs one of thread A's two-sided searches on every level of a text.
int64_t run_levels_a(const char* label, const char* text, int64_t (*method)()) {
    return over_levels("", label, text, method);
}

// Runs every cluster-test instance over the drawn positions in order, with one
// table per instance kept across them (as within one search), prints a line
// per instance and returns the records stored by all of them.
int64_t run_cluster_instances() {
    int64_t total = 0;
    bench::ClusterScene scene;
    for (int which = 0; which < bench::cluster_instance_count; ++which) {
        bench::load_cluster_position(bench::cluster_positions[0], &scene);
        bench::reset_cluster_instance(which);
        const int64_t before = bench::cluster_records_stored(which);
        std::printf("cluster %s verdicts ", bench::cluster_instance_names[which]);
        for (int i = 0; i < bench::cluster_position_count; ++i) {
            bench::load_cluster_position(bench::cluster_positions[i], &scene);
            std::printf("%d", bench::run_cluster_instance(which, scene));
        }
        const int64_t stored = bench::cluster_records_stored(which) - before;
        std::printf(" records %lld\n", static_cast<long long>(stored));
        total += stored;
    }
    return total;
}

// What one thread alone left on a level: its status, the nodes it stored and
// the CPU time its thread used.
struct AloneRun {
    int result;
    int64_t nodes;
    // Thread A's other searches: the nodes stored by the inner checks, the
    // companion and the fallback; all below 0 for thread B, whose line has no
    // such columns.
    int64_t check_nodes = -1;
    int64_t companion_nodes = -1;
    int64_t fallback_nodes = -1;
    // Thread B's bidirectional search ended with its store full.
    bool full = false;
};

// Runs `search` on the prepared level with a deadline `seconds` from now, as
// the driver sets it; the wall and thread-CPU milliseconds it took.
template <class Search>
std::pair<int64_t, int64_t> timed_level(int seconds, Search search) {
    const auto start = std::chrono::steady_clock::now();
    timespec cpu_start{}, cpu_end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_start);
    // Each level has its whole limit, as in the program.
    run::start_level_clock();
    const int64_t now = run::clock_seconds();
    run::deadline.store(now + seconds);
    run::solve_start_time = now;
    search();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_end);
    const int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int64_t cpu_ms =
        (cpu_end.tv_sec - cpu_start.tv_sec) * 1000 + (cpu_end.tv_nsec - cpu_start.tv_nsec) / 1000000;
    return {ms, cpu_ms};
}

// One thread alone, as the program runs it, on every level of a file with a
// time limit per level: one line per level (result, nodes, milliseconds of
// the thread's CPU time and wall time) and the number solved. `label` names
// the thread in the lines; `run` searches the prepared level.
template <class Run>
int run_alone_on_file(const char* path, int seconds, const char* label, Run run) {
    if (driver::load_input_file(path) != 1) {
        std::fprintf(stderr, "boxsolver-bench: cannot read %s\n", path);
        return -1;
    }
    int levels = 0, solved = 0;
    int64_t total_ms = 0;
    for (bool more = driver::open_first_level(); more;) {
        ++levels;
        std::printf("thread-%s level %d ", label, driver::level_number);
        if (driver::parse_status != board::STATUS_OK) {
            std::printf("parse %d\n", driver::parse_status);
        } else if (const int analysis = driver::prepare_level(); analysis != 1) {
            std::printf("analysis %d\n", analysis);
        } else {
            AloneRun r{};
            const auto [ms, cpu_ms] = timed_level(seconds, [&] { r = run(); });
            total_ms += ms;
            if (r.result == board::STATUS_SOLVED) ++solved;
            std::printf("result %d nodes %lld ms %lld cpu-ms %lld", r.result, static_cast<long long>(r.nodes),
                        static_cast<long long>(ms), static_cast<long long>(cpu_ms));
            if (r.check_nodes >= 0) {
                std::printf(" check %lld companion %lld fallback %lld total %lld",
                            static_cast<long long>(r.check_nodes), static_cast<long long>(r.companion_nodes),
                            static_cast<long long>(r.fallback_nodes),
                            static_cast<long long>(r.nodes + r.check_nodes + r.companion_nodes + r.fallback_nodes));
            }
            if (r.full) std::printf(" full");
            std::printf("\n");
        }
        std::fflush(stdout);
        if (driver::next_level_pos < 0) break;
        driver::advance_level();
    }
    std::printf("Thread %c solved %d of %d levels in %lld ms\n", label[0] - 'a' + 'A', solved, levels,
                static_cast<long long>(total_ms));
    return solved;
}

// Thread B alone: its chosen method, then the bidirectional search with the
// time left. `store` scales its node limit: 1 is the program's thread B, a
// larger factor an object of its own over an arena of that store's size.
int run_thread_b_on_file(const char* path, int seconds, int store) {
    std::unique_ptr<search_b::ThreadB> own;
    unsigned char* own_arena = nullptr;
    const search_b::StoreSize size = search_b::store_for_limit(int64_t{search_b::NODE_LIMIT} * store);
    if (store > 1) {
        own_arena = run::map_zero_pages(search_b::store_arena_bytes(size));
        if (own_arena == nullptr) {
            std::fprintf(stderr, "boxsolver-bench: cannot map a store of %d times the nodes\n", store);
            return -1;
        }
        madvise(own_arena, search_b::store_arena_bytes(size), MADV_HUGEPAGE);
        own = search_b::ThreadB::create(own_arena, size);
    }
    search_b::ThreadB& b = own ? *own : driver::thread_b();
    b.node_limit = size.node_limit;
    b.phase_switch_nodes = search_b::PHASE_SWITCH_NODES;
    const int solved = run_alone_on_file(path, seconds, "b", [&b, &own] {
        if (own) own->set_up_level(driver::level());
        const int result = search_b::status_code(b.run_method_b());
        AloneRun r{result, b.nodes_searched_b};
        r.full = b.store_filled;
        return r;
    });
    own.reset();
    if (own_arena != nullptr) munmap(own_arena, search_b::store_arena_bytes(size));
    return solved;
}

// Thread A alone: its incremental solve, the companion and the fallback in
// turn, on its own copy of the prepared level; the nodes are those the
// incremental solve stored (forward and placement), as the statistics count
// them, then those of the inner checks, the companion and the fallback, and
// the sum of all, so that a speed-up of any of them shows per CPU second.
int run_thread_a_on_file(const char* path, int seconds) {
    search_a::ThreadA& a = search_a::thread_a();
    return run_alone_on_file(path, seconds, "a", [&a] {
        const int result = a.solve(driver::level());
        return AloneRun{result, a.incremental.forward_nodes_total + a.incremental.placement_nodes_total,
                        a.incremental.check_nodes_total, a.companion.companion_nodes_total,
                        a.fallback.fallback_nodes_total};
    });
}

// Thread A's fallback search alone on every level of a file, from the start
// position, as the fallback extra search runs it beside the two threads: the
// line of thread A with only the fallback's nodes.
int run_fallback_on_file(const char* path, int seconds) {
    search_a::ThreadA& a = search_a::thread_a();
    return run_alone_on_file(path, seconds, "f", [&a] {
        const int result = a.fallback_alone(driver::level());
        return AloneRun{result, 0, 0, 0, a.fallback_nodes()};
    });
}

// Search C alone on every level of a file, prepared as the program prepares
// it, with the same deadline per level: one line per level (result, nodes,
// pushes of the solution, whether its text replays and a hash of it, milliseconds of wall
// and CPU time) and the number solved. `weight` is the search's weight knob;
// `node_limit` caps the nodes a solve may store, so that two builds can be
// compared on exactly the same part of a search whatever their speed (a level
// that reaches it ends memory-full).
int run_search_c_on_file(const char* path, int seconds, int weight, const char* off, uint32_t node_limit) {
    std::unique_ptr<search_c::SearchC> c = search_c::SearchC::create(size_t{4} << 30);
    if (!c) {
        std::fprintf(stderr, "boxsolver-bench: cannot map search C's memory\n");
        return -1;
    }
    c->weight = weight;
    c->node_limit = node_limit;
    c->tunnel_macros = std::strstr(off, "tunnel") == nullptr;
    c->goal_macros = std::strstr(off, "goal") == nullptr;
    if (std::strstr(off, "explore") != nullptr) c->explore_every = 0;
    c->prune_shut_goals = std::strstr(off, "shut") == nullptr;
    c->prune_fixed_goals = std::strstr(off, "fixed") == nullptr;
    c->prune_clusters = std::strstr(off, "cluster") == nullptr;
    c->lazy_clusters = std::strstr(off, "lazy") == nullptr;
    c->portfolio = std::strstr(off, "portfolio") == nullptr;
    c->plain_lane = std::strstr(off, "plain") == nullptr;
    c->restarts = std::strstr(off, "restart") == nullptr;
    if (std::strstr(off, "stall") != nullptr) c->stall_expansions = 0;
    c->stuck_steer = std::strstr(off, "stuck") == nullptr;
    c->prune_corrals = std::strstr(off, "corral") == nullptr;
    c->corral_settled = std::strstr(off, "settled") == nullptr;
    c->prune_unreachable_goals = std::strstr(off, "beyond") == nullptr;
    c->prune_frozen = std::strstr(off, "frozen") == nullptr;
    if (driver::load_input_file(path) != 1) {
        std::fprintf(stderr, "boxsolver-bench: cannot read %s\n", path);
        return -1;
    }
    int levels = 0, solved = 0, invalid = 0;
    int64_t total_ms = 0;
    for (bool more = driver::open_first_level(); more;) {
        ++levels;
        std::printf("search-c level %d ", driver::level_number);
        if (driver::parse_status != board::STATUS_OK) {
            std::printf("parse %d\n", driver::parse_status);
        } else if (const int analysis = driver::prepare_level(); analysis != 1) {
            std::printf("analysis %d\n", analysis);
        } else {
            search_c::ResultC r = search_c::ResultC::Stopped;
            const auto [ms, cpu_ms] = timed_level(seconds, [&] { r = c->solve(driver::level()); });
            total_ms += ms;
            std::printf("result %s nodes %lld", search_c::result_name(r), static_cast<long long>(c->nodes()));
            if (r == search_c::ResultC::Solved) {
                const bool valid = c->solution().replay_check() == 1;
                if (valid) ++solved; else ++invalid;
                // A hash of the text (FNV-1a) tells two builds' solutions apart.
                uint32_t text_hash = 2166136261u;
                for (int32_t x = 0; x < c->solution().solution_length; ++x)
                    text_hash = (text_hash ^ static_cast<unsigned char>(c->solution().solution_text[x])) * 16777619u;
                std::printf(" pushes %d %s lane %d text %08x", c->solution().push_count(), valid ? "valid" : "INVALID",
                            c->solved_by_lane, text_hash);
            }
            std::printf(" ms %lld cpu-ms %lld expanded %lld lowest-bound", static_cast<long long>(ms),
                        static_cast<long long>(cpu_ms), static_cast<long long>(c->expansions));
            // Per lane that searched; a lane that expanded nothing shows -.
            for (int l = 0; l < search_c::C_LANES; ++l) {
                if (c->lowest_bound[l] == 0xffff) std::printf("%s-", l == 0 ? " " : "/");
                else std::printf("%s%d", l == 0 ? " " : "/", c->lowest_bound[l]);
            }
            std::printf(
                " corral-cuts %lld corral-dead %lld frozen %lld shut %lld fixed %lld tunnel %lld goal %lld cluster %lld/%lld"
                " restarts %lld\n",
                static_cast<long long>(c->corral_cuts), static_cast<long long>(c->corral_deads),
                static_cast<long long>(c->frozen_drops), static_cast<long long>(c->shut_drops),
                static_cast<long long>(c->fixed_drops),
                static_cast<long long>(c->tunnel_moves),
                static_cast<long long>(c->goal_moves),
                static_cast<long long>(c->cluster_drops), static_cast<long long>(c->cluster_tests),
                static_cast<long long>(c->restart_count));
        }
        std::fflush(stdout);
        if (driver::next_level_pos < 0) break;
        driver::advance_level();
    }
    std::printf("Search C solved %d of %d levels in %lld ms", solved, levels, static_cast<long long>(total_ms));
    if (invalid > 0) std::printf(" (%d solutions failed the replay)", invalid);
    std::printf("\n");
    return solved;
}

int main(int argc, char** argv) {
    static const char* const key_lines[] = {
        "(no operand) run the fixed levels and print the node-count signature last",
        "-b           thread B's searches only (bidirectional and goal-room), their total last",
        "-b LEVELS [SECONDS [STORE]]  thread B alone on every level of a file, SECONDS each (default 10),",
        "             with STORE times its node store (default 1)",
        "-a LEVELS [SECONDS]  thread A alone on every level of a file, SECONDS each (default 10)",
        "-c LEVELS [SECONDS [WEIGHT [OFF [NODES]]]]  search C alone on every level of a file (weight 0: greedy;",
        "             OFF: rules to leave out, any of tunnel,goal,shut,fixed,explore,cluster,lazy,portfolio,plain,restart,",
        "             stuck,corral,frozen; - for none; NODES: stop a level at that many stored nodes, reported as memory-full)",
        "-h, --help   print this help and exit", "--version    print the version line and exit",
        nullptr};
    if (const int request = driver::help_request(argc, argv, nullptr))
        return driver::print_help(request, {"boxsolver-bench",
                                            "boxsolver-bench [-b [LEVELS [SECONDS [STORE]]] | -a LEVELS [SECONDS] | -f LEVELS [SECONDS] | -c LEVELS [SECONDS [WEIGHT [OFF [NODES]]]]]", key_lines});
    // Thread B's part alone lets its speed be timed against builds from before
    // thread A joined the tool; its total is not the signature.
    // Operands: none, or -b, or -b LEVELS [SECONDS], or -a LEVELS [SECONDS].
    if (argc >= 3 && std::strcmp(argv[1], "-c") == 0) {
        const int seconds = argc >= 4 ? std::atoi(argv[3]) : 10;
        const int weight = argc >= 5 ? std::atoi(argv[4]) : search_c::DEFAULT_WEIGHT;
        const char* off = argc >= 6 ? argv[5] : "-";
        const long long nodes = argc >= 7 ? std::atoll(argv[6]) : 0xffffffffll;
        if (argc > 7 || seconds <= 0 || weight < 0 || nodes <= 0 || nodes > 0xffffffffll) {
            std::fprintf(stderr, "boxsolver-bench: unknown operand %s\n", argv[argc - 1]);
            return 2;
        }
        run::stop_flag.store(0);
        return run_search_c_on_file(argv[2], seconds, weight, off, static_cast<uint32_t>(nodes)) < 0 ? 1 : 0;
    }
    const bool thread_b_only = argc >= 2 && std::strcmp(argv[1], "-b") == 0;
    const bool fallback_only = argc >= 3 && std::strcmp(argv[1], "-f") == 0;
    const bool thread_a_only = (argc >= 3 && std::strcmp(argv[1], "-a") == 0) || fallback_only;
    const char* level_file = (thread_b_only || thread_a_only) && argc >= 3 ? argv[2] : nullptr;
    const int seconds = argc >= 4 ? std::atoi(argv[3]) : 10;
    const int store = thread_b_only && argc >= 5 ? std::atoi(argv[4]) : 1;
    if (argc > (thread_b_only ? 5 : thread_a_only ? 4 : 1) || seconds <= 0 || store <= 0 || store > 64) {
        std::fprintf(stderr, "boxsolver-bench: unknown operand %s\n", argv[argc - 1]);
        return 2;
    }
    if (!run::allocate_arenas()) {
        std::printf("out of memory\n");
        return 1;
    }
    run::stop_flag.store(0);
    if (level_file != nullptr) {
        const int solved = fallback_only   ? run_fallback_on_file(level_file, seconds)
                           : thread_a_only ? run_thread_a_on_file(level_file, seconds)
                                           : run_thread_b_on_file(level_file, seconds, store);
        run::free_arenas();
        return solved < 0 ? 1 : 0;
    }
    run::deadline.store(run::clock_seconds() + (int64_t{1} << 40));
    driver::thread_b().node_limit = BENCH_NODE_LIMIT;
    driver::thread_b().phase_switch_nodes = BENCH_PHASE_SWITCH;

    int64_t total = run_levels("bidirectional", kLevels, false);
    for (const auto& level : bench::goal_room_levels) total += run_levels(level.name, level.text, true);
    if (thread_b_only) {
        std::printf("Thread B nodes: %lld\n", static_cast<long long>(total));
        run::free_arenas();
        return 0;
    }
    total += run_placement("fixed", kLevels);
    for (const auto& level : bench::goal_room_levels) total += run_placement(level.name, level.text);
    total += run_levels("incremental", kLevels, false, true);
    for (const auto& level : bench::goal_room_levels) total += run_levels(level.name, level.text, false, true);
    total += run_cluster_instances();
    total += run_levels_a("companion", kLevels, run_companion_alone);
    total += run_levels_a("fallback", kLevels, run_fallback_alone);
    std::printf("Nodes searched: %lld\n", static_cast<long long>(total));
    run::free_arenas();
    return 0;
}

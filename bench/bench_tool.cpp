// The bench tool: thread B's bidirectional search alone on a fixed list of
// small levels, with fixed node limits and no time limit. One line per level
// (result, nodes stored, box moves, solution letters) and a last line with the
// total of nodes stored, which is the search's signature: a change of the
// search that changes any node count shows there.
//
// The levels were made for this tool by pulling boxes off their goals at
// random in small rooms, so each of them can be solved; a few are out of reach
// of the search within the limits (result 9) or refused by it (result 7).

#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/solution.h"
#include "driver/control.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "search_b/bidirectional.h"
#include "search_b/goal_room.h"
#include "search_b/node_store.h"
#include "search_b/thread_b.h"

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

// Runs the chosen method on the prepared level, prints its line and returns the nodes it stored.
int64_t run_method(bool goal_room) {
    int result;
    int64_t nodes;
    if (goal_room) {
        search_b::goal_room_mode = 1;
        result = search_b::goal_room_search();
        nodes = search_b::goal_room_nodes;
    } else {
        search_b::goal_room_mode = 0;
        result = search_b::bidirectional_search();
        nodes = search_b::node_count;
    }
    std::printf("result %d nodes %lld moves %d", result, static_cast<long long>(nodes),
                search_b::box_move_count);
    if (result == board::STATUS_SOLVED) {
        board::reset_solution_builder();
        bool built = true;
        for (int i = 0; i < search_b::box_move_count && built; ++i)
            built = board::move_box(search_b::box_move_to[i], search_b::box_move_player[i],
                                    search_b::box_move_from[i]) != 0;
        const bool replayed = built && board::solution_overflow == 0 && board::replay_check() == 1;
        std::printf(" %s %s", replayed ? "solution" : "failed", board::solution_text);
    }
    std::printf("\n");
    return nodes;
}

// Runs one method on every level of a text; returns the nodes stored over all of them.
int64_t run_levels(const char* label, const char* text, bool goal_room) {
    int64_t total = 0;
    driver::load_input_text(text, std::strlen(text));
    for (bool more = driver::open_first_level(); more;) {
        std::printf("%s level %d ", label, driver::level_number);
        if (driver::parse_status != board::STATUS_OK) {
            std::printf("parse %d\n", driver::parse_status);
        } else if (const int analysis = driver::prepare_level(); analysis != 1) {
            std::printf("analysis %d\n", analysis);
        } else {
            total += run_method(goal_room);
        }
        if (driver::next_level_pos < 0) break;
        driver::advance_level();
    }
    return total;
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

int main() {
    if (!driver::allocate_arenas()) {
        std::printf("out of memory\n");
        return 1;
    }
    driver::stop_flag.store(0);
    driver::deadline.store(driver::clock_seconds() + (int64_t{1} << 40));
    search_b::node_limit = BENCH_NODE_LIMIT;
    search_b::phase_switch_nodes = BENCH_PHASE_SWITCH;

    int64_t total = run_levels("bidirectional", kLevels, false);
    for (const auto& level : bench::goal_room_levels) total += run_levels(level.name, level.text, true);
    total += run_cluster_instances();
    std::printf("Nodes searched: %lld\n", static_cast<long long>(total));
    driver::free_arenas();
    return 0;
}

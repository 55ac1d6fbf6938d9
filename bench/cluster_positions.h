#pragma once
// Positions for the cluster deadlock test instances, drawn for the bench tool
// and the micro-benchmarks: each has a box just pushed next to floor that the
// player can no longer reach. '#' wall, '$' box, '*' box on a goal, '.' goal,
// 'd' the box just pushed ('D' onto a goal), 'p' the player, anything else
// floor. Every floor square may take a box (the goal sets are not empty).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/board_utils.h"
#include "search_a/cluster_tests.h"
#include "search_a/companion.h"
#include "search_a/fallback.h"
#include "search_a/incremental_solve.h"
#include "search_a/node_stores.h"
#include "search_a/placement_state.h"
#include "search_a/thread_a.h"
#include "driver/orchestration.h"
#include "search_b/thread_b.h"

namespace bench {

inline constexpr const char* cluster_positions[] = {
    // Three boxes over a pocket: dead.
    "#######\n"
    "#  p  #\n"
    "##$d$##\n"
    "##   ##\n"
    "#######\n",
    // The pocket's boxes all stand on goals: free at once.
    "#######\n"
    "#  p  #\n"
    "##*D*##\n"
    "##   ##\n"
    "#######\n",
    // One push aside opens the pocket.
    "#######\n"
    "#  p  #\n"
    "#  d  #\n"
    "### ###\n"
    "#######\n",
    // Only pushes that freeze the box off a goal open it: dead.
    "#####\n"
    "# p #\n"
    "# d #\n"
    "## ##\n"
    "#####\n",
    // Two pockets that each open alone and are dead together.
    "#######\n"
    "#  p  #\n"
    "##$   #\n"
    "## d  #\n"
    "### $ #\n"
    "#######\n",
    // A ring of ten boxes round a two-square hole in an open room.
    "##########\n"
    "#   p    #\n"
    "#  $$$$  #\n"
    "#  $  $  #\n"
    "#  $$d$  #\n"
    "#        #\n"
    "##########\n",
    // Twelve boxes, one on a goal, round a three-square hole.
    "#########\n"
    "#   p   #\n"
    "# $$d$$ #\n"
    "# $   $ #\n"
    "# $$*$$ #\n"
    "#       #\n"
    "#########\n",
    // A pocket in a corner of goals: two boxes off their goals must be worked out.
    "########\n"
    "#p     #\n"
    "#  $d  #\n"
    "#  $ . #\n"
    "#  *. .#\n"
    "########\n",
    // The hole of the ring again, met after the table has its verdict.
    "##########\n"
    "#   p    #\n"
    "#  $$$$  #\n"
    "#  $  $  #\n"
    "#  $$d$  #\n"
    "#        #\n"
    "##########\n",
};
inline constexpr int cluster_position_count =
    static_cast<int>(sizeof(cluster_positions) / sizeof(cluster_positions[0]));

enum ClusterInstanceId {
    CLUSTER_FORWARD,
    CLUSTER_INNER,
    CLUSTER_COMPANION,
    CLUSTER_FALLBACK,
    CLUSTER_THREAD_B
};
inline constexpr int cluster_instance_count = 5;
inline constexpr const char* cluster_instance_names[cluster_instance_count] = {
    "forward", "inner-check", "companion", "fallback", "thread-b"};

struct ClusterScene {
    board::Level level;  // the position's geometry and goals
    int32_t board[board::MAX_CELLS];
    uint64_t goal_mask[board::MAX_CELLS];
    int32_t boxes[board::MAX_BOXES];
    int box_count;
    int pushed;
    int player;
};

// Loads a position into the scene, its geometry and goals into the scene's
// level and thread A's working level.
inline void load_cluster_position(const char* text, ClusterScene* scene) {
    using namespace board;
    int w = 0, h = 0;
    for (const char* line = text; *line != 0; ++h) {
        const char* end = std::strchr(line, '\n');
        w = std::max(w, static_cast<int>(end - line));
        line = end + 1;
    }
    set_geometry(scene->level, w, h);
    scene->box_count = 0;
    const char* line = text;
    for (int r = 0; r < h; ++r) {
        const char* end = std::strchr(line, '\n');
        for (int c = 0; c < w; ++c) {
            const char ch = line + c < end ? line[c] : '#';
            const int s = r * w + c;
            const bool box = ch == '$' || ch == '*' || ch == 'd' || ch == 'D';
            scene->board[s] = ch == '#' ? MAP_WALL : box ? MAP_BOX : MAP_FREE;
            scene->level.goal_map[s] = (ch == '.' || ch == '*' || ch == 'D') ? 1 : 0;
            scene->goal_mask[s] = ch == '#' ? 0 : 1;
            if (box) scene->boxes[scene->box_count++] = s;
            if (ch == 'd' || ch == 'D') scene->pushed = s;
            if (ch == 'p') scene->player = s;
        }
        line = end + 1;
    }
    search_a::thread_a().take_level(scene->level);
}

// Empties the instance's table, as its search does when it starts.
inline void reset_cluster_instance(int which) {
    switch (which) {
        case CLUSTER_FORWARD:
            search_a::incremental().reset_forward_cluster();
            break;
        case CLUSTER_INNER:
            search_a::incremental().clear_check_table();
            search_a::incremental().reset_inner_cluster();
            break;
        case CLUSTER_COMPANION:
            search_a::companion().reset_companion_cluster();
            break;
        case CLUSTER_FALLBACK:
            search_a::fallback().reset_fallback_cluster();
            break;
        default:
            driver::thread_b().reset_node_store();
            break;
    }
}

// Records the instance has stored since its counters were last read.
inline int64_t cluster_records_stored(int which) {
    switch (which) {
        case CLUSTER_FORWARD:
            return search_a::incremental().forward_cluster.records_stored;
        case CLUSTER_INNER:
            return search_a::incremental().inner_cluster.records_stored;
        case CLUSTER_COMPANION:
            return search_a::companion().companion_cluster.records_stored;
        case CLUSTER_FALLBACK:
            return search_a::fallback().fallback_cluster.records_stored;
        default:
            return driver::thread_b().cluster_b.records_stored;
    }
}

// Hands the scene to the instance as its caller would and runs one test.
inline int run_cluster_instance(int which, const ClusterScene& scene) {
    using namespace board;
    using namespace search_a;
    const int n = scene.box_count;
    switch (which) {
        case CLUSTER_FORWARD: {
            std::memcpy(search_a::incremental().fwd_map, scene.board, sizeof(scene.board));
            std::memcpy(search_a::incremental().fwd_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
            std::memcpy(search_a::incremental().fwd_box_squares, scene.boxes, sizeof(scene.boxes));
            search_a::incremental().fwd_box_count = n;
            int32_t region[MAX_CELLS];
            std::memset(region, 0, sizeof(int32_t) * scene.level.cell_count);
            const int pd = reach_fill(scene.level.grid, search_a::incremental().fwd_map, region, scene.player);
            return search_a::incremental().cluster_check_forward(scene.pushed, pd, region);
        }
        case CLUSTER_INNER:
            std::memcpy(search_a::incremental().place_map, scene.board, sizeof(scene.board));
            std::memcpy(search_a::thread_a().level.square_goal_mask, scene.goal_mask, sizeof(scene.goal_mask));
            for (int i = 0; i < n; ++i) {
                search_a::incremental().pbox_square[i] = static_cast<int16_t>(scene.boxes[i]);
                search_a::incremental().pbox_state[i] = CBOX_MOVED;
            }
            search_a::thread_a().level.box_count = n;
            return search_a::incremental().cluster_check_inner(scene.pushed, scene.player);
        case CLUSTER_COMPANION:
            return search_a::companion().companion_cluster_test(scene.board, scene.goal_mask, scene.boxes, n,
                                          scene.pushed, scene.player);
        case CLUSTER_FALLBACK:
            return search_a::fallback().fallback_cluster_test(scene.board, scene.goal_mask, scene.boxes, n, scene.pushed,
                                         scene.player);
        default: {
            // Thread B's object takes the scene's level as its own.
            search_b::ThreadB& b = driver::thread_b();
            b.take_position(scene.level, scene.board, scene.boxes, n);
            b.goal_room_mode = 0;
            return b.cluster_test_b(scene.pushed, scene.player);
        }
    }
}

}  // namespace bench

#pragma once
// The board model: a level as one value (Level), held in flat row-major
// per-square tables sized for the largest accepted level. The parser writes the
// grid tables; the solve preparation and the static analysis write the lists
// and the prepared board. Each search thread works on its own copy.

#include <cstdint>

#include "board/status.h"

namespace board {

constexpr int MAX_SIDE = 50;
constexpr int MAX_CELLS = MAX_SIDE * MAX_SIDE;
constexpr int MAX_BOXES = 64;
// Thread B's state record holds this many box squares; larger levels are thread A's alone.
constexpr int MAX_BOXES_B = 26;

// Cell codes of `cell_flags`.
constexpr int CELL_FLOOR = 0;
constexpr int CELL_GOAL = 1;
constexpr int CELL_BOX = 2;
constexpr int CELL_BOX_ON_GOAL = 3;
constexpr int CELL_PLAYER = 4;
constexpr int CELL_PLAYER_ON_GOAL = 5;
constexpr int CELL_WALL = 8;
constexpr int CELL_OUTSIDE = 16;

// Values of obstacle_map, search_map and every search board.
constexpr int32_t MAP_FREE = 0;
constexpr int32_t MAP_BOX = 2;
constexpr int32_t MAP_WALL = 8;

// Directions in tie-break order.
constexpr int DIR_UP = 0;
constexpr int DIR_RIGHT = 1;
constexpr int DIR_DOWN = 2;
constexpr int DIR_LEFT = 3;

// The geometry of one level and where its goals are, as a value: all that the
// board utilities read besides the caller's own boards. A level holds its own
// (Level::grid); a search that keeps a level of its own makes one with
// make_grid, over its own copy of the goals.
struct Grid {
    int32_t width;           // W
    int32_t height;          // H
    int32_t cells;           // W * H
    int32_t dir_offset[4];   // up, right, down, left: -W, +1, +W, -1
    int32_t ring_offset[8];  // eight neighbours clockwise from up
    const int32_t* goal_map;  // 1 on a goal, `cells` entries; owned by the grid's holder
};

// A W x H grid whose goals are read from `goal_map`.
Grid make_grid(int width, int height, const int32_t* goal_map);

constexpr int MAX_FINAL_REGIONS = 500;

// One level as the parser, the solve preparation and the static analysis
// leave it: the driver prepares one and the searches read it. A search that
// rewrites the level as it goes (thread A analyses the reduced level again
// after every commit) works on a copy of its own. Copying a level copies every
// table over the level's cell_count squares (what lies beyond belongs to no
// level) and points the copy's grid at the copy's own goals.
struct Level {
    Level() = default;
    Level(const Level& other) { *this = other; }
    Level& operator=(const Level& other);

    // --- Geometry (parser) ---
    int32_t board_width = 0;   // W, columns after the margin is removed
    int32_t board_height = 0;  // H, map lines
    int32_t cell_count = 0;    // W * H
    int32_t dir_offset[4] = {};   // up, right, down, left: -W, +1, +W, -1
    int32_t bit_offset[9] = {};   // indexed by direction bit 1, 2, 4, 8
    int32_t ring_offset[8] = {};  // eight neighbours clockwise from up
    Grid grid = {0, 0, 0, {}, {}, goal_map};  // the geometry and goal_map as a Grid

    // --- Per-square tables (parser; obstacle_map also the solve preparation) ---
    int32_t cell_flags[MAX_CELLS];    // parsed cell code, CELL_OUTSIDE outside the player's area
    int32_t obstacle_map[MAX_CELLS];  // 8 wall, 2 box, 0 free in the start position
    int32_t goal_map[MAX_CELLS];      // 1 on a goal

    // --- Scalars (parser) ---
    int32_t player_square = 0;        // player in the start position
    int32_t start_player_square = 0;  // the same, read only by the replay check
    int32_t box_count_parsed = 0;     // '$' and '*' characters
    int32_t live_box_count = 0;       // box_count_parsed minus boxes frozen into walls
    int32_t starts_solved = 0;        // 1 when the text holds neither '$' nor '.'

    // --- Start-position lists and the searches' board (analysis) ---
    int32_t box_squares[MAX_BOXES];   // boxes in play, in analysis order
    int32_t goal_squares[MAX_BOXES];  // goals in play, in analysis order
    int32_t box_count = 0;            // entries of both lists
    int32_t search_map[MAX_CELLS];    // obstacle_map with useless squares walled
    uint64_t square_goal_mask[MAX_CELLS];  // bit box_count-1-i: goal i reachable from here
    uint64_t square_box_mask[MAX_CELLS];   // bit box_count-1-j: box j can reach here

    // --- Further outputs of the analysis ---
    int32_t start_player_norm = 0;        // smallest square of the player's start area
    int32_t match_matrix[64][64];         // box i (row) may reach goal j (column)
    int32_t square_class[MAX_CELLS];      // open, gate or tunnel
    int32_t final_region_count = 0;       // player regions of the solved position
    int32_t final_region_seeds[MAX_FINAL_REGIONS];  // smallest square of each
    int32_t stuck_region_flag = 0;        // 1 when a final region had boxes that cannot leave it
};

// Sets the three offset tables, cell_count and the grid of `level` for a W x H board.
void set_geometry(Level& level, int width, int height);

}  // namespace board

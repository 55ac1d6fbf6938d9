#pragma once
// The board model: one process-wide level at a time, held in flat row-major
// per-square tables sized for the largest accepted level. The parser writes the
// grid tables; the solve preparation and the static analysis write the lists
// and the prepared board. Thread B copies what it needs into its own object
// (search_b::ThreadB), geometry and goals as a Grid of its own.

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

// --- Geometry of the current level (parser) ---
extern int32_t board_width;   // W, columns after the margin is removed
extern int32_t board_height;  // H, map lines
extern int32_t cell_count;    // W * H

// --- Per-square tables of the level (parser; obstacle_map also the solve preparation) ---
extern int32_t cell_flags[MAX_CELLS];    // parsed cell code, CELL_OUTSIDE outside the player's area
extern int32_t obstacle_map[MAX_CELLS];  // 8 wall, 2 box, 0 free in the start position
extern int32_t goal_map[MAX_CELLS];      // 1 on a goal

// --- Scalars of the level (parser) ---
extern int32_t player_square;        // player in the start position
extern int32_t start_player_square;  // the same, read only by the replay check
extern int32_t box_count_parsed;     // '$' and '*' characters
extern int32_t live_box_count;       // box_count_parsed minus boxes frozen into walls
extern int32_t starts_solved;        // 1 when the text holds neither '$' nor '.'

// --- Direction tables (parser, for the current W) ---
extern int32_t dir_offset[4];   // up, right, down, left: -W, +1, +W, -1
extern int32_t bit_offset[9];   // indexed by direction bit 1, 2, 4, 8
extern int32_t ring_offset[8];  // eight neighbours clockwise from up

// --- Start-position lists and the searches' board (analyse_level) ---
extern int32_t box_squares[MAX_BOXES];   // boxes in play, in analysis order
extern int32_t goal_squares[MAX_BOXES];  // goals in play, in analysis order
extern int32_t box_count;                // entries of both lists
extern int32_t search_map[MAX_CELLS];    // obstacle_map with useless squares walled
extern uint64_t square_goal_mask[MAX_CELLS];  // bit box_count-1-i: goal i reachable from here
extern uint64_t square_box_mask[MAX_CELLS];   // bit box_count-1-j: box j can reach here

// The geometry of one level and where its goals are, as a value: all that the
// board utilities read besides the caller's own boards. `level_grid` is the
// process-wide level's (set_geometry keeps it in step with the tables above);
// a search that must not follow the process-wide level holds a Grid of its
// own, filled by make_grid, with its own copy of the goals.
struct Grid {
    int32_t width;           // W
    int32_t height;          // H
    int32_t cells;           // W * H
    int32_t dir_offset[4];   // up, right, down, left: -W, +1, +W, -1
    int32_t ring_offset[8];  // eight neighbours clockwise from up
    const int32_t* goal_map;  // 1 on a goal, `cells` entries; owned by the grid's holder
};
extern Grid level_grid;

// A W x H grid whose goals are read from `goal_map`.
Grid make_grid(int width, int height, const int32_t* goal_map);

// Sets the three offset tables, cell_count and level_grid for a W x H board.
void set_geometry(int width, int height);

inline int square_row(int s) { return s / board_width; }
inline int square_col(int s) { return s % board_width; }

}  // namespace board

#pragma once
// The level file and its sequence of levels: finds every level of the input in
// file order, numbers them from 1 and parses the current one in full mode.

#include <cstddef>
#include <cstdint>

#include "board/board.h"

namespace driver {

// The current level as the parser and the solve preparation leave it: the
// driver's own, read by the searches through the references it hands them.
board::Level& level();

extern int32_t level_number;       // 1-based number of the current level
extern int64_t current_level_pos;  // file offset of the current level's first map line
extern int64_t next_level_pos;     // the next level's, or -1
extern int32_t parse_status;       // full-mode parse status of the current level

// Reads the whole input file; 1 on success, 0 when it cannot be read.
int load_input_file(const char* path);
// Loads a text held in memory instead of a file (tests and the fuzz target).
void load_input_text(const char* text, size_t length);
// File offset of the next level at or after pos, or -1.
int64_t find_next_level(int64_t pos);
// Finds and parses the first level; false when the input holds none.
bool open_first_level();
// Moves to the next level and parses it; nothing when there is none.
void advance_level();
// Parses the current level's text turned by `turn` (board::parse_turned_level)
// into `turned`; the parse status.
int parse_current_level_turned(board::Level& turned, int turn);

}  // namespace driver

#pragma once
// Level text parser: turns the text of one level into a Level.

#include <cstddef>
#include <cstdint>

#include "board/board.h"

namespace board {

// `level_map_text`: the map lines of the current level exactly as in the input
// (before the margin is removed), each ended by one '\n'. Sized by the driver
// for the whole input, so any block fits whole; see set_level_map_capacity.
extern char* level_map_text;
extern size_t level_map_length;

// Bytes of map text the built-in buffer holds (one more byte is kept for the NUL).
constexpr size_t SMALL_MAP_CAPACITY = 4095;

// Gives the parser a buffer able to hold `capacity` bytes of map text (the input
// length plus one is always enough). Without a call a small built-in buffer is used;
// a capacity up to SMALL_MAP_CAPACITY switches back to it. Allocates: call it once
// per input, never while a level is being solved.
void set_level_map_capacity(size_t capacity);

// Parses the level whose text starts at `text` (any text may stand before its
// first map line) and runs until `text + length` at most. The input is never
// written and NUL bytes are ordinary non-map characters.
// full = 0: check mode, answers 0 or 1 and writes nothing (neither `level`
// nor the map text).
// full = 1: builds `level` (its grid tables, geometry and scalars) and
// validates it; returns a status code.
// A block whose map text does not fit level_map_text is refused with 4 in full mode.
int parse_level(Level& level, const char* text, size_t length, int full);

// The ways a level can be turned: bit 0 mirrors its columns (left and right
// change places), bit 1 its rows (up and down), bit 2 then swaps rows and
// columns; 0 leaves it as it stands. A search that breaks its ties in fixed
// directions searches a turned level otherwise, and may solve it where it
// fails on the level as it stands.
constexpr int LEVEL_TURNS = 8;
// parse_level in full mode, of the level turned by `turn`; level_map_text,
// the map of the level being solved, is left as it is.
int parse_turned_level(Level& level, const char* text, size_t length, int turn);
// A walk or push letter of the level turned by `turn` as the same move on the
// level as it stands (the case kept); any other character unchanged.
char unturned_letter(char letter, int turn);

// One of "-_ .$*@+#".
bool is_map_char(char c);
// A line that holds at least one '#' and only map characters.
bool is_map_line(const char* begin, const char* end);

}  // namespace board

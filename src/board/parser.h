#pragma once
// Level text parser: turns the text of one level into the board model.

#include <cstddef>
#include <cstdint>

namespace board {

// `level_map_text`: the map lines of the current level exactly as in the input
// (before the margin is removed), each ended by one '\n'. Sized by the driver
// for the whole input, so any block fits whole; see set_level_map_capacity.
extern char* level_map_text;
extern size_t level_map_length;

// Gives the parser a buffer able to hold `capacity` bytes of map text (the input
// length plus one is always enough). Without a call a small built-in buffer is used.
void set_level_map_capacity(size_t capacity);

// Parses the level whose text starts at `text` (any text may stand before its
// first map line) and runs until `text + length` at most. The input is never
// written and NUL bytes are ordinary non-map characters.
// full = 0: check mode, answers 0 or 1 and writes no global table.
// full = 1: builds the board model and validates it; returns a status code.
int parse_level(const char* text, size_t length, int full);

}  // namespace board

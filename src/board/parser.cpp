#include "board/parser.h"

#include "board/board.h"

namespace board {

static char small_map_buffer[4096];
char* level_map_text = small_map_buffer;
size_t level_map_length = 0;

void set_level_map_capacity(size_t) {}

int parse_level(const char*, size_t, int) { return STATUS_NO_LEVEL; }

}  // namespace board

#include "driver/level_file.h"

namespace driver {

int32_t level_number = 0;
int64_t current_level_pos = -1;
int64_t next_level_pos = -1;
int32_t parse_status = 0;
int32_t vt_in_file = 0;

int load_input_file(const char*) { return 0; }
void load_input_text(const char*, size_t) {}
int64_t find_next_level(int64_t) { return -1; }
bool open_first_level() { return false; }
void advance_level() {}

}  // namespace driver

#pragma once
// The report file: a header and one entry per level, CR LF line ends, each
// entry written whole by one write so that finished levels survive a kill.

#include <cstdint>

namespace driver {

// Creates the report (truncating) and writes the header; 0 when that fails.
int report_create(const char* out_path, const char* in_path, const char* time_arg,
                  int32_t limit);
// Appends the current level's entry; 0 when it cannot be written.
int report_append_level();
// Writes the out-of-memory report; 0 when that fails.
int report_out_of_memory(const char* out_path);

}  // namespace driver

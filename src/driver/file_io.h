#pragma once
// Whole-piece file writes for the report and the statistics.

#include <cstddef>

namespace driver {

// Creates or truncates (truncate true) or appends to path, and writes the bytes
// with one write call (repeated only after a partial write), so a killed run
// leaves every finished piece whole. 1 on success, 0 on any failure.
int write_piece(const char* path, const char* data, size_t length, bool truncate);

}  // namespace driver

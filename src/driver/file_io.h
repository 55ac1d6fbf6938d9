#pragma once
// Whole-piece file writes for the report and the statistics, and the test that
// keeps an output from landing on another file of the same run.

#include <cstddef>

namespace driver {

// Creates or truncates (truncate true) or appends to path, and writes the bytes
// with one write call (repeated only after a partial write), so a killed run
// leaves every finished piece whole. 1 on success, 0 on any failure.
int write_piece(const char* path, const char* data, size_t length, bool truncate);

// True when both paths name one existing file (same device and inode), however
// spelt: hard links, symbolic links, "./" and ".." are all caught.
bool same_existing_file(const char* a, const char* b);

// As same_existing_file; and when neither file exists yet, true when the paths
// are one after normalisation ("r.txt" and "./r.txt"), for two outputs that
// would be created as one file.
bool same_file_or_path(const char* a, const char* b);

}  // namespace driver

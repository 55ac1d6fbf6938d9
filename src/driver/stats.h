#pragma once
// Optional per-level statistics as CSV, written and flushed after every level.

namespace driver {

int stats_create(const char* path);
int stats_append_level();

}  // namespace driver

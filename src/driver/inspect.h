#pragma once
// The inspect tool's run: per level, what the parser and the preparation found.

#include <string>

namespace driver {

// The tool's lines for the current level (parse_status set), from "level N" to
// "end", after running the preparation a solve runs on it; thread A's first
// plan is among them only while the arenas are mapped.
std::string inspect_current_level();

// boxsolver-inspect LEVELS [N]: prints level N or every level; the exit code.
int run_inspect(int argc, char** argv);

}  // namespace driver

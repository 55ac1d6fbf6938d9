#pragma once
// The inspect tool's run: per level, what the parser and the preparation found.

namespace driver {

// boxsolver-inspect LEVELS [N]: prints level N or every level; the exit code.
int run_inspect(int argc, char** argv);

}  // namespace driver

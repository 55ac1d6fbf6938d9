#pragma once
// The shard tool's run: cuts a level file into files of whole levels.

namespace driver {

// boxsolver-shard LEVELS SHARDS PREFIX: writes the shards, prints each one's
// path and level count; the exit code.
int run_shard(int argc, char** argv);

}  // namespace driver

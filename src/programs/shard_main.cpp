// boxsolver-shard LEVELS SHARDS PREFIX: cuts a level file into files of whole
// levels.

#include "boxsolver/solve.h"

int main(int argc, char** argv) { return boxsolver::run_shard_program(argc, argv); }

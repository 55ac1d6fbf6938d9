#include "driver/shard.h"

int main(int argc, char** argv) { return driver::run_shard(argc, argv); }

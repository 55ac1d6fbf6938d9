// boxsolver-merge -in COLLECTION -out REPORT [-stats CSV] SHARD_REPORT...:
// joins the reports of a collection's shards into the report of the whole.

#include "boxsolver/solve.h"

int main(int argc, char** argv) { return boxsolver::run_merge_program(argc, argv); }

// boxsolver-merge -in COLLECTION -out REPORT [-stats CSV] SHARD_REPORT...:
// joins the reports of a collection's shards into the report of the whole.

#include "driver/merge.h"

int main(int argc, char** argv) {
    return driver::run_merge(argc, argv);
}

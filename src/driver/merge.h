#pragma once
// Joins the reports (and statistics) of a collection's shards, each numbered
// from 1, into one report and one CSV numbered as the whole collection. Every
// entry's map is checked against the collection's level of that number, so a
// shard that is missing, doubled, out of order or from another collection is
// refused before anything is written.

#include <string>
#include <vector>

namespace driver {

struct MergeRequest {
    std::string collection;           // the level file the shards were cut from
    std::string out;                  // the merged report
    std::string stats;                // the merged CSV, or empty
    std::vector<std::string> shards;  // the shards' reports, in collection order
};

// The CSV that a run wrote beside a shard's report: "X.report.txt" has
// "X.csv", any other name its extension replaced by ".csv".
std::string shard_stats_path(const std::string& report_path);

// Merges; false with `error` (one line) when a shard does not fit or a file
// cannot be read or written; then no output file is left behind.
bool merge_reports(const MergeRequest& request, std::string& error);

// The command line of boxsolver-merge.
int run_merge(int argc, char** argv);

}  // namespace driver

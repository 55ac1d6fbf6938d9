// The programs' entry points of the public interface: each is the driver's
// run of that program, under the lock that every call of the interface holds
// (the programs use the same driver and search objects as boxsolver::solve).

#include <mutex>

#include "api/call_lock.h"
#include "boxsolver/solve.h"
#include "driver/inspect.h"
#include "driver/merge.h"
#include "driver/program.h"
#include "driver/shard.h"
#include "driver/view_page.h"

namespace boxsolver {

namespace {

int locked(int (*run)(int, char**), int argc, char** argv) {
    const std::lock_guard<std::mutex> hold(api::call_lock());
    return run(argc, argv);
}

}  // namespace

int run_solver_program(int argc, char** argv) { return locked(driver::run_program, argc, argv); }
int run_view_program(int argc, char** argv) { return locked(driver::run_view, argc, argv); }
int run_merge_program(int argc, char** argv) { return locked(driver::run_merge, argc, argv); }
int run_inspect_program(int argc, char** argv) { return locked(driver::run_inspect, argc, argv); }
int run_shard_program(int argc, char** argv) { return locked(driver::run_shard, argc, argv); }

}  // namespace boxsolver

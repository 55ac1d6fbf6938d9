#pragma once
// Run control for tests that call the searches directly: the arenas mapped
// once per test binary, and a run with no stop and an hour to its deadline.

#include <gtest/gtest.h>

#include "run/control.h"

namespace test_support {

inline void map_arenas_once() {
    if (run::arena_ready != 1) {
        ASSERT_EQ(run::allocate_arenas(), 1);
    }
}

inline void open_run_window() {
    run::stop_flag.store(0);
    run::deadline.store(run::clock_seconds() + 3600);
}

}  // namespace test_support

#pragma once
// What every micro-benchmark needs before it runs: the arenas mapped once per
// process with the stop word clear and a deadline that never comes, and a
// level text parsed and prepared as the driver prepares it, handed to thread A.

#include <cstdint>
#include <string>

#include "board/parser.h"
#include "board/status.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_a/thread_a.h"

namespace bench {

inline bool arenas() {
    static const bool ok = run::allocate_arenas() == 1;
    if (ok) {
        run::stop_flag.store(0);
        run::deadline.store(run::clock_seconds() + (int64_t{1} << 40));
    }
    return ok;
}

inline bool prepare(const char* text) {
    const std::string level(text);
    if (board::parse_level(driver::level(), level.data(), level.size(), 1) != board::STATUS_OK ||
        driver::prepare_level() != 1)
        return false;
    search_a::thread_a().take_level(driver::level());
    return true;
}

// A small room of four boxes that both threads solve.
inline const char* const kRoom =
    "############\n"
    "#    #     #\n"
    "# $  $     #\n"
    "#  ##. #   #\n"
    "#    .. $  #\n"
    "#   #  #   #\n"
    "#  $  .    #\n"
    "#@     #   #\n"
    "############\n";

}  // namespace bench

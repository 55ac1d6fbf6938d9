// boxsolver::inspect: the inspect tool's lines for the first level of a text.

#include <mutex>

#include "api/call_lock.h"
#include "boxsolver/solve.h"
#include "driver/inspect.h"
#include "driver/level_file.h"
#include "run/control.h"

namespace boxsolver {

std::string inspect(std::string_view level_text) {
    const std::lock_guard<std::mutex> hold(api::call_lock());
    driver::load_input_text(level_text.data(), level_text.size());
    if (!driver::open_first_level()) return std::string();
    // Thread A's first plan is searched in its arena; as in the tool, a level
    // whose arenas cannot be mapped is shown without it.
    const api::CallArenas arenas(true);
    return driver::inspect_current_level();
}

}  // namespace boxsolver

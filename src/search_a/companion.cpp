#include "search_a/companion.h"

#include "board/board.h"

namespace search_a {

int32_t companion_mode = COMPANION_IDLE;
int32_t companion_steps = 1;

// The companion's own search is not built yet: it is never started, so it
// stays idle and the incremental solve runs alone.
int companion_start_or_resync() { return 1; }
int companion_advance() { return 1; }
int companion_step_a() { return 0; }
int companion_step_b() { return 0; }
void companion_finish() {}

int companion_poll() {
    if (companion_mode != COMPANION_RUNNING) return 1;
    for (int32_t k = 0; k < companion_steps; ++k) {
        int c = companion_step_a();
        if (c == 1) c = companion_step_b();
        if (c == 1) continue;
        if (c == 8) {
            companion_finish();
            companion_mode = COMPANION_SOLVED;
            board::box_count = 0;
            return 8;
        }
        if (c == 9) companion_mode = COMPANION_FAILED;
        break;
    }
    return 1;
}

}  // namespace search_a

#include "search_a/thread_a.h"

#include "board/board.h"
#include "run/control.h"

namespace search_a {

// Thread A's searches are not built yet: it reports at once that it found
// nothing, so every level rests with thread B.
void run_thread_a() {
    run::status_a.store(board::STATUS_NO_SOLUTION, std::memory_order_release);
    run::notify_status_changed();
}

}  // namespace search_a

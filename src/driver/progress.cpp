/*
 * Keeps a one-line status on standard error while levels are solved, and replaces it with a
 * summary at the end. The driver thread starts the display, brackets each level with a begin and
 * an end call, and finishes once; a background thread redraws the line from shared atomic counters
 * in between. Until a start succeeds, the begin, end and finish calls do nothing, so callers need
 * no terminal test of their own.
 */
#include "driver/progress.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "board/status.h"

namespace driver {

namespace {

// The counters are written by the driver thread and read by the line writer.
struct ProgressState {
    std::atomic<bool> active{false};
    int32_t level_count = 0;
    // Stays 0 until the first level begins, which keeps the writer from drawing.
    std::atomic<int32_t> current{0};
    std::atomic<int64_t> level_start_ms{0};
    std::atomic<int32_t> solved{0}, time_limit{0}, no_solution{0}, unsolvable{0}, refused{0},
        replay_failed{0}, solved_by_extras{0};
    // Plain fields such as this one and `level_count` are set before the writer thread is created,
    // so it needs no lock to read them.
    int64_t run_start_ms = 0;
    std::thread writer;
    std::mutex mutex;  // guards `stopping` for the writer's timed wait
    std::condition_variable wake;
    bool stopping = false;
};

ProgressState progress;

int64_t now_ms() {
    // The steady clock never goes back, so setting the system time cannot distort the elapsed
    // seconds.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each counter is loaded on its own, so a snapshot taken while a level ends may mix values from
// just before and just after.
ProgressCounts snapshot() {
    ProgressCounts c;
    c.level_count = progress.level_count;
    c.current = progress.current.load();
    c.solved = progress.solved.load();
    c.time_limit = progress.time_limit.load();
    c.no_solution = progress.no_solution.load();
    c.unsolvable = progress.unsolvable.load();
    c.refused = progress.refused.load();
    c.replay_failed = progress.replay_failed.load();
    c.solved_by_extras = progress.solved_by_extras.load();
    return c;
}

void write_all(const char* text, int length) {
    while (length > 0) {
        // A write may accept only part of the text, so the loop goes on with the rest.
        const ssize_t n = write(2, text, static_cast<size_t>(length));
        if (n <= 0) return;  // a closed terminal ends the line quietly
        text += n;
        length -= static_cast<int>(n);
    }
}

// Carriage return, the line, then erase whatever an older longer line left.
void show_status_line() {
    if (progress.current.load() == 0) return;  // no level begun yet
    char line[200];
    const int64_t seconds = (now_ms() - progress.level_start_ms.load()) / 1000;
    int n = snprintf(line, sizeof line, "\r");
    n += format_status_line(snapshot(), seconds, line + n, static_cast<int>(sizeof line) - n);
    n += snprintf(line + n, sizeof line - static_cast<size_t>(n), "\033[K");
    write_all(line, n);
}

void writer_loop() {
    std::unique_lock<std::mutex> lock(progress.mutex);
    while (!progress.stopping) {
        // Drawing happens without the mutex, so a slow terminal does not keep it from
        // progress_finish. A stop set meanwhile is not lost: the wait tests `stopping` before it
        // sleeps.
        lock.unlock();
        show_status_line();
        lock.lock();
        // Twice a second keeps the seconds counter honest on a busy machine.
        progress.wake.wait_for(lock, std::chrono::milliseconds(500),
                               [] { return progress.stopping; });
    }
}

int32_t unsolved(const ProgressCounts& c) {
    return c.time_limit + c.no_solution + c.unsolvable + c.refused + c.replay_failed;
}

}  // namespace

int format_status_line(const ProgressCounts& c, int64_t level_seconds, char* out, int capacity) {
    const int n = snprintf(out, static_cast<size_t>(capacity),
                           "level %d/%d  %llds  solved %d  unsolved %d", c.current, c.level_count,
                           static_cast<long long>(level_seconds), c.solved, unsolved(c));
    // snprintf returns the length it wanted, which on a cut line exceeds what was stored; callers
    // use the result as an offset and need the real length.
    return n < capacity ? n : capacity - 1;
}

// With 7 solved, 2 of them by extras, 2 at the time limit, 1 refused and 12 seconds: "10 levels, 7
// solved (2 by extra searches), 3 unsolved (2 time limit, 0 no solution found, 0 unsolvable, 1
// refused), 12s".
int format_summary_line(const ProgressCounts& c, int64_t total_seconds, char* out, int capacity) {
    const int32_t levels = c.solved + unsolved(c);
    int n = snprintf(out, static_cast<size_t>(capacity), "%d levels, %d solved", levels, c.solved);
    // Once the text is cut, n reaches capacity and the later pieces are skipped; a negative
    // remainder would turn into a huge size.
    if (n < capacity && c.solved_by_extras > 0)
        n += snprintf(out + n, static_cast<size_t>(capacity - n), " (%d by extra searches)",
                      c.solved_by_extras);
    if (n < capacity)
        n += snprintf(out + n, static_cast<size_t>(capacity - n),
                      ", %d unsolved (%d time limit, %d no solution found, %d unsolvable, %d refused",
                      unsolved(c), c.time_limit, c.no_solution, c.unsolvable, c.refused);
    if (n < capacity && c.replay_failed > 0)
        n += snprintf(out + n, static_cast<size_t>(capacity - n), ", %d failed the replay check",
                      c.replay_failed);
    if (n < capacity)
        n += snprintf(out + n, static_cast<size_t>(capacity - n), "), %llds",
                      static_cast<long long>(total_seconds));
    return n < capacity ? n : capacity - 1;
}

void progress_start(int32_t level_count, bool force) {
    // A second start is ignored while a writer runs, since assigning over a joinable std::thread
    // ends the process. `force` skips only the terminal test.
    if (progress.active || (!force && isatty(2) != 1)) return;
    progress.level_count = level_count;
    progress.run_start_ms = now_ms();
    progress.level_start_ms = progress.run_start_ms;
    progress.stopping = false;
    progress.active = true;
    progress.writer = std::thread(writer_loop);
}

void progress_level_begin(int32_t number) {
    if (!progress.active) return;
    // Stored before the number, so a writer that sees the first level begun also finds its start
    // time.
    progress.level_start_ms = now_ms();
    progress.current = number;
}

void progress_level_end(int32_t result, bool by_extra) {
    if (!progress.active) return;
    switch (result) {
        case board::STATUS_SOLVED:
            ++progress.solved;
            if (by_extra) ++progress.solved_by_extras;
            break;
        case board::STATUS_TIME_UP:
            ++progress.time_limit;
            break;
        case board::STATUS_NO_SOLUTION:
            ++progress.no_solution;
            break;
        case board::STATUS_UNSOLVABLE:
            ++progress.unsolvable;
            break;
        case board::STATUS_REPLAY_FAILED:
            ++progress.replay_failed;
            break;
        default:
            ++progress.refused;
            break;  // too large, too many boxes, invalid
    }
}

void progress_finish(bool summary) {
    if (!progress.active) return;
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        // Set under the mutex, so it cannot fall between the writer's test and its sleep, where
        // the notification would be missed.
        progress.stopping = true;
    }
    progress.wake.notify_all();
    // After the join nothing can redraw the status line over the final text.
    progress.writer.join();
    progress.active = false;
    char line[300];
    int n = snprintf(line, sizeof line, "\r\033[K");
    if (summary) {
        // The extra 1 held back leaves room for the newline: 300 - 4 - 1 gives 295, so at most 294
        // characters are added and the newline lands at index 298 or below.
        n += format_summary_line(snapshot(), (now_ms() - progress.run_start_ms) / 1000, line + n,
                                 static_cast<int>(sizeof line) - n - 1);
        line[n++] = '\n';
    }
    write_all(line, n);
}

}  // namespace driver

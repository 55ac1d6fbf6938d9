#pragma once
// Run control shared by the driver and both search threads: the time limit,
// the stop word, the deadline, the two thread status words and the arenas.
// The words the threads share are atomics: a thread's final status store is a
// release and the driver's load an acquire, so whatever the thread wrote
// before (solution text, box moves) is visible once its status is.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace run {

constexpr size_t ARENA_A_SIZE = 1872171672ull;
constexpr size_t ARENA_B_SIZE = 1701381712ull;
constexpr size_t A_REGION_OFFSET[7] = {0,         7025288,    8068512,   277850752,
                                       279194808, 1767557384, 1871403640};
constexpr size_t B_REGION_OFFSET[2] = {0, 3999640};

extern int32_t time_limit_s;  // per-level limit in seconds

extern std::atomic<int32_t> status_a;   // 1 while thread A runs, then its final status
extern std::atomic<int32_t> status_b;   // the same for thread B
extern std::atomic<int32_t> stop_flag;  // 0 run, 2 stop; written by the driver only
extern std::atomic<int64_t> deadline;   // clock_seconds() value at which the level times out
extern int64_t solve_start_time;

extern unsigned char* arena_a;
extern unsigned char* arena_b;
extern unsigned char* a_region[7];
extern unsigned char* b_region[2];
extern int32_t arena_ready;  // 1 once both arenas are mapped

// Wall clock in whole seconds (monotonic, so a clock change cannot end a level).
int64_t clock_seconds();

// Searches call this once per unit of work: true when they must stop.
inline bool must_stop() {
    return stop_flag.load(std::memory_order_relaxed) != 0 ||
           clock_seconds() > deadline.load(std::memory_order_relaxed);
}

// Maps both arenas (zero pages that cost nothing until touched); 0 when out of memory.
int allocate_arenas();
void free_arenas();

// Signals the driver's watch loop that a status word has left 1. A thread calls
// it right after its final (release) store.
void notify_status_changed();
// Number of reports so far, and a wait of at most `milliseconds` for the next one.
uint64_t status_epoch();
void wait_status_change(uint64_t seen_epoch, int milliseconds);

}  // namespace run

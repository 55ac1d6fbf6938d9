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
// Arena B's regions (cluster table, nodes); the thread-B object given the
// arena carves them itself.
constexpr size_t B_REGION_OFFSET[2] = {0, 3999640};
// Address room reserved right after arena B (no access, no memory) so that
// thread B's node store can grow in place: the nodes hold pointers to each
// other, so a store that is taken on past its limit must stay where it is.
constexpr size_t ARENA_B_ROOM = size_t{8} << 30;

extern int32_t time_limit_s;  // per-level limit in seconds

extern std::atomic<int32_t> status_a;   // 1 while thread A runs, then its final status
extern std::atomic<int32_t> status_b;   // the same for thread B
extern std::atomic<int32_t> stop_flag;  // 0 run, 2 stop; written by the driver only
extern std::atomic<int64_t> deadline;   // clock_seconds() value at which the level times out
// The clock second at which the calling thread's turn on its core ends, when
// it is given a turn shorter than the level (an extra search before the one
// that is to have that core next): its searches then stop there as at the
// deadline. INT64_MAX, every thread's own until it sets it: no turn.
extern constinit thread_local int64_t turn_end;
extern int64_t solve_start_time;

extern unsigned char* arena_a;
extern unsigned char* arena_b;
extern int32_t arena_ready;  // 1 once both arenas are mapped

// Wall clock in whole seconds (monotonic, so a clock change cannot end a level),
// counted from the moment of the last `start_level_clock` (from the clock's
// own zero before the first). The driver starts the clock as it starts each
// level, so every level has its whole time limit: counted from a shared second
// boundary, a level that began late in a second lost that fraction of its
// limit, and how much it lost depended on how long the levels before it took.
int64_t clock_seconds();
void start_level_clock();

// The deadline is a whole second of the clock. The searches' loops follow one
// of two rules, each its own test, and each loop uses the rule its search was
// made with: a loop that runs "while the time is before the deadline" stops
// as the deadline second begins (`deadline_reached`); one that runs "until the
// time is later than the deadline" also works through the deadline second
// (`deadline_passed`). Mixing them up lets the driver's watch stop a search
// first, which then reads as a stop, not as the time limit.
inline bool stop_requested() {
    return stop_flag.load(std::memory_order_relaxed) != 0;
}
// A thread's turn end counts as its deadline when it comes first.
inline int64_t own_deadline() {
    const int64_t level = deadline.load(std::memory_order_relaxed);
    return turn_end < level ? turn_end : level;
}
inline bool deadline_reached() {
    return clock_seconds() >= own_deadline();
}
inline bool deadline_passed() {
    return clock_seconds() > own_deadline();
}
// Searches call one of these once per unit of work: true when they must stop.
inline bool must_stop_at_deadline() {
    return stop_requested() || deadline_reached();
}
inline bool must_stop_after_deadline() {
    return stop_requested() || deadline_passed();
}

// A private mapping of `size` bytes of zero pages, which cost nothing until
// touched and do not count against the commit limit; null when out of memory.
unsigned char* map_zero_pages(size_t size);

// Maps both arenas (zero pages that cost nothing until touched); 0 when out of
// memory. When they are mapped already they stay as they are, and 1.
int allocate_arenas();
void free_arenas();
// Opens the first `bytes` of the room after arena B as zero pages, writable
// (arena B then runs on for ARENA_B_SIZE + bytes); false when the arenas are
// not mapped, `bytes` passes the room, or the system refuses.
bool open_arena_b_room(size_t bytes);
// Gives every page of the room back and closes it again.
void close_arena_b_room();

// Signals the driver's watch loop that a status word has left 1. A thread calls
// it right after its final (release) store.
void notify_status_changed();
// Number of reports so far, and a wait of at most `milliseconds` for the next one.
uint64_t status_epoch();
void wait_status_change(uint64_t seen_epoch, int milliseconds);

}  // namespace run

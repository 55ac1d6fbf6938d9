#include "run/control.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace run {

int32_t time_limit_s = 600;

std::atomic<int32_t> status_a{0};
std::atomic<int32_t> status_b{0};
std::atomic<int32_t> stop_flag{0};
std::atomic<int64_t> deadline{0};
constinit thread_local int64_t turn_end = INT64_MAX;
int64_t solve_start_time = 0;

unsigned char* arena_a = nullptr;
unsigned char* arena_b = nullptr;
int32_t arena_ready = 0;
// Bytes of the room after arena B that are open (writable) now.
static size_t arena_b_room_open = 0;

// Nanoseconds of the monotonic clock at which the present level's seconds begin.
static std::atomic<int64_t> clock_origin_ns{0};

static int64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t clock_seconds() {
    // The origin never lies ahead of the clock, so the quotient is a floor.
    return (monotonic_ns() - clock_origin_ns.load(std::memory_order_relaxed)) / 1000000000;
}

void start_level_clock() {
    clock_origin_ns.store(monotonic_ns(), std::memory_order_relaxed);
}

unsigned char* map_zero_pages(size_t size) {
    // MAP_NORESERVE: the arenas are mostly untouched, so they must not count
    // against the commit limit; pages arrive zeroed on first touch.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
}

int allocate_arenas() {
    // Mapped already: the mapping is reused (mapping again would lose the old
    // one with every page its searches touched).
    if (arena_ready == 1) return 1;
    arena_a = map_zero_pages(ARENA_A_SIZE);
    if (!arena_a) return 0;
    // Arena B with its room: the whole range reserved without access, then
    // the arena itself opened (the room only when thread B's store grows).
    void* b = mmap(nullptr, ARENA_B_SIZE + ARENA_B_ROOM, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (b == MAP_FAILED || mprotect(b, ARENA_B_SIZE, PROT_READ | PROT_WRITE) != 0) {
        if (b != MAP_FAILED) munmap(b, ARENA_B_SIZE + ARENA_B_ROOM);
        munmap(arena_a, ARENA_A_SIZE);
        arena_a = nullptr;
        return 0;
    }
    arena_b = static_cast<unsigned char*>(b);
    // Thread B's nodes and their index fill arena B from its start and are
    // looked up at random: large pages spare most address-translation misses
    // (and page faults) and cost no memory the nodes would not use anyway.
    // Only a hint: where the system has none, nothing changes.
    madvise(arena_b, ARENA_B_SIZE, MADV_HUGEPAGE);
    arena_ready = 1;
    return 1;
}

// The room's first page of its own: arena B ends inside a page, which is
// arena B's and stays open.
static unsigned char* room_start() {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(arena_b) + ARENA_B_SIZE + page - 1) &
                                            ~(page - 1));
}

bool open_arena_b_room(size_t bytes) {
    if (arena_ready != 1 || bytes > ARENA_B_ROOM - static_cast<size_t>(sysconf(_SC_PAGESIZE))) return false;
    if (bytes <= arena_b_room_open) return true;
    if (mprotect(room_start(), bytes, PROT_READ | PROT_WRITE) != 0) return false;
    madvise(room_start(), bytes, MADV_HUGEPAGE);
    arena_b_room_open = bytes;
    return true;
}

void close_arena_b_room() {
    if (arena_ready != 1 || arena_b_room_open == 0) return;
    madvise(room_start(), arena_b_room_open, MADV_DONTNEED);
    mprotect(room_start(), arena_b_room_open, PROT_NONE);
    arena_b_room_open = 0;
}

void free_arenas() {
    arena_ready = 0;
    if (arena_b) munmap(arena_b, ARENA_B_SIZE + ARENA_B_ROOM);
    arena_b_room_open = 0;
    if (arena_a) munmap(arena_a, ARENA_A_SIZE);
    arena_a = arena_b = nullptr;
}

// The watch loop sleeps on this and wakes as soon as a thread reports. The
// epoch counts reports, so a report that lands between the driver's look at the
// status words and its wait is never missed.
static std::mutex status_mutex;
static std::condition_variable status_cv;
static uint64_t status_epoch_value = 0;

void notify_status_changed() {
    std::lock_guard<std::mutex> lock(status_mutex);
    ++status_epoch_value;
    status_cv.notify_all();
}

uint64_t status_epoch() {
    std::lock_guard<std::mutex> lock(status_mutex);
    return status_epoch_value;
}

void wait_status_change(uint64_t seen_epoch, int milliseconds) {
    std::unique_lock<std::mutex> lock(status_mutex);
    status_cv.wait_for(lock, std::chrono::milliseconds(milliseconds),
                       [&] { return status_epoch_value != seen_epoch; });
}

}  // namespace run

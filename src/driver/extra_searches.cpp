#include "driver/extra_searches.h"

#include <sys/mman.h>
#include <unistd.h>

#include <thread>

#include "board/status.h"
#include "driver/level_file.h"
#include "run/control.h"
#include "search_a/thread_a.h"

namespace driver {

ExtraSettings extra_settings;
ExtraSlot extra_slots[EXTRA_KINDS];

namespace {

// What the two threads map whatever the settings: their arenas and stacks.
// The extras fit beside them under the memory ceiling or do not start.
constexpr size_t SPECIFIED_BYTES = run::ARENA_A_SIZE + run::ARENA_B_SIZE + 2 * SEARCH_STACK_SIZE;

// The fallback extra: a thread-A object of its own over an arena of its own.
struct FallbackExtra {
    std::unique_ptr<search_a::ThreadA> object;
    unsigned char* arena = nullptr;  // run::ARENA_A_SIZE bytes of zero pages
};
FallbackExtra fallback_extra;

constexpr size_t FALLBACK_EXTRA_BYTES = run::ARENA_A_SIZE + sizeof(search_a::ThreadA) + SEARCH_STACK_SIZE;

// Whether the extras' memory, `bytes` of it, fits beside the two threads'
// under the ceiling. Every extra's memory counts whether it is mapped yet or
// not: what one level lets an extra keep, the next may not.
bool within_ceiling(size_t bytes) {
    if (extra_settings.memory_mb <= 0) return true;
    const size_t ceiling = static_cast<size_t>(extra_settings.memory_mb) << 20;
    return SPECIFIED_BYTES + bytes <= ceiling;
}

// Makes the fallback extra's object and arena on first use; false when the
// ceiling or the system refuses them.
bool fallback_extra_ready() {
    if (!within_ceiling(FALLBACK_EXTRA_BYTES)) return false;
    if (fallback_extra.arena != nullptr) return true;
    fallback_extra.arena = run::map_zero_pages(run::ARENA_A_SIZE);
    if (fallback_extra.arena == nullptr) return false;
    fallback_extra.object = std::make_unique<search_a::ThreadA>();
    fallback_extra.object->arena.use(fallback_extra.arena);
    return true;
}

}  // namespace

char extra_winner_letter(ExtraKind kind) {
    switch (kind) {
        case ExtraKind::Fallback:
            return 'f';
    }
    return 0;
}

int32_t machine_cores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int32_t>(n);
}

int64_t default_memory_mb() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<int64_t>(pages) * page / 4 * 3 >> 20;
}

void extras_begin_level() {
    for (ExtraSlot& slot : extra_slots) {
        slot.state.store(ExtraState::Idle);
        slot.started = false;
        slot.nodes = 0;
        slot.text = nullptr;
    }
}

int next_extra_to_start() {
    if (!extra_settings.enabled) return -1;
    for (int kind = 0; kind < EXTRA_KINDS; ++kind) {
        if (extra_slots[kind].started) continue;
        switch (static_cast<ExtraKind>(kind)) {
            case ExtraKind::Fallback:
                if (fallback_extra_ready()) return kind;
                break;
        }
    }
    return -1;
}

void run_extra(int kind) {
    ExtraSlot& slot = extra_slots[kind];
    int status = board::STATUS_NO_SOLUTION;
    switch (static_cast<ExtraKind>(kind)) {
        case ExtraKind::Fallback:
            status = fallback_extra.object->fallback_alone(level());
            break;
    }
    slot.state.store(status == board::STATUS_SOLVED ? ExtraState::Solved : ExtraState::Ended,
                     std::memory_order_release);
    run::notify_status_changed();
}

void extras_collect() {
    for (int kind = 0; kind < EXTRA_KINDS; ++kind) {
        ExtraSlot& slot = extra_slots[kind];
        if (!slot.started) continue;
        switch (static_cast<ExtraKind>(kind)) {
            case ExtraKind::Fallback:
                slot.nodes = fallback_extra.object->fallback_nodes();
                slot.text = &fallback_extra.object->solution;
                break;
        }
    }
}

void release_extras() {
    fallback_extra.object.reset();
    if (fallback_extra.arena != nullptr) munmap(fallback_extra.arena, run::ARENA_A_SIZE);
    fallback_extra.arena = nullptr;
}

}  // namespace driver

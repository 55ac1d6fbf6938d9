#include "driver/extra_searches.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "board/parser.h"
#include "board/status.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "run/control.h"
#include "search_a/thread_a.h"
#include "search_c/search_c.h"

namespace driver {

ExtraSettings extra_settings;
ExtraSlot extra_slots[EXTRA_KINDS];

namespace {

// What the two threads map whatever the settings: their arenas and stacks.
// The extras fit beside them under the memory ceiling or do not start.
constexpr size_t TWO_THREADS_BYTES = run::ARENA_A_SIZE + run::ARENA_B_SIZE + 2 * SEARCH_STACK_SIZE;

// The fallback extra: a thread-A object of its own over an arena of its own.
struct FallbackExtra {
    std::unique_ptr<search_a::ThreadA> object;
    unsigned char* arena = nullptr;  // run::ARENA_A_SIZE bytes of zero pages
};
FallbackExtra fallback_extra;

constexpr size_t FALLBACK_EXTRA_BYTES = run::ARENA_A_SIZE + sizeof(search_a::ThreadA) + SEARCH_STACK_SIZE;

// Search C: its object with the node store's memory. It takes what the
// ceiling leaves beside the two threads and the fallback extra, up to
// SEARCH_C_MOST_BYTES, and does not start on less than SEARCH_C_LEAST_BYTES.
struct SearchCExtra {
    std::unique_ptr<search_c::SearchC> object;
    size_t bytes = 0;  // the node store's mapping
};
SearchCExtra search_c_extra;

// The continuation of thread B: the store it grows thread B's into, the
// room after arena B that store takes, and whether it did so on this level
// (written by the continuation's thread, read after the join). Three times
// thread B's nodes: the levels a larger store was seen to solve needed up to
// 2.1 times (none more, up to four times), and the room stays below what
// leaves search C its full store under the default ceiling of a 24 GiB machine.
constexpr search_b::StoreSize CONTINUATION_STORE = search_b::store_for_limit(int64_t{3} * search_b::NODE_LIMIT);
constexpr size_t CONTINUATION_ROOM_BYTES = search_b::store_arena_bytes(CONTINUATION_STORE) - run::ARENA_B_SIZE;
static_assert(CONTINUATION_ROOM_BYTES <= run::ARENA_B_ROOM, "the larger store must fit the room after arena B");
constexpr size_t CONTINUATION_BYTES = CONTINUATION_ROOM_BYTES + SEARCH_STACK_SIZE;
struct Continuation {
    bool room_open = false;  // the room is open on this level
    bool enlarged = false;   // thread B's store was grown into it
};
Continuation continuation;

// A turned thread A: its object and arena, its level turned and prepared,
// and its solution written in the directions of the level as it stands.
struct TurnedExtra {
    std::unique_ptr<search_a::ThreadA> object;
    unsigned char* arena = nullptr;               // run::ARENA_A_SIZE bytes of zero pages
    std::unique_ptr<board::Level> level;          // the current level turned, prepared for the search
    std::unique_ptr<board::SolutionBuilder> text;  // the solution turned back, on driver::level()
    // The current level's turned copy: 0 not made yet, 1 ready, -1 refused
    // (the parser or the analysis): the extra does not start on this level.
    int32_t ready = 0;
};
TurnedExtra turned_extras[TURNED_A_EXTRAS];

constexpr size_t TURNED_EXTRA_BYTES = run::ARENA_A_SIZE + sizeof(search_a::ThreadA) + sizeof(board::Level) +
                                      sizeof(board::SolutionBuilder) + SEARCH_STACK_SIZE;

constexpr size_t SEARCH_C_MOST_BYTES = size_t{8} << 30;
constexpr size_t SEARCH_C_SHARED_BYTES = size_t{2} << 30;
constexpr size_t SEARCH_C_LEAST_BYTES = size_t{256} << 20;
constexpr size_t SEARCH_C_OBJECT_BYTES = sizeof(search_c::SearchC) + SEARCH_STACK_SIZE;

// The ceiling in bytes; none when memory_mb is 0.
size_t ceiling_bytes() {
    return extra_settings.memory_mb <= 0 ? SIZE_MAX : static_cast<size_t>(extra_settings.memory_mb) << 20;
}

// Whether the extras' memory, `bytes` of it, fits beside the two threads'
// under the ceiling. Every extra's memory counts whether it is mapped yet or
// not: what one level lets an extra keep, the next may not.
bool within_ceiling(size_t bytes) {
    return TWO_THREADS_BYTES <= ceiling_bytes() && bytes <= ceiling_bytes() - TWO_THREADS_BYTES;
}

// The node store search C may have: what the ceiling leaves beside the two
// threads and the other extras, at most SEARCH_C_MOST_BYTES. When that is
// below SEARCH_C_LEAST_BYTES, search C goes before the continuation (which
// then does not fit): what is left beside the two threads and the fallback
// extra, 0 when that too is below SEARCH_C_LEAST_BYTES.
// When the thread count lets turned thread A's run beside the two threads
// and search C (and for the one that takes a turn on a full thread B's core),
// search C leaves room for them, one at a time while it keeps
// SEARCH_C_SHARED_BYTES: it stores 80 to 260 thousand nodes a second, so
// at the limits users mostly give it fills far less than its most, and a
// turned thread A solved levels it misses.
size_t search_c_budget() {
    const size_t taken = TWO_THREADS_BYTES + FALLBACK_EXTRA_BYTES + SEARCH_C_OBJECT_BYTES;
    if (ceiling_bytes() < taken) return 0;
    const size_t left = ceiling_bytes() - taken;
    if (left >= CONTINUATION_BYTES + SEARCH_C_LEAST_BYTES) {
        size_t room = left - CONTINUATION_BYTES;
        const int turned_cores = std::clamp(
            std::max(extra_settings.threads - 3, extra_settings.turned_a_turn_s > 0 ? 1 : 0), 0, TURNED_A_EXTRAS);
        for (int i = 0; i < turned_cores && room >= SEARCH_C_SHARED_BYTES + TURNED_EXTRA_BYTES; ++i)
            room -= TURNED_EXTRA_BYTES;
        return std::min(room, SEARCH_C_MOST_BYTES);
    }
    return left < SEARCH_C_LEAST_BYTES ? 0 : std::min(left, SEARCH_C_MOST_BYTES);
}

// Whether the continuation may start: thread B ended without a solution, its
// bidirectional search with the store full, on arena B (whose room it grows
// into), and the larger store fits the ceiling beside the two threads, the
// fallback extra and search C's store.
bool continuation_ready() {
    if (run::status_b.load(std::memory_order_acquire) != board::STATUS_NO_SOLUTION) return false;
    const search_b::ThreadB& b = thread_b();
    if (!b.store_filled || run::arena_ready != 1 || b.arena() != run::arena_b) return false;
    const size_t c = search_c_budget();
    return within_ceiling(FALLBACK_EXTRA_BYTES + (c != 0 ? c + SEARCH_C_OBJECT_BYTES : 0) + CONTINUATION_BYTES);
}

// Makes search C's object on first use, or anew when the ceiling changed
// its budget; false when the ceiling or the system refuses it.
bool search_c_ready() {
    const size_t budget = search_c_budget();
    if (budget == 0) return false;
    if (search_c_extra.object && search_c_extra.bytes == budget) return true;
    search_c_extra.object.reset();
    search_c_extra.object = search_c::SearchC::create(budget);
    search_c_extra.bytes = search_c_extra.object ? budget : 0;
    return search_c_extra.object != nullptr;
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

// Whether turned thread A number i (of TURNED_A_ORDER) may start on this
// level: its memory and that of the turned ones before it fit under the
// ceiling beside the two threads and what the other extras may take, its
// object is made (on first use) and its turned level is ready.
bool turned_extra_ready(int i) {
    TurnedExtra& t = turned_extras[i];
    if (t.ready < 0) return false;
    const size_t c = search_c_budget();
    const size_t others = FALLBACK_EXTRA_BYTES + (c != 0 ? c + SEARCH_C_OBJECT_BYTES : 0) + CONTINUATION_BYTES;
    if (!within_ceiling(others + static_cast<size_t>(i + 1) * TURNED_EXTRA_BYTES)) return false;
    if (t.arena == nullptr) {
        t.arena = run::map_zero_pages(run::ARENA_A_SIZE);
        if (t.arena == nullptr) return false;
        t.object = std::make_unique<search_a::ThreadA>();
        t.object->arena.use(t.arena);
        t.level = std::make_unique<board::Level>();
        t.text = std::make_unique<board::SolutionBuilder>();
    }
    if (t.ready == 0) {
        const bool made = parse_current_level_turned(*t.level, TURNED_A_ORDER[i]) == board::STATUS_OK &&
                          prepare_level_tables(*t.level) == 1;
        t.ready = made ? 1 : -1;
    }
    return t.ready == 1;
}

}  // namespace

char extra_winner_letter(ExtraKind kind) {
    switch (kind) {
        case ExtraKind::Continuation:
            return 'g';
        case ExtraKind::SearchC:
            return 'c';
        case ExtraKind::Fallback:
            return 'f';
        default:
            return 't';  // TurnedA and the kinds after it
    }
}

int32_t default_threads() {
    // The cores this process may run on, not the machine's: a run pinned
    // to two of many cores (taskset, a container's cpuset) that started a
    // search for every core of the machine would crowd the two threads off
    // their own cores with extra searches and lose levels they solve alone.
    unsigned n = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) n = static_cast<unsigned>(CPU_COUNT(&allowed));
    if (n == 0) n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : static_cast<int32_t>(n);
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
        slot.turn_end = INT64_MAX;
        slot.nodes = 0;
        slot.text = nullptr;
    }
    for (TurnedExtra& t : turned_extras) t.ready = 0;
}

int next_extra_to_start() {
    if (!extra_settings.enabled) return -1;
    ExtraSlot& continued = extra_slots[static_cast<int>(ExtraKind::Continuation)];
    ExtraSlot& c = extra_slots[static_cast<int>(ExtraKind::SearchC)];
    ExtraSlot& fallback = extra_slots[static_cast<int>(ExtraKind::Fallback)];
    if (!continued.started && continuation_ready()) {
        // Search C's turn first, once, on the core the continuation is to take.
        if (!c.started && extra_settings.search_c_turn_s > 0 && search_c_ready()) {
            c.turn_end = run::clock_seconds() + extra_settings.search_c_turn_s;
            return static_cast<int>(ExtraKind::SearchC);
        }
        // Then one turned thread A's, once: the first that may start, unless
        // one has started already (on a core of its own).
        const bool turned_started = std::any_of(extra_slots + turned_a_kind(0), extra_slots + EXTRA_KINDS,
                                                [](const ExtraSlot& slot) { return slot.started; });
        for (int i = 0; i < TURNED_A_EXTRAS && !turned_started && extra_settings.turned_a_turn_s > 0; ++i) {
            if (turned_extra_ready(i)) {
                extra_slots[turned_a_kind(i)].turn_end = run::clock_seconds() + extra_settings.turned_a_turn_s;
                return turned_a_kind(i);
            }
        }
        continued.turn_end = INT64_MAX;
        return static_cast<int>(ExtraKind::Continuation);
    }
    const bool c_may_start = !c.started || c.state.load(std::memory_order_acquire) == ExtraState::TurnOver;
    if (c_may_start && search_c_ready()) {
        c.turn_end = INT64_MAX;
        return static_cast<int>(ExtraKind::SearchC);
    }
    for (int i = 0; i < TURNED_A_EXTRAS; ++i) {
        ExtraSlot& turned = extra_slots[turned_a_kind(i)];
        const bool may_start =
            !turned.started || turned.state.load(std::memory_order_acquire) == ExtraState::TurnOver;
        if (may_start && turned_extra_ready(i)) {
            turned.turn_end = INT64_MAX;
            return turned_a_kind(i);
        }
    }
    if (!fallback.started && fallback_extra_ready()) {
        fallback.turn_end = INT64_MAX;
        return static_cast<int>(ExtraKind::Fallback);
    }
    return -1;
}

void run_extra(int kind) {
    ExtraSlot& slot = extra_slots[kind];
    int status = board::STATUS_NO_SOLUTION;
    // An extra whose turn ended may run again later on the level.
    const auto end_turn = [&slot] {
        slot.state.store(ExtraState::TurnOver, std::memory_order_release);
        run::notify_status_changed();
    };
    switch (static_cast<ExtraKind>(kind)) {
        case ExtraKind::Continuation: {
            search_b::ThreadB& b = thread_b();
            continuation.room_open = run::open_arena_b_room(CONTINUATION_ROOM_BYTES);
            continuation.enlarged = continuation.room_open && b.enlarge_store(CONTINUATION_STORE);
            if (continuation.enlarged)
                status = search_b::status_code(b.continue_bidirectional(CONTINUATION_STORE.node_limit));
            break;
        }
        case ExtraKind::SearchC: {
            search_c::SearchC& c = *search_c_extra.object;
            c.turn_end = slot.turn_end;
            const search_c::ResultC r = c.solve(level());
            // A run after its turn starts the search afresh: the level's
            // nodes are those of both runs.
            slot.nodes += c.nodes();
            if (r == search_c::ResultC::Solved) status = board::STATUS_SOLVED;
            if (r == search_c::ResultC::TurnOver) return end_turn();
            break;
        }
        case ExtraKind::Fallback:
            status = fallback_extra.object->fallback_alone(level());
            break;
        default: {
            TurnedExtra& t = turned_extras[kind - static_cast<int>(ExtraKind::TurnedA)];
            // Its searches stop at the end of its turn as at the deadline.
            run::turn_end = slot.turn_end;
            status = t.object->solve(*t.level);
            run::turn_end = INT64_MAX;
            if (status != board::STATUS_SOLVED && slot.turn_end != INT64_MAX && !run::deadline_reached() &&
                run::clock_seconds() >= slot.turn_end)
                return end_turn();
            break;
        }
    }
    // Whatever each search calls its end at the limit (its own deadline
    // test, or the stop word the driver sets at the deadline), an extra that
    // had not ended before the limit ran to it.
    const ExtraState end = status == board::STATUS_SOLVED ? ExtraState::Solved
                           : run::deadline_reached()      ? ExtraState::TimeUp
                                                          : ExtraState::Ended;
    slot.state.store(end, std::memory_order_release);
    run::notify_status_changed();
}

void extras_collect() {
    for (int kind = 0; kind < EXTRA_KINDS; ++kind) {
        ExtraSlot& slot = extra_slots[kind];
        if (!slot.started) continue;
        switch (static_cast<ExtraKind>(kind)) {
            case ExtraKind::Continuation:
                slot.nodes = continuation.enlarged ? thread_b().continued_nodes : 0;
                slot.text = &thread_b().solution;
                break;
            case ExtraKind::SearchC:
                // Its nodes were counted as each run ended.
                slot.text = &search_c_extra.object->solution();
                break;
            case ExtraKind::Fallback:
                slot.nodes = fallback_extra.object->fallback_nodes();
                slot.text = &fallback_extra.object->solution;
                break;
            default: {
                TurnedExtra& t = turned_extras[kind - static_cast<int>(ExtraKind::TurnedA)];
                const search_a::ThreadA& a = *t.object;
                slot.nodes = a.incremental.forward_nodes_total + a.incremental.placement_nodes_total;
                if (slot.state.load(std::memory_order_acquire) == ExtraState::Solved) {
                    // The text in the level's own directions, to be replayed on it.
                    const int turn = TURNED_A_ORDER[kind - static_cast<int>(ExtraKind::TurnedA)];
                    board::SolutionBuilder& text = *t.text;
                    text.reset(level());
                    const int32_t length = a.solution.solution_length;
                    for (int32_t x = 0; x < length; ++x)
                        text.solution_text[x] = board::unturned_letter(a.solution.solution_text[x], turn);
                    text.solution_text[length] = '\0';
                    text.solution_length = length;
                    text.solution_overflow = a.solution.solution_overflow;
                    slot.text = &text;
                }
                break;
            }
        }
    }
}

void extras_end_level() {
    if (continuation.enlarged) thread_b().restore_store();
    if (continuation.room_open) run::close_arena_b_room();
    continuation = Continuation();
}

void release_extras() {
    extras_end_level();
    search_c_extra.object.reset();
    search_c_extra.bytes = 0;
    fallback_extra.object.reset();
    if (fallback_extra.arena != nullptr) munmap(fallback_extra.arena, run::ARENA_A_SIZE);
    fallback_extra.arena = nullptr;
    for (TurnedExtra& t : turned_extras) {
        t.object.reset();
        if (t.arena != nullptr) munmap(t.arena, run::ARENA_A_SIZE);
        t = TurnedExtra();
    }
}

}  // namespace driver

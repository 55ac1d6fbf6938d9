#include "driver/orchestration.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "analysis/analysis.h"
#include "board/board.h"
#include "board/solution.h"
#include "driver/extra_searches.h"
#include "driver/level_file.h"
#include "run/control.h"
#include "search_a/commit.h"
#include "search_a/forward_search.h"
#include "search_a/thread_a.h"

namespace driver {

int32_t level_result = 0;
int64_t elapsed_s = 0;
char level_winner = 0;
int64_t level_milliseconds = 0;
search_b::MethodB level_method_b = search_b::METHOD_NONE;
int64_t level_nodes_a = 0;
int64_t level_nodes_b = 0;
int64_t level_nodes_extra = 0;
const board::SolutionBuilder* level_solution = nullptr;

void (*thread_a_body)() = thread_a_main;
void (*thread_b_body)() = thread_b_main;

namespace {
std::unique_ptr<search_b::ThreadB> thread_b_object;
}  // namespace

search_b::ThreadB& thread_b() {
    unsigned char* arena = run::arena_ready == 1 ? run::arena_b : nullptr;
    if (!thread_b_object || thread_b_object->arena() != arena) thread_b_object = search_b::ThreadB::create(arena);
    return *thread_b_object;
}

void thread_a_main() { search_a::thread_a().run(level()); }

void thread_b_main() { thread_b().run_thread_b(); }

using namespace board;

void dead_end_fill(board::Level& lv) {
    // A floor square with at most one open neighbour can never matter for a box
    // and the player never needs to enter it. Changes are seen at once by the
    // squares visited later in the same sweep. Outside the grid counts as wall.
    const int w = lv.board_width, h = lv.board_height;
    int32_t* obstacle_map = lv.obstacle_map;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int s = 0; s < lv.cell_count; ++s) {
            if (obstacle_map[s] != MAP_FREE || lv.goal_map[s] != 0 || s == lv.player_square) continue;
            const int r = s / w, c = s % w;
            int open = 0;
            if (r > 0 && obstacle_map[s - w] != MAP_WALL) ++open;
            if (c < w - 1 && obstacle_map[s + 1] != MAP_WALL) ++open;
            if (r < h - 1 && obstacle_map[s + w] != MAP_WALL) ++open;
            if (c > 0 && obstacle_map[s - 1] != MAP_WALL) ++open;
            if (open <= 1) {
                obstacle_map[s] = MAP_WALL;
                changed = true;
            }
        }
    }
}

namespace {
// The reach searches' queue of the solve preparation.
analysis::ReachQueue preparation_queue;
}  // namespace

int prepare_level_tables(board::Level& lv) {
    dead_end_fill(lv);
    lv.stuck_region_flag = 0;
    const int analysis_result = analysis::analyse_level(lv, preparation_queue, lv.obstacle_map, lv.player_square);

    if (analysis_result == 1) {
        analysis::find_final_regions(lv);
    } else {
        lv.final_region_count = 0;
    }
    return analysis_result;
}

int prepare_level() {
    board::Level& lv = level();
    const int analysis_result = prepare_level_tables(lv);
    thread_b().set_up_level(lv);
    return analysis_result;
}

namespace {

// Named threads tell the two searches apart in a profile.
void* thread_a_entry(void*) {
    pthread_setname_np(pthread_self(), "boxsolver-a");
    thread_a_body();
    return nullptr;
}

void* thread_b_entry(void*) {
    pthread_setname_np(pthread_self(), "boxsolver-b");
    thread_b_body();
    return nullptr;
}

// An extra search's thread; its kind is the argument.
void* extra_entry(void* kind) {
    pthread_setname_np(pthread_self(), "boxsolver-x");
    run_extra(static_cast<int>(reinterpret_cast<intptr_t>(kind)));
    return nullptr;
}

// Each search thread's stack (thread A, thread B, then the extras), mapped
// once and handed to the thread of every level in turn (a level's threads are joined before the next level starts).
// A stack the system made afresh for every thread came back as new zero pages
// for every level, so each small level paid again for the pages its deep
// tests touch; these stay. The lowest page is a guard. Null until mapped, or
// when mapping failed (the thread then gets a stack of the system's own).
unsigned char* search_stacks[2 + EXTRA_KINDS] = {};

unsigned char* search_stack(int which) {
    if (search_stacks[which] == nullptr) {
        void* p = mmap(nullptr, SEARCH_STACK_SIZE, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        if (mprotect(p, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE) != 0) {
            munmap(p, SEARCH_STACK_SIZE);
            return nullptr;
        }
        search_stacks[which] = static_cast<unsigned char*>(p);
    }
    return search_stacks[which];
}

// Starts joinable search thread `which` (0 for A, 1 for B, 2 + kind for an
// extra) on its large stack; false when it could not start.
bool start_search_thread(pthread_t* thread, int which, void* (*entry)(void*), void* argument = nullptr) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    unsigned char* stack = search_stack(which);
    bool ok = (stack != nullptr ? pthread_attr_setstack(&attr, stack, SEARCH_STACK_SIZE)
                                : pthread_attr_setstacksize(&attr, SEARCH_STACK_SIZE)) == 0 &&
              pthread_create(thread, &attr, entry, argument) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}

// Every text is replayed on the level as parsed before it counts.
bool solution_accepted(const board::SolutionBuilder& text) {
    return text.solution_overflow == 0 && text.replay_check() == 1;
}

int64_t now_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int result_from_statuses(int a, int b) {
    if (a == STATUS_SOLVED || b == STATUS_SOLVED) return STATUS_SOLVED;
    if (b == STATUS_UNSOLVABLE) return STATUS_UNSOLVABLE;
    if (a == STATUS_TIME_UP || b == STATUS_TIME_UP) return STATUS_TIME_UP;
    return STATUS_NO_SOLUTION;
}

int solve_level() {
    const int64_t start_ms = now_milliseconds();
    run::stop_flag.store(0);
    elapsed_s = 0;
    thread_b().node_count = 0;
    thread_b().nodes_searched_b = 0;
    thread_b().store_filled = false;
    level_winner = 0;
    level_method_b = search_b::METHOD_NONE;
    level_nodes_a = 0;
    level_nodes_b = 0;
    level_nodes_extra = 0;
    level_solution = nullptr;

    if (parse_status != STATUS_OK) {
        level_result = parse_status;
        level_milliseconds = now_milliseconds() - start_ms;
        return level_result;
    }

    run::status_a.store(0);
    run::status_b.store(0);
    run::start_level_clock();
    const int64_t t = run::clock_seconds();
    run::deadline.store(t + run::time_limit_s);
    run::solve_start_time = t;

    const int analysis_result = prepare_level();
    level_method_b = thread_b().choose_method_b();

    // Every solution is replayed on the level as parsed, once more, before it counts.
    bool accepted = false;
    const search_a::ThreadA& a_thread = search_a::thread_a();
    if (level().starts_solved) {
        // Every box already stands on a goal: the empty solution is the answer.
        search_a::thread_a().take_level(level());
        level_solution = &a_thread.solution;
        level_result = STATUS_SOLVED;
        accepted = solution_accepted(a_thread.solution);
    } else if (analysis_result != 1) {
        // The tables the searches would read are incomplete: the start position is dead.
        level_result = STATUS_UNSOLVABLE;
    } else {
        pthread_t thread_a{}, thread_b{};
        pthread_t extra_threads[EXTRA_KINDS] = {};
        bool extra_joinable[EXTRA_KINDS] = {};  // a thread of that extra to be joined
        extras_begin_level();
        run::status_a.store(STATUS_OK);
        const bool a_started = start_search_thread(&thread_a, 0, thread_a_entry);
        if (!a_started) run::status_a.store(STATUS_NO_SOLUTION);
        run::status_b.store(STATUS_OK);
        const bool b_started = start_search_thread(&thread_b, 1, thread_b_entry);
        if (!b_started) run::status_b.store(STATUS_NO_SOLUTION);

        int a, b;
        for (;;) {
            const uint64_t epoch = run::status_epoch();
            a = run::status_a.load(std::memory_order_acquire);
            b = run::status_b.load(std::memory_order_acquire);
            int running = (a == STATUS_OK) + (b == STATUS_OK);
            bool solved = a == STATUS_SOLVED || b == STATUS_SOLVED;
            for (const ExtraSlot& slot : extra_slots) {
                const ExtraState state = slot.state.load(std::memory_order_acquire);
                running += state == ExtraState::Running;
                solved = solved || state == ExtraState::Solved;
            }
            if (solved) run::stop_flag.store(2);
            if (run::clock_seconds() >= run::deadline.load()) run::stop_flag.store(2);
            // A core left idle takes the next extra search, unless the level
            // is over: solved, out of time, or proved unsolvable.
            while (run::stop_flag.load() == 0 && b != STATUS_UNSOLVABLE && running < extra_settings.threads) {
                const int kind = next_extra_to_start();
                if (kind < 0) break;
                ExtraSlot& slot = extra_slots[kind];
                // Search C again after its turn: its first run has ended.
                if (extra_joinable[kind]) pthread_join(extra_threads[kind], nullptr);
                extra_joinable[kind] = false;
                slot.started = true;
                slot.state.store(ExtraState::Running);
                if (start_search_thread(&extra_threads[kind], 2 + kind, extra_entry,
                                        reinterpret_cast<void*>(static_cast<intptr_t>(kind)))) {
                    extra_joinable[kind] = true;
                    ++running;
                } else {
                    // Counted as started, so that it is not tried again on this level.
                    slot.state.store(ExtraState::Ended);
                }
            }
            if (running == 0) break;
            run::wait_status_change(epoch, 100);
        }
        if (a_started) pthread_join(thread_a, nullptr);
        if (b_started) pthread_join(thread_b, nullptr);
        for (int kind = 0; kind < EXTRA_KINDS; ++kind)
            if (extra_joinable[kind]) pthread_join(extra_threads[kind], nullptr);
        extras_collect();
        level_nodes_b = driver::thread_b().nodes_searched_b;
        const search_a::IncrementalSolve& solve = search_a::incremental();
        level_nodes_a = solve.forward_nodes_total + solve.placement_nodes_total;
        for (const ExtraSlot& slot : extra_slots) level_nodes_extra += slot.nodes;

        // Candidates in order of precedence: thread A, thread B, then the
        // extras in their order. The first whose text replays wins, so that
        // a sound solution can stand in for a faulty one.
        level_result = result_from_statuses(a, b);
        // Both threads may have ended on their own ("no solution found")
        // while an extra searched on to the limit: the level ran to its limit.
        if (level_result == STATUS_NO_SOLUTION)
            for (const ExtraSlot& slot : extra_slots)
                if (slot.state.load() == ExtraState::TimeUp) level_result = STATUS_TIME_UP;
        struct Candidate {
            bool solved;
            char winner;
            const board::SolutionBuilder* text;
        };
        Candidate candidates[2 + EXTRA_KINDS] = {
            {a == STATUS_SOLVED, 'a', &a_thread.solution},
            {b == STATUS_SOLVED, 'b', &driver::thread_b().solution},
        };
        for (int kind = 0; kind < EXTRA_KINDS; ++kind) {
            const ExtraSlot& slot = extra_slots[kind];
            candidates[2 + kind] = {slot.state.load() == ExtraState::Solved,
                                    extra_winner_letter(static_cast<ExtraKind>(kind)), slot.text};
        }
        for (const Candidate& c : candidates) {
            if (!c.solved || c.text == nullptr) continue;
            level_result = STATUS_SOLVED;
            level_winner = c.winner;
            level_solution = c.text;
            accepted = solution_accepted(*c.text);
            if (accepted) break;
        }
        extras_end_level();
    }

    run::stop_flag.store(0);
    elapsed_s = run::clock_seconds() - run::solve_start_time;
    if (level_result == STATUS_SOLVED && !accepted) {
        level_result = STATUS_REPLAY_FAILED;
        level_winner = 0;
        level_solution = nullptr;
    }
    level_milliseconds = now_milliseconds() - start_ms;
    return level_result;
}

}  // namespace driver

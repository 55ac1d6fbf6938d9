// boxsolver::solve: one level from its text, through the same driver run that
// the program gives every level of a file.

#include <cstring>
#include <mutex>

#include "api/call_lock.h"
#include "board/solution.h"
#include "board/status.h"
#include "boxsolver/solve.h"
#include "driver/extra_searches.h"
#include "driver/level_file.h"
#include "driver/orchestration.h"
#include "driver/program_help.h"
#include "run/control.h"

namespace api {

std::mutex& call_lock() {
    static std::mutex lock;
    return lock;
}

CallArenas::CallArenas(bool wanted) {
    if (!wanted) return;
    mapped_here_ = run::arena_ready != 1;
    ready_ = run::allocate_arenas() == 1;
    mapped_here_ = mapped_here_ && ready_;
}

CallArenas::~CallArenas() {
    if (mapped_here_) run::free_arenas();
}

}  // namespace api

namespace boxsolver {

namespace {

// The program's default when -time is missing or reads as 0.
constexpr int DEFAULT_TIME_LIMIT_S = 600;

Winner winner_of(char thread) {
    if (thread == 'a') return Winner::thread_a;
    if (thread == 'b') return Winner::thread_b;
    if (thread == driver::extra_winner_letter(driver::ExtraKind::SearchC)) return Winner::search_c_extra;
    if (thread == driver::extra_winner_letter(driver::ExtraKind::Fallback)) return Winner::fallback_extra;
    if (thread == driver::extra_winner_letter(driver::ExtraKind::Continuation)) return Winner::continuation_extra;
    if (thread == driver::extra_winner_letter(driver::ExtraKind::TurnedA)) return Winner::turned_a_extra;
    return Winner::none;
}

// The driver's results of the level just solved.
Result read_level_result() {
    Result result;
    result.outcome = static_cast<Outcome>(driver::level_result);
    result.winner = winner_of(driver::level_winner);
    result.nodes_a = driver::level_nodes_a;
    result.nodes_b = driver::level_nodes_b;
    result.nodes_extra = driver::level_nodes_extra;
    result.milliseconds = driver::level_milliseconds;
    if (result.outcome == Outcome::solved && driver::level_solution != nullptr) {
        const board::SolutionBuilder& text = *driver::level_solution;
        Solution& solution = result.solution;
        solution.moves.assign(text.solution_text, size_t(text.solution_length));
        solution.move_count = text.solution_length;
        solution.push_count = text.push_count();
    }
    return result;
}

}  // namespace

Result solve(std::string_view level_text, const Options& options) {
    const std::lock_guard<std::mutex> hold(api::call_lock());
    driver::load_input_text(level_text.data(), level_text.size());
    if (!driver::open_first_level()) return Result();

    // A level refused by the parser never reaches the searches: their arenas
    // are reserved only for a level they may run on.
    const bool searches = driver::parse_status == board::STATUS_OK;
    const api::CallArenas arenas(searches);
    if (searches && !arenas.ready()) {
        Result result;
        result.outcome = Outcome::out_of_memory;
        return result;
    }
    const int32_t callers_limit = run::time_limit_s;
    run::time_limit_s =
        options.time_limit_seconds > 0 ? options.time_limit_seconds : DEFAULT_TIME_LIMIT_S;
    driver::ExtraSettings extras;
    extras.enabled = options.extra_searches;
    extras.threads = options.threads > 0 ? options.threads : driver::default_threads();
    extras.memory_mb = driver::default_memory_mb();
    driver::extra_settings = extras;
    driver::solve_level();
    Result result = read_level_result();
    driver::extra_settings = driver::ExtraSettings();
    // The extras' memory goes back at the end of the call that used it.
    if (options.extra_searches) driver::release_extras();
    run::time_limit_s = callers_limit;
    return result;
}

const char* outcome_name(Outcome outcome) {
    switch (outcome) {
        case Outcome::no_level: return "no level";
        case Outcome::too_large: return "too large";
        case Outcome::too_many_boxes: return "too many boxes";
        case Outcome::invalid: return "invalid";
        case Outcome::unsolvable: return "unsolvable";
        case Outcome::solved: return "solved";
        case Outcome::no_solution_found: return "no solution found";
        case Outcome::time_limit: return "time limit";
        case Outcome::replay_failed: return "replay failed";
        case Outcome::out_of_memory: return "out of memory";
    }
    return "unknown";
}

const char* version() { return driver::BOXSOLVER_VERSION; }

}  // namespace boxsolver

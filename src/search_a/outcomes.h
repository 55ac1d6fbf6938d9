#pragma once
// What thread A's searches tell their callers, one type per layer. The
// numbers are the status codes that the bench tool, the inspect tool and the
// statistics print, so a result reads there as it always has; a companion
// win met inside another search has a name of its own and prints as the
// solve it is.

#include <cstdint>

namespace search_a {

// A step, start or insert of one of the two-sided searches (the companion
// and the fallback).
enum class BidirResult : int32_t {
    Exhausted = 0,  // a side's open list ran empty (or, for an insert, nothing new)
    GoOn = 1,       // stored, known, or a step done
    Met = 8,        // the two sides met: the level is solved
    Full = 9,       // the node table is full (or the fallback's sides ran dry)
    Stopped = 10,   // the stop word or the deadline (the fallback's own polls)
};

// The fallback search.
enum class FallbackResult : int32_t {
    Solved = 8,   // the solution text holds the moves
    Failed = 9,   // a side's open list ran empty (unsolvable_flag is set) or the table is full
    Stopped = 10, // the stop word or the deadline
};

// The placement search and its stores.
enum class PlacementResult : int32_t {
    Exhausted = 0,        // the open list ran empty, or a strict run gave no target
    GoOn = 1,             // a store: stored or already known
    PlanFound = 8,        // the goal test passed (the search: a plan was made)
    Limit = 9,            // the node limit, or a chain longer than the step list
    Stopped = 10,         // the stop word or the deadline
    CompanionSolved = 11, // a companion step between two nodes solved the level
};

// The inner check and its stores.
enum class CheckResult : int32_t {
    Exhausted = 0,        // the open list ran empty
    GoOn = 1,             // a store: stored or already known
    Reached = 8,          // every box can reach a goal or be freed
    Limit = 9,            // the check's node limit
    Stopped = 10,         // the stop word or the deadline
    CompanionSolved = 11, // a companion step between two nodes solved the level
};

// A target commit.
enum class CommitResult : int32_t {
    Refused = 0,          // the box may not stay: the forward search goes on
    Accepted = 1,         // the box stays (the level may now be solved)
    GaveUp = 9,           // too many refusals, or the re-plan gave up
    Stopped = 10,         // the stop word or the deadline
    CompanionSolved = 11, // the companion solved the level meanwhile
};

// The forward search, its passes and its box expansions.
enum class ForwardResult : int32_t {
    Exhausted = 0,        // open list empty, a restart kept nothing, or a repetition
    GoOn = 1,             // an expansion stored its moves
    BudgetUsed = 2,       // the node budget ran out (in the last restart)
    Committed = 8,        // a target was committed and the path recorded
    GaveUp = 9,           // a commit gave up
    Stopped = 10,         // the stop word or the deadline
    CompanionSolved = 11, // the companion solved the level meanwhile
};

// The incremental solve.
enum class SolveResult : int32_t {
    Unsolvable = -1,  // the analysis proved the start position dead
    GivenUp = 0,      // open list empty, repetition, or an unsolvable reduced level
    BudgetUsed = 2,   // the forward search's budget ran out in every restart
    Solved = 8,       // the solution text is built (by the cycles or the companion)
    Failed = 9,       // the placement node limit, or too many refused commits
    Stopped = 10,     // the stop word or the deadline
};

// The codes the results print as: a companion win met inside another search
// prints as the solve it is, and the proof of a dead start as the analysis' 0.
constexpr int status_code(PlacementResult r) {
    return r == PlacementResult::CompanionSolved ? 8 : static_cast<int>(r);
}
constexpr int status_code(SolveResult r) {
    return r == SolveResult::Unsolvable ? 0 : static_cast<int>(r);
}
constexpr int status_code(BidirResult r) {
    return static_cast<int>(r);
}
constexpr int status_code(FallbackResult r) {
    return static_cast<int>(r);
}

}  // namespace search_a

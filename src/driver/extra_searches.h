#pragma once
// Searches beyond the two threads ("extras"). Thread A and thread B run on
// every level exactly as they always have; an extra only takes a core that
// they leave idle: a core beyond the two they use, or the core of a thread
// that ended without a solution, refused the level or filled its store. The
// driver's watch loop starts them as cores fall idle, in a fixed order, each
// at most once per level, and joins them with the two threads. The first
// solution that replays wins, as between the two threads.

#include <atomic>
#include <cstdint>
#include <memory>

#include "board/board.h"
#include "board/solution.h"

namespace driver {

// Stack of every search thread: the searches recurse in the freeze tests and
// keep board-sized tables on their stacks.
constexpr size_t SEARCH_STACK_SIZE = size_t{64} << 20;

// The extra searches in the order they are started. The continuation of
// thread B: when thread B's bidirectional search ended with its store full,
// it goes on in thread B's own object, the store grown in place to three times
// the nodes (the nodes point at each other, so they stay where they are); a
// restart in a store of its own would first repeat thread B's whole search.
// It can start only on the core thread B left, and takes it after a turn of
// search C (SEARCH_C_TURN_S): search C solves the levels it solves mostly
// within a few seconds or not at all, the continuation needs tens of seconds;
// in the time left after the turn, search C solved none that the
// continuation did not (at -time 60: hard-50 31 by search C's turn, classic
// 29 by the continuation after it). After the continuation search C may
// start again, from the start.
// Search C, a forward best-first search over pushes with an assignment
// bound: it fails where the two threads fail least alike. Then the fallback
// search of thread A on an object and arena of its own: alone it solves
// levels that thread A, which reaches it only after its other methods, never
// gets to.
// Then thread A on the level turned (board::parse_turned_level: mirrored,
// its rows and columns swapped), one kind a turn, each on an object and an
// arena of its own: the same search of the same puzzle, its ties broken in
// other directions, takes other ways and solves levels it misses as the
// level stands (alone at 10 s: hard-50 38 turned 4 in 2.3 s, 39 turned 1 in
// 5.5 s, classic-90 52 turned 3 in 8.1 s, 89 turned 3 in 3.2 s, levels no
// search solves as they stand). TURNED_A_ORDER is the order they start in:
// first the turns that solved the most of those levels.
enum class ExtraKind : int32_t { Continuation = 0, SearchC = 1, Fallback = 2, TurnedA = 3 };
constexpr int TURNED_A_EXTRAS = 7;
constexpr int32_t TURNED_A_ORDER[TURNED_A_EXTRAS] = {4, 3, 1, 2, 7, 6, 5};
constexpr int EXTRA_KINDS = 3 + TURNED_A_EXTRAS;
// Extra kind k from TurnedA on is thread A on the level turned TURNED_A_ORDER[k - TurnedA].
constexpr int turned_a_kind(int i) { return static_cast<int>(ExtraKind::TurnedA) + i; }

// The letter of the CSV's winner column for a level that extra won (every
// turned thread A writes 't').
char extra_winner_letter(ExtraKind kind);

// What an extra is doing on the current level. Written by its thread (Solved,
// Ended or TimeUp, each a release followed by run::notify_status_changed) and
// by the driver (Idle, Running before the thread starts). TimeUp: it was still
// searching when the level's limit came, so the level ran to its limit even
// where both threads had ended on their own before it.
// TurnOver: its turn ended (search C or a turned thread A before the
// continuation); it may start again once the continuation has started.
enum class ExtraState : int32_t { Idle, Running, Solved, Ended, TimeUp, TurnOver };

// Seconds of search C's turn on the core of a thread B whose store filled,
// and then of the first turned thread A's, before the continuation takes
// that core. Search C's 3 s: at -time 60 the levels it solved in its turn
// (hard-50 31 and 46) took it 0.6 and 1.3 s there (0.56 and 1.2 s alone).
// The turned thread A's 5 s: alone it solves classic-90 89 in 4.0 s, where
// thread B's store fills at 13 s; the continuation, which solved classic-90
// 29 at 53.1 s of a 60 s limit after a 5 s turn, comes 3 s later than then.
constexpr int32_t SEARCH_C_TURN_S = 3;
constexpr int32_t TURNED_A_TURN_S = 5;

// How the run may use the machine beyond the two threads. The program sets
// it from its keys; a library call and the tools leave the extras off, so
// that they run exactly the two threads.
struct ExtraSettings {
    bool enabled = false;     // off: thread A and thread B alone
    int32_t threads = 2;      // searches that may run at once (cores the run may keep busy)
    int64_t memory_mb = 0;    // ceiling of what all searches may map, in MiB; 0: none
    int32_t search_c_turn_s = SEARCH_C_TURN_S;  // search C's turn before the continuation; 0: none
    int32_t turned_a_turn_s = TURNED_A_TURN_S;  // the first turned thread A's turn after it; 0: none
};
extern ExtraSettings extra_settings;

// The default of -threads: the cores this process may run on (its CPU
// affinity, not the machine's count), at least 2 (the two threads).
int32_t default_threads();
// The default of -memory: three quarters of the machine's memory, in MiB.
int64_t default_memory_mb();

// One extra search: its object (made on first use and kept from level to
// level, like the two threads' objects) and its state on the current level.
struct ExtraSlot {
    std::atomic<ExtraState> state{ExtraState::Idle};  // see ExtraState
    bool started = false;      // started on the current level (its thread to be joined)
    int64_t turn_end = INT64_MAX;  // run::clock_seconds() at which its present run gives its core back
    int64_t nodes = 0;         // nodes it stored on the current level, read after the join
    const board::SolutionBuilder* text = nullptr;  // its text once Solved, after the join
};
extern ExtraSlot extra_slots[EXTRA_KINDS];

// Sets every slot Idle for a new level.
void extras_begin_level();
// The extras that may start now, in order: not yet started on this level
// (or search C after its turn), enabled, and within the memory ceiling (the
// object and its memory made here, on first use); the slot's turn_end set.
// -1 when none.
int next_extra_to_start();
// The body of extra `kind` on its thread: searches the driver's level, then
// Solved or Ended into its slot and the driver notified.
void run_extra(int kind);
// After the join: nodes and text of every started slot.
void extras_collect();
// After the level's result is taken: thread B's store back to its own size
// and the room it grew into given back, when the continuation grew it.
void extras_end_level();
// Gives back the extras' objects and memory (the run's end, or a library call's).
void release_extras();

}  // namespace driver

#pragma once
// The forward macro-push search of the incremental solve: breadth-first over
// whole positions, one macro move (one box pushed any number of times while
// the others stand) per step, until a box reaches a target of the plan in a
// way the target commit accepts. When its node budget runs out it keeps only
// the branches of the least explored boxes and goes on.

#include <cstdint>

#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t MAX_RESTARTS = 40;
// Queue of one box's pushes in expand_box; pushes past it are not generated.
constexpr int32_t EXPAND_QUEUE_SIZE = 10000;

// Pair limit of the third restart pick: 1,100 for levels of at most 20 boxes, else 1,500.
int32_t prune_pair_limit();

// Committed a target was committed and the path recorded, Exhausted open list
// empty / restart kept nothing / repetition, BudgetUsed in the last restart,
// GaveUp a commit gave up, Stopped, or CompanionSolved.
ForwardResult forward_search();
// One expansion loop over the open list, with the results above.
ForwardResult forward_pass();
// Generates every macro move of box i from the node at hand with the player's
// region containing p: GoOn all stored, Committed a target was committed, or
// what the commit answered (GaveUp, Stopped, CompanionSolved).
ForwardResult expand_box(int i, int p);

// The restart of a search whose budget ran out: keeps the open nodes whose
// moved box is one of the two or three least explored boxes that still have
// open nodes, with their ancestors, and frees every other slot. 0 when nothing
// is kept, else 1.
int forward_restart();
// Entries of the last expand_box's push queue (the box's own square included).
int32_t expand_queue_length();

// Counters for statistics and the bench tool: nodes stored and targets
// committed since the counters were last cleared.
extern int64_t forward_nodes_total;
extern int64_t commits_total;

}  // namespace search_a

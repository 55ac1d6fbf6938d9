#pragma once
// The forward macro-push search of the incremental solve: breadth-first over
// whole positions, one macro move (one box pushed any number of times while
// the others stand) per step, until a box reaches a target of the plan in a
// way the target commit accepts. When its node budget runs out it keeps only
// the branches of the least explored boxes and goes on.

#include <cstdint>

namespace search_a {

constexpr int32_t MAX_RESTARTS = 40;
// Queue of one box's pushes in expand_box; pushes past it are not generated.
constexpr int32_t EXPAND_QUEUE_SIZE = 10000;

// Pair limit of the third restart pick: 1,100 for levels of at most 20 boxes, else 1,500.
int32_t prune_pair_limit();

// 8 a target was committed and the path recorded (or the companion solved the
// level), 0 open list empty / restart kept nothing / repetition, 2 budget used
// up in the last restart, 9 a commit gave up, 10 stop flag or deadline.
int forward_search();
// One expansion loop over the open list: 8, 0, 2, 9 or 10 as above.
int forward_pass();
// Generates every macro move of box i from the node at hand with the player's
// region containing p: 1 all stored, 8 a target was committed, 9 or 10 from the commit.
int expand_box(int i, int p);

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

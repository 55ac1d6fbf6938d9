#pragma once
// Thread B's bidirectional search: pushes forward from the start position and
// pulls backward from the solved positions, both sides storing their states in
// the one node table, until a state reached by one side is met by the other.
// Its tables and steps are members of the thread-B object (thread_b.h); here
// are its constants.

#include <cstdint>

namespace search_b {

constexpr int32_t OCCUPIED_VISIT_WEIGHT = 90000;
constexpr int32_t PHASE_SWITCH_NODES = 1970000;
constexpr int32_t BACKWARD_SCORE_CAP = 53;

}  // namespace search_b

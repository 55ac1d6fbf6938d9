#pragma once
// Target commit and re-planning: decides whether a box that the forward search
// brought onto a target may stay there, and plans the next cycle when it may.

#include <cstdint>

#include "search_a/outcomes.h"

namespace search_a {

constexpr int32_t MAX_COMMIT_FAILURES = 50;            // plan kinds 0 and 2
constexpr int32_t MAX_COMMIT_FAILURES_KIND1 = 900000;  // plan kind 1






}  // namespace search_a

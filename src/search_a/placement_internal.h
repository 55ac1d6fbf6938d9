#pragma once
// A helper that the placement search, the plan extraction and the inner check
// share; the others that work on the placement search's state are members of
// IncrementalSolve.

#include <cstdint>

#include "analysis/region_fill.h"
#include "board/board.h"

namespace search_a {

// Row of a 64-column matrix from a start-box set of n boxes (column j = bit n-1-j).
void unpack_set(int32_t* row, uint64_t set, int n);

}  // namespace search_a

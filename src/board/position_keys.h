#pragma once
// Position hashing shared by the searches that key a position by its box
// squares: a stable 32-bit mix and a table of one key per square, so that a
// position's key is a wrapping sum that one push changes by two table reads.
// Each search draws its own table from a seed of its own.

#include <array>
#include <cstdint>

#include "board/board.h"

namespace board {

// A stable 32-bit mix (the finaliser of a well-known hash).
constexpr uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// One key per square, fixed at compile time by `seed`.
constexpr std::array<uint32_t, MAX_CELLS> make_square_keys(uint32_t seed) {
    std::array<uint32_t, MAX_CELLS> keys{};
    for (int s = 0; s < MAX_CELLS; ++s) keys[s] = mix32(static_cast<uint32_t>(s) * 0x9e3779b9u + seed);
    return keys;
}

}  // namespace board

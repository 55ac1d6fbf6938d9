// Solves one small level through the installed library and checks what it
// hands back: a box in a corridor, two squares from its goal. The corridor
// leaves one way to solve it: every solution pushes the box right twice.

#include <boxsolver/solve.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

int main() {
    const char* level = "#######\n#@ $ .#\n#######\n";
    boxsolver::Options options;
    options.time_limit_seconds = 10;
    const boxsolver::Result r = boxsolver::solve(level, options);
    if (r.outcome != boxsolver::Outcome::solved) {
        std::fprintf(stderr, "consumer: the level ended as %s\n", boxsolver::outcome_name(r.outcome));
        return 1;
    }
    const std::string& moves = r.solution.moves;
    if (r.solution.push_count != 2 || moves.find_first_not_of("lrR") != std::string::npos ||
        r.solution.move_count != static_cast<int64_t>(moves.size())) {
        std::fprintf(stderr, "consumer: unexpected solution %s (%lld moves, %lld pushes)\n",
                     moves.c_str(), static_cast<long long>(r.solution.move_count),
                     static_cast<long long>(r.solution.push_count));
        return 1;
    }
    if (std::strcmp(boxsolver::version(), PACKAGE_VERSION) != 0) {
        std::fprintf(stderr, "consumer: library version %s, package version %s\n",
                     boxsolver::version(), PACKAGE_VERSION);
        return 1;
    }
    std::printf("consumer: solved with %s, boxsolver %s\n", moves.c_str(), boxsolver::version());
    return 0;
}

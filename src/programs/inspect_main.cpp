// boxsolver-inspect LEVELS [N]: what the parser and the static analysis made
// of level N or of every level.

#include "boxsolver/solve.h"

int main(int argc, char** argv) { return boxsolver::run_inspect_program(argc, argv); }

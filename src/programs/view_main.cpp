// boxsolver-view REPORT [-o PAGE.html] [-stats CSV]: one self-contained page
// that lists a report's levels and plays their solutions.

#include "boxsolver/solve.h"

int main(int argc, char** argv) { return boxsolver::run_view_program(argc, argv); }

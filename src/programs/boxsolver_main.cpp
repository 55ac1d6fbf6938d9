// boxsolver -in LEVELS -out REPORT [-time SECONDS] [-stats CSV]: solves every
// level of a file and writes the report.

#include "boxsolver/solve.h"

int main(int argc, char** argv) { return boxsolver::run_solver_program(argc, argv); }

#include "driver/program.h"

int main(int argc, char** argv) { return driver::run_program(argc, argv); }

#include "driver/inspect.h"

int main(int argc, char** argv) { return driver::run_inspect(argc, argv); }

#pragma once
// Help and version for every program of the project: -h or --help prints the
// usage line and one line per key on standard output, --version the version
// line; both end the program with exit code 0.

namespace driver {

constexpr const char* BOXSOLVER_VERSION = "0.1.0";
constexpr const char* BOXSOLVER_RELEASE_MONTH = "December 2026";

constexpr int HELP_NONE = 0;
constexpr int HELP_USAGE = 1;
constexpr int HELP_VERSION = 2;

// What a program prints for -h: its usage line and one line per key or
// operand (what it does, its default), the list ended by a null pointer.
struct ProgramHelp {
    const char* name;
    const char* usage;
    const char* const* key_lines;
};

// Looks for -h, --help or --version standing where a key may stand: an
// argument that is the value of one of `value_keys` (a null-ended list) is a
// value, whatever its text, so `-in --help` still names a file.
int help_request(int argc, char** argv, const char* const* value_keys);
// Prints the help or the version line for a request on standard output.
// Returns the program's exit code: 0, or 1 when standard output fails.
int print_help(int request, const ProgramHelp& help);

}  // namespace driver

#!/usr/bin/env bash
# Runs the bench tool and compares its last line ("Nodes searched: N") with the
# signature kept in the repository. Exit 1 on any difference: a change of the
# search that moves a node count must say so and update the signature.
# Usage: bench/check_signature.sh [TOOL] [SIGNATURE]
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${1:-build/release/bench/boxsolver-bench}
signature=${2:-bench/signature.txt}
# The tool is built in the bench subdirectory of a build tree.
if [ ! -x "$tool" ] && [ -x "$(dirname "$tool")/bench/$(basename "$tool")" ]; then
    tool="$(dirname "$tool")/bench/$(basename "$tool")"
fi
if [ ! -x "$tool" ]; then
    echo "bench signature: tool $tool not found" >&2
    exit 1
fi

expected=$(tail -n 1 "$signature")
actual=$("$tool" | tail -n 1)
if [ "$actual" != "$expected" ]; then
    echo "bench signature differs: expected '$expected', got '$actual'" >&2
    exit 1
fi
echo "bench signature: $actual"

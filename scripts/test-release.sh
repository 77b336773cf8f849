#!/usr/bin/env bash
# Sets up a fresh machine, builds the optimised executable users run (build/release, mimalloc as its
# allocator) and runs the checks that need only the executable: every end-to-end case and the
# process checks, the memory settings a user's shell may hold among them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
ctest --preset release "$@"

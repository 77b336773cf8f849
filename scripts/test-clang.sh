#!/usr/bin/env bash
# Sets up Clang 19, builds with it (sanitizers, and the fuzz targets in the same build), runs every
# test, then each fuzz target for a short while (JELVI_FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --clang
cmake --preset clang-test
cmake --build --preset clang-test
ctest --preset clang-test "$@"
bash fuzz/run.sh build/clang-test "${JELVI_FUZZ_SECONDS:-60}"

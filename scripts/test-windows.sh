#!/usr/bin/env bash
# Sets up the MinGW-w64 cross compiler and Wine, builds jelvi-compile.exe for 64-bit Windows
# (optimised, static runtime) with its tests, and runs every test under Wine. The program is
# build/windows/cli/jelvi-cli/jelvi-compile.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --windows
cmake --preset windows
cmake --build --preset windows
# A fresh Wine prefix takes a while to set up: once here, not in the first tests that run at once.
build/windows/wine-run wineboot --init >/dev/null 2>&1 || true
status=0
ctest --preset windows "$@" || status=$?
# Wine's server lingers a few seconds after the last program; end ours now.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
WINEPREFIX="$PWD/build/windows/wine-prefix" "$wineserver" -k 2>/dev/null || true
exit $status

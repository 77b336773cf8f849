#!/usr/bin/env bash
# Sets up the MinGW-w64 cross compiler and Wine, builds jelvi-compile.exe for 64-bit Windows
# (optimised, static runtime) with its tests, and runs every test under Wine. The program is
# build/windows/cli/jelvi-cli/jelvi-compile.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --windows
cmake --preset windows
cmake --build --preset windows
# One Wine server serves every test, and stays up until the end: a server left to end itself when
# its last program is gone can go down just as the next program connects, and that program then
# fails with "wine client error ... Connection reset by peer" instead of running.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX="$PWD/build/windows/wine-prefix"
stop_wineserver() { "$wineserver" -k 2>/dev/null || true; }
mkdir -p "$WINEPREFIX"
stop_wineserver
trap stop_wineserver EXIT
"$wineserver" -p
# A fresh Wine prefix takes a while to set up: once here, not in the first tests that run at once.
build/windows/wine-run wineboot --init >/dev/null 2>&1 || true
ctest --preset windows "$@"

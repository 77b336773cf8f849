#!/usr/bin/env bash
# Sets up a fresh machine, builds the optimised compiler and compiles the bundled example project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/cli/jelvi-cli/jelvi-compile "${@:-examples/support-desk/src/main.jv}"

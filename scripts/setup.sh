#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test jelvi-compile. Safe to run again.
# With --clang (or JELVI_CLANG=1) it also installs Clang 19 and its libFuzzer, for the clang-test
# build and the fuzz targets. With --windows (or JELVI_WINDOWS=1) it also installs the MinGW-w64
# cross compiler (POSIX threads), Wine and GoogleTest's sources, for the windows build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev nlohmann-json3-dev libmimalloc-dev)
clang="${JELVI_CLANG:-0}"
windows="${JELVI_WINDOWS:-0}"
for option in "$@"; do
  case "$option" in
    --clang) clang=1 ;;
    --windows) windows=1 ;;
    *) echo "setup.sh: unknown option $option (known: --clang, --windows)" >&2; exit 2 ;;
  esac
done
if [ "$clang" = "1" ]; then
  packages+=(clang-19 libclang-rt-19-dev)
fi
if [ "$windows" = "1" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 googletest)
fi
# The machine image ships Node.js with its own npm; Debian's npm package conflicts with it.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tree-sitter runtime C library comes from the npm package pinned in package-lock.json.
# Install scripts are skipped: only its C sources are used, compiled by our own build.
if [ ! -f node_modules/tree-sitter/vendor/tree-sitter/lib/src/lib.c ] \
   || ! cmp -s package-lock.json node_modules/.package-lock.json.stamp; then
  npm ci --ignore-scripts --no-audit --no-fund
  cp package-lock.json node_modules/.package-lock.json.stamp
fi

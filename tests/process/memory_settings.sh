#!/usr/bin/env bash
# Process-level checks of the settings a user's shell may hold for memory: an unlimited stack (the
# kernel then lays the address space out the old way), a limit on the address space, and the
# environment variables of the allocator. Each compile of a project well above any size the
# executable tunes itself for must print the same bytes as without the setting; where memory truly
# runs out, it says so. Also a source of over 512 MiB that is not UTF-8, read whole before it is
# refused. Usage: memory_settings.sh COMPILER (an executable that runs natively, not a sanitizer
# build: the sanitizers reserve more address space than any limit here).
set -u
compiler=$1
here=$(cd "$(dirname "$0")" && pwd)
project="$here/../e2e/cases/project_above_64_kib/src/main.jv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $1"; shift
  for file in "$@"; do echo "--- $file:"; head -c 2000 "$file"; echo; done
  failures=$((failures + 1))
}

# Runs the compiler under a shell setting. Usage: run NAME SETTING ARGS...; leaves $work/NAME.out,
# .err and .exit.
run() {
  local name=$1 setting=$2
  shift 2
  (eval "$setting" && exec timeout 120 "$compiler" "$@") >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.exit"
}

# Same exit code and standard output as the run without any setting.
expect_same() {  # name reference
  if [ "$(cat "$work/$1.exit")" != "$(cat "$work/$2.exit")" ] || ! cmp -s "$work/$1.out" "$work/$2.out"; then
    fail "$1: exit $(cat "$work/$1.exit") (want $(cat "$work/$2.exit")), or other output than without it" \
      "$work/$1.err"
  else
    echo "ok   $1"
  fi
}

expect_exit() {  # name code stderr-pattern
  if [ "$(cat "$work/$1.exit")" != "$2" ] || ! grep -q -- "$3" "$work/$1.err"; then
    fail "$1: exit $(cat "$work/$1.exit") (want $2; standard error to match \"$3\")" "$work/$1.err"
  else
    echo "ok   $1"
  fi
}

# The project, in both modes.
for mode in text json; do
  flag=()
  [ "$mode" = json ] && flag=(--json)
  run "$mode" ":" "${flag[@]}" "$project"
  if [ "$(cat "$work/$mode.exit")" != 0 ] || [ ! -s "$work/$mode.out" ]; then
    fail "$mode: the project does not compile without any setting" "$work/$mode.err"
    continue
  fi
  while IFS='|' read -r name setting; do
    run "$mode-$name" "$setting" "${flag[@]}" "$project"
    expect_same "$mode-$name" "$mode"
  done <<'SETTINGS'
stack-unlimited|ulimit -s unlimited
reserve-2gib|export MIMALLOC_RESERVE_OS_MEMORY=2GiB
reserve-4gib|export MIMALLOC_RESERVE_OS_MEMORY=4GiB
reserve-and-stack-unlimited|ulimit -s unlimited; export MIMALLOC_RESERVE_OS_MEMORY=2GiB
large-pages|export MIMALLOC_LARGE_OS_PAGES=1
no-eager-commit|export MIMALLOC_EAGER_COMMIT=0 MIMALLOC_ALLOW_DECOMMIT=1
verbose-with-statistics|export MIMALLOC_VERBOSE=1 MIMALLOC_SHOW_STATS=1
address-space-512-mib|ulimit -v 524288
SETTINGS
done

# The entry on standard input under the old layout.
(ulimit -s unlimited && exec timeout 120 "$compiler" --stdin "$project") <"$project" >"$work/stdin-stack.out" \
  2>"$work/stdin-stack.err"
echo $? >"$work/stdin-stack.exit"
(exec timeout 120 "$compiler" --stdin "$project") <"$project" >"$work/stdin.out" 2>"$work/stdin.err"
echo $? >"$work/stdin.exit"
expect_same stdin-stack stdin

# A module of 10 MB: it compiles within an address space of 512 MiB, and where the space is far
# too small, the compile ends with one clear line.
node -e "import(process.argv[1]).then((m) => m.writeLargeModule(process.argv[2], 10))" \
  "$here/../../benchmarks/compile_speed_projects.mjs" "$work/large"
run large ":" "$work/large/large.jv"
run large-512-mib "ulimit -v 524288" "$work/large/large.jv"
expect_same large-512-mib large
[ "$(cat "$work/large.exit")" = 0 ] || fail "large: the 10 MB module does not compile" "$work/large.err"
for kib in 40000 150000; do
  run "large-$kib-kib" "ulimit -v $kib" "$work/large/large.jv"
  expect_exit "large-$kib-kib" 101 "^jelvi-compile: out of memory$"
done

# 560 MB of 0xFF bytes: read whole, then refused as any text that is not UTF-8.
head -c 560M /dev/zero | tr '\0' '\377' >"$work/invalid.jv"
run invalid-560-mb ":" "$work/invalid.jv"
expect_exit invalid-560-mb 2 "^error: cannot read .*invalid.jv: stream did not contain valid UTF-8$"
rm -f "$work/invalid.jv"

exit $failures

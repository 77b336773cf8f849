#!/usr/bin/env bash
# The fuzzers' main keeps libFuzzer's -timeout working and gives the loop a deep stack: with the
# test target (slow_input_fuzz.cpp), a run stops with a timeout artifact and a non-zero exit both
# when a seed is endless and when the fuzzer finds an endless input by itself, and a deep input
# runs to its end.
# Usage: timeout_stops_run.sh <the test target's binary>
set -u
target=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $1"
  [ -f "$work/log" ] && tail -n 20 "$work/log"
  failures=$((failures + 1))
}

# A run that must stop on its own with a timeout: the outer limit only keeps a broken main from
# hanging the test.
expect_timeout() {  # name corpus-directory
  rm -f "$work"/timeout-* "$work/log"
  timeout 120 "$target" -timeout=1 -max_total_time=100 -artifact_prefix="$work/" "$2" >"$work/log" 2>&1
  local status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then fail "$1: exit $status, expected libFuzzer's timeout stop"; return; fi
  if ! grep -q "ERROR: libFuzzer: timeout after" "$work/log"; then fail "$1: no timeout report"; return; fi
  if ! compgen -G "$work/timeout-*" >/dev/null; then fail "$1: no timeout artifact"; return; fi
  echo "ok: $1 (exit $status)"
}

mkdir -p "$work/seeded" "$work/empty"
printf 'quick' >"$work/seeded/quick"
printf 'Slow' >"$work/seeded/slow"
expect_timeout "an endless seed" "$work/seeded"
expect_timeout "an endless input found by mutation" "$work/empty"

printf 'Deep' >"$work/deep"
if timeout 120 "$target" "$work/deep" >"$work/log" 2>&1; then
  echo "ok: a deep input runs to its end"
else
  fail "a deep input: exit $?"
fi

exit $((failures > 0))

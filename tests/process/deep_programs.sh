#!/usr/bin/env bash
# The whole compiler on a 1 MiB stack: programs nested just below the depth limit compile, and a
# far deeper one is refused with one diagnostic, never a crash.
set -u
compiler="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
failures=0

program() {  # name gives-type expression
  printf 'module main\n\nfunction F\n    takes x as Text\n    gives %s\n    do\n        give %s\n' "$2" "$3" \
    > "$work/src/$1.jv"
}
repeat() { local out=""; for ((i = 0; i < $2; i++)); do out+="$1"; done; printf '%s' "$out"; }

program sum_at_limit Int "1$(repeat ' + 1' 504)"
program fstring_at_limit Text "f\"$(repeat '{x}a' 250)\""
program sum_far_too_deep Int "1$(repeat ' + 1' 100000)"

run() {  # name expected-exit expected-stderr-pattern
  (ulimit -s 1024; "$compiler" "$work/src/$1.jv" >/dev/null 2>"$work/$1.err"); local code=$?
  if [ "$code" -ne "$2" ] || { [ -n "$3" ] && ! grep -q -- "$3" "$work/$1.err"; }; then
    echo "FAIL $1: exit $code (want $2); stderr:"; head -c 400 "$work/$1.err"; echo
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

run sum_at_limit 0 ""
run fstring_at_limit 0 ""
run sum_far_too_deep 1 "AstError: Jelvi source nests too deeply: syntax tree depth exceeds"
exit $failures

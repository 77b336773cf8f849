#!/usr/bin/env bash
# The whole compiler under a 1 MiB process stack: programs nested just below the depth limit compile
# (or get their ordinary diagnostic), and deeper ones are refused with one diagnostic, never a crash.
# Usage: deep_programs.sh COMPILER... (the compiler's command: the binary, or Wine and the .exe; a
# Windows program's main thread has a 1 MiB stack of its own, so no limit is set for it)
set -u
compiler=("$@")
stack_limit=1024
case "${compiler[-1]}" in *.exe) stack_limit=unlimited ;; esac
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
# Field access on Text is an error, found only after typing the whole chain.
program field_chain_at_limit Text "x$(repeat '.a' 505)"

else_if_chain() {  # name branches
  local body="" i
  for ((i = 1; i < $2; i++)); do body+="\n        else if x == \"$i\"\n            give $i"; done
  printf 'module main\n\nfunction F\n    takes x as Text\n    gives Int\n    do\n        if x == "0"\n            give 0%b\n        else\n            give 0\n' \
    "$body" > "$work/src/$1.jv"
}
else_if_chain else_if_at_limit 500
else_if_chain else_if_past_limit 510

run() {  # name expected-exit expected-stderr-pattern
  (ulimit -s "$stack_limit"; "${compiler[@]}" "$work/src/$1.jv" >/dev/null 2>"$work/$1.err"); local code=$?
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
run field_chain_at_limit 1 "InvalidExpressionOperandType: field access requires a resolved structured type"
run else_if_at_limit 0 ""
run else_if_past_limit 1 "AstError: Jelvi source nests too deeply: syntax tree depth exceeds"
exit $failures

#!/usr/bin/env bash
# Process-level checks that need the real streams: a write to a full disk or a closed pipe must
# not be reported as success.
# Usage: output_failures.sh COMPILER... (the compiler's command: the binary, or Wine and the .exe)
set -u
compiler=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
printf 'module main\n' > "$work/src/main.jv"
failures=0

check() {  # name expected-code actual-code stderr-file expected-stderr-pattern
  if [ "$3" -ne "$2" ] || ! grep -q -- "$5" "$4"; then
    echo "FAIL $1: exit $3 (want $2); stderr:"; cat "$4"; failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

"${compiler[@]}" --json "$work/src/main.jv" >/dev/full 2>"$work/err"
check "report to a full disk" 101 $? "$work/err" "internal error: .*No space left on device"

# Text mode: the AIR text of a compiled document cannot be written.
"${compiler[@]}" "$work/src/main.jv" >/dev/full 2>"$work/err"
check "AIR text to a full disk" 1 $? "$work/err" "^error: AIR serialization failed: No space left on device"

# A closed pipe: the read end is closed before the compiler starts, so the write must fail, and
# be described in the same words on every platform.
closed_pipe() {
  perl -e 'pipe(my $r, my $w) or die; close($r); open(STDOUT, ">&", $w) or die; exec(@ARGV) or die' "$@"
}
closed_pipe "${compiler[@]}" --json "$work/src/main.jv" 2>"$work/err"
check "report to a closed pipe" 101 $? "$work/err" "internal error: .*Broken pipe"
closed_pipe "${compiler[@]}" "$work/src/main.jv" 2>"$work/err"
check "AIR text to a closed pipe" 1 $? "$work/err" "^error: AIR serialization failed: Broken pipe"

exit $failures

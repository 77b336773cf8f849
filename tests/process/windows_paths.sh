#!/usr/bin/env bash
# Paths that only Windows has, run under Wine: long ("\\?\") and device ("\\.\") forms of a drive
# path are read like the plain form, a UNC path is absolute, and two spellings of one file (the
# file system ignores case) are one source.
# Usage: windows_paths.sh COMPILER... (Wine and the .exe)
set -u
compiler=("$@")
# One check runs in another folder: the command's own files by absolute path.
for i in "${!compiler[@]}"; do
  [ -e "${compiler[$i]}" ] && compiler[$i]=$(realpath "${compiler[$i]}")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wine shows the Linux root as drive Z:.
native() { printf 'Z:%s' "${1//\//\\}"; }
failures=0

mkdir -p "$work/src/billing"
printf 'module main\nimport type Bill from billing.rules\n\ntype Order\n    bill is Bill\n' > "$work/src/main.jv"
printf 'module billing.rules\n\ntype Bill\n    total is Int\n' > "$work/src/billing/rules.jv"
printf 'module main\n\nskill S\n    do\n        give 1 +\n' > "$work/src/broken.jv"

check() {  # name expected-exit expected-stdout-file expected-stderr-text
  if [ "$code" -ne "$2" ] || ! cmp -s "$work/out" "$3" || [ "$(cat "$work/err")" != "$4" ]; then
    echo "FAIL $1: exit $code (want $2); stderr:"; head -c 600 "$work/err"; echo; echo "stdout:"
    head -c 300 "$work/out"; echo
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}
run() { "${compiler[@]}" "$@" >"$work/out" 2>"$work/err"; code=$?; }

# The plain drive path gives the reference output.
run "$(native "$work/src/main.jv")"
cp "$work/out" "$work/plain.out"
check "plain drive path" 0 "$work/plain.out" ""
[ -s "$work/plain.out" ] || { echo "FAIL plain drive path: no document"; failures=$((failures + 1)); }

run '\\?\'"$(native "$work/src/main.jv")"
check 'long path \\?\' 0 "$work/plain.out" ""
run '\\.\'"$(native "$work/src/main.jv")"
check 'device path \\.\' 0 "$work/plain.out" ""

# A diagnostic names the file as it was read: the canonical plain drive path, backslashes only.
: > "$work/empty"
run '\\?\'"$(native "$work/src/broken.jv")"
check 'long path in a diagnostic' 1 "$work/empty" \
  "$(native "$work/src/broken.jv"):5:15-5:17: AstError: Jelvi compiler rejects recovered Tree-sitter syntax node \`ERROR\`; source must parse without ERROR or MISSING nodes"

# A UNC path is absolute: the current drive is not put before it.
run '\\nohost\share\src\main.jv'
check "UNC path" 2 "$work/empty" 'error: cannot read \\nohost\share\src\main.jv: No such file or directory'

# A missing file under a relative path: one separator throughout the message.
(cd "$work" && "${compiler[@]}" src/billing/missing.jv >"$work/out" 2>"$work/err"); code=$?
check "missing file message" 2 "$work/empty" "error: cannot read $(native "$work/src/billing/missing.jv"): No such file or directory"

# Two spellings of one file: the entry named again as a module source, and one folder given as
# two source roots, are each loaded once (no second module "main" or "billing.rules").
run "$(native "$work/SRC/MAIN.JV")" --module-source "$work/src/main.jv"
check "entry spelled twice" 0 "$work/plain.out" ""
run --source-root "$work/SRC" --source-root "$work/src" "$work/src/main.jv"
check "one root spelled twice" 0 "$work/plain.out" ""

exit $failures

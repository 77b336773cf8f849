#!/usr/bin/env bash
# Paths that only Windows has, run under Wine: long ("\\?\") and device ("\\.\") forms of a drive
# path are read like the plain form, a UNC path is absolute, two spellings of one file (the file
# system ignores case) are one source, paths past 260 characters work, and reserved device names
# (NUL, CON, AUX...) are never files.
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
# A device that is read can wait for ever: every run has a time limit.
run() { timeout 120 "${compiler[@]}" "$@" >"$work/out" 2>"$work/err"; code=$?; }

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

# Long paths: the same project in a short folder and in folders that put its module's path
# (Z:\...\src\a\b.jv) at 259 to 264 and 300 characters, and far deeper; the entry given in the
# plain and in the "\\?\" form. Each prints what the short one prints.
project() {  # folder
  mkdir -p "$1/src/a"
  printf 'module main\nimport type B from a.b\n\ntype Order\n    b is B\n' > "$1/src/main.jv"
  printf 'module a.b\n\ntype B\n    total is Int\n' > "$1/src/a/b.jv"
}
letters() { printf "%${1}s" "" | tr ' ' "$2"; }  # count letter
# Folder names of `count` characters in all, separators included, none over 200 (a name's limit
# is 255).
folders() {  # count letter
  if [ "$1" -gt 200 ]; then printf '%s/' "$(letters 200 "$2")"; folders $(($1 - 201)) "$2"; else letters "$1" "$2"; fi
}
project "$work/short"
run "$(native "$work/short/src/main.jv")"
cp "$work/out" "$work/short.out"
check "short project" 0 "$work/short.out" ""
[ -s "$work/short.out" ] || { echo "FAIL short project: no document"; failures=$((failures + 1)); }
fixed=$(native "$work/long/")  # before the folder name; "\src\a\b.jv" comes after it
for length in 259 260 263 264 300; do
  folder="$work/long/$(folders $((length - ${#fixed} - 11)) d)"
  project "$folder"
  module=$(native "$folder/src/a/b.jv")
  [ ${#module} -eq "$length" ] || { echo "FAIL the module path is ${#module} characters, not $length"; failures=$((failures + 1)); }
  run "$(native "$folder/src/main.jv")"
  check "module path of $length characters" 0 "$work/short.out" ""
  run '\\?\'"$(native "$folder/src/main.jv")"
  check "module path of $length characters, entry in the "'\\?\'" form" 0 "$work/short.out" ""
done
deep="$work/long/$(folders 1000 e)"
project "$deep"
run "$(native "$deep/src/main.jv")"
check "module path of $(native "$deep/src/a/b.jv" | wc -c) characters" 0 "$work/short.out" ""
# Long and spelt in another case: still one source each.
run "$(native "$deep/SRC/Main.JV")" --module-source "$(native "$deep/src/A/B.jv")"
check "long paths spelt twice" 0 "$work/short.out" ""

# Reserved device names name no file, with or without an extension: an import of one finds no
# module file (the module nul is nul.jv), and an entry or a module source that names one cannot
# be read. None is opened for reading: AUX would wait for its device.
mkdir -p "$work/devices/src"
devices=(nul con aux prn com1 lpt9)
expected=""
line=2
for name in "${devices[@]}"; do
  printf 'import type T%s from %s\n' "$line" "$name" >> "$work/devices/src/imports"
  expected+="$(native "$work/devices/src/main.jv"):$line:1-$line:$((20 + ${#name} + ${#line})): ImportModuleNotFound: import \`T$line\` references missing module \`$name\`. If it belongs to a package copied into packages/, validate and register it with jelvi package add <organization.name>; copying alone does not activate imports."$'\n'
  line=$((line + 1))
done
{ printf 'module main\n'; cat "$work/devices/src/imports"; } > "$work/devices/src/main.jv"
run "$(native "$work/devices/src/main.jv")"
check "imports of device names" 1 "$work/empty" "${expected%$'\n'}"
for name in "${devices[@]}"; do
  (cd "$work/devices" && timeout 120 "${compiler[@]}" "$name" >"$work/out" 2>"$work/err"); code=$?
  check "entry $name" 2 "$work/empty" "error: cannot read $(native "$work/devices/$name"): Not a regular file"
done
run --module-source "$(native "$work/devices/aux")" "$(native "$work/short/src/main.jv")"
check "module source aux" 2 "$work/empty" "error: cannot read $(native "$work/devices/aux"): Not a regular file"

exit $failures

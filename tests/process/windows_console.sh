#!/usr/bin/env bash
# Text in a console window, run under Wine in a pseudo-terminal, where Wine gives the program a
# console: "é" and "日本" in a path (standard error) and in a text (standard output) show as
# themselves, not as their UTF-8 bytes read in the console's code page ("é" as "├⌐"). A stream
# sent to a file beside the console still gets the bytes that a pipe gets.
# Usage: windows_console.sh COMPILER... (Wine and the .exe)
set -u
compiler=("$@")
command -v script >/dev/null || { echo "FAIL script (util-linux) is needed for a pseudo-terminal"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
native() { printf 'Z:%s' "${1//\//\\}"; }
failures=0
# Wine writes a console to its terminal in the terminal's character set.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

mkdir -p "$work/café/src"
good="$work/café/src/日本.jv"
broken="$work/café/src/壊れた.jv"
# A text longer than a write's buffer: somewhere a character's bytes are cut between two writes.
wide=$(printf 'é€ü%.0s' $(seq 1 1500))
printf 'module main\n\ndefine Greeting as Text = "café 日本"\ndefine Wide as Text = "%s"\n' "$wide" > "$good"
printf 'module main\n\nskill S\n    do\n        give 1 +\n' > "$broken"

# In a pseudo-terminal; `script` passes the program's exit code on.
in_console() {  # shell redirections, arguments...
  local redirect=$1
  shift
  local command
  command=$(printf '%q ' timeout 120 "${compiler[@]}" "$@")
  script -qec "$command $redirect" /dev/null >"$work/console" 2>&1
  code=$?
  # What the terminal shows, on one line: no escape sequences, no line ends (the console wraps
  # long lines).
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' "$work/console" | tr -d '\r\n' > "$work/shown"
}
shows() {  # name expected-exit text [-G: the text is a regular expression]
  if [ "$code" -ne "$2" ] || ! grep -q "${4:--F}" -- "$3" "$work/shown" || grep -qF '├' "$work/shown"; then
    echo "FAIL $1: exit $code (want $2); the terminal showed:"; head -c 800 "$work/shown"; echo
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}
same_bytes() {  # name file expected-file
  if ! cmp -s "$2" "$3"; then
    echo "FAIL $1: the file differs from a pipe's bytes:"; head -c 400 "$2"; echo
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

diagnostic="$(native "$broken"):5:15-5:17: AstError"
in_console "" "$broken"
shows "a path on standard error" 1 "$diagnostic"
in_console "" "$good"
shows "a text on standard output" 0 '"literal_text": "café 日本"'
# Where a write ends inside a line, Wine redraws the line's start on the terminal: the long text
# may show a character twice there, but nothing else comes between its quotes (a character whose
# bytes were cut apart would show as U+FFFD or as two signs).
shows "a long text on standard output" 0 "\"literal_text\": \"[é€ü]\{${#wide},\}\"" -G

# The same runs through pipes give the reference bytes.
timeout 120 "${compiler[@]}" "$good" >"$work/pipe.out" 2>/dev/null
timeout 120 "${compiler[@]}" "$broken" >/dev/null 2>"$work/pipe.err"
grep -qF "$diagnostic" "$work/pipe.err" || { echo "FAIL piped standard error: $(cat "$work/pipe.err")"; failures=$((failures + 1)); }
in_console ">$(printf '%q' "$work/file.out")" "$good"
same_bytes "standard output to a file, standard error to the console" "$work/file.out" "$work/pipe.out"
in_console "2>$(printf '%q' "$work/file.err")" "$broken"
same_bytes "standard error to a file, standard output to the console" "$work/file.err" "$work/pipe.err"

exit $failures

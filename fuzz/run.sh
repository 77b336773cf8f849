#!/usr/bin/env bash
# Runs each fuzz target of a JELVI_FUZZ build for a while from the seed corpora, and fails when a
# target stops on a crash, a sanitizer report, a timeout (an input slower than -timeout) or an
# out-of-memory stop: libFuzzer then exits non-zero and leaves the input under <build>/fuzz-run/.
# Usage: bash fuzz/run.sh <build directory> [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-60}
max_len=65536
work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work"
node fuzz/make_seeds.mjs "$work/seeds" "$max_len"

# More documents to start from: whatever the compiler makes of the plain source seeds (a project
# seed's documents are among the test expectations already), as long as they fit in an input.
for seed in "$work/seeds/driver_road"/*; do
  if "$build/cli/jelvi-cli/jelvi-compile" --stdin /nonexistent-jelvi-fuzz/src/main.jv \
       <"$seed" >"$work/document" 2>/dev/null && [ "$(stat -c %s "$work/document")" -le "$max_len" ]; then
    cp "$work/document" "$work/seeds/air_document/compiled-$(basename "$seed")"
  fi
done
rm -f "$work/document"

# The two targets run side by side, each on one core.
targets=(driver_road air_document)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target-corpus"
  echo "fuzz: $target for ${seconds}s"
  "$build/fuzz/jelvi_fuzz_$target" -max_total_time="$seconds" -timeout=30 -max_len="$max_len" -print_funcs=0 \
    -dict="$work/seeds/$target.dict" -artifact_prefix="$work/$target-" -print_final_stats=1 \
    "$work/$target-corpus" "$work/seeds/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  stopped=no
  wait "${pids[$i]}" || stopped=yes
  # A stop also leaves its input behind; a slow-unit- input is only a note.
  for kind in crash timeout oom leak; do
    if compgen -G "$work/$target-$kind-*" >/dev/null; then stopped=yes; fi
  done
  if [ "$stopped" = no ]; then
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|^#[0-9]+.*DONE|driver road fuzz: " \
      "$work/$target.log" | sed "s/^/fuzz: $target /"
  else
    echo "fuzz: $target FAILED; the end of its log ($work/$target.log):"
    tail -n 60 "$work/$target.log"
    status=1
  fi
done
exit $status

#!/usr/bin/env node
// Compile time on malformed sources against the parse-only yardstick. For every kind of damaged
// source of malformed_sources.mjs, made at each size, it runs the compiler with --json, and
// bench_parse_only over a valid source of the same size, in each of `--runs` rounds (every input
// in turn, so that a slow spell of the machine weighs on all of them), and prints the medians (with
// min..max) of:
//   compile CPU seconds per MB, and compile CPU time / parse-only CPU time of the valid source,
// then the growth of the compile time from each size to the next. Targets: every ratio at most
// 20, every growth over a tenfold size at most 11 (a line that misses one is marked). A compile
// must end with exit code 1 (diagnostics) or 2 (a source that cannot be read as text), never crash.
//
// Usage (release build: cmake --preset release && ninja -C build/release jelvi-compile
//        bench_parse_only bench_measure_run):
//   node benchmarks/malformed_speed.mjs [--build build/release] [--runs 3] [--sizes 0.1,1,10]
//        [--kinds lone-cr,nul-lines,...] [--keep DIR]
// --keep leaves the generated sources in DIR (they also serve as seeds for the fuzz targets).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { benchmarkTools, measuredRun, median, option, spread } from './bench_runs.mjs';
import { malformedKinds, validSource } from './malformed_sources.mjs';

const build = path.resolve(option('--build', 'build/release'));
const { compiler, parseOnly, measure } = benchmarkTools(build, option('--compiler', null));
const runs = Number(option('--runs', '3'));
const sizes = option('--sizes', '0.1,1,10').split(',').map(Number);
const kinds = option('--kinds', Object.keys(malformedKinds).join(',')).split(',');
const keep = option('--keep', null);
const maxRatio = 20;
const maxGrowth = 11;

for (const kind of kinds) {
  if (!malformedKinds[kind]) {
    console.error(`unknown kind: ${kind} (known: ${Object.keys(malformedKinds).join(', ')})`);
    process.exit(2);
  }
}

const work = keep ? path.resolve(keep) : fs.mkdtempSync(path.join(os.tmpdir(), 'jelvi-malformed-'));
fs.mkdirSync(work, { recursive: true });

const run = (command, args, tag) => measuredRun(measure, work, command, args, tag);

// Every source is written first: the valid one of each size, then each kind at each size.
const valid = new Map();
for (const size of sizes) {
  const dir = path.join(work, `valid-${size}`);
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, 'valid.jv');
  fs.writeFileSync(file, validSource(Math.round(size * 1e6)));
  valid.set(size, { file, rounds: [] });
}
const inputs = [];
for (const kind of kinds) {
  for (const size of sizes) {
    const file = path.join(work, `${kind}-${size}.jv`);
    const text = malformedKinds[kind](Math.round(size * 1e6));
    fs.writeFileSync(file, text);
    inputs.push({ kind, size, file, bytes: text.length, rounds: [] });
  }
}

let failed = false;
for (let r = 0; r < runs; r++) {
  for (const [size, yardstick] of valid) {
    yardstick.rounds.push(run(parseOnly, [yardstick.file], `valid-${size}.parse`));
  }
  for (const input of inputs) {
    input.rounds.push(run(compiler, ['--json', input.file], `${input.kind}-${input.size}.json`));
  }
}

for (const [size, yardstick] of valid) {
  const bad = yardstick.rounds.find((one) => one.exit !== 0);
  if (bad) {
    console.error(`valid source of ${size} MB: parse-only exited with ${bad.exit}`);
    failed = true;
  }
  console.log(`parse-only, valid source ${String(size).padStart(4)} MB: cpu s ${spread(yardstick.rounds.map((one) => one.cpu), 3)}`);
}
let missed = 0;
for (const input of inputs) {
  const bad = input.rounds.find((one) => one.exit !== 1 && one.exit !== 2);
  if (bad) {
    console.error(`${input.kind} ${input.size} MB: exited with ${bad.exit}: ${fs.readFileSync(bad.stderr, 'utf8').slice(0, 500)}`);
    failed = true;
  }
  const parse = valid.get(input.size).rounds;
  const ratios = input.rounds.map((one, r) => one.cpu / parse[r].cpu);
  const perMB = input.rounds.map((one) => one.cpu / (input.bytes / 1e6));
  const over = median(ratios) > maxRatio;
  missed += over ? 1 : 0;
  console.log(`${input.kind.padEnd(11)} ${String(input.size).padStart(4)} MB exit ${input.rounds[0].exit} | ` +
    `cpu s/MB ${spread(perMB, 3)} | /parse-only ${spread(ratios, 2)}${over ? `  OVER ${maxRatio}x` : ''}`);
}
for (const small of inputs) {
  const large = inputs.find((other) => other.kind === small.kind && other.size === small.size * 10);
  if (!large) continue;
  const growths = large.rounds.map((one, r) => one.cpu / small.rounds[r].cpu);
  const over = median(growths) > maxGrowth;
  missed += over ? 1 : 0;
  console.log(`growth ${small.kind} ${small.size} -> ${large.size} MB: ${spread(growths, 2)}x ` +
    `(sources ${(large.bytes / small.bytes).toFixed(2)}x)${over ? `  OVER ${maxGrowth}x` : ''}`);
}
console.log(missed === 0 ? 'all within targets' : `${missed} figures over target`);

if (!keep) fs.rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);

#!/usr/bin/env node
// Compile speed and memory against the parse-only yardstick. In each of `--runs` rounds it runs, for
// every generated input in turn, the compiler with --json, the compiler in text mode and
// bench_parse_only over the same sources (the rounds take the three in each of their six orders in
// turn), and prints the medians (with min..max) of:
//   compile CPU time / parse-only CPU time, peak RSS / source bytes (also less the start-up peak),
// then the growth of the compile time from N to 10N modules, in CPU time and in user time alone.
// Every compile must exit with 0.
//
// Usage (release build: cmake --preset release && ninja -C build/release jelvi-compile
//        bench_parse_only bench_measure_run):
//   node benchmarks/compile_speed.mjs [--build build/release] [--runs 3]
//        [--cases realistic:50,realistic:500,realistic:5000,chain:4000,chain:40000,large:1,large:10]
//        [--compare OTHER_COMPILER] [--keep DIR] [--busy [--copies N]] [--settle SECONDS]
// --compare runs OTHER_COMPILER once per input and mode and checks that standard output, standard
// error and the exit code are byte for byte the same. --keep leaves the generated inputs in DIR.
// --busy measures a loaded machine, as a build system loads it when it runs compilers side by side:
// while an input's three runs are measured, N other processes (one per other core by default)
// compile the same input over and over. The parse-only pass runs under the same load, so the ratios
// compare like with like.
// --settle waits that long before each measured run. On a virtual machine whose host takes back
// the memory that processes free (a balloon that reports free pages), a run that touches more
// memory than the runs just before it freed pays the host for the rest, in system time. Without a
// wait, a small input's runs mostly reuse what the run before them freed and a large input's
// mostly do not, which makes the growth between them look steeper than the compiler's own. After
// the wait every run starts on memory the host has taken back, as a compile started by hand does.
// The default is 10 seconds where such a balloon is found (and the machine is not --busy), else 0.
// On a quiet machine the three runs of a round run on one processor, a different one each round:
// a virtual machine's processors can each run the same work up to half again as fast as another,
// in spells of seconds to minutes, so runs on different processors would compare their speeds as
// much as the programs. The wait before each run keeps that processor busy (computing, touching no
// new memory), since one that idles through a pause often wakes at the other speed. A busy
// machine's runs go wherever its scheduler puts them, as a build's do.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { benchmarkTools, freePageReportingOrder, measuredRun, median, option, spread } from './bench_runs.mjs';
import { writeLargeModule, writeProject } from './compile_speed_projects.mjs';

const build = path.resolve(option('--build', 'build/release'));
const { compiler, parseOnly, measure } = benchmarkTools(build, option('--compiler', undefined));
const runs = Number(option('--runs', '3'));
const cases = option('--cases', 'realistic:50,realistic:500,realistic:5000,chain:4000,chain:40000,large:1,large:10')
  .split(',').map((text) => {
    const [kind, size] = text.split(':');
    return { kind, size: Number(size) };
  });
const compare = option('--compare', null);
const keep = option('--keep', null);
const busy = process.argv.includes('--busy');
const copies = Number(option('--copies', String(Math.max(1, os.availableParallelism() - 1))));
const reportingOrder = freePageReportingOrder();
const settleSeconds = Number(option('--settle', reportingOrder !== null && !busy ? '10' : '0'));
if (!(settleSeconds >= 0)) {
  console.error('--settle takes a number of seconds, 0 or more');
  process.exit(2);
}

const work = keep ? path.resolve(keep) : fs.mkdtempSync(path.join(os.tmpdir(), 'jelvi-speed-'));
fs.mkdirSync(work, { recursive: true });

// One measured run: { exit, cpu, wall, peakKiB, faults } and where its outputs went; `cpuSlot`
// holds it to one processor, kept busy for `busySeconds` before it starts.
const run = (command, args, tag, cpuSlot = null, busySeconds = 0) =>
  measuredRun(measure, work, command, args, tag, cpuSlot, busySeconds);

// The load of --busy: `copies` shell loops, each compiling `args` again as soon as the last compile
// ended, for as long as this process lives (an interrupted benchmark leaves no loop behind for
// longer than one compile). Each loop leads a process group of its own, so stopping it ends the
// compile it is running too.
function startLoad(args) {
  const loop = 'while kill -0 "$0" 2>/dev/null; do "$@" >/dev/null 2>&1 </dev/null; done';
  return Array.from({ length: copies }, () =>
    spawn('sh', ['-c', loop, String(process.pid), compiler, ...args], { detached: true, stdio: 'ignore' }));
}
function stopLoad(load) {
  for (const child of load) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
}
// Waits without turning the event loop, as every run here does.
const pause = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);


function generate({ kind, size }) {
  const dir = path.join(work, `${kind}-${size}`);
  fs.rmSync(dir, { recursive: true, force: true });
  if (kind === 'large') {
    const { entry, bytes } = writeLargeModule(dir, size);
    return { entry, bytes, roots: [entry], modules: 1 };
  }
  const { entry, bytes } = writeProject(dir, kind, size);
  return { entry, bytes, roots: [path.join(dir, 'src')], modules: size + 1 };
}

const sameFile = (a, b) => fs.readFileSync(a).equals(fs.readFileSync(b));

let failed = false;
const results = [];

// What the process holds before any source counts (code, libraries, allocator, stacks): the peak of
// compiling a one-line module. Shown beside each input's own figure, so that a small project's
// per-byte memory can be read apart from this fixed part.
const startUpDir = path.join(work, 'start-up');
fs.mkdirSync(startUpDir, { recursive: true });
const startUpEntry = path.join(startUpDir, 'empty.jv');
fs.writeFileSync(startUpEntry, 'module empty\n');
const startUpKiB = median(Array.from({ length: runs }, () => run(compiler, ['--json', startUpEntry], 'start-up').peakKiB));
console.log(`start-up: peak ${(startUpKiB / 1024).toFixed(1)} MiB compiling a one-line module`);
// Every input is generated first; then each round runs every input in turn, so that the runs of a
// small input and of its ten-times-larger one fall in the same stretch of time and a slow spell of
// the machine weighs on both, rather than on the growth between them.
const inputs = cases.map((input) => ({ input, name: `${input.kind}:${input.size}`, ...generate(input),
  rounds: { json: [], text: [], parse: [] } }));
if (busy) console.log(`busy: ${copies} other processes compile the same input during each measured run`);
else console.log('quiet: the three runs of a round run on one processor, kept busy while they wait; the next round on the next one');
if (reportingOrder !== null) {
  console.log(`this machine's host takes back freed memory (free page reporting, blocks of 2^${reportingOrder} pages); ` +
    (settleSeconds > 0 ? `each measured run waits ${settleSeconds} s first` : 'the runs do not wait for it (--settle 0)'));
}
const roundOrders = [['json', 'text', 'parse'], ['text', 'parse', 'json'], ['parse', 'json', 'text'],
  ['json', 'parse', 'text'], ['text', 'json', 'parse'], ['parse', 'text', 'json']];
for (let r = 0; r < runs; r++) {
  for (const { input, entry, roots, rounds } of inputs) {
    const load = busy ? startLoad(['--json', entry]) : [];
    // The copies get going before the first measured run starts.
    if (busy) pause(200);
    // The rounds go through the six orders of the three runs. Without a wait, a run that starts
    // after a small one (the parse-only pass, or another input's) starts on memory that a virtual
    // machine's host may have taken back meanwhile, and pays for it again, while a run right after
    // a compile reuses what that compile just freed. So each mode leads, and follows each other
    // mode, equally often over six rounds; the first three let each mode lead once.
    const modes = { json: [compiler, ['--json', entry]], text: [compiler, [entry]], parse: [parseOnly, roots] };
    try {
      for (const mode of roundOrders[r % roundOrders.length]) {
        const [command, args] = modes[mode];
        const tag = `${input.kind}-${input.size}.${mode}`;
        if (busy) {
          if (settleSeconds > 0) pause(settleSeconds * 1000);
          rounds[mode].push(run(command, args, tag));
        } else {
          rounds[mode].push(run(command, args, tag, r, settleSeconds));
        }
      }
    } finally {
      stopLoad(load);
    }
  }
}
for (const { input, name, entry, bytes, modules, rounds } of inputs) {
  for (const mode of ['json', 'text', 'parse']) {
    const bad = rounds[mode].find((one) => one.exit !== 0);
    if (bad) {
      console.error(`${name}: ${mode} exited with ${bad.exit}: ${fs.readFileSync(bad.stderr, 'utf8').slice(0, 500)}`);
      failed = true;
    }
  }
  if (compare) {
    for (const [mode, args] of [['json', ['--json', entry]], ['text', [entry]]]) {
      const other = run(compare, args, `${input.kind}-${input.size}.${mode}.other`);
      const mine = rounds[mode][rounds[mode].length - 1];
      const same = other.exit === mine.exit && sameFile(other.stdout, mine.stdout) && sameFile(other.stderr, mine.stderr);
      console.log(`${name} ${mode}: output ${same ? 'identical' : 'DIFFERS'} to ${compare}`);
      if (!same) failed = true;
    }
  }
  const ratios = (mode) => rounds[mode].map((one, r) => one.cpu / rounds.parse[r].cpu);
  const perByte = (mode) => rounds[mode].map((one) => (one.peakKiB * 1024) / bytes);
  const aboveStartUp = (mode) => rounds[mode].map((one) => ((one.peakKiB - startUpKiB) * 1024) / bytes);
  const user = (mode) => rounds[mode].map((one) => one.cpu - one.system);
  results.push({ input, name, modules, bytes, json: rounds.json.map((one) => one.cpu), text: rounds.text.map((one) => one.cpu),
    userJson: user('json'), userText: user('text') });
  console.log(`${name.padEnd(17)} ${String(modules).padStart(6)} modules ${(bytes / 1e6).toFixed(2).padStart(6)} MB | ` +
    `--json/parse ${spread(ratios('json'), 2)}  text/parse ${spread(ratios('text'), 2)} | ` +
    `peak B/source B: --json ${spread(perByte('json'), 0)}  text ${spread(perByte('text'), 0)} ` +
    `(above start-up: --json ${median(aboveStartUp('json')).toFixed(0)}  text ${median(aboveStartUp('text')).toFixed(0)}) | ` +
    `cpu s: --json ${median(results.at(-1).json).toFixed(2)}  text ${median(results.at(-1).text).toFixed(2)}  ` +
    `parse ${median(rounds.parse.map((one) => one.cpu)).toFixed(3)}  (of which system: --json ${median(rounds.json.map((one) => one.system)).toFixed(2)}  ` +
    `parse ${median(rounds.parse.map((one) => one.system)).toFixed(3)}) | ` +
    `minor faults: --json ${median(rounds.json.map((one) => one.faults))}  parse ${median(rounds.parse.map((one) => one.faults))}`);
}

// Growth: every pair of inputs of one kind where the larger is ten times the smaller.
for (const small of results) {
  const large = results.find((other) => other.input.kind === small.input.kind && other.input.size === small.input.size * 10);
  if (!large) continue;
  // Taken per round, as the ratios to the parse-only pass are: the two inputs' runs of one round lie
  // close together in time, so a spell in which the whole machine runs slower weighs on both.
  const growth = (mode) => median(large[mode].map((cpu, r) => cpu / small[mode][r])).toFixed(2);
  // User time alone: what the compile itself did, without the system's cost of fresh memory.
  console.log(`growth ${small.name} -> ${large.name}: --json ${growth('json')}x  text ${growth('text')}x ` +
    `(user time only: --json ${growth('userJson')}x  text ${growth('userText')}x; sources ${(large.bytes / small.bytes).toFixed(2)}x)`);
}

if (!keep) fs.rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);

'use strict';
// Development tool (not part of the build or the tests): runs tsgen and the official tree-sitter
// generator on the random grammars of a range of seeds and sorts each grammar into one class:
// identical, differ, both refuse, only tsgen refuses, only official refuses, timeout. It also
// reports grammars where tsgen took more than twice as long as the official generator.
//
//   node compare_official.js OFFICIAL_GENERATE FIRST_SEED LAST_SEED [--jobs N] [--timeout S] [--keep DIR]
//
// OFFICIAL_GENERATE is a command taking GRAMMAR_DIR OUT_DIR. Work directories of grammars that do
// not come out identical are kept under DIR (default: a fresh temporary directory).
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const TSGEN = path.join(__dirname, '..', 'tsgen.js');
const RANDOM_GRAMMAR = path.join(__dirname, 'random_grammar.js');

function run(command, args, options, timeoutSeconds) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    const child = spawn(command, args, { ...options, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    child.stderr.on('data', (d) => { output += d; });
    let timedOut = false;
    const timer = setTimeout(() => { timedOut = true; try { process.kill(-child.pid, 'SIGKILL'); } catch (_) { /* gone */ } }, timeoutSeconds * 1000);
    child.on('close', (code) => {
      clearTimeout(timer);
      resolve({ code, timedOut, output, seconds: Number(process.hrtime.bigint() - started) / 1e9 });
    });
  });
}

// The official generator's message without its "Error when generating parser / Caused by:" frame.
const officialReason = (text) => text.split('\n').map((l) => l.trim()).filter((l) => l && !/^(Error when generating parser|Caused by:)$/.test(l)).slice(0, 3).join(' / ');
const withoutBanner = (text) => text.slice(text.indexOf('\n') + 1);
const read = (file) => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null);

async function compareSeed(officialCommand, seed, dir, timeout) {
  fs.mkdirSync(dir, { recursive: true });
  const grammarFile = path.join(dir, 'grammar.js');
  fs.writeFileSync(path.join(dir, 'tree-sitter.json'), '{\n  "metadata": {\n    "version": "0.1.0"\n  }\n}\n');
  const drawn = await run(process.execPath, [RANDOM_GRAMMAR, String(seed), grammarFile], {}, timeout * 2);
  if (!fs.existsSync(grammarFile)) return { seed, verdict: 'no grammar', detail: drawn.output };
  const official = await run(officialCommand, [dir, path.join(dir, 'official')], {}, timeout);
  const ours = await run(process.execPath, [TSGEN, 'generate', grammarFile, '--out-dir', path.join(dir, 'tsgen')], {}, Math.max(timeout * 2, 10));
  const result = { seed, officialSeconds: official.seconds, tsgenSeconds: ours.seconds, drawSlow: drawn.timedOut };
  if (official.timedOut || ours.timedOut) {
    result.verdict = 'timeout';
    result.detail = `${official.timedOut ? 'official' : ''}${official.timedOut && ours.timedOut ? ' and ' : ''}${ours.timedOut ? 'tsgen' : ''} ran out of time`;
  } else if (official.code !== 0 && ours.code !== 0) {
    result.verdict = 'both refuse';
    result.detail = `official: ${officialReason(official.output)}\n  tsgen: ${ours.output.trim().split('\n')[0]}`;
  } else if (ours.code !== 0) {
    result.verdict = 'only tsgen refuses';
    result.detail = ours.output.trim().split('\n').slice(0, 4).join(' / ');
  } else if (official.code !== 0) {
    result.verdict = 'only official refuses';
    result.detail = officialReason(official.output);
  } else {
    const differing = [];
    const a = read(path.join(dir, 'official', 'parser.c'));
    const b = read(path.join(dir, 'tsgen', 'parser.c'));
    if (a === null || b === null || withoutBanner(a) !== withoutBanner(b)) differing.push('parser.c');
    if (read(path.join(dir, 'official', 'grammar.json')) !== read(path.join(dir, 'tsgen', 'grammar.json'))) differing.push('grammar.json');
    result.verdict = differing.length ? 'differ' : 'identical';
    if (differing.length) result.detail = differing.join(', ');
  }
  result.slow = !official.timedOut && !ours.timedOut && ours.seconds > 2 * official.seconds && ours.seconds > 1;
  return result;
}

async function main(argv) {
  const [officialCommand, first, last, ...rest] = argv;
  if (!officialCommand || !Number.isInteger(Number(first)) || !Number.isInteger(Number(last))) {
    throw new Error('usage: node compare_official.js OFFICIAL_GENERATE FIRST_SEED LAST_SEED [--jobs N] [--timeout S] [--keep DIR]');
  }
  const options = { jobs: 2, timeout: 60, keep: null };
  for (let i = 0; i < rest.length; i += 2) options[rest[i].replace(/^--/, '')] = rest[i + 1];
  const keep = options.keep || fs.mkdtempSync(path.join(os.tmpdir(), 'tsgen-compare-'));
  const seeds = [];
  for (let s = Number(first); s <= Number(last); s += 1) seeds.push(s);
  const counts = new Map();
  const slow = [];
  let next = 0;
  const worker = async () => {
    while (next < seeds.length) {
      const seed = seeds[next];
      next += 1;
      const dir = path.join(keep, String(seed));
      const r = await compareSeed(path.resolve(officialCommand), seed, dir, Number(options.timeout));
      counts.set(r.verdict, (counts.get(r.verdict) || 0) + 1);
      const times = r.officialSeconds === undefined ? '' : ` (official ${r.officialSeconds.toFixed(2)} s, tsgen ${r.tsgenSeconds.toFixed(2)} s)`;
      if (r.slow) slow.push(seed);
      process.stdout.write(`seed ${seed}: ${r.verdict}${times}${r.slow ? ' SLOW' : ''}${r.detail ? `\n  ${r.detail}` : ''}\n`);
      if (r.verdict === 'identical' && !r.slow) fs.rmSync(dir, { recursive: true, force: true });
    }
  };
  await Promise.all(Array.from({ length: Number(options.jobs) }, worker));
  process.stdout.write(`\n${seeds.length} grammars, seeds ${first}..${last}:\n`);
  for (const [verdict, n] of [...counts.entries()].sort()) process.stdout.write(`  ${verdict}: ${n}\n`);
  process.stdout.write(`  tsgen more than twice as slow: ${slow.length}${slow.length ? ` (seeds ${slow.join(' ')})` : ''}\n`);
  process.stdout.write(`kept in ${keep}\n`);
}

main(process.argv.slice(2)).catch((e) => { process.stderr.write(`${e.message}\n`); process.exit(2); });

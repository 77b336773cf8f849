#!/usr/bin/env node
// Compile-time scaling: generates projects of growing size (modules chained by imports, each with
// types, tools, skills and a strategy) and times the optimised compiler on each. The time per
// declaration should stay flat as the project grows; a rising column means something quadratic.
//
// Usage: node benchmarks/compile_scaling.mjs [--compiler build/release/cli/jelvi-cli/jelvi-compile]
//                                              [--sizes 50,100,200,400] [--runs 3]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

const compiler = path.resolve(option('--compiler', 'build/release/cli/jelvi-cli/jelvi-compile'));
const sizes = option('--sizes', '50,100,200,400').split(',').map(Number);
const runs = Number(option('--runs', '3'));

function moduleText(i) {
  const lines = [`# generated module ${i}`, `module bench.m${i}`];
  if (i > 0) lines.push(`import skill Answer${i - 1} from bench.m${i - 1}`);
  lines.push('');
  lines.push(`type Ticket${i}`, '    id is Text', '    subject is Text length 1..200',
    '    priority is Int min 1 max 5 default 3', '');
  lines.push(`tool Lookup${i}`, '    takes id as Text', '    gives Text',
    `    description "Looks up record ${i}"`, '');
  lines.push(`skill Answer${i}`, `    takes ticket as Ticket${i}`, '    gives Text',
    `    description "Answers ticket kind ${i}"`, `    uses Lookup${i}`, '    do',
    `        Lookup${i}`, '            with id as ticket.id', '            into found',
    '        if found == ""', '            give "none"', '        else',
    '            give f"found {found} at {text(ticket.priority)}"', '');
  return lines.join('\n');
}

function entryText(count) {
  return [
    'module bench.main', `import skill Answer${count - 1} from bench.m${count - 1}`,
    `import type Ticket${count - 1} from bench.m${count - 1}`, '',
    'strategy Main', `    takes ticket as Ticket${count - 1}`, '    gives Text',
    `    uses Answer${count - 1}`, '    do', `        Answer${count - 1}`,
    '            with ticket as ticket', '            into answer', '        give answer', '',
  ].join('\n');
}

function writeProject(dir, count) {
  fs.mkdirSync(path.join(dir, 'src', 'bench'), { recursive: true });
  let bytes = 0;
  for (let i = 0; i < count; i++) {
    const text = moduleText(i);
    bytes += text.length;
    fs.writeFileSync(path.join(dir, 'src', 'bench', `m${i}.jv`), text);
  }
  const entry = path.join(dir, 'src', 'main.jv');
  fs.writeFileSync(entry, entryText(count));
  return { entry, bytes };
}

if (!fs.existsSync(compiler)) {
  console.error(`compiler not found: ${compiler} (build the release preset first)`);
  process.exit(2);
}
console.log('modules  source KiB  best ms  us/module  exit');
for (const count of sizes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'jelvi-bench-'));
  try {
    const { entry, bytes } = writeProject(dir, count);
    let best = Infinity;
    let status = null;
    for (let r = 0; r < runs; r++) {
      const start = process.hrtime.bigint();
      const result = spawnSync(compiler, ['--json', entry], { maxBuffer: 1 << 30 });
      const ms = Number(process.hrtime.bigint() - start) / 1e6;
      status = result.status;
      best = Math.min(best, ms);
    }
    console.log(`${String(count).padStart(7)}  ${(bytes / 1024).toFixed(0).padStart(10)}  ` +
      `${best.toFixed(1).padStart(7)}  ${((best * 1000) / count).toFixed(1).padStart(9)}  ${status}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

#!/usr/bin/env node
// End-to-end runner: each folder under cases/ is one compiler run.
//
//   cases/<name>/args            arguments, one per line (required; may be empty)
//   cases/<name>/stdin           standard input (optional; empty when missing)
//   cases/<name>/src/**.jv       the sources (any layout; the run's working directory is the case folder)
//   cases/<name>/expected.stdout expected standard output
//   cases/<name>/expected.stderr expected standard error
//   cases/<name>/expected.exit   expected exit code
//
// Absolute paths of the case folder in the output are written as $DIR before comparing.
// Usage: run.mjs --compiler <path> [--update] [case-name-filter]
// A misspelt option, a missing compiler or a run that selects no case fails.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const casesDir = path.join(here, 'cases');

const usage = 'usage: run.mjs --compiler <path> [--update] [case-name-filter]';

function usageError(message) {
  console.error(`error: ${message}\n${usage}`);
  process.exit(2);
}

function parseOptions(argv) {
  let parsed;
  try {
    // strict: a misspelt option (--updte) must stop the run, not become a filter or be ignored.
    parsed = parseArgs({
      args: argv,
      options: { compiler: { type: 'string' }, update: { type: 'boolean', default: false } },
      allowPositionals: true,
      strict: true,
    });
  } catch (error) {
    usageError(error.message);
  }
  const { values, positionals } = parsed;
  if (!values.compiler) usageError('--compiler is required');
  if (positionals.length > 1) usageError(`one case-name filter at most, got ${positionals.length}`);
  const compiler = path.resolve(values.compiler);
  try {
    if (!fs.statSync(compiler).isFile()) throw new Error('not a file');
    fs.accessSync(compiler, fs.constants.X_OK);
  } catch {
    usageError(`compiler ${compiler} is not an executable file`);
  }
  return { compiler, update: values.update, filter: positionals[0] ?? null };
}

function readOr(file, fallback) {
  return fs.existsSync(file) ? fs.readFileSync(file) : fallback;
}

function normalize(buffer, caseDir) {
  // Outputs may hold bytes that are not UTF-8; latin1 keeps every byte as one character.
  let text = buffer.toString('latin1');
  const real = fs.realpathSync(caseDir);
  for (const dir of new Set([real, caseDir])) text = text.split(dir).join('$DIR');
  return text.replace(/\r\n/g, '\n');
}

function runCase(options, name) {
  const caseDir = path.join(casesDir, name);
  const argsText = fs.readFileSync(path.join(caseDir, 'args'), 'utf8');
  const args = argsText.split('\n').filter((line, i, all) => !(i === all.length - 1 && line === ''));
  const result = spawnSync(options.compiler, args, {
    cwd: caseDir,
    input: readOr(path.join(caseDir, 'stdin'), Buffer.alloc(0)),
    maxBuffer: 1 << 30,
  });
  if (result.error) throw result.error;
  const actual = {
    stdout: normalize(result.stdout, caseDir),
    stderr: normalize(result.stderr, caseDir),
    exit: `${result.status ?? `signal ${result.signal}`}\n`,
  };
  const failures = [];
  for (const [key, value] of Object.entries(actual)) {
    const file = path.join(caseDir, `expected.${key}`);
    if (options.update) {
      fs.writeFileSync(file, Buffer.from(value, 'latin1'));
      continue;
    }
    const expected = readOr(file, Buffer.alloc(0)).toString('latin1');
    if (expected !== value) failures.push({ key, expected, actual: value });
  }
  return failures;
}

const options = parseOptions(process.argv.slice(2));
const names = fs.readdirSync(casesDir).filter((n) => fs.statSync(path.join(casesDir, n)).isDirectory())
  .filter((n) => !options.filter || n.includes(options.filter)).sort();
if (names.length === 0) {
  // A run that checks nothing must not pass: a mistyped filter would otherwise look like success.
  console.error(`error: no case under ${casesDir}${options.filter ? ` matches "${options.filter}"` : ''}`);
  process.exit(1);
}
let failed = 0;
for (const name of names) {
  const failures = runCase(options, name);
  if (failures.length === 0) {
    console.log(`ok   ${name}`);
    continue;
  }
  failed++;
  console.log(`FAIL ${name}`);
  for (const f of failures) {
    console.log(`  ${f.key} differs\n  --- expected\n${f.expected}\n  --- actual\n${f.actual}`);
  }
}
console.log(`${names.length - failed} of ${names.length} cases passed${options.update ? ' (expectations rewritten)' : ''}`);
process.exit(failed === 0 ? 0 : 1);

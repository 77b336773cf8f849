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
// Absolute paths of the case folder in the output are written as $DIR before comparing; every
// other byte, line ends included, must be as expected. A Windows build (a compiler ending in .exe)
// prints absolute paths in their native form, with a drive and backslashes: a path under the case
// folder in that form, as text or inside a JSON string, is written as $DIR and "/"-separated names.
// Usage: run.mjs --compiler <path> [--emulator <program>] [--update] [case-name-filter]
// With --emulator, each run is `<program> <compiler> ARGS...` (Wine for a Windows build).
// A misspelt option, a missing compiler or a run that selects no case fails.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const casesDir = path.join(here, 'cases');

const usage = 'usage: run.mjs --compiler <path> [--emulator <program>] [--update] [case-name-filter]';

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
      options: {
        compiler: { type: 'string' },
        emulator: { type: 'string' },
        update: { type: 'boolean', default: false },
      },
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
  const emulator = values.emulator ? path.resolve(values.emulator) : null;
  return {
    compiler,
    emulator,
    windows: compiler.endsWith('.exe'),
    update: values.update,
    filter: positionals[0] ?? null,
  };
}

function readOr(file, fallback) {
  return fs.existsSync(file) ? fs.readFileSync(file) : fallback;
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Maps `dir` and the names after it, written in Windows form, to $DIR and "/"-separated names.
// A path that mixes in a "/" is left alone, so that it shows as a difference.
function mapWindowsPaths(text, dir) {
  const native = process.platform === 'win32' ? dir : `Z:${dir.replaceAll('/', '\\')}`;
  // Inside a JSON string each backslash is escaped; try that form first.
  for (const separator of ['\\\\', '\\']) {
    const written = escapeRegExp(native.replaceAll('\\', separator));
    const pattern = new RegExp(`${written}((?:${escapeRegExp(separator)}[^\\\\/\\s:"']+)*)(?![^\\s:"'])`, 'g');
    text = text.replace(pattern, (whole, rest) => `$DIR${rest.split(separator).join('/')}`);
  }
  return text;
}

function normalize(buffer, caseDir, options) {
  // Outputs may hold bytes that are not UTF-8; latin1 keeps every byte as one character.
  let text = buffer.toString('latin1');
  const real = fs.realpathSync(caseDir);
  for (const dir of new Set([real, caseDir])) {
    // Non-ASCII folder names reach the output as UTF-8 bytes.
    const bytes = Buffer.from(dir, 'utf8').toString('latin1');
    text = options.windows ? mapWindowsPaths(text, bytes) : text.split(bytes).join('$DIR');
  }
  return text;
}

function runCase(options, name) {
  const caseDir = path.join(casesDir, name);
  const argsText = fs.readFileSync(path.join(caseDir, 'args'), 'utf8');
  const args = argsText.split('\n').filter((line, i, all) => !(i === all.length - 1 && line === ''));
  const [program, programArgs] = options.emulator
    ? [options.emulator, [options.compiler, ...args]] : [options.compiler, args];
  const result = spawnSync(program, programArgs, {
    cwd: caseDir,
    input: readOr(path.join(caseDir, 'stdin'), Buffer.alloc(0)),
    maxBuffer: 1 << 30,
  });
  if (result.error) throw result.error;
  const actual = {
    stdout: normalize(result.stdout, caseDir, options),
    stderr: normalize(result.stderr, caseDir, options),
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

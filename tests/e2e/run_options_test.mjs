#!/usr/bin/env node
// The end-to-end runner must refuse to report success for a run that checked nothing: a misspelt
// option, a missing compiler or a filter that matches no case all end with a non-zero exit code.
// Usage: run_options_test.mjs <compiler>
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const runner = path.join(here, 'run.mjs');
const compiler = process.argv[2];
if (!compiler) {
  console.error('usage: run_options_test.mjs <compiler>');
  process.exit(2);
}
const someCase = fs.readdirSync(path.join(here, 'cases')).sort()[0];

const cases = [
  { name: 'misspelt option', args: ['--compiler', '/nonexistent', '--updte'], exit: 2, stderr: /--updte/ },
  { name: 'misspelt option after a real compiler', args: ['--compiler', compiler, '--updte'], exit: 2, stderr: /--updte/ },
  { name: 'no compiler option', args: [someCase], exit: 2, stderr: /--compiler is required/ },
  { name: 'compiler option without a value', args: ['--compiler'], exit: 2, stderr: /--compiler/ },
  { name: 'emulator option without a value', args: ['--compiler', compiler, '--emulator'], exit: 2, stderr: /--emulator/ },
  { name: 'compiler that does not exist', args: ['--compiler', '/nonexistent'], exit: 2, stderr: /not an executable file/ },
  { name: 'compiler that is a folder', args: ['--compiler', here], exit: 2, stderr: /not an executable file/ },
  { name: 'two filters', args: ['--compiler', compiler, 'a', 'b'], exit: 2, stderr: /one case-name filter at most/ },
  { name: 'filter that matches no case', args: ['--compiler', compiler, 'no-case-is-named-so'], exit: 1, stderr: /no case .* matches "no-case-is-named-so"/ },
  { name: 'filter that selects one case', args: ['--compiler', compiler, someCase], exit: 0, stdout: /^1 of 1 cases passed$/m },
];

let failures = 0;
for (const c of cases) {
  const result = spawnSync(process.execPath, [runner, ...c.args], { encoding: 'utf8' });
  const problems = [];
  if (result.status !== c.exit) problems.push(`exit ${result.status ?? result.signal}, want ${c.exit}`);
  if (c.stderr && !c.stderr.test(result.stderr)) problems.push(`standard error does not match ${c.stderr}`);
  if (c.stdout && !c.stdout.test(result.stdout)) problems.push(`standard output does not match ${c.stdout}`);
  if (c.exit !== 0 && /cases passed/.test(result.stdout)) problems.push('a refused run still printed a pass line');
  if (problems.length === 0) {
    console.log(`ok   ${c.name}`);
    continue;
  }
  failures++;
  console.log(`FAIL ${c.name}: ${problems.join('; ')}\n  stdout: ${result.stdout}\n  stderr: ${result.stderr}`);
}
process.exit(failures === 0 ? 0 : 1);

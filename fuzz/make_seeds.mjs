// Writes the fuzz targets' seed corpora and dictionaries under <out>, from the repository itself:
//   <out>/driver_road/   every .jv source and every grammar corpus case's source, the damaged
//                        sources of the malformed-source benchmark at small sizes, and every
//                        project of several modules (the folder above each `src` folder) in the
//                        target's project form (fuzz/project_input.h), its entry first
//   <out>/air_document/  every AIR document among the test expectations and golden files
//   <out>/driver_road.dict   the grammar's keywords and punctuation (its string tokens)
//   <out>/air_document.dict  the member names of the full golden document, and JSON's punctuation
// A seed longer than the fuzzer's input bound is left out: cut, it would be another input.
// Usage: node fuzz/make_seeds.mjs <out> <the fuzzer's -max_len>
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

import { malformedKinds } from '../benchmarks/malformed_sources.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = process.argv[2];
const maxLength = Number(process.argv[3]);
if (!out || !(maxLength > 0)) {
  console.error('usage: node fuzz/make_seeds.mjs <out> <max_len>');
  process.exit(2);
}

const skipped = new Set(['node_modules', 'build', '.git']);
function* files(dir) {
  for (const name of readdirSync(dir).sort()) {
    if (skipped.has(name)) continue;
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* files(path);
    else yield path;
  }
}

// One file per distinct seed, named by its content so that reruns write the same set.
function writeSeeds(name, seeds) {
  const dir = join(out, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  for (const seed of seeds) {
    if (seed.length > maxLength) continue;
    writeFileSync(join(dir, createHash('sha1').update(seed).digest('hex')), seed);
  }
  return dir;
}

// libFuzzer's dictionary format: one quoted entry a line, with \\, \" and \xNN escapes.
function writeDictionary(name, entries) {
  const quote = (text) => '"' + [...Buffer.from(text)].map((byte) => {
    if (byte === 0x5c) return '\\\\';
    if (byte === 0x22) return '\\"';
    if (byte < 0x20 || byte > 0x7e) return '\\x' + byte.toString(16).padStart(2, '0');
    return String.fromCharCode(byte);
  }).join('') + '"';
  const lines = [...new Set(entries)].filter((entry) => entry.length > 0).sort().map(quote);
  writeFileSync(join(out, name), lines.join('\n') + '\n');
}

// The sources of the cases in tree-sitter's corpus format: between the closing `===` line of a
// header and the `---` line, less the line end right before that line.
function corpusSources(text) {
  const sources = [];
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; i++) {
    if (!/^={3,}$/.test(lines[i])) continue;
    let close = i + 1;
    while (close < lines.length && !/^={3,}$/.test(lines[close])) close++;
    let dash = close + 1;
    while (dash < lines.length && !/^-{3,}$/.test(lines[dash])) dash++;
    if (dash >= lines.length) break;
    sources.push(lines.slice(close + 1, dash).join('\n'));
    i = dash;
  }
  return sources;
}

const all = [...files(root)];
const sourceSeeds = [];
for (const path of all) {
  if (path.endsWith('.jv')) sourceSeeds.push(readFileSync(path));
  else if (relative(root, path).startsWith(join('grammar', 'test', 'corpus')) && path.endsWith('.txt')) {
    for (const source of corpusSources(readFileSync(path, 'utf8'))) sourceSeeds.push(Buffer.from(source));
  }
}

// Within the fuzzer's input size (run.sh's -max_len), one small and one larger of each kind.
for (const make of Object.values(malformedKinds)) {
  for (const bytes of [1000, 16000]) sourceSeeds.push(make(bytes));
}

// The projects: each folder that holds a `src` folder, with every .jv file under it. The entry is
// the source an e2e case's args name, else src/main.jv, else the first file.
const marker = '==> ';
for (const srcDir of all.filter((path) => path.endsWith('.jv')).map((path) => {
  const parts = relative(root, path).split('/');
  const at = parts.lastIndexOf('src');
  return at < 0 ? null : parts.slice(0, at).join('/');
}).filter((dir) => dir !== null).filter((dir, i, dirs) => dirs.indexOf(dir) === i)) {
  const projectRoot = join(root, srcDir);
  const paths = [...files(projectRoot)].filter((path) => path.endsWith('.jv')).map((path) => relative(projectRoot, path));
  if (paths.length < 2) continue;
  let entry = paths.includes('src/main.jv') ? 'src/main.jv' : paths[0];
  try {
    const named = readFileSync(join(projectRoot, 'args'), 'utf8').split('\n').find((arg) => paths.includes(arg));
    if (named) entry = named;
  } catch {
    // not an e2e case
  }
  const ordered = [entry, ...paths.filter((path) => path !== entry)];
  sourceSeeds.push(Buffer.from(ordered.map((path) => marker + path + '\n' + readFileSync(join(projectRoot, path), 'utf8')).join('\n')));
}

// Two shapes the repository's projects lack: a diamond (the entry imports two modules that both
// import a third) and a cycle of three modules.
const diamond = {
  'src/app.jv': 'module app\nimport type Left from left\nimport type Right from right\nimport function Describe from left\n\ntype Pair\n    left is Left\n    right is Right\n',
  'src/left.jv': 'module left\nimport type Base from base\nimport function Name from base\n\ntype Left\n    base is Base\n\nfunction Describe\n    takes left as Left\n    gives Text\n    do\n        Name\n            with base as left.base\n            into name\n        give name\n',
  'src/right.jv': 'module right\nimport type Base from base\n\ntype Right\n    base is Base\n',
  'src/base.jv': 'module base\n\ntype Base\n    name is Text\n\nfunction Name\n    takes base as Base\n    gives Text\n    do\n        give base.name\n',
};
const cycle = {
  'src/a.jv': 'module a\nimport type B from b\n\ntype A\n    b is B\n',
  'src/b.jv': 'module b\nimport type C from c\n\ntype B\n    c is C\n',
  'src/c.jv': 'module c\nimport type A from a\n\ntype C\n    a is A\n',
};
for (const project of [diamond, cycle]) {
  sourceSeeds.push(Buffer.from(Object.entries(project).map(([path, text]) => marker + path + '\n' + text).join('\n')));
}

const documentSeeds = [];
for (const path of all) {
  if (!path.endsWith('.json') && !path.endsWith('expected.stdout')) continue;
  const text = readFileSync(path, 'utf8');
  try {
    const value = JSON.parse(text);
    if (typeof value?.air_schema_version === 'string') documentSeeds.push(Buffer.from(text));
    // A --json report carries its document as a member.
    if (typeof value?.air?.air_schema_version === 'string') documentSeeds.push(Buffer.from(JSON.stringify(value.air, null, 2)));
  } catch {
    // not a JSON text: not a document
  }
}

const strings = [];
(function collect(node) {
  if (Array.isArray(node)) node.forEach(collect);
  else if (node && typeof node === 'object') {
    if (node.type === 'STRING') strings.push(node.value);
    Object.values(node).forEach(collect);
  }
})(JSON.parse(readFileSync(join(root, 'grammar', 'src', 'grammar.json'), 'utf8')));

const keys = [];
(function collect(value) {
  if (Array.isArray(value)) value.forEach(collect);
  else if (value && typeof value === 'object') {
    for (const [key, member] of Object.entries(value)) {
      keys.push(`"${key}":`);
      collect(member);
    }
  }
})(JSON.parse(readFileSync(join(root, 'compiler', 'jelvi-compiler', 'tests', 'air', 'data', 'full_document.value.json'), 'utf8')));

mkdirSync(out, { recursive: true });
writeSeeds('driver_road', sourceSeeds);
writeSeeds('air_document', documentSeeds);
writeDictionary('driver_road.dict', strings);
writeDictionary('air_document.dict', [...keys, '{', '}', '[', ']', ',', ':', 'null', 'true', 'false', '""']);
const fits = (seeds) => new Set(seeds.filter((seed) => seed.length <= maxLength).map(String)).size;
console.log(`driver_road: ${fits(sourceSeeds)} seeds, ${new Set(strings).size} dictionary entries`);
console.log(`air_document: ${fits(documentSeeds)} seeds, ${new Set(keys).size + 10} dictionary entries`);

#!/usr/bin/env node
'use strict';
// tsgen: a tree-sitter compatible parser generator.
//   tsgen generate <grammar.js> [--out-dir DIR] [--grammar-json FILE]
//   tsgen check <grammar.js>
const fs = require('fs');
const path = require('path');
const { GrammarError } = require('./lib/dsl');
const { loadGrammarFile, loadGrammarVersion, grammarJsonText } = require('./lib/load_grammar');
const { generateTables } = require('./lib/generate');
const { renderParser } = require('./lib/render');
const { statsText } = require('./lib/stats');

const USAGE = 'usage: tsgen generate <grammar.js> [--out-dir DIR]\n       tsgen check <grammar.js>';

function parseArgs(argv) {
  const [command, grammarFile, ...rest] = argv;
  const options = {};
  for (let i = 0; i < rest.length; i += 1) {
    if (rest[i] === '--out-dir' && i + 1 < rest.length) { options.outDir = rest[i + 1]; i += 1; } else throw new GrammarError(`unknown argument ${rest[i]}\n${USAGE}`);
  }
  if (!['generate', 'check'].includes(command) || !grammarFile) throw new GrammarError(USAGE);
  return { command, grammarFile, options };
}

function main(argv) {
  const { command, grammarFile, options } = parseArgs(argv);
  const started = Date.now();
  const json = loadGrammarFile(grammarFile);
  const version = loadGrammarVersion(grammarFile) || '0.0.0';
  const tables = generateTables(json, { version });
  const parserC = renderParser(tables);
  if (command === 'generate') {
    const outDir = options.outDir || path.join(path.dirname(path.resolve(grammarFile)), 'src');
    fs.mkdirSync(outDir, { recursive: true });
    fs.writeFileSync(path.join(outDir, 'grammar.json'), grammarJsonText(json));
    fs.writeFileSync(path.join(outDir, 'parser.c'), parserC);
  }
  process.stdout.write(statsText(tables, parserC, Date.now() - started));
}

try {
  main(process.argv.slice(2));
} catch (e) {
  if (e instanceof GrammarError) {
    process.stderr.write(`error: ${e.message}\n`);
    process.exit(1);
  }
  throw e;
}

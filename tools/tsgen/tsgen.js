#!/usr/bin/env node
'use strict';
// tsgen: a tree-sitter compatible parser generator.
//   tsgen generate <grammar.js> [--out-dir DIR] [--expect-same DIR]
//   tsgen check <grammar.js>
// --expect-same fails when the generated files differ from those in DIR (the
// committed ones), so that a stale parser.c is caught.
const fs = require('fs');
const path = require('path');
const { GrammarError } = require('./lib/dsl');
const { loadGrammarFile, loadGrammarVersion, grammarJsonText } = require('./lib/load_grammar');
const { generateTables } = require('./lib/generate');
const { renderParser } = require('./lib/render');
const { statsText } = require('./lib/stats');

const USAGE = 'usage: tsgen generate <grammar.js> [--out-dir DIR] [--expect-same DIR]\n       tsgen check <grammar.js>';

function parseArgs(argv) {
  const [command, grammarFile, ...rest] = argv;
  const options = {};
  for (let i = 0; i < rest.length; i += 1) {
    if (rest[i] === '--out-dir' && i + 1 < rest.length) { options.outDir = rest[i + 1]; i += 1; } else if (rest[i] === '--expect-same' && i + 1 < rest.length) {
      options.expectSame = rest[i + 1]; i += 1;
    } else throw new GrammarError(`unknown argument ${rest[i]}\n${USAGE}`);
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
    const outputs = { 'grammar.json': grammarJsonText(json), 'parser.c': parserC };
    for (const [file, text] of Object.entries(outputs)) fs.writeFileSync(path.join(outDir, file), text);
    if (options.expectSame) {
      for (const [file, text] of Object.entries(outputs)) {
        const committed = path.join(options.expectSame, file);
        const old = fs.existsSync(committed) ? fs.readFileSync(committed, 'utf8') : null;
        if (old !== text) {
          throw new GrammarError(`${committed} is not what the generator makes of ${grammarFile} (fresh copy in ${outDir}); `
            + `regenerate it with: node tools/tsgen/tsgen.js generate ${grammarFile}`);
        }
      }
    }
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

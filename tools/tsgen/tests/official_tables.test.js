'use strict';
// tsgen against tree-sitter 0.25.10's own output for small grammars (fixtures/*/official/parser.c,
// made by `tree-sitter generate` from the fixture next to it). Everything but the banner line, which
// names the generator, must be byte-identical: symbols, fields, state numbering, primary states, the
// lex functions and lex modes, parse tables, action lists with their reusable flags, external
// scanner states and the language record.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { loadGrammarFile, loadGrammarVersion } = require('../lib/load_grammar');
const { generateTables } = require('../lib/generate');
const { renderParser } = require('../lib/render');

const FIXTURES = path.join(__dirname, 'fixtures');

function withoutBanner(parserC) {
  return parserC.split('\n').slice(1);
}

for (const name of fs.readdirSync(FIXTURES).sort()) {
  const expectedFile = path.join(FIXTURES, name, 'official', 'parser.c');
  if (!fs.existsSync(expectedFile)) continue;
  test(`${name}: parser.c as tree-sitter writes it`, () => {
    const grammarFile = path.join(FIXTURES, name, 'grammar.js');
    const tables = generateTables(loadGrammarFile(grammarFile), { version: loadGrammarVersion(grammarFile) || '0.0.0' });
    const ours = withoutBanner(renderParser(tables));
    const expected = withoutBanner(fs.readFileSync(expectedFile, 'utf8'));
    const k = expected.findIndex((line, i) => line !== ours[i]);
    if (k >= 0 || ours.length !== expected.length) {
      const at = k >= 0 ? k : Math.min(ours.length, expected.length);
      assert.fail(`first difference at line ${at + 2}:\n  tree-sitter: ${expected[at]}\n  tsgen:       ${ours[at]}`);
    }
  });
}

'use strict';
// The small grammars under fixtures/: each generates, twice to the same bytes, with the
// keywords its word token implies and a lex state for every parse state.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { loadGrammarFile } = require('../lib/load_grammar');
const { generateTables } = require('../lib/generate');
const { renderParser } = require('../lib/render');

const FIXTURES = [
  ['calc', ['let', 'print']],
  ['exprs', ['bool', 'else', 'false', 'if', 'int', 'let', 'null', 'return', 'true']],
  ['strings', []],
  ['blocks', ['def', 'not', 'pass', 'while']],
  ['sexprs', []],
];

for (const [name, keywords] of FIXTURES) {
  test(`fixture ${name}`, () => {
    const file = path.join(__dirname, 'fixtures', name, 'grammar.js');
    const tables = generateTables(loadGrammarFile(file));
    const again = generateTables(loadGrammarFile(file));
    assert.equal(renderParser(tables), renderParser(again));
    assert.deepEqual(tables.keywords.map((k) => tables.grammar.lexical[k].name).sort(), keywords);
    assert.equal(tables.keywordLexer !== null, tables.grammar.word !== null);
    assert.equal(tables.lexModes.length, tables.states.length);
    for (const m of tables.lexModes) assert.ok(m.lexState >= 0 && m.lexState < tables.mainLexer.states.length);
    // The error state keeps the end of input and every external token.
    const { lexical, externals } = tables.grammar;
    for (let t = lexical.length; t <= lexical.length + externals.length; t += 1) assert.ok(tables.states[0].terminals.has(t));
  });
}

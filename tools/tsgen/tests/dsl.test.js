'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const fs = require('fs');
const os = require('os');
const { dsl, grammarJson } = require('./helpers');
const { GrammarError } = require('../lib/dsl');
const { loadGrammarFile, loadGrammarVersion, grammarJsonText } = require('../lib/load_grammar');

const { seq, choice, optional, repeat, repeat1, field, token, prec, blank } = dsl;

test('each DSL construct serialises as in grammar.json', () => {
  const cases = [
    ['string', 'a', { type: 'STRING', value: 'a' }],
    ['pattern', /[a-z]+/, { type: 'PATTERN', value: '[a-z]+' }],
    ['blank', blank(), { type: 'BLANK' }],
    ['seq', seq('a', 'b'), { type: 'SEQ', members: [{ type: 'STRING', value: 'a' }, { type: 'STRING', value: 'b' }] }],
    ['choice', choice('a', /b/), { type: 'CHOICE', members: [{ type: 'STRING', value: 'a' }, { type: 'PATTERN', value: 'b' }] }],
    ['optional', optional('a'), { type: 'CHOICE', members: [{ type: 'STRING', value: 'a' }, { type: 'BLANK' }] }],
    ['repeat', repeat('a'), { type: 'REPEAT', content: { type: 'STRING', value: 'a' } }],
    ['repeat1', repeat1('a'), { type: 'REPEAT1', content: { type: 'STRING', value: 'a' } }],
    ['field', field('f', 'a'), { type: 'FIELD', name: 'f', content: { type: 'STRING', value: 'a' } }],
    ['token', token('a'), { type: 'TOKEN', content: { type: 'STRING', value: 'a' } }],
    ['token.immediate', token.immediate('{'), { type: 'IMMEDIATE_TOKEN', content: { type: 'STRING', value: '{' } }],
    ['prec', prec(1, 'a'), { type: 'PREC', value: 1, content: { type: 'STRING', value: 'a' } }],
  ];
  for (const [name, rule, expected] of cases) {
    const json = grammarJson({ name: 'g', rules: { start: () => rule } });
    assert.deepEqual(json.rules.start, expected, name);
  }
});

test('grammar settings serialise with the official key order', () => {
  const json = grammarJson({
    name: 'g',
    word: ($) => $.id,
    extras: ($) => [$.comment],
    externals: ($) => [$._newline, $.err],
    conflicts: ($) => [[$.start, $.id]],
    rules: { start: ($) => seq($.id, $._newline), id: () => /[a-z]+/, comment: () => /#[^\n]*/ },
  });
  assert.deepEqual(Object.keys(json), ['$schema', 'name', 'word', 'rules', 'extras', 'conflicts', 'precedences',
    'externals', 'inline', 'supertypes', 'reserved']);
  assert.equal(json.word, 'id');
  assert.deepEqual(json.extras, [{ type: 'SYMBOL', name: 'comment' }]);
  assert.deepEqual(json.externals, [{ type: 'SYMBOL', name: '_newline' }, { type: 'SYMBOL', name: 'err' }]);
  assert.deepEqual(json.conflicts, [['start', 'id']]);
  // Two-space layout and no final newline, as tree-sitter writes it.
  assert.equal(grammarJsonText({ a: [1] }), '{\n  "a": [\n    1\n  ]\n}');
});

test('unsupported features and mistakes fail with a clear message', () => {
  const cases = [
    [() => ({ name: 'g', rules: { start: ($) => $.nothing } }), /rule `start`: undefined symbol `nothing`/],
    [() => ({ name: 'g', rules: { start: () => undefined } }), /rule `start`: undefined rule/],
    [() => ({ name: 'g', rules: { start: () => dsl.alias('a', 'b') } }), /`alias` is not supported/],
    // The alias names a node kind that is no rule; the alias itself is what is refused.
    [() => ({ name: 'g', rules: { start: ($) => seq('a', dsl.alias($.id, $.variable_name)), id: () => /[a-z]+/ } }), /`alias` is not supported/],
    [() => ({ name: 'g', rules: { start: ($) => seq('a', optional($.nothing)) } }), /rule `start`: undefined symbol `nothing`/],
    [() => ({ name: 'g', rules: { start: () => prec.left(1, 'a') } }), /`prec.left` is not supported/],
    [() => ({ name: 'g', rules: { start: () => prec.dynamic(1, 'a') } }), /`prec.dynamic` is not supported/],
    [() => ({ name: 'g', rules: { start: () => /a/i } }), /flags are not supported/],
    [() => ({ name: 'g', inline: () => [], rules: { start: () => 'a' } }), /`inline` is not supported/],
    [() => ({ name: 'g', supertypes: () => [], rules: { start: () => 'a' } }), /`supertypes` is not supported/],
    [() => ({ name: 'g', precedences: () => [], rules: { start: () => 'a' } }), /`precedences` is not supported/],
    [() => ({ name: 'g', reserved: {}, rules: { start: () => 'a' } }), /`reserved` is not supported/],
    [() => ({ name: 'g', rules: { start: () => prec('high', 'a') } }), /only integer precedences/],
    [() => ({ name: 'g', word: ($) => $.missing, rules: { start: () => 'a' } }), /`word`: undefined symbol `missing`/],
    [() => ({ name: 'not a name', rules: { start: () => 'a' } }), /name must be a C identifier/],
  ];
  for (const [options, message] of cases) {
    assert.throws(() => dsl.grammar(options()), (e) => e instanceof GrammarError && message.test(e.message), String(message));
  }
  assert.throws(() => dsl.grammar({ name: 'base', rules: { a: () => 'a' } }, {}), /inheritance/);
});

test('grammar files load through require with the DSL as globals, and the globals are removed again', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsgen-'));
  const file = path.join(dir, 'grammar.js');
  fs.writeFileSync(file, "module.exports = grammar({ name: 'tiny', rules: { start: $ => repeat1(seq('a', optional($.b))), b: $ => /b+/ } });\n");
  const json = loadGrammarFile(file);
  assert.equal(json.name, 'tiny');
  assert.deepEqual(Object.keys(json.rules), ['start', 'b']);
  assert.equal(typeof globalThis.seq, 'undefined');
  fs.writeFileSync(file, "module.exports = grammar({ name: 'tiny', rules: { start: $ => $.typo } });\n");
  assert.throws(() => loadGrammarFile(file), /grammar\.js: rule `start`: undefined symbol `typo`/);
  fs.writeFileSync(file, 'module.exports = {};\n');
  assert.throws(() => loadGrammarFile(file), /must export the result of grammar/);
  assert.throws(() => loadGrammarFile(path.join(dir, 'absent.js')), /no such file/);
  fs.rmSync(dir, { recursive: true });
});

test('the grammar version comes from the nearest tree-sitter.json, in the folder or above, and must fit the record', () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tsgen-'));
  const file = path.join(root, 'a', 'b', 'grammar.js');
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const config = (dir, text) => fs.writeFileSync(path.join(root, dir, 'tree-sitter.json'), text);
  const cases = [
    ['{"metadata":{"version":"2.3.4"}}', '2.3.4'],
    ['{"metadata":{"version":"1.0.255-rc.1+build.07"}}', '1.0.255'],
    ['{"metadata":{"version":"1.2.300"}}', /metadata\.version 1\.2\.300: each of its three numbers must be at most 255/],
    ['{"metadata":{"version":"256.0.0"}}', /must be at most 255/],
    ['{"metadata":{}}', /metadata\.version is missing/],
    ['{"grammars":[]}', /metadata\.version is missing/],
    ['{"metadata":{"version":"1.2"}}', /"1\.2" is not a semantic version/],
    ['{"metadata":{"version":"01.2.3"}}', /"01\.2\.3" is not a semantic version/],
    ['{"metadata":{"version":"1.2.3-01"}}', /is not a semantic version/],
    ['{"metadata":{"version":1}}', /1 is not a semantic version/],
    ['{"metadata":', /tree-sitter\.json: /],
  ];
  for (const [text, expected] of cases) {
    config('a', text); // the grammar's parent folder
    if (typeof expected === 'string') assert.equal(loadGrammarVersion(file), expected, text);
    else assert.throws(() => loadGrammarVersion(file), (e) => e instanceof GrammarError && expected.test(e.message), text);
  }
  // The nearest file wins.
  config('a/b', '{"metadata":{"version":"0.9.1"}}');
  assert.equal(loadGrammarVersion(file), '0.9.1');
  fs.rmSync(root, { recursive: true });
});

'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { dsl, tablesFor } = require('./helpers');

const { seq, choice } = dsl;

const tokenIndex = (tables, name) => tables.grammar.lexical.findIndex((t) => t.name === name);
const validTokenNames = (tables, state) => [...tables.states[state].terminals.keys()]
  .filter((t) => t < tables.grammar.lexical.length).map((t) => tables.grammar.lexical[t].name).sort();

// `qualified` is never valid where `name` is, and takes the `.` that can follow a name.
const qualifiedGrammar = {
  name: 'g',
  rules: {
    start: ($) => choice(seq('@', $.qualified), $.member),
    member: ($) => seq($.name, '.', $.name),
    name: () => /[a-z]+/,
    qualified: () => /[a-z]+\.[a-z]+/,
  },
};

test('the error state lexes only tokens that cannot take text from a conflict-free token', () => {
  const tables = tablesFor(qualifiedGrammar);
  assert.deepEqual(validTokenNames(tables, 0), ['.', '@', 'name']);
  const end = tables.grammar.lexical.length + tables.grammar.externals.length;
  assert.deepEqual(tables.states[0].terminals.get(end), [{ type: 'recover' }]);
});

test('parse states share a lex state unless a token of one can take text from a token of the other', () => {
  const tables = tablesFor(qualifiedGrammar);
  const qualified = tokenIndex(tables, 'qualified');
  const withQualified = [];
  const without = [];
  tables.states.forEach((s, i) => (s.terminals.has(qualified) ? withQualified : without).push(tables.lexModes[i].lexState));
  assert.ok(withQualified.length > 0 && without.length > 1);
  assert.deepEqual([...new Set(without)], [tables.lexModes[0].lexState]);
  assert.ok(!without.includes(withQualified[0]));
  assert.equal(tables.lexModes[0].lexState, 0);
});

test('a completion preferred on the same text is the one a longer match continues from', () => {
  // At "a" both tokens complete and the string wins; only the pattern goes on, with an
  // `a`, which can follow the string.
  const tables = tablesFor({ name: 'g', rules: { start: ($) => choice($.as, $.pair), as: () => /a+/, pair: () => seq('a', 'a') } });
  const as = tokenIndex(tables, 'as');
  const a = tokenIndex(tables, 'a');
  assert.ok(as < a, 'the pattern is the first completion in NFA order');
  const status = tables.conflictMap.status(as, a);
  assert.equal(status.continuation, true);
  assert.equal(status.validContinuation, true);
  assert.equal(tables.conflictMap.sameString(a, as), true);
});

test('lex states after the first are sorted by what they accept, then by their transitions', () => {
  const tables = tablesFor(qualifiedGrammar);
  const states = tables.mainLexer.states;
  const rank = (s) => (s.accept === null ? -2 : s.accept === 'end' ? -1 : s.accept);
  for (let i = 2; i < states.length; i += 1) assert.ok(rank(states[i - 1]) <= rank(states[i]), `state ${i}`);
  const targets = new Set(states.flatMap((s) => [s.eof, ...s.advances.map((a) => a.state)]));
  for (let i = 1; i < states.length; i += 1) {
    assert.ok(targets.has(i) || tables.lexModes.some((m) => m.lexState === i), `state ${i} is reachable`);
  }
});

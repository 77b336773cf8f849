'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { dsl, grammarJson } = require('./helpers');
const { parseGrammar, prepareGrammar, parseRule } = require('../lib/prepare');
const { ruleKey } = require('../lib/rules');

const { seq, choice, optional, repeat, repeat1, field, token, prec } = dsl;
const prepare = (options) => prepareGrammar(grammarJson(options));
const tokenNames = (g) => g.lexical.map((t) => `${t.name}:${t.kind}`);
const productions = (g, name) => g.variables.find((v) => v.name === name).productions.map((p) => p.steps.map((s) => {
  const sym = s.symbol.kind === 't' ? g.lexical[s.symbol.index].name : s.symbol.kind === 'ext' ? g.externals[s.symbol.index].name : g.variables[s.symbol.index].name;
  return s.field ? `${s.field}:${sym}` : sym;
}).join(' '));

test('choices are flattened and de-duplicated; repeat is choice(repeat1, blank)', () => {
  const rule = parseRule(grammarJson({ name: 'g', rules: { s: () => choice('a', choice('b', 'a'), optional('c')) } }).rules.s, 's');
  assert.equal(ruleKey(rule), 'C(S"a",S"b",S"c",B)');
  const rep = parseRule(grammarJson({ name: 'g', rules: { s: () => repeat('a') } }).rules.s, 's');
  assert.equal(ruleKey(rep), 'C(R(S"a"),B)');
});

test('metadata merges into non-token metadata and wraps tokens', () => {
  const parse = (r) => ruleKey(parseRule(grammarJson({ name: 'g', rules: { s: () => r } }).rules.s, 's'));
  // token(prec(1, x)): one token node carrying the lexical precedence.
  assert.equal(parse(token(prec(1, 'x'))), 'M{1||10}(S"x")');
  // prec(1, token(x)): a precedence around a token.
  assert.equal(parse(prec(1, token('x'))), 'M{1||00}(M{||10}(S"x"))');
  assert.equal(parse(field('f', prec(2, 'x'))), 'M{2|f|00}(S"x")');
  assert.equal(parse(token.immediate('{')), 'M{||11}(S"{")');
});

test('tokens are extracted in first-appearance order; single-token rules become named tokens', () => {
  const g = prepare({
    name: 'g',
    rules: {
      start: ($) => seq('let', $.name, '=', $.value, token.immediate('='), $.word),
      name: () => /[a-z]+/,
      value: ($) => choice($.number, seq('(', $.value, ')'), $.name),
      number: () => token(prec(1, /\d+/)),
      word: () => 'let',
      _hidden: () => 'never used',
    },
  });
  // Lexical order follows where a token is first written, not where it is first referenced.
  assert.deepEqual(tokenNames(g), ['let:anonymous', '=:anonymous', '=:anonymous', 'name:named', '(:anonymous', '):anonymous', 'number:named']);
  assert.notEqual(ruleKey(g.lexical[1].rule), ruleKey(g.lexical[2].rule));
  // `word` is the string "let" used twice, so it stays a rule around the token.
  assert.deepEqual(g.variables.map((v) => v.name), ['start', 'value', 'word']);
  assert.deepEqual(g.dropped, ['_hidden']);
  assert.deepEqual(productions(g, 'value'), ['number', '( value )', 'name']);
});

test('repetitions become binary auxiliary rules, shared when their content is equal', () => {
  const g = prepare({
    name: 'g',
    rules: {
      start: ($) => seq(repeat($.item), ';', repeat1($.item), repeat(seq(',', $.item))),
      item: ($) => seq('x', repeat($.item2), repeat($.item2)),
      item2: () => 'y',
    },
  });
  const aux = g.variables.filter((v) => v.kind === 'auxiliary').map((v) => v.name);
  assert.deepEqual(aux, ['start_repeat1', 'start_repeat2', 'item_repeat1']);
  assert.equal(g.auxCount, 3);
  assert.deepEqual(productions(g, 'start_repeat1'), ['start_repeat1 start_repeat1', 'item']);
  assert.deepEqual(productions(g, 'start_repeat2'), ['start_repeat2 start_repeat2', ', item']);
  // The two repeat($.item2) of `item` share one auxiliary rule.
  assert.deepEqual(productions(g, 'item'), ['x item_repeat1 item_repeat1', 'x item_repeat1', 'x']);
});

test('flattening distributes fields over choices and removes identical productions', () => {
  const g = prepare({
    name: 'g',
    rules: {
      start: ($) => seq(field('kind', choice('min', 'max')), optional($._sp), optional($._sp), field('value', choice($.int, $.float))),
      _sp: () => / +/,
      int: () => /\d+/,
      float: () => /\d+\.\d+/,
    },
  });
  assert.deepEqual(productions(g, 'start'), [
    'kind:min _sp _sp value:int', 'kind:min _sp _sp value:float', 'kind:min _sp value:int', 'kind:min _sp value:float',
    'kind:min value:int', 'kind:min value:float',
    'kind:max _sp _sp value:int', 'kind:max _sp _sp value:float', 'kind:max _sp value:int', 'kind:max _sp value:float',
    'kind:max value:int', 'kind:max value:float',
  ]);
});

test('grammar errors are reported with the rule involved', () => {
  const cases = [
    [{ name: 'g', rules: { start: ($) => seq('a', $.empty), empty: () => optional('b') } }, /rule `empty` matches the empty string/],
    [{ name: 'g', rules: { start: ($) => $.item, item: ($) => seq('a', field('f', $.x)), x: () => 'b' } }, null],
    [{ name: 'g', rules: { start: ($) => $._item, _item: ($) => seq('a', field('f', 'b')) } }, /field `f` inside hidden rule `_item`/],
    [{ name: 'g', rules: { start: ($) => repeat(seq('a', field('f', 'b'))) } }, /field `f` inside a repetition in rule `start`/],
    [{ name: 'g', rules: { start: ($) => prec(1, seq('a', 'b')) } }, /syntactic precedence/],
    [{ name: 'g', word: ($) => $.id, rules: { start: ($) => seq($.id, /[a-z]+/), id: () => /[a-z]+/ } }, /word rule `id` is not a token/],
    [{ name: 'g', extras: ($) => [$.start], rules: { start: ($) => seq('a', $.x), x: () => 'b' } }, /extra `start` must be a token/],
    [{ name: 'g', rules: { _start: () => 'a' } }, /start rule `_start` must not be hidden/],
    [{ name: 'g', rules: { a: ($) => $._b, _b: ($) => $.a } }, /rule `a` is indirectly recursive: a -> _b -> a;/],
    // Through choices and metadata; the first cycle found from the first rule, names in byte order.
    [{ name: 'g', rules: { s: ($) => seq('x', $.c), c: ($) => choice('y', $.d, $.b), b: ($) => field('f', prec(1, $.c)), d: ($) => optional($.c) } },
      /rule `c` is indirectly recursive: c -> b -> c;/],
    // A rule that is directly itself, or another rule only inside a sequence or repetition, is no cycle.
    [{ name: 'g', conflicts: ($) => [[$.s]], rules: { s: ($) => choice($.s, seq($.t), 'x'), t: ($) => choice(repeat1($.s), 'y') } }, null],
  ];
  for (const [options, message] of cases) {
    if (message === null) assert.doesNotThrow(() => prepare(options));
    else assert.throws(() => prepare(options), message);
  }
});

test('extras: named tokens, patterns equal to a token, and blanks the lexer skips', () => {
  const g = prepare({
    name: 'g',
    extras: ($) => [/\s/, $.comment, '#'],
    rules: { start: () => seq('a', '#'), comment: () => /\/\/[^\n]*/ },
  });
  const names = (list) => list.map((t) => g.lexical[t].name).sort();
  assert.deepEqual(names(g.extras), ['#', 'comment']);
  assert.equal(g.separators.length, 1);
  assert.equal(g.separators[0].type, 'PATTERN');
});

test('unreachable rules are dropped and listed; the word rule stays', () => {
  const parsed = parseGrammar(grammarJson({
    name: 'g',
    word: ($) => $.id,
    conflicts: ($) => [[$.start, $.lost], [$.start]],
    rules: { start: () => 'a', id: () => /[a-z]+/, lost: () => 'z' },
  }));
  assert.deepEqual(parsed.variables.map((v) => v.name), ['start', 'id']);
  assert.deepEqual(parsed.dropped, ['lost']);
  // A declared conflict naming a dropped rule goes with it.
  assert.deepEqual(parsed.conflicts, [['start']]);
});

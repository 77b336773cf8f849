'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { dsl, tablesFor } = require('./helpers');

const { seq, choice, token } = dsl;
const keywordNames = (tables) => tables.keywords.map((k) => tables.grammar.lexical[k].name).sort();

test('keyword candidates: alphabetic tokens preferred over the word token on its own text', () => {
  const tables = tablesFor({
    name: 'g',
    word: ($) => $.identifier,
    rules: {
      start: ($) => seq(choice('if', 'while', 'not!', $.mode, 'Upper'), $.identifier, $.number, $.label),
      mode: () => token(choice('fast', 'slow')), // a pattern-like token defined before the word: preferred
      identifier: () => /[a-z_]+/,
      number: () => /[0-9]+/,
      label: () => token(choice('open', 'close')), // defined after the word: the word wins on its text
    },
  });
  // "not!" has a character the word token cannot match; "Upper" is never matched by the word
  // token; numbers do not start with a letter; `label` loses to the word token.
  assert.deepEqual(keywordNames(tables), ['if', 'mode', 'while']);
  assert.equal(tables.keywordLexer !== null, true);
});

test('a candidate that matches text the word token cannot match is not a keyword', () => {
  const tables = tablesFor({
    name: 'g',
    word: ($) => $.identifier,
    rules: {
      start: ($) => seq('let', $.identifier, $.dotted),
      identifier: () => /[a-z]+/,
      dotted: () => /[a-z]+(\.[a-z]+)?/,
    },
  });
  assert.deepEqual(keywordNames(tables), ['let']);
});

test('a candidate shadowed by another candidate on the same text is dropped', () => {
  const tables = tablesFor({
    name: 'g',
    word: ($) => $.identifier,
    rules: {
      start: ($) => seq(choice($.flag, 'on'), $.identifier),
      flag: () => token(choice('on', 'off')),
      identifier: () => /[a-z]+/,
    },
  });
  // The string "on" beats `flag` on the text "on", so `flag` is not a keyword.
  assert.deepEqual(keywordNames(tables), ['on']);
});

test('without a word token there are no keywords and no keyword lexer', () => {
  const tables = tablesFor({ name: 'g', rules: { start: ($) => seq('if', $.id), id: () => /[a-z]+/ } });
  assert.deepEqual(tables.keywords, []);
  assert.equal(tables.keywordLexer, null);
  assert.equal(tables.wordSymbol, 0);
});

test('a keyword may start with any letter, not only an ASCII one', () => {
  const tables = tablesFor({
    name: 'g',
    word: ($) => $.identifier,
    rules: {
      start: ($) => seq(choice('été', 'if', '1st'), $.identifier),
      identifier: () => /[a-zà-ÿ_][a-zà-ÿ0-9_]*/,
    },
  });
  // "1st" starts with a digit.
  assert.deepEqual(keywordNames(tables), ['if', 'été']);
});

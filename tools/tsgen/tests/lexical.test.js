'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { dsl, tablesFor, lexWith } = require('./helpers');
const { parseRegex } = require('../lib/regex');
const { GrammarError } = require('../lib/dsl');
const CS = require('../lib/charset');
const { transitionCondition, charLiteral } = require('../lib/render_lex');
const { sanitize, cString } = require('../lib/render');

const { seq, choice, token, prec } = dsl;

test('regular expression subset: accepted forms', () => {
  const tokenFor = (pattern) => tablesFor({ name: 'g', rules: { start: ($) => $.t, t: () => pattern } });
  const cases = [
    [/[a-z_][a-zA-Z0-9_]*/, [['abc9', 'abc9'], ['_x y', '_x'], ['9a', null]]],
    [/0|[1-9][0-9]*/, [['0123', '0'], ['120x', '120']]],
    [/a{2,3}/, [['aaaa', 'aaa'], ['a', null], ['aa', 'aa']]],
    [/a{2}/, [['aaa', 'aa']]],
    [/(?:ab)+c?/, [['ababc', 'ababc'], ['aba', 'ab']]],
    [/(?<first>a|b)+(?<second_2>c)/, [['abac', 'abac']]],
    [/[^"\\\n\r\x00]+/, [['ab"c', 'ab'], ['x\ty', 'x\ty'], ['\n', null]]],
    [/\x41\u0042\.\-\//, [['AB.-/', 'AB.-/']]],
    [/[\w]+/, [['a_1-', 'a_1']]],
    [/\d+\s/, [['12\t', '12\t']]],
    [/[-a]+/, [['-a-b', '-a-']]],
    [/é+/, [['ééx', 'éé']]],
    [/a.c/, [['a\tc', 'a\tc'], ['a\nc', null]]],
    // Classes as tree-sitter reads them: set operations, nesting, ASCII class names, a
    // leading `-` or `]` as a character, \w and the like as whole classes before `-`.
    [/[+--]/, [['+', '+'], [',', null], ['-', null]]],
    [/[!--\/]+/, [['!!/', '!!'], ['#', null]]],
    [/[a~~b]+/, [['abc', 'ab']]],
    [/x[a&&b]?/, [['xa', 'x']]],
    [/[a-z&&[^aeiou]]+/, [['bcae', 'bc']]],
    [/[\w--[a-y]]+/, [['z_9a', 'z_9']]],
    [/[[:alpha:]]+/, [['aZ1', 'aZ']]],
    [/[[:^digit:]]+/, [['ab1', 'ab']]],
    [/[[:foo:]]+/, [[':of:x', ':of:']]],
    [/[]a]+/, [['a]b', 'a]']]],
    [/[--a]+/, [['-a-b', '-a-']]],
    [/[\d-z]+/, [['1-z2y', '1-z2']]],
    [/[0-9[x-z]]+/, [['1y2w', '1y2']]],
    // Counted repetitions: the optional copies before the required ones, same language.
    [/a{2,4}b/, [['aaab', 'aaab'], ['ab', null], ['aaaaab', null]]],
    [/a{1,}/, [['aaa', 'aaa']]],
    [new RegExp(`${'(?:'.repeat(50)}a${')'.repeat(50)}`), [['a', 'a']]],
  ];
  for (const [pattern, inputs] of cases) {
    const tables = tokenFor(pattern);
    for (const [input, expected] of inputs) {
      const r = lexWith(tables, ['t'], input);
      assert.equal(r ? r.text : null, expected, `${pattern} on ${JSON.stringify(input)}`);
    }
  }
});

test('regular expression subset: rejected forms name the problem', () => {
  const cases = [
    ['^a', /anchors/], ['a$', /anchors/], ['(?=a)', /look-around/], ['(?<!a)b', /look-around/], ['(?i)a', /inline flags/],
    ['(?<n>a)|(?<n>b)', /two groups are named n/], ['(?<é>a)', /\(\?<name>/],
    ['(a)\\1', /back-reference/], ['[^\\0]', /back-reference.*\\x00/], ['\\bword', /word boundaries/], ['a*?', /lazy/], ['[b-a]', /out of order/],
    ['(a', /unbalanced/], ['a)', /unbalanced/], ['*a', /quantifier without an operand/], ['[a', /unterminated/],
    ['\\p{L}', /unsupported escape/], ['a{3,1}', /out of order/],
    // Forms tree-sitter refuses.
    ['[[]+', /unterminated character class \(inside a class, `\[` opens a nested class/], ['\\<a', /word boundaries/],
    ['\\é', /only ASCII punctuation can be escaped/], ['[a-\\d]', /two single characters/],
    // Forms tree-sitter reads other than the pattern says: x{n,} for n >= 2 as exactly n, \\w after
    // an escaped backslash as a rewritten class, a class of S, s and U+017F without U+017F, lazy
    // quantifiers as greedy ones, and surrogates, which it refuses while JavaScript accepts them.
    ['a{2,}', /tree-sitter reads \{2,\} as exactly 2 repetitions: write \{2\} followed by \*/],
    ['(ab){12,}c', /exactly 12 repetitions/],
    ['\\\\w+', /a backslash and "w": write \[\\\\\]w/], ['[\\\\s]', /a backslash and "s"/], ['\\\\\\\\D', /a backslash and "D"/],
    ['[sS\u017f]', /drops U\+017F/], ['(s|S|\u017f)x', /drops U\+017F/],
    ['[\\ud800-\\udfff]', /\\ud800 is a surrogate code point/], ['\\udc00', /surrogate/], ['a\ud800', /lone surrogate/],
    ['a+?', /lazy quantifiers are not supported \(the lexer always takes the longest match\): tree-sitter ignores the laziness/],
    // Deeper than tsgen's nesting limit.
    [`${'('.repeat(51)}a${')'.repeat(51)}`, /nested more than 50 deep/], [`${'['.repeat(51)}a${']'.repeat(51)}`, /nested more than 50/],
  ];
  for (const [source, message] of cases) {
    assert.throws(() => parseRegex(source, 'token `t`'), (e) => e instanceof GrammarError && message.test(e.message) && /token `t`/.test(e.message), source);
  }
  assert.throws(() => tablesFor({ name: 'g', rules: { start: () => 'x\udc00' } }), /lone surrogate/);
});

test('negated sets run across the surrogate block; no computed bound falls inside it', () => {
  assert.deepEqual(CS.complementChars(CS.ofChar(97)), [[0, 96], [98, 0x10ffff]]);
  assert.deepEqual(CS.complementChars(CS.ofRange(0, 0xd7ff)), [[0xe000, 0x10ffff]]);
  assert.deepEqual(CS.complementChars(CS.ofRange(0xe000, 0x10ffff)), [[0, 0xd7ff]]);
  assert.deepEqual(CS.difference(CS.ofRange(0, 0xffff), CS.ofChar(0xd7ff)), [[0, 0xd7fe], [0xe000, 0xffff]]);
  assert.deepEqual(CS.difference(CS.ofRange(0, 0xffff), CS.ofChar(0xe000)), [[0, 0xd7ff], [0xe001, 0xffff]]);
});

test('equal-length matches: explicit precedence, then literal over pattern, then the earlier token', () => {
  const tables = tablesFor({
    name: 'g',
    rules: {
      start: ($) => choice($.ident, $.kw, $.upper, $.strong, $.later, 'List', $.imm),
      ident: () => /[a-z]+/,
      kw: () => token(choice('if', 'in')),
      upper: () => /[A-Z][a-z]*/,
      strong: () => token(prec(1, /[0-9]+/)),
      later: () => /[0-9]+/,
      imm: () => seq('x', token.immediate('y')),
    },
  });
  // A pattern declared first beats a later pattern of the same precedence.
  assert.deepEqual(lexWith(tables, ['ident', 'kw'], 'if'), { token: 'ident', text: 'if' });
  // A literal beats a pattern regardless of order.
  assert.deepEqual(lexWith(tables, ['upper', 'List'], 'List'), { token: 'List', text: 'List' });
  // Longest match first.
  assert.deepEqual(lexWith(tables, ['upper', 'List'], 'Lists'), { token: 'upper', text: 'Lists' });
  // Explicit precedence beats declaration order.
  assert.deepEqual(lexWith(tables, ['strong', 'later'], '42'), { token: 'strong', text: '42' });
  assert.deepEqual(lexWith(tables, ['later', 'strong'], '42'), { token: 'strong', text: '42' });
});

test('a completed token is not given up for a longer match of lower precedence', () => {
  const tables = tablesFor({
    name: 'g',
    extras: ($) => [$.comment],
    rules: {
      start: ($) => $.text,
      text: () => token(prec(1, /[^"{\n]+/)),
      comment: () => / *#[^\n]*/,
    },
  });
  // Both run over ' #x'; the quote continues only the comment, whose precedence is lower.
  assert.deepEqual(lexWith(tables, ['text', 'comment'], ' #x"'), { token: 'text', text: ' #x' });
  // Where the text cannot complete at all, the comment takes the whole line.
  assert.deepEqual(lexWith(tables, ['text', 'comment'], '#"x'), { token: 'text', text: '#' });
  assert.deepEqual(lexWith(tables, ['comment'], ' #x"'), { token: 'comment', text: ' #x"' });
  // A character only the comment takes after the text has stopped completing: '{'.
  assert.deepEqual(lexWith(tables, ['text', 'comment'], ' #{x'), { token: 'text', text: ' #' });
});

test('end of input is a token of its own where valid', () => {
  const tables = tablesFor({ name: 'g', rules: { start: ($) => $.t, t: () => /a+/ } });
  assert.deepEqual(lexWith(tables, ['t'], '', { eof: true }), { token: 'end', text: '' });
  assert.equal(lexWith(tables, ['t'], ''), null);
  assert.deepEqual(lexWith(tables, ['t'], 'aa', { eof: true }), { token: 't', text: 'aa' });
});

test('character conditions: ranges, U+0000 only before the end of input, negated classes, handled characters', () => {
  const nl = '\n          ';
  const test1 = (chars, ignored = CS.empty()) => transitionCondition(chars, ignored, [], [], new Set(), nl);
  const notNewline = CS.complementChars(CS.union(CS.ofChar(10), CS.ofChar(13)));
  const cases = [
    [CS.ofRange(97, 122), CS.empty(), "('a' <= lookahead && lookahead <= 'z')"],
    [CS.ofRange(97, 98), CS.empty(), `lookahead == 'a' ||${nl}lookahead == 'b'`],
    [CS.union(CS.ofChar(0), CS.ofChar(65)), CS.empty(), `(!eof && lookahead == 00) ||${nl}lookahead == 'A'`],
    [CS.ofRange(0, 9), CS.empty(), "(!eof && lookahead <= '\\t')"],
    [notNewline, CS.empty(), `lookahead != 0 &&${nl}lookahead != '\\n' &&${nl}lookahead != '\\r'`],
    [CS.union(CS.ofChar(97), CS.ofChar(99)), CS.ofChar(98), "('a' <= lookahead && lookahead <= 'c')"],
    [CS.union(CS.ofChar(97), CS.ofChar(99)), CS.ofChar(97), "lookahead == 'c'"],
    [CS.ofChar(97), CS.ofRange(97, 99), null],
  ];
  for (const [chars, ignored, expected] of cases) assert.equal(test1(chars, ignored), expected);
  const run = (text, lookahead, eof) => Function('lookahead', 'eof', `return ${text.replace(/'(\\?.)'/g, (m, c) => String((c === '\\n' ? '\n' : c === '\\r' ? '\r' : c === '\\t' ? '\t' : c.replace('\\', '')).codePointAt(0)))};`)(lookahead, eof);
  // An invalid byte (lookahead -1) passes a negated class; U+0000 passes only before the end.
  assert.equal(run(test1(notNewline), -1, false), true);
  assert.equal(run(test1(notNewline), 10, false), false);
  assert.equal(run(test1(CS.ofRange(0, 9)), 0, true), false);
  assert.equal(run(test1(CS.ofRange(0, 9)), 0, false), true);
  assert.deepEqual([0, 9, 12, 39, 92, 32, 0x7f, 1, 0xe9].map(charLiteral),
    ['0', "'\\t'", "'\\f'", "'\\''", "'\\\\'", "' '", '0x7f', '0x01', '0xe9']);
});

test('symbol names in C: identifiers and string literals', () => {
  const identifiers = [
    ['+=', 'PLUS_EQ'], [' ', 'SPACE'], ['a b', 'ab'], ['é', 'u00e9'], ['naïve', 'nau00efve'], ['😀', 'U0001f600'],
    ['\f', 'FF'], ['\x7f', 'DEL'], ['x\n', 'x_LF'], ['List', 'List'],
  ];
  for (const [name, expected] of identifiers) assert.equal(sanitize(name), expected, JSON.stringify(name));
  const strings = [
    ['a?b', '"a\\?b"'], ['"\\', '"\\"\\\\"'], ['é', '"\\u00e9"'], ['😀', '"\\U0001f600"'], ['\x01\0\t', '"\\x01\\0\\t"'],
  ];
  for (const [text, expected] of strings) assert.equal(cString(text), expected, JSON.stringify(text));
});

test('blank extras are skipped before a token, never before an immediate one', () => {
  const tables = tablesFor({
    name: 'g',
    extras: () => [/\s/, /\\\n/],
    rules: { start: ($) => seq($.word, $.tight, '-', $.dash_word), word: () => /[a-z]+/, tight: () => token.immediate('('), dash_word: () => /-[a-z]+/ },
  });
  const cases = [
    [['word'], '  ab c', { token: 'word', text: 'ab' }],
    [['word'], ' \\\n\tab', { token: 'word', text: 'ab' }],
    [['word'], ' \\x', null],
    [['tight'], ' (', null],
    [['tight'], '(', { token: 'tight', text: '(' }],
    // After a skip the text starts anew: '-' stays a token of its own before a blank.
    [['-', 'dash_word'], ' - a', { token: '-', text: '-' }],
    [['-', 'dash_word'], ' -a', { token: 'dash_word', text: '-a' }],
  ];
  for (const [tokens, text, expected] of cases) assert.deepEqual(lexWith(tables, tokens, text), expected, JSON.stringify(text));
  assert.deepEqual(lexWith(tables, ['word'], '  ', { eof: true }), { token: 'end', text: '' });
});

'use strict';
// Token patterns, parsed into lexical rules: CHARS sets, SEQ, CHOICE, REPEAT (one or
// more) and BLANK. A grammar.js pattern is written as a JavaScript RegExp, but
// tree-sitter reads its source in the dialect of Rust's regex crate, and the tables must
// mean what tree-sitter reads. So the syntax is that dialect's where the two differ
// (character classes nest and have the set operations `&&`, `--` and `~~`, `[:alpha:]`
// names an ASCII class), and a form is refused where tree-sitter refuses it, or where it
// reads it other than the dialect says (the message then gives a form both read alike).
const CS = require('./charset');
const { GrammarError } = require('./dsl');

const WORD = CS.normalizeRanges([[48, 57], [65, 90], [95, 95], [97, 122]]);
const SPACE = CS.normalizeRanges([[9, 13], [32, 32]]);
const DIGIT = CS.ofRange(48, 57);
// \w, \s and \d are ASCII (tree-sitter rewrites them before parsing, so that they do not
// take their Unicode meanings).
const CLASS_ESCAPES = {
  w: WORD, s: SPACE, d: DIGIT, W: CS.complementChars(WORD), S: CS.complementChars(SPACE), D: CS.complementChars(DIGIT),
};
const SIMPLE_ESCAPES = { n: 10, r: 13, t: 9, f: 12, v: 11 };
const ASCII_CLASSES = {
  alnum: [[48, 57], [65, 90], [97, 122]],
  alpha: [[65, 90], [97, 122]],
  ascii: [[0, 127]],
  blank: [[9, 9], [32, 32]],
  cntrl: [[0, 31], [127, 127]],
  digit: [[48, 57]],
  graph: [[33, 126]],
  lower: [[97, 122]],
  print: [[32, 126]],
  punct: [[33, 47], [58, 64], [91, 96], [123, 126]],
  space: [[9, 13], [32, 32]],
  upper: [[65, 90]],
  word: [[48, 57], [65, 90], [95, 95], [97, 122]],
  xdigit: [[48, 57], [65, 70], [97, 102]],
};
// Tree-sitter drops U+017F (long s) from a class that is exactly {S, s, U+017F}, which a
// case-insensitive `s` would give.
const LONG_S_CLASS = CS.normalizeRanges([[0x53, 0x53], [0x73, 0x73], [0x17f, 0x17f]]);
const MAX_REPETITION = 1000;
// Tree-sitter refuses a pattern nested deeper than its parser's limit, which counts
// groups, classes, sequences, alternations and repetitions; this many groups and classes
// stay below it whatever they hold.
const MAX_NESTING = 50;

const isSingleChar = (set) => set.length === 1 && set[0][0] === set[0][1];
// Array.from pairs surrogates, so a surrogate code point left over stands alone.
const { isSurrogate } = CS;
const LONE_SURROGATE = 'the text holds a lone surrogate, which is not a character: UTF-8 text never contains one, '
  + 'and tree-sitter cannot read the grammar';

function parseRegex(source, where) {
  const chars = Array.from(source).map((c) => c.codePointAt(0));
  let pos = 0;
  const fail = (msg) => { throw new GrammarError(`${where}: pattern /${source}/: ${msg}`); };
  if (chars.some(isSurrogate)) fail(LONE_SURROGATE);
  const peek = (k = 0) => (pos + k < chars.length ? chars[pos + k] : -1);
  const ch = (s) => s.codePointAt(0);
  const at = (s, k = 0) => peek(k) === ch(s);
  const text = (from, to) => String.fromCodePoint(...chars.slice(from, to));

  const hexDigits = (count) => {
    let v = 0;
    for (let k = 0; k < count; k += 1) {
      const c = peek();
      const d = parseInt(String.fromCodePoint(Math.max(c, 0)), 16);
      if (c < 0 || Number.isNaN(d)) fail('malformed hexadecimal escape');
      v = v * 16 + d;
      pos += 1;
    }
    return v;
  };

  const codePoint = (value, from) => {
    if (isSurrogate(value)) {
      fail(`\\${text(from, pos)} is a surrogate code point, which is not a character: UTF-8 text never contains one, `
        + 'and tree-sitter refuses it');
    }
    return CS.ofChar(value);
  };

  // Reads an escape after the backslash; returns a character set.
  const escape = () => {
    const from = pos;
    const c = peek();
    if (c < 0) fail('trailing backslash');
    pos += 1;
    const s = String.fromCodePoint(c);
    if (s in SIMPLE_ESCAPES) return CS.ofChar(SIMPLE_ESCAPES[s]);
    if (s === 'x') {
      if (at('{')) fail('\\x{...} escapes are not supported (write \\xHH or \\uHHHH)');
      return codePoint(hexDigits(2), from);
    }
    if (s === 'u') {
      if (at('{')) fail('\\u{...} escapes need the u flag, which is not supported');
      return codePoint(hexDigits(4), from);
    }
    if (s in CLASS_ESCAPES) return CLASS_ESCAPES[s];
    if (s === '\\' && peek() >= 0 && String.fromCodePoint(peek()) in CLASS_ESCAPES) {
      // Tree-sitter rewrites \w, \s, \d (and the negations) in the pattern's text, this
      // one too, and would read something else than a backslash and a letter.
      const letter = String.fromCodePoint(peek());
      fail(`tree-sitter rewrites \\${letter} in the pattern's text before parsing it, here too, so \\\\${letter} `
        + `would not mean a backslash and "${letter}": write [\\\\]${letter}`);
    }
    if (s === 'b' || s === 'B' || s === '<' || s === '>') fail(`word boundaries (\\${s}) are not supported`);
    // Tree-sitter reads \0-\9 as back-references and refuses the grammar; refusing them
    // here keeps the grammar loadable by both tools.
    if (/[0-9]/.test(s)) fail(`\\${s} is a back-reference, which is not supported (write NUL as \\x00)`);
    if (/[A-Za-z]/.test(s)) fail(`unsupported escape \\${s}`);
    if (c > 0x7f) fail(`\\${s}: only ASCII punctuation can be escaped (write the character itself)`);
    return CS.ofChar(c);
  };

  // `[:name:]` or `[:^name:]` at `[` inside a class, or null (then `[` opens a nested class).
  const asciiClass = () => {
    const m = /^\[:(\^?)([^:]*):\]/.exec(text(pos, Math.min(chars.length, pos + 16)));
    if (!m || !(m[2] in ASCII_CLASSES)) return null;
    pos += m[0].length;
    const set = CS.normalizeRanges(ASCII_CLASSES[m[2]]);
    return m[1] ? CS.complementChars(set) : set;
  };

  // Groups and classes open around the position; classes alone.
  let nesting = 0;
  let classNesting = 0;
  const open = () => {
    nesting += 1;
    if (nesting > MAX_NESTING) fail(`groups and classes nested more than ${MAX_NESTING} deep`);
  };
  const unterminatedClass = () => fail(classNesting > 1
    ? 'unterminated character class (inside a class, `[` opens a nested class: write \\[ for the character)'
    : 'unterminated character class');

  // One class member that may be a range bound: {set, single (a character), escapedClass}.
  const classItem = () => {
    if (at('\\')) {
      pos += 1;
      const escapedClass = String.fromCodePoint(Math.max(peek(), 0)) in CLASS_ESCAPES;
      const set = escape();
      return { set, single: isSingleChar(set), escapedClass };
    }
    const set = CS.ofChar(peek());
    pos += 1;
    return { set, single: true, escapedClass: false };
  };

  const classRange = () => {
    const lo = classItem();
    if (peek() < 0) unterminatedClass();
    // \w and the like are rewritten as nested classes, after which `-` starts no range.
    if (lo.escapedClass || !at('-') || at(']', 1) || at('-', 1)) return lo.set;
    pos += 1;
    if (peek() < 0) unterminatedClass();
    const hi = classItem();
    if (!lo.single || !hi.single) fail('a class range must join two single characters');
    if (lo.set[0][0] > hi.set[0][0]) fail('class range out of order');
    return CS.ofRange(lo.set[0][0], hi.set[0][0]);
  };

  const SET_OPERATIONS = {
    '&&': (a, b) => CS.intersect(a, b),
    '--': (a, b) => CS.difference(a, b),
    '~~': (a, b) => CS.difference(CS.union(a, b), CS.intersect(a, b)),
  };

  // A class after its `[`: a union of members, ranges, ASCII classes and nested classes;
  // `&&`, `--` and `~~` combine the unions around them, from left to right. A leading
  // `-` (any number) or, first, `]` is a character.
  const bracketClass = () => {
    const negated = at('^');
    if (negated) pos += 1;
    let union = CS.empty();
    while (at('-')) { union = CS.union(union, CS.ofChar(ch('-'))); pos += 1; }
    if (!union.length && at(']')) { union = CS.ofChar(ch(']')); pos += 1; }
    let left = null;
    let operation = null;
    const combined = () => (operation ? SET_OPERATIONS[operation](left, union) : union);
    while (true) {
      if (peek() < 0) unterminatedClass();
      const pair = text(pos, pos + 2);
      if (at('[')) {
        const named = asciiClass();
        if (named) union = CS.union(union, named);
        else {
          pos += 1;
          open();
          classNesting += 1;
          union = CS.union(union, bracketClass());
          classNesting -= 1;
          nesting -= 1;
        }
      } else if (at(']')) {
        pos += 1;
        const set = combined();
        return negated ? CS.complementChars(set) : set;
      } else if (pair in SET_OPERATIONS) {
        pos += 2;
        left = combined();
        operation = pair;
        union = CS.empty();
      } else union = CS.union(union, classRange());
    }
  };

  // A class may match no character (`[a&&b]`); tree-sitter accepts it, as a dead end.
  const charClass = () => {
    open();
    classNesting = 1;
    const set = bracketClass();
    nesting -= 1;
    return { type: 'CHARS', set };
  };

  const quantify = (atom) => {
    const c = peek();
    let min;
    let max;
    const from = pos;
    if (c === ch('*')) { min = 0; max = Infinity; pos += 1; } else if (c === ch('+')) { min = 1; max = Infinity; pos += 1; } else if (c === ch('?')) { min = 0; max = 1; pos += 1; } else if (c === ch('{')) {
      const m = /^\{(\d+)(,(\d*))?\}/.exec(text(pos, pos + 24));
      if (!m) fail('malformed {n,m} quantifier');
      pos += m[0].length;
      min = Number(m[1]);
      max = m[2] === undefined ? min : (m[3] === '' ? Infinity : Number(m[3]));
      if (max < min) fail('quantifier range out of order');
      if (max !== Infinity && max > MAX_REPETITION) fail('quantifier bound too large');
      if (max === Infinity && min >= 2) {
        fail(`tree-sitter reads ${text(from, pos)} as exactly ${min} repetitions: write {${min}} followed by *`);
      }
    } else return atom;
    if (at('?')) {
      fail('lazy quantifiers are not supported (the lexer always takes the longest match): tree-sitter ignores '
        + 'the laziness, so the token would run to the last place the pattern can end');
    }
    const parts = [];
    if (max === Infinity) {
      const loop = { type: 'REPEAT', content: atom };
      parts.push(min === 0 ? { type: 'CHOICE', members: [loop, { type: 'BLANK' }] } : loop);
    } else {
      // The optional copies come first, as tree-sitter builds them: the same language,
      // but its lexer states and their character sets follow this shape.
      for (let k = min; k < max; k += 1) parts.push({ type: 'CHOICE', members: [atom, { type: 'BLANK' }] });
      for (let k = 0; k < min; k += 1) parts.push(atom);
    }
    if (parts.length === 0) return { type: 'BLANK' };
    return parts.length === 1 ? parts[0] : { type: 'SEQ', members: parts };
  };

  const groupNames = new Set();
  const atom = () => {
    const c = peek();
    if (c === ch('(')) {
      pos += 1;
      open();
      if (at('?')) {
        // A name, in the characters both dialects allow, only labels the group.
        const named = /^\?<[A-Za-z_][A-Za-z0-9_]*>/.exec(text(pos, Math.min(chars.length, pos + 64)));
        if (at(':', 1)) pos += 2;
        else if (named) {
          if (groupNames.has(named[0])) fail(`two groups are named ${named[0].slice(2, -1)}, which tree-sitter refuses`);
          groupNames.add(named[0]);
          pos += named[0].length;
        } else fail('groups opened by (? other than (?: and (?<name> are not supported: look-around, inline flags');
      }
      const inner = alternation();
      if (!at(')')) fail('unbalanced parenthesis');
      pos += 1;
      nesting -= 1;
      return inner;
    }
    if (c === ch('[')) { pos += 1; return charClass(); }
    if (c === ch('\\')) { pos += 1; return { type: 'CHARS', set: escape() }; }
    if (c === ch('.')) { pos += 1; return { type: 'CHARS', set: CS.complementChars(CS.ofChar(10)) }; }
    if (c === ch('^') || c === ch('$')) fail('anchors are not supported');
    if (c === ch('*') || c === ch('+') || c === ch('?') || c === ch('{')) fail('quantifier without an operand');
    if (c === ch(')')) fail('unbalanced parenthesis');
    pos += 1;
    return { type: 'CHARS', set: CS.ofChar(c) };
  };

  const sequence = () => {
    const members = [];
    while (pos < chars.length && !at('|') && !at(')')) members.push(quantify(atom()));
    if (members.length === 0) return { type: 'BLANK' };
    return members.length === 1 ? members[0] : { type: 'SEQ', members };
  };

  // Alternatives that are all single characters, or all classes of several, are one
  // class, as tree-sitter has them.
  function alternation() {
    const members = [sequence()];
    while (at('|')) { pos += 1; members.push(sequence()); }
    if (members.length === 1) return members[0];
    const singles = members.map((m) => m.type === 'CHARS' && isSingleChar(m.set));
    if (members.every((m) => m.type === 'CHARS') && singles.every((s) => s === singles[0])) {
      return { type: 'CHARS', set: members.reduce((set, m) => CS.union(set, m.set), CS.empty()) };
    }
    return { type: 'CHOICE', members };
  }

  const checkLongS = (rule) => {
    if (rule.type === 'CHARS' && CS.equals(rule.set, LONG_S_CLASS)) {
      fail('tree-sitter drops U+017F from a class of exactly S, s and U+017F: match U+017F apart, as (?:[Ss]|\\u017f)');
    }
    for (const m of rule.members || []) checkLongS(m);
    if (rule.content) checkLongS(rule.content);
  };

  const result = alternation();
  if (pos < chars.length) fail('unbalanced parenthesis');
  checkLongS(result);
  return result;
}

module.exports = { parseRegex, LONE_SURROGATE };

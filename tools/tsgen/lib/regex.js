'use strict';
// The regular expression subset allowed in token patterns (JavaScript RegExp
// source, no flags), parsed into lexical rules: CHARS sets, SEQ, CHOICE, REPEAT
// (one or more) and BLANK.
const CS = require('./charset');
const { GrammarError } = require('./dsl');

const WORD = CS.normalizeRanges([[48, 57], [65, 90], [95, 95], [97, 122]]);
const SPACE = CS.normalizeRanges([[9, 13], [32, 32]]);
const DIGIT = CS.ofRange(48, 57);
const SIMPLE_ESCAPES = { n: 10, r: 13, t: 9, f: 12, v: 11 };

function parseRegex(source, where) {
  const chars = Array.from(source).map((c) => c.codePointAt(0));
  let pos = 0;
  const fail = (msg) => { throw new GrammarError(`${where}: pattern /${source}/: ${msg}`); };
  const peek = () => (pos < chars.length ? chars[pos] : -1);
  const ch = (s) => s.codePointAt(0);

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

  // Reads an escape after the backslash; returns a character set.
  const escape = (inClass) => {
    const c = peek();
    if (c < 0) fail('trailing backslash');
    pos += 1;
    const s = String.fromCodePoint(c);
    if (s in SIMPLE_ESCAPES) return CS.ofChar(SIMPLE_ESCAPES[s]);
    if (s === 'x') return CS.ofChar(hexDigits(2));
    if (s === 'u') {
      if (peek() === ch('{')) fail('\\u{...} escapes need the u flag, which is not supported');
      return CS.ofChar(hexDigits(4));
    }
    if (s === 'w') return WORD;
    if (s === 's') return SPACE;
    if (s === 'd') return DIGIT;
    if (s === 'W') return CS.complementChars(WORD);
    if (s === 'S') return CS.complementChars(SPACE);
    if (s === 'D') return CS.complementChars(DIGIT);
    if (s === 'b' && !inClass) fail('word boundaries (\\b) are not supported');
    // Tree-sitter's own generator reads \0-\9 as back-references and refuses the
    // grammar; refusing them here keeps the grammar loadable by both tools.
    if (/[0-9]/.test(s)) fail(`\\${s} is a back-reference, which is not supported (write NUL as \\x00)`);
    if (/[A-Za-z]/.test(s)) fail(`unsupported escape \\${s}`);
    return CS.ofChar(c);
  };

  const classItem = () => {
    const c = peek();
    if (c === ch('\\')) { pos += 1; return escape(true); }
    pos += 1;
    return CS.ofChar(c);
  };

  const charClass = () => {
    // after '['
    let negated = false;
    if (peek() === ch('^')) { negated = true; pos += 1; }
    let set = CS.empty();
    let first = true;
    while (true) {
      const c = peek();
      if (c < 0) fail('unterminated character class');
      if (c === ch(']') && !first) { pos += 1; break; }
      if (c === ch(']') && first) fail('empty character class');
      first = false;
      const lo = classItem();
      if (peek() === ch('-') && chars[pos + 1] !== undefined && chars[pos + 1] !== ch(']')) {
        pos += 1;
        const hi = classItem();
        if (lo.length !== 1 || lo[0][0] !== lo[0][1] || hi.length !== 1 || hi[0][0] !== hi[0][1]) {
          fail('a class range must join two single characters');
        }
        if (lo[0][0] > hi[0][0]) fail('class range out of order');
        set = CS.union(set, CS.ofRange(lo[0][0], hi[0][0]));
      } else {
        set = CS.union(set, lo);
      }
    }
    return { type: 'CHARS', set: negated ? CS.complementChars(set) : set };
  };

  const quantify = (atom) => {
    const c = peek();
    let min;
    let max;
    if (c === ch('*')) { min = 0; max = Infinity; pos += 1; }
    else if (c === ch('+')) { min = 1; max = Infinity; pos += 1; }
    else if (c === ch('?')) { min = 0; max = 1; pos += 1; }
    else if (c === ch('{')) {
      const m = /^\{(\d+)(,(\d*))?\}/.exec(String.fromCodePoint(...chars.slice(pos, pos + 24)));
      if (!m) fail('malformed {n,m} quantifier');
      pos += m[0].length;
      min = Number(m[1]);
      max = m[2] === undefined ? min : (m[3] === '' ? Infinity : Number(m[3]));
      if (max < min) fail('quantifier range out of order');
      if (max !== Infinity && max > 1000) fail('quantifier bound too large');
    } else return atom;
    if (peek() === ch('?')) fail('lazy quantifiers are not supported');
    const parts = [];
    if (max === Infinity) {
      for (let k = 1; k < min; k += 1) parts.push(atom);
      const loop = { type: 'REPEAT', content: atom };
      parts.push(min === 0 ? { type: 'CHOICE', members: [loop, { type: 'BLANK' }] } : loop);
    } else {
      for (let k = 0; k < min; k += 1) parts.push(atom);
      for (let k = min; k < max; k += 1) parts.push({ type: 'CHOICE', members: [atom, { type: 'BLANK' }] });
    }
    if (parts.length === 0) return { type: 'BLANK' };
    return parts.length === 1 ? parts[0] : { type: 'SEQ', members: parts };
  };

  const atom = () => {
    const c = peek();
    if (c === ch('(')) {
      pos += 1;
      if (peek() === ch('?')) {
        if (chars[pos + 1] === ch(':')) pos += 2;
        else fail('look-around and named groups are not supported');
      }
      const inner = alternation();
      if (peek() !== ch(')')) fail('unbalanced parenthesis');
      pos += 1;
      return inner;
    }
    if (c === ch('[')) { pos += 1; return charClass(); }
    if (c === ch('\\')) { pos += 1; return { type: 'CHARS', set: escape(false) }; }
    if (c === ch('.')) { pos += 1; return { type: 'CHARS', set: CS.complementChars(CS.ofChar(10)) }; }
    if (c === ch('^') || c === ch('$')) fail('anchors are not supported');
    if (c === ch('*') || c === ch('+') || c === ch('?') || c === ch('{')) fail('quantifier without an operand');
    if (c === ch(')')) fail('unbalanced parenthesis');
    pos += 1;
    return { type: 'CHARS', set: CS.ofChar(c) };
  };

  const sequence = () => {
    const members = [];
    while (pos < chars.length && peek() !== ch('|') && peek() !== ch(')')) members.push(quantify(atom()));
    if (members.length === 0) return { type: 'BLANK' };
    return members.length === 1 ? members[0] : { type: 'SEQ', members };
  };

  function alternation() {
    const members = [sequence()];
    while (peek() === ch('|')) { pos += 1; members.push(sequence()); }
    return members.length === 1 ? members[0] : { type: 'CHOICE', members };
  }

  const result = alternation();
  if (pos < chars.length) fail('unbalanced parenthesis');
  return result;
}

module.exports = { parseRegex };

// The generated inputs of the malformed-source benchmark, and seeds of the driver-road fuzz target:
// sources damaged the ways real files are (old Mac line ends, binary bytes, edits, truncation, no
// text at all) and single expressions of very many terms. Each is made at about a given size from
// the repository's example module; the same size of that example with its line ends intact is the
// valid source that the parse-only yardstick reads. Every byte is fixed by the kind and size.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const example = fs.readFileSync(path.join(root, 'grammar/examples/helpdesk.jv'));

// A small deterministic generator of 32-bit numbers (xorshift), seeded by the kind.
function randomNumbers(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
}

// Copies of the example, whole, until `bytes` are reached.
function repeatedExample(bytes) {
  const copies = Math.max(1, Math.ceil(bytes / example.length));
  return Buffer.concat(Array.from({ length: copies }, () => example));
}

// `text` with `insert` after every line feed.
function afterEveryLineFeed(text, insert) {
  const parts = [];
  let start = 0;
  for (let at = text.indexOf(0x0a); at >= 0; at = text.indexOf(0x0a, at + 1)) {
    parts.push(text.subarray(start, at + 1), insert);
    start = at + 1;
  }
  parts.push(text.subarray(start));
  return Buffer.concat(parts);
}

// One function that gives the single expression `body`.
function expressionModule(gives, body) {
  return Buffer.from(`module bench.deep\n\nfunction Deep\n    takes x as Text\n    gives ${gives}\n    do\n        give ${body}\n`);
}

// `count` copies of `text`, joined by `between`.
const repeatJoined = (text, count, between = '') => Array.from({ length: count }, () => text).join(between);
// `count` levels of `open` around `inner`, each closed by `close`.
const nested = (open, inner, close, count) => open.repeat(count) + inner + close.repeat(count);

// Terms that make an expression of about `bytes` bytes when each costs `perTerm` bytes.
const termsFor = (bytes, perTerm) => Math.max(1, Math.floor(bytes / perTerm));

export const malformedKinds = {
  // Every line feed replaced by a lone carriage return.
  'lone-cr': (bytes) => Buffer.from(repeatedExample(bytes).map((byte) => (byte === 0x0a ? 0x0d : byte))),
  // A NUL at the start of every line but the first.
  'nul-lines': (bytes) => afterEveryLineFeed(repeatedExample(bytes), Buffer.from([0])),
  // On every line one byte replaced by a random printable one (a text that stays UTF-8, so that it
  // reaches the parser).
  'byte-edits': (bytes) => {
    const text = Buffer.from(repeatedExample(bytes));
    const next = randomNumbers(0x5eed);
    let start = 0;
    while (start < text.length) {
      let end = text.indexOf(0x0a, start);
      if (end < 0) end = text.length;
      if (end > start) text[start + (next() % (end - start))] = 0x20 + (next() % 0x5f);
      start = end + 1;
    }
    return text;
  },
  // A valid module cut off in the middle of a text literal.
  truncated: (bytes) => {
    const text = repeatedExample(bytes);
    const literal = Buffer.from('define Greeting as Text = "');
    return text.subarray(0, text.lastIndexOf(literal) + literal.length + 3);
  },
  // No text at all: random bytes.
  binary: (bytes) => {
    const next = randomNumbers(0xb1a4);
    return Buffer.from(Array.from({ length: bytes }, () => next() & 0xff));
  },
  // Single expressions of very many terms.
  'and-chain': (bytes) => expressionModule('Bool', repeatJoined('true', termsFor(bytes, 9), ' and ')),
  parens: (bytes) => expressionModule('Int', nested('(', '1', ')', termsFor(bytes, 2))),
  brackets: (bytes) => expressionModule('List of Int', nested('[', '1', ']', termsFor(bytes, 2))),
  'some-calls': (bytes) => expressionModule('Optional of Int', nested('some(', '1', ')', termsFor(bytes, 6))),
  'f-string': (bytes) => expressionModule('Text', `f"${repeatJoined('{x}a', termsFor(bytes, 4))}"`),
};

// The valid source of the same size, for the parse-only yardstick: copies of the example.
export const validSource = (bytes) => repeatedExample(bytes);

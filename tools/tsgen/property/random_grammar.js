'use strict';
// Seeded random grammars inside the generator's scope: strings, patterns, tokens with
// lexical precedence, immediate tokens, a word token with keywords, extras (separators and
// a comment token), plain external tokens, fields, hidden rules, repetitions and declared
// conflicts. Grammar k of seed s is always the same text.
//
// A grammar is first drawn without declared conflicts; while the generator reports an
// unresolved conflict, the conflict it suggests is declared and the grammar is tried again
// (a grammar can still end up refused: an empty token, a conflict that declaring does not
// resolve, ...).

const { GrammarError, globals } = require('../lib/dsl');
const { generateTables } = require('../lib/generate');
const { rngFor } = require('./programs');

const PUNCTUATION = ['=', '&', '&&', '+', '-', '(', ')', '[', ']', ';', ',', '.', ':', '"', '<', '<=', '{', '}', '=>', '\\', 'λ', '→'];
const LETTER_STRINGS = ['a', 'b', 'ab', 'x', 'xy', 'c'];
const KEYWORDS = ['if', 'let', 'do', 'end', 'in', 'iffy', 'fn'];
const FIELD_NAMES = ['left', 'right', 'body', 'name', 'value', 'op'];

// Pieces of regular expressions, with the strings they match written out (for sample inputs).
const CLASS_ATOMS = [
  '[a-c]', '[abc]', '[^bdfhjln]', '[0-9]', '\\d', '[x-z_]', '[^"\\\\]', '[+\\-*]', '[α-ω]', '[^a-z]', '[a-f0-9]',
  'a', 'b', 'x', '=', '\\.', '\\[', '\\(', '"', '#', 'λ', '\\s', '\\S', '\\D', '[ \\t]', '[\\u00e0-\\u00ff]',
];

// A pattern that matches some non-empty text (tokens matching the empty string are refused).
function randomRegex(rng, depth = 0) {
  const source = anyRegex(rng, depth);
  return new RegExp(`^(?:${source})$`).test('') ? `(?:${source})${rng.pick(['a', '[0-9]', '\\.', 'λ'])}` : source;
}

function anyRegex(rng, depth) {
  const alternatives = rng.chance(depth ? 0.3 : 0.2) ? 2 : 1;
  const alts = [];
  for (let a = 0; a < alternatives; a += 1) {
    const n = rng.int(1, 3);
    let s = '';
    for (let k = 0; k < n; k += 1) {
      let atom = depth < 1 && rng.chance(0.12) ? `(${randomRegex(rng, depth + 1)})` : rng.pick(CLASS_ATOMS);
      if (depth < 1 && atom.length === 1 && rng.chance(0.05)) atom = `(?:${atom}${rng.pick(CLASS_ATOMS)})`;
      const q = rng.next();
      if (q < 0.25) atom += '+';
      else if (q < 0.35) atom += '*';
      else if (q < 0.45) atom += '?';
      else if (q < 0.5) atom += `{${rng.int(1, 3)}}`;
      else if (q < 0.55) {
        const lo = rng.int(0, 2);
        atom += `{${lo},${lo + rng.int(1, 2)}}`;
      } else if (q < 0.57) atom += '{1,}';
      s += atom;
    }
    alts.push(s);
  }
  return alts.join('|');
}

// Rule expressions as small trees, printed as grammar.js text.
const E = {
  str: (value) => ({ t: 'str', value }),
  re: (source) => ({ t: 're', source }),
  sym: (name) => ({ t: 'sym', name }),
  call: (fn, args) => ({ t: 'call', fn, args }),
};

function print(e) {
  switch (e.t) {
    case 'str': return JSON.stringify(e.value);
    case 're': return `/${e.source.replace(/\//g, '\\/')}/`;
    case 'sym': return `$.${e.name}`;
    case 'num': return String(e.value);
    default: return `${e.fn}(${e.args.map(print).join(', ')})`;
  }
}

function drawGrammar(seed) {
  const rng = rngFor(seed);
  const name = `random_${seed}`;
  // One grammar in eight is large: more rules, deeper bodies (the parse tables grow fast).
  const large = rng.chance(0.125);
  const ruleCount = large ? rng.int(9, 24) : rng.int(2, 8);
  const rules = []; // { name, hidden, body }
  const ruleNames = [];
  for (let i = 0; i < ruleCount; i += 1) ruleNames.push(i > 0 && rng.chance(0.35) ? `_r${i}` : `r${i}`);
  ruleNames[0] = 'source_file';

  const terminals = []; // { name, body }
  const terminalCount = rng.int(0, large ? 6 : 3);
  for (let i = 0; i < terminalCount; i += 1) {
    const hidden = rng.chance(0.2);
    const tname = `${hidden ? '_' : ''}t${i}`;
    let body = E.re(randomRegex(rng));
    const shape = rng.next();
    if (shape < 0.15) body = E.call('token', [E.call('prec', [{ t: 'num', value: rng.int(-1, 2) }, E.call('choice', [E.str(rng.pick(LETTER_STRINGS)), E.re(randomRegex(rng))])])]);
    else if (shape < 0.25) body = E.call('token', [E.call('seq', [E.str(rng.pick(PUNCTUATION)), E.call('prec', [{ t: 'num', value: rng.int(1, 2) }, E.re(randomRegex(rng))])])]);
    else if (shape < 0.3) body = E.call('token.immediate', [E.re(randomRegex(rng))]);
    else if (shape < 0.35) body = E.str(rng.pick(PUNCTUATION.concat(LETTER_STRINGS)));
    terminals.push({ name: tname, body });
  }

  const word = rng.chance(0.3) ? 'identifier' : null;
  if (word) terminals.push({ name: 'identifier', body: E.re(rng.pick(['[a-z_]+', '[a-z][a-z0-9_]*', '[a-zα-ω]\\w*', '[a-z]+'])) });
  const externals = [];
  if (rng.chance(0.25)) {
    const n = rng.int(1, 2);
    for (let i = 0; i < n; i += 1) externals.push(rng.chance(0.5) ? `_e${i}` : `e${i}`);
  }

  const extrasShape = rng.next();
  let extras = null; // null = the default (whitespace)
  let comment = false;
  if (extrasShape < 0.3) extras = null;
  else if (extrasShape < 0.5) { extras = ['/\\s/', '$.comment']; comment = true; } else if (extrasShape < 0.6) extras = [];
  else if (extrasShape < 0.75) extras = ['/[ \\t]/'];
  else if (extrasShape < 0.85) { extras = ['$.comment', '/[ \\t\\n]+/']; comment = true; } else extras = ['/\\s/'];
  if (comment) terminals.push({ name: 'comment', body: E.re(rng.pick(['#[^\\n]*', '//[^\\n]*', '--[^\\n]*'])) });

  const terminalRefs = terminals.filter((t) => t.name !== 'comment').map((t) => t.name);
  const leaf = () => {
    const r = rng.next();
    if (r < 0.25) return E.str(rng.pick(PUNCTUATION));
    if (r < 0.35) return E.str(word && rng.chance(0.7) ? rng.pick(KEYWORDS) : rng.pick(LETTER_STRINGS));
    if (r < 0.5 && terminalRefs.length) return E.sym(rng.pick(terminalRefs));
    if (r < 0.55 && externals.length) return E.sym(rng.pick(externals));
    if (r < 0.6) return E.re(randomRegex(rng));
    if (r < 0.63) return E.call(rng.chance(0.5) ? 'token' : 'token.immediate', [rng.chance(0.5) ? E.str(rng.pick(PUNCTUATION)) : E.re(randomRegex(rng))]);
    if (r < 0.65) return E.call('token', [E.call('prec', [{ t: 'num', value: rng.int(-1, 3) }, E.call('choice', [E.str(rng.pick(PUNCTUATION)), E.str(rng.pick(LETTER_STRINGS))])])]);
    if (ruleNames.length > 1) return E.sym(rng.pick(ruleNames.slice(1)));
    return E.str(rng.pick(PUNCTUATION));
  };
  // Fields stay out of hidden rules and repetitions (both would need inherited fields), and
  // a repetition's content must not match the empty string.
  const expr = (depth, noFields) => {
    if (depth <= 0) return leaf();
    const r = rng.next();
    const repeated = (fn) => {
      let content = expr(depth - 1, true);
      if (nullable(content)) content = E.call('seq', [content, leaf()]);
      return E.call(fn, [content]);
    };
    if (r < 0.3) return leaf();
    if (r < 0.5) return E.call('seq', Array.from({ length: rng.int(2, 4) }, () => expr(depth - 1, noFields)));
    if (r < 0.65) return E.call('choice', Array.from({ length: rng.int(2, 3) }, () => expr(depth - 1, noFields)));
    if (r < 0.72) return E.call('optional', [expr(depth - 1, noFields)]);
    if (r < 0.8) return repeated('repeat');
    if (r < 0.87) return repeated('repeat1');
    if (!noFields) return E.call('field', [E.str(rng.pick(FIELD_NAMES)), expr(depth - 1, noFields)]);
    return leaf();
  };
  for (let i = 0; i < ruleCount; i += 1) {
    const hidden = ruleNames[i].startsWith('_');
    let body;
    if (i === 0) {
      body = rng.chance(0.6) ? E.call(rng.chance(0.7) ? 'repeat' : 'repeat1', [expr(2, true)]) : expr(2, false);
      if (body.fn && body.fn.startsWith('repeat') && nullable(body.args[0])) body.args[0] = E.call('seq', [body.args[0], leaf()]);
    }
    else body = expr(rng.int(1, large ? 4 : 3), hidden);
    // A hidden rule that is a repetition at its top level is outside the scope; so is a
    // rule that matches nothing but the empty string.
    if (hidden && (body.fn === 'repeat' || body.fn === 'repeat1')) body = E.call('seq', [body, leaf()]);
    if (body.t === 'sym' && body.name === ruleNames[i]) body = E.call('seq', [body, E.str(rng.pick(PUNCTUATION))]);
    if (i > 0 && nullable(body)) body = E.call('seq', [body, E.str(rng.pick(PUNCTUATION))]);
    rules.push({ name: ruleNames[i], body });
  }
  return { name, rules, terminals, word, externals, extras };
}

// Whether an expression matches the empty string, assuming every rule it names does not.
function nullable(e) {
  if (e.t !== 'call') return e.t === 'str' && e.value === '';
  switch (e.fn) {
    case 'seq': return e.args.every(nullable);
    case 'choice': return e.args.some(nullable);
    case 'optional': case 'repeat': return true;
    case 'repeat1': case 'field': return nullable(e.args[e.args.length - 1]);
    default: return false;
  }
}

function grammarSource(d, conflicts) {
  const lines = [];
  lines.push('module.exports = grammar({');
  lines.push(`  name: '${d.name}',`);
  if (d.word) lines.push(`  word: ($) => $.${d.word},`);
  if (d.extras) lines.push(`  extras: ($) => [${d.extras.join(', ')}],`);
  if (d.externals.length) lines.push(`  externals: ($) => [${d.externals.map((n) => `$.${n}`).join(', ')}],`);
  if (conflicts.length) lines.push(`  conflicts: ($) => [${conflicts.map((c) => `[${c.map((n) => `$.${n}`).join(', ')}]`).join(', ')}],`);
  lines.push('  rules: {');
  for (const r of d.rules) lines.push(`    ${r.name}: ($) => ${print(r.body)},`);
  for (const t of d.terminals) lines.push(`    ${t.name}: () => ${print(t.body)},`);
  lines.push('  },');
  lines.push('});');
  return `${lines.join('\n')}\n`;
}

// Evaluates grammar.js text with the DSL (as `require` would) and returns grammar.json's value.
function evaluateGrammar(source) {
  const module = { exports: {} };
  // eslint-disable-next-line no-new-func
  const fn = new Function('module', ...Object.keys(globals), source);
  fn(module, ...Object.values(globals));
  return module.exports.grammar;
}

const SUGGESTION = /add a conflict for these rules: \[([^\]]*)\]/;

// The grammar of `seed` as grammar.js text, with the conflicts the generator asked for declared.
// `onAttempt` sees each grammar tried (for callers that may have to stop a slow attempt).
function randomGrammar(seed, onAttempt = () => {}) {
  const drawn = drawGrammar(seed);
  const conflicts = [];
  let source = grammarSource(drawn, conflicts);
  for (let attempt = 0; attempt < 6; attempt += 1) {
    let message = null;
    onAttempt(source);
    try {
      generateTables(evaluateGrammar(source));
    } catch (e) {
      if (!(e instanceof GrammarError)) throw e;
      message = e.message;
    }
    const m = message && SUGGESTION.exec(message);
    if (!m) break;
    const set = m[1].split(', ').filter(Boolean).map((s) => s.replace(/^\$\./, ''));
    if (!set.length) break;
    if (conflicts.some((c) => c.join() === set.join())) break;
    conflicts.push(set);
    source = grammarSource(drawn, conflicts);
  }
  return source;
}

module.exports = { randomGrammar, evaluateGrammar };

// node random_grammar.js SEED [OUT_FILE]: prints the grammar, or writes it to OUT_FILE (each
// attempt as it is tried, so that a stopped run leaves the grammar that was too slow).
if (require.main === module) {
  const seed = Number(process.argv[2] || 1);
  const out = process.argv[3];
  const write = (text) => { if (out) require('fs').writeFileSync(out, text); };
  const source = randomGrammar(seed, write);
  if (out) write(source); else process.stdout.write(source);
}

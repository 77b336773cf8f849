'use strict';
// Sample inputs for a generated grammar: token sequences derived from its rules, written out
// as text, each with the visible tokens the parse must show (type and byte range). A sample is
// kept only if its text lexes back unambiguously: at each token's start no other token matches
// any prefix of the rest of the text, and the token itself matches nothing longer; so whatever
// the parse state, the lexer can only find the intended token. External tokens are written as
// marker characters that a small test scanner recognises (EXTERNAL_MARKER + index).
const CS = require('../lib/charset');
const { rngFor } = require('./programs');

const EXTERNAL_MARKER = 0x2460;
const MAX_TOKENS = 40;
const PREFERRED = [[0x21, 0x7e], [0xa0, 0x3ff]];

// A character of `set`, printable ASCII or Latin/Greek where the set has one.
function pickChar(rng, set) {
  let pool = CS.intersect(set, PREFERRED);
  if (!pool.length) pool = CS.intersect(set, [[0x09, 0x0a], [0x20, 0x20], [0x400, 0x2000]]);
  if (!pool.length) return null;
  const sizes = pool.map(([a, b]) => b - a + 1);
  let k = Math.floor(rng.next() * sizes.reduce((x, y) => x + y, 0));
  for (let i = 0; i < pool.length; i += 1) {
    if (k < sizes[i]) return pool[i][0] + k;
    k -= sizes[i];
  }
  return null;
}

class TokenMatcher {
  constructor(lex) {
    this.nfa = lex.nfa;
    this.variables = lex.variables;
  }

  // The token's own states (not the separators skipped before it).
  startOf(t) { return this.nfa.closure([this.variables[t].start]).filter((s) => !this.nfa.sep[s]); }

  accepts(states) { return states.some((s) => this.nfa.kind[s] === 'accept'); }

  // A random text of token t, or null.
  sample(rng, t) {
    for (let attempt = 0; attempt < 20; attempt += 1) {
      let states = this.startOf(t);
      const cps = [];
      while (cps.length < 12) {
        const advancing = states.filter((s) => this.nfa.kind[s] === 'adv');
        if (this.accepts(states) && (!advancing.length || rng.chance(0.4))) return String.fromCodePoint(...cps);
        if (!advancing.length) break;
        const s = rng.pick(advancing);
        const c = pickChar(rng, this.nfa.chars[s]);
        if (c === null) break;
        cps.push(c);
        states = this.nfa.closure([this.nfa.next[s]]);
      }
    }
    return null;
  }

  // Lengths (in code points) of the prefixes of `cps` from `at` that token t matches.
  matchEnds(t, cps, at) {
    const ends = [];
    let states = this.startOf(t);
    for (let p = at; ; p += 1) {
      if (this.accepts(states)) ends.push(p - at);
      if (p >= cps.length) break;
      const next = [];
      for (const s of states) if (this.nfa.kind[s] === 'adv' && CS.contains(this.nfa.chars[s], cps[p])) next.push(this.nfa.next[s]);
      if (!next.length) break;
      states = this.nfa.closure(next);
    }
    return ends;
  }
}

// Derivation heights: the fewest levels of rules a rule needs to reach tokens (Infinity when
// it never does).
function heights(variables) {
  const h = variables.map(() => Infinity);
  const stepHeight = (s) => (s.symbol.kind === 'nt' ? h[s.symbol.index] : 0);
  for (let changed = true; changed;) {
    changed = false;
    variables.forEach((v, nt) => {
      for (const p of v.productions) {
        const ph = 1 + Math.max(0, ...p.steps.map(stepHeight));
        if (ph < h[nt]) { h[nt] = ph; changed = true; }
      }
    });
  }
  return { h, productionHeight: (p) => 1 + Math.max(0, ...p.steps.map(stepHeight)) };
}

function sampleInputs(tables, seed, count) {
  const rng = rngFor(seed);
  const g = tables.grammar;
  const matcher = new TokenMatcher(tables.lex);
  const { h, productionHeight } = heights(g.variables);
  if (h[0] === Infinity) return [];
  const L = g.lexical.length;
  const keywords = new Set(tables.keywords);
  const { nfa } = tables.lex;
  // Tokens are written apart by a space where a space is skipped between tokens, unless some
  // token can begin with one (the lexer then takes the space into the next token).
  const startsWithSpace = (t) => matcher.startOf(t).some((s) => nfa.kind[s] === 'adv' && CS.contains(nfa.chars[s], 0x20));
  const spaced = nfa.kind.some((k, s) => k === 'adv' && nfa.sep[s] && CS.contains(nfa.chars[s], 0x20))
    && !g.lexical.some((_, t) => startsWithSpace(t));
  const visibleName = (terminal) => {
    const id = tables.idOfTerminal.get(terminal);
    const symbol = tables.symbols[tables.publicMap[id]];
    return tables.symbols[id].visible ? symbol.name : null;
  };

  const derive = (nt, budget, out) => {
    const options = g.variables[nt].productions.filter((p) => productionHeight(p) < Infinity);
    const lowest = Math.min(...options.map(productionHeight));
    const production = budget > 0 ? rng.pick(options) : rng.pick(options.filter((p) => productionHeight(p) === lowest));
    for (const step of production.steps) {
      if (out.length > MAX_TOKENS) return;
      if (step.symbol.kind === 'nt') derive(step.symbol.index, budget - 1, out);
      else out.push(step.symbol.kind === 't' ? step.symbol.index : L + step.symbol.index);
    }
  };

  // Whether the text lexes back into the intended tokens (see the head comment).
  const unambiguous = (tokens, starts, cps) => tokens.every((t, k) => {
    if (t >= L) return true;
    const length = (k + 1 < tokens.length ? starts[k + 1] : cps.length) - starts[k] - (spaced && k + 1 < tokens.length ? 1 : 0);
    for (let y = 0; y < L; y += 1) {
      for (const end of matcher.matchEnds(y, cps, starts[k])) {
        if (y === t ? end > length : !(end === length && y === g.word && keywords.has(t))) return false;
      }
    }
    return true;
  });

  const samples = [];
  const seen = new Set();
  for (let attempt = 0; attempt < count * 8 && samples.length < count; attempt += 1) {
    const tokens = [];
    derive(0, rng.int(1, 7), tokens);
    if (tokens.length > MAX_TOKENS) continue;
    const texts = tokens.map((t) => (t >= L ? String.fromCodePoint(EXTERNAL_MARKER + t - L) : matcher.sample(rng, t)));
    if (texts.some((x) => x === null)) continue;
    const cps = [];
    const starts = [];
    texts.forEach((x, k) => {
      if (k && spaced) cps.push(0x20);
      starts.push(cps.length);
      cps.push(...Array.from(x, (c) => c.codePointAt(0)));
    });
    const text = String.fromCodePoint(...cps);
    if (seen.has(text) || !unambiguous(tokens, starts, cps)) continue;
    seen.add(text);
    const byteOffset = (i) => Buffer.byteLength(String.fromCodePoint(...cps.slice(0, i)));
    const leaves = [];
    tokens.forEach((t, k) => {
      const name = visibleName(t);
      if (name !== null) leaves.push({ type: name, start: byteOffset(starts[k]), end: byteOffset(starts[k] + Array.from(texts[k]).length) });
    });
    samples.push({ text, leaves });
  }
  return samples;
}

module.exports = { sampleInputs, EXTERNAL_MARKER };

'use strict';
// Relations between pairs of tokens, found by running both tokens' NFAs together
// from their starts: whether one matches a string the other also matches and is
// preferred (same string), matches strings the other cannot (different string),
// completes where the other could continue but the lexer keeps the completion
// (prefix), or continues past the other's completion (continuation), possibly with
// a character that can follow the other token in the grammar (valid continuation).
const CS = require('./charset');
const { preferToken, preferTransition } = require('./nfa');

const FLAGS = ['prefix', 'continuation', 'validContinuation', 'separators', 'sameString', 'differentString'];

// `separators`: the token completes where a separator could still be skipped.
function emptyStatus() {
  return { prefix: false, continuation: false, validContinuation: false, separators: false, sameString: false, differentString: false };
}

function computeStatus(lex, followingChars, i, j) {
  const { nfa, variables } = lex;
  const result = [emptyStatus(), emptyStatus()]; // [i vs j, j vs i]
  const side = (t) => (t === i ? 0 : 1);
  const visited = new Set();
  const queue = [nfa.closure([variables[i].start, variables[j].start])];
  visited.add(queue[0].join(','));
  while (queue.length) {
    const states = queue.pop();
    const live = nfa.tokensOf(states);
    if (live.length === 0) continue;
    if (live.length === 1) {
      result[side(live[0])].differentString = true;
      continue;
    }
    const withinSeparator = nfa.hasSeparatorTransition(states);
    // The completion kept for the transitions below is the preferred one.
    let completion = null;
    for (const c of nfa.completions(states)) {
      if (withinSeparator) result[side(c.token)].separators = true;
      if (completion === null) { completion = c; continue; }
      if (c.token === completion.token) continue;
      if (!preferToken(variables, completion, c)) completion = c;
      result[side(completion.token)].sameString = true;
    }
    for (const transition of nfa.transitions(states)) {
      if (completion !== null) {
        const successorTokens = nfa.tokensOf(transition.states);
        if (!successorTokens.includes(completion.token) && successorTokens.length) {
          const advanced = successorTokens[successorTokens.length - 1];
          if (preferTransition(nfa, transition, completion, withinSeparator)) {
            const other = advanced === i ? j : i;
            const status = result[side(advanced)];
            status.continuation = true;
            if (CS.intersects(transition.chars, followingChars[other])) status.validContinuation = true;
          } else {
            // The lexer keeps the completion here, but the longer strings are still
            // explored: they can show other relations between the two tokens.
            result[side(completion.token)].prefix = true;
          }
        }
      }
      const k = transition.states.join(',');
      if (!visited.has(k)) { visited.add(k); queue.push(transition.states); }
    }
  }
  return result;
}

class TokenConflictMap {
  constructor(lex, followingTokens) {
    const n = lex.variables.length;
    this.n = n;
    this.lex = lex;
    this.startingChars = lex.variables.map((v) => lex.nfa.startingChars(v.startStates));
    this.followingChars = followingTokens.map((set) => {
      let chars = CS.empty();
      for (const t of set) chars = CS.union(chars, this.startingChars[t]);
      return chars;
    });
    this.matrix = new Array(n * n);
    for (let i = 0; i < n; i += 1) {
      this.matrix[i * n + i] = emptyStatus();
      for (let j = 0; j < i; j += 1) {
        // Tokens with no common first character relate only by different strings.
        if (!CS.intersects(this.startingChars[i], this.startingChars[j])) {
          const a = emptyStatus(); a.differentString = true;
          const b = emptyStatus(); b.differentString = true;
          this.matrix[i * n + j] = a;
          this.matrix[j * n + i] = b;
          continue;
        }
        const [a, b] = computeStatus(lex, this.followingChars, i, j);
        this.matrix[i * n + j] = a;
        this.matrix[j * n + i] = b;
      }
    }
  }

  status(i, j) { return this.matrix[i * this.n + j]; }
  sameString(i, j) { return this.status(i, j).sameString; }
  differentString(i, j) { return this.status(i, j).differentString; }
  prefix(i, j) { return this.status(i, j).prefix; }
  doesConflict(i, j) { const s = this.status(i, j); return s.validContinuation || s.separators || s.sameString; }
  doesOverlap(i, j) { const s = this.status(i, j); return s.separators || s.prefix || s.sameString || s.continuation; }
  shorterOrLonger(i, j) {
    const s = this.status(i, j);
    return (s.validContinuation || s.separators) && !this.status(j, i).separators;
  }
  sameStatus(a, b, other) {
    const l = this.status(a, other);
    const r = this.status(b, other);
    return FLAGS.every((f) => l[f] === r[f]);
  }
}

// Keywords: tokens whose first characters are letters or underscores, that the
// word token also matches (the token being preferred on that text) and that never
// match text the word token cannot; minus candidates another candidate beats on the
// same text, and minus candidates whose relation to some other token differs from
// the word token's where substituting the word token would change lexing.
function identifyKeywords(lex, conflicts, word, coincident) {
  if (word === null) return [];
  const { nfa, variables } = lex;
  // Letters in the Unicode sense (the Alphabetic property), or the underscore.
  const isLetter = (c) => c === 95 || /\p{Alphabetic}/u.test(String.fromCodePoint(c));
  const alphabeticStart = (t) => nfa.transitions(variables[t].startStates)
    .every((tr) => tr.isSeparator || CS.charRanges(tr.chars).every(([a, b]) => { for (let c = a; c <= b; c += 1) if (!isLetter(c)) return false; return true; }));
  const candidates = [];
  for (let t = 0; t < variables.length; t += 1) {
    if (t === word) continue;
    if (alphabeticStart(t) && conflicts.sameString(t, word) && !conflicts.differentString(t, word)) candidates.push(t);
  }
  const unshadowed = candidates.filter((t) => !candidates.some((o) => o !== t && conflicts.sameString(o, t)));
  const candidateSet = new Set(candidates);
  return unshadowed.filter((t) => {
    for (let o = 0; o < variables.length; o += 1) {
      if (candidateSet.has(o) || o === t) continue;
      if (!coincident.withoutWord(t, o)) continue;
      if (!conflicts.sameStatus(t, word, o)) return false;
    }
    return true;
  });
}

module.exports = { TokenConflictMap, identifyKeywords, computeStatus };

'use strict';
// Lexer DFAs. Parse states whose valid tokens can be lexed together share one entry
// state (their token sets are merged when no token of one set can take text from a
// token of the other); each entry state is built by subset construction over the
// token NFA with the lexical preference rules, breadth first before the next entry
// is added. The main table is then minimised and its states sorted by content, the
// first state staying first; the keyword table is left as built.
const CS = require('./charset');
const { preferredCompletion, preferTransition } = require('./nfa');
const { splitGroups } = require('./minimize');

const END = 'end';
// Sets of more ranges than this are tested with a shared range table.
const LARGE_CHARACTER_RANGE_COUNT = 8;

class LexTableBuilder {
  constructor(lex) {
    this.lex = lex;
    this.states = [];
    this.ids = new Map();
    this.queue = [];
  }

  addState(nfaStates, eofValid) {
    const key = `${eofValid ? 'e' : ''}${nfaStates.join(',')}`;
    if (this.ids.has(key)) return this.ids.get(key);
    const id = this.states.length;
    this.states.push({ accept: null, eof: null, advances: [] });
    this.ids.set(key, id);
    this.queue.push([id, nfaStates, eofValid]);
    return id;
  }

  // The entry state for the tokens (`eof`: the end of input is valid), with every state
  // reachable from it.
  addEntry(tokens, eof) {
    const { nfa, variables } = this.lex;
    const starts = [...new Set(tokens.flatMap((t) => variables[t].startStates))].sort((a, b) => a - b);
    const entry = this.addState(nfa.closure(starts), eof);
    while (this.queue.length) this.populate(...this.queue.shift());
    return entry;
  }

  populate(id, nfaStates, eofValid) {
    const { nfa, variables } = this.lex;
    const state = this.states[id];
    const completion = preferredCompletion(variables, nfa.completions(nfaStates));
    const hasSeparator = nfa.hasSeparatorTransition(nfaStates);
    if (eofValid) state.eof = this.addState([], false);
    for (const transition of nfa.transitions(nfaStates)) {
      if (completion && !preferTransition(nfa, transition, completion, hasSeparator)) continue;
      // Skipping a separator keeps the end of input valid.
      const next = this.addState(transition.states, eofValid && transition.isSeparator);
      state.advances.push({ chars: transition.chars, state: next, skip: transition.isSeparator });
    }
    if (completion) state.accept = completion.token;
    else if (nfaStates.length === 0) state.accept = END;
  }
}

// Whether the parse states of `other` can use the lexer state of `tokens`: for every
// token in only one of the sets, no token of the other set may conflict with it or be
// a prefix of it, nor overlap it unless both are valid in some parse state.
function canMergeTokenSets(tokens, other, conflicts, coincident, L) {
  for (let i = 0; i < L; i += 1) {
    const inTokens = tokens.has(i);
    if (inTokens === other.has(i)) continue;
    for (const existing of inTokens ? other : tokens) {
      if (conflicts.doesConflict(i, existing) || conflicts.prefix(i, existing)) return false;
      if (!coincident.contains(i, existing) && (conflicts.doesOverlap(existing, i) || conflicts.doesOverlap(i, existing))) {
        return false;
      }
    }
  }
  return true;
}

// The main lexer: `validTokens[s]` lists the lexical tokens valid in parse state s
// (keywords already replaced by the word token) and `eofValid[s]` whether the end of
// input is. Returns the table and each parse state's lex state.
function buildMainLexTable(lex, validTokens, eofValid, conflicts, coincident) {
  const L = lex.variables.length;
  const groups = [];
  validTokens.forEach((list, s) => {
    const tokens = new Set(list);
    const group = groups.find((g) => canMergeTokenSets(g.tokens, tokens, conflicts, coincident, L));
    if (group) {
      for (const t of tokens) group.tokens.add(t);
      group.eof = group.eof || eofValid[s];
      group.parseStates.push(s);
    } else groups.push({ tokens, eof: eofValid[s], parseStates: [s] });
  });
  const builder = new LexTableBuilder(lex);
  const lexStateOf = new Array(validTokens.length);
  for (const g of groups) {
    const entry = builder.addEntry([...g.tokens].sort((a, b) => a - b), g.eof);
    for (const s of g.parseStates) lexStateOf[s] = entry;
  }
  const minimized = minimizeLexTable(builder.states);
  const sorted = sortLexStates(minimized.states);
  return {
    states: sorted.states,
    lexStateOf: lexStateOf.map((id) => sorted.newId[minimized.groupOf[id]]),
  };
}

// A lexer for one set of tokens, unminimised; its entry is state 0.
function buildLexTable(lex, tokens, eof) {
  const builder = new LexTableBuilder(lex);
  builder.addEntry(tokens, eof);
  return { states: builder.states };
}

const buildKeywordLexTable = (lex, keywords) => buildLexTable(lex, keywords, false);

// Groups states by what they accept and on which characters they advance, then splits
// groups whose members advance to different groups. Each group becomes the state of
// its first member.
function minimizeLexTable(states) {
  const signature = (s, i) => `${i === 0}|${s.accept}|${s.eof !== null}|${s.advances.map((a) => `${a.skip ? 's' : ''}${CS.key(a.chars)}`).join(';')}`;
  const bySignature = new Map();
  const groups = [];
  states.forEach((s, i) => {
    const sig = signature(s, i);
    if (!bySignature.has(sig)) { bySignature.set(sig, groups.length); groups.push([]); }
    groups[bySignature.get(sig)].push(i);
  });
  const groupOf = new Array(states.length);
  groups.forEach((ids, g) => { for (const id of ids) groupOf[id] = g; });
  const differ = (a, b) => a.advances.some((x, k) => groupOf[x.state] !== groupOf[b.advances[k].state]);
  while (splitGroups(states, groups, groupOf, differ));
  const minimized = groups.map((ids) => {
    const s = states[ids[0]];
    return {
      accept: s.accept,
      eof: s.eof === null ? null : groupOf[s.eof],
      advances: s.advances.map((a) => ({ ...a, state: groupOf[a.state] })),
    };
  });
  return { states: minimized, groupOf };
}

// Order of lex states: accepting nothing first, then the end of input, then tokens in
// grammar order; then by the end-of-input successor; then transition by transition
// (characters, target, skipping before reading).
function compareLexStates(a, b) {
  const acceptRank = (s) => (s.accept === null ? -2 : s.accept === END ? -1 : s.accept);
  if (acceptRank(a) !== acceptRank(b)) return acceptRank(a) - acceptRank(b);
  if ((a.eof === null) !== (b.eof === null)) return a.eof === null ? -1 : 1;
  if (a.eof !== b.eof) return a.eof - b.eof;
  for (let k = 0; k < a.advances.length && k < b.advances.length; k += 1) {
    const x = a.advances[k];
    const y = b.advances[k];
    const c = CS.compare(x.chars, y.chars) || x.state - y.state || (y.skip ? 1 : 0) - (x.skip ? 1 : 0);
    if (c !== 0) return c;
  }
  return a.advances.length - b.advances.length;
}

function sortLexStates(states) {
  const order = states.map((_, i) => i);
  const rest = order.slice(1).sort((x, y) => compareLexStates(states[x], states[y]) || x - y);
  const oldOf = [0, ...rest];
  const newId = new Array(states.length);
  oldOf.forEach((old, k) => { newId[old] = k; });
  return {
    newId,
    states: oldOf.map((old) => {
      const s = states[old];
      return {
        accept: s.accept,
        eof: s.eof === null ? null : newId[s.eof],
        advances: s.advances.map((a) => ({ ...a, state: newId[a.state] })),
      };
    }),
  };
}

// Character sets of more than LARGE_CHARACTER_RANGE_COUNT ranges met while lexing one
// token alone, in token order: per state the union of the token's own transitions
// (with the token), and each separator transition's set (with no token).
function largeCharacterSets(lex) {
  const out = [];
  const add = (token, chars) => {
    if (chars.length > LARGE_CHARACTER_RANGE_COUNT && !out.some((o) => CS.equals(o.chars, chars))) out.push({ token, chars });
  };
  for (let t = 0; t < lex.variables.length; t += 1) {
    for (const s of buildLexTable(lex, [t], false).states) {
      let chars = CS.empty();
      for (const a of s.advances) {
        if (a.skip) add(null, a.chars);
        else chars = CS.union(chars, a.chars);
      }
      add(t, chars);
    }
  }
  return out;
}

module.exports = {
  buildLexTable, buildMainLexTable, buildKeywordLexTable, largeCharacterSets, canMergeTokenSets, END, LARGE_CHARACTER_RANGE_COUNT,
};

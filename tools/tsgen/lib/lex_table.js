'use strict';
// Lexer DFAs: one entry state per distinct set of valid tokens, built by subset
// construction over the token NFA with the lexical preference rules, then
// minimised. States are shared between entries when their NFA state sets agree.
const CS = require('./charset');
const { preferredCompletion, preferTransition } = require('./nfa');

const END = 'end';

function buildLexTable(lex, entries) {
  const { nfa, variables } = lex;
  const states = [];
  const ids = new Map();
  const queue = [];
  const addState = (nfaStates, eofValid) => {
    const key = `${eofValid ? 'e' : ''}${nfaStates.join(',')}`;
    if (ids.has(key)) return ids.get(key);
    const id = states.length;
    states.push({ accept: null, eof: null, advances: [] });
    ids.set(key, id);
    queue.push([id, nfaStates, eofValid]);
    return id;
  };
  const entryStates = entries.map(({ tokens, eof }) => {
    const starts = [];
    for (const t of tokens) starts.push(...variables[t].startStates);
    return addState(nfa.closure([...new Set(starts)].sort((a, b) => a - b)), eof);
  });
  for (let qi = 0; qi < queue.length; qi += 1) {
    const [id, nfaStates, eofValid] = queue[qi];
    const state = states[id];
    const completion = preferredCompletion(variables, nfa.completions(nfaStates));
    if (eofValid) state.eof = addState([], false);
    for (const transition of nfa.transitions(nfaStates)) {
      if (completion && !preferTransition(transition, completion)) continue;
      state.advances.push({ chars: transition.chars, state: addState(transition.states, false) });
    }
    if (completion) state.accept = completion.token;
    else if (nfaStates.length === 0) state.accept = END;
  }
  return minimizeLexTable({ states, entryStates });
}

function minimizeLexTable({ states, entryStates }) {
  const signature = (s, i) => `${i === 0 ? 'first' : ''}|${s.accept}|${s.eof !== null}|${s.advances.map((a) => CS.key(a.chars)).join(';')}`;
  const groupOf = new Array(states.length);
  let groups = [];
  const bySig = new Map();
  states.forEach((s, i) => {
    const sig = signature(s, i);
    if (!bySig.has(sig)) { bySig.set(sig, groups.length); groups.push([]); }
    groupOf[i] = bySig.get(sig);
    groups[groupOf[i]].push(i);
  });
  for (let changed = true; changed;) {
    changed = false;
    const next = [];
    const nextGroupOf = new Array(states.length);
    for (const ids of groups) {
      const bySucc = new Map();
      for (const id of ids) {
        const s = states[id];
        const k = `${s.eof === null ? '' : groupOf[s.eof]}|${s.advances.map((a) => groupOf[a.state]).join(',')}`;
        if (!bySucc.has(k)) { bySucc.set(k, next.length); next.push([]); }
        nextGroupOf[id] = bySucc.get(k);
        next[nextGroupOf[id]].push(id);
      }
    }
    if (next.length !== groups.length) changed = true;
    groups = next;
    for (let i = 0; i < states.length; i += 1) groupOf[i] = nextGroupOf[i];
  }
  // Number groups by their first state so that the output order follows construction.
  const order = groups.map((ids, g) => [Math.min(...ids), g]).sort((a, b) => a[0] - b[0]);
  const newId = new Array(groups.length);
  order.forEach(([, g], k) => { newId[g] = k; });
  const minimized = order.map(([first]) => {
    const s = states[first];
    return {
      accept: s.accept,
      eof: s.eof === null ? null : newId[groupOf[s.eof]],
      advances: s.advances.map((a) => ({ chars: a.chars, state: newId[groupOf[a.state]] })),
    };
  });
  return { states: minimized, entryStates: entryStates.map((s) => newId[groupOf[s]]) };
}

module.exports = { buildLexTable, END };

'use strict';
// Shared pieces of the generator's unit tests: grammars written with the DSL, a
// lexer that runs a generated lex table, and an LR driver over generated parse tables.
const { globals } = require('../lib/dsl');
const { generateTables } = require('../lib/generate');
const { buildLexTable } = require('../lib/lex_table');

const dsl = globals;

// Test grammars have no extras unless they say so (the DSL's default is blank skipping).
function grammarJson(options) {
  return dsl.grammar({ extras: () => [], ...options }).grammar;
}

function tablesFor(options) {
  return generateTables(grammarJson(options));
}

// Runs a lex table the way the generated C code does: record the accepted token at
// each accepting state, advance while a transition matches (a skip moves the token's
// start), return the last record.
function runLexer(table, entry, text) {
  const cps = Array.from(text).map((c) => c.codePointAt(0));
  let state = entry;
  let pos = 0;
  let start = 0;
  let result = null;
  for (;;) {
    const s = table.states[state];
    if (s.accept !== null) result = { token: s.accept, start, length: pos - start };
    const eof = pos >= cps.length;
    if (eof && s.eof !== null) { state = s.eof; continue; }
    if (eof) return result;
    const c = cps[pos];
    const next = s.advances.find((a) => a.chars.some(([lo, hi]) => lo <= c && c <= hi));
    if (!next) return result;
    state = next.state;
    pos += 1;
    if (next.skip) start = pos;
  }
}

// Lexes `text` with a DFA built for the named tokens of a prepared lexical grammar.
function lexWith(tables, tokenNames, text, { eof = false } = {}) {
  const lexical = tables.grammar.lexical;
  const tokens = tokenNames.map((n) => {
    const i = lexical.findIndex((t) => t.name === n);
    if (i < 0) throw new Error(`no token ${n}`);
    return i;
  });
  const table = buildLexTable(tables.lex, tokens, eof);
  const r = runLexer(table, 0, text);
  if (!r) return null;
  return { token: r.token === 'end' ? 'end' : lexical[r.token].name, text: Array.from(text).slice(r.start, r.start + r.length).join('') };
}

// Deterministic LR driver over generated tables. `tokens` are token names (lexical
// names, or external names); returns the tree as an S-expression of visible named
// nodes with fields, or throws on a syntax error or an unresolved multi-action entry.
function parseTokens(tables, tokenNames) {
  const g = tables.grammar;
  const L = g.lexical.length;
  const END = L + g.externals.length;
  const terminalOf = (name) => {
    const i = g.lexical.findIndex((t) => t.name === name);
    if (i >= 0) return i;
    const e = g.externals.findIndex((t) => t.name === name);
    if (e >= 0) return L + e;
    throw new Error(`no token ${name}`);
  };
  const input = tokenNames.map(terminalOf).concat([END]);
  const states = [1];
  const nodes = [];
  let pos = 0;
  for (let guard = 0; guard < 100000; guard += 1) {
    const t = input[pos];
    const state = tables.states[states[states.length - 1]];
    const actions = state.terminals.get(t);
    if (!actions) throw new Error(`syntax error at token ${pos} (${tokenNames[pos] || 'end'})`);
    const action = actions.filter((a) => !(a.type === 'shift' && a.repetition))[0];
    if (actions.filter((a) => !(a.type === 'shift' && a.repetition)).length > 1) throw new Error(`conflict at token ${pos}`);
    if (action.type === 'accept') return render(nodes[0]);
    if (action.type === 'shift') {
      const tok = t < L ? g.lexical[t] : g.externals[t - L];
      nodes.push({ name: tok.name, kind: tok.kind, children: [], fields: [] });
      states.push(action.state);
      pos += 1;
    } else if (action.type === 'shift_extra') {
      pos += 1;
    } else if (action.type === 'reduce') {
      const children = nodes.splice(nodes.length - action.childCount, action.childCount);
      states.splice(states.length - action.childCount, action.childCount);
      const v = g.variables[action.symbol];
      const fieldMap = tables.fieldMaps[action.productionId];
      const fields = children.map((_, k) => {
        const e = fieldMap.find((x) => x.child === k);
        return e ? tables.fieldNames[e.field - 1] : null;
      });
      nodes.push({ name: v.name, kind: v.kind, children, fields });
      states.push(tables.states[states[states.length - 1]].gotos.get(action.symbol));
    } else {
      throw new Error(`unexpected ${action.type}`);
    }
  }
  throw new Error('parser did not finish');
}

// Visible named nodes; hidden and auxiliary nodes hand their children to the parent
// (a field on a hidden node names its visible children unless they have their own).
function render(node) {
  const visibleChildren = (n) => {
    const out = [];
    n.children.forEach((c, k) => {
      const field = n.fields[k];
      if (c.kind === 'named') out.push({ node: c, field });
      else if (c.kind === 'hidden' || c.kind === 'auxiliary') {
        for (const inner of visibleChildren(c)) out.push({ node: inner.node, field: inner.field || field });
      }
    });
    return out;
  };
  const text = (n) => {
    const parts = visibleChildren(n).map(({ node, field }) => `${field ? `${field}: ` : ''}${text(node)}`);
    return `(${[n.name, ...parts].join(' ')})`;
  };
  return text(node);
}

module.exports = { dsl, grammarJson, tablesFor, runLexer, lexWith, parseTokens };

'use strict';
// Canonical LR(1) item sets and their actions. Two items are the same item when
// they belong to the same rule, have the same dot, the same production length, the
// same remaining steps and the same field names on the consumed steps: the consumed
// symbols themselves do not matter, which folds states reached through different
// optional tokens. Conflicts are kept only when declared (reductions first, the
// shift last) or when they are repetition conflicts of one auxiliary rule.
const BS = require('./bitset');
const { GrammarError } = require('./dsl');

function buildGrammarTables(g) {
  const L = g.lexical.length;
  const E = g.externals.length;
  const END = L + E;
  const T = END + 1;
  const N = g.variables.length;
  const W = (T + 31) >>> 5;
  const encode = (s) => (s.kind === 't' ? s.index : s.kind === 'ext' ? L + s.index : T + s.index);

  const productions = [];
  const productionsOf = g.variables.map(() => []);
  g.variables.forEach((v, lhs) => v.productions.forEach((p, k) => {
    productionsOf[lhs].push(productions.length);
    productions.push({ lhs, index: k, steps: p.steps.map((s) => ({ sym: encode(s.symbol), field: s.field })) });
  }));
  const augmented = productions.length;
  productions.push({ lhs: -1, index: 0, steps: [{ sym: T + 0, field: null }] });

  // FIRST and LAST sets of non-terminals (no rule but the unused start rule is nullable).
  const first = Array.from({ length: N }, () => BS.make(W));
  const last = Array.from({ length: N }, () => BS.make(W));
  const unit = Array.from({ length: T }, (_, t) => { const s = BS.make(W); BS.add(s, t); return s; });
  const firstOf = (sym) => (sym < T ? unit[sym] : first[sym - T]);
  const lastOf = (sym) => (sym < T ? unit[sym] : last[sym - T]);
  for (let changed = true; changed;) {
    changed = false;
    for (const p of productions) {
      if (p.lhs < 0 || !p.steps.length) continue;
      if (BS.orInto(first[p.lhs], firstOf(p.steps[0].sym))) changed = true;
      if (BS.orInto(last[p.lhs], lastOf(p.steps[p.steps.length - 1].sym))) changed = true;
    }
  }
  return { L, E, END, T, N, W, productions, productionsOf, augmented, firstOf, lastOf };
}

function buildParseTable(g, gt) {
  const { T, N, W, END, productions, productionsOf, augmented, firstOf } = gt;
  const isAux = (nt) => g.variables[nt].kind === 'auxiliary';
  const symName = (sym) => {
    if (sym >= T) return g.variables[sym - T].name;
    if (sym === END) return 'end';
    if (sym >= gt.L) return g.externals[sym - gt.L].name;
    const t = g.lexical[sym];
    return t.kind === 'anonymous' ? JSON.stringify(t.name) : t.name;
  };

  // Item identity.
  const coreIds = new Map();
  const coreRep = []; // core id -> [production, dot]
  const coreOfCache = productions.map((p) => new Int32Array(p.steps.length + 1).fill(-1));
  const coreOf = (p, dot) => {
    const cached = coreOfCache[p][dot];
    if (cached >= 0) return cached;
    const prod = productions[p];
    const rest = prod.steps.slice(dot).map((s) => `${s.sym}:${s.field || ''}`).join(' ');
    const consumed = prod.steps.slice(0, dot).map((s) => s.field || '').join(' ');
    const k = `${prod.lhs}|${dot}|${prod.steps.length}|${rest}|${consumed}`;
    let id = coreIds.get(k);
    if (id === undefined) { id = coreRep.length; coreIds.set(k, id); coreRep.push([p, dot]); }
    coreOfCache[p][dot] = id;
    return id;
  };

  // What closing over a non-terminal adds: items with fixed lookaheads, plus the
  // lookaheads that follow the non-terminal when `propagates` is set. A rule reached
  // with no lookahead at all (it stands before a rule that begins with no token) is
  // added but not expanded, as tree-sitter does: its own leading rules are left out.
  const additions = [];
  for (let a = 0; a < N; a += 1) {
    const entries = new Map();
    const stack = [];
    const merge = (p, fixed, propagates) => {
      let e = entries.get(p);
      let changed = false;
      if (!e) { e = { fixed: BS.make(W), propagates: false }; entries.set(p, e); }
      if (fixed && BS.orInto(e.fixed, fixed)) changed = true;
      if (propagates && !e.propagates) { e.propagates = true; changed = true; }
      if (changed) stack.push(p);
    };
    for (const p of productionsOf[a]) merge(p, null, true);
    while (stack.length) {
      const p = stack.pop();
      const e = entries.get(p);
      const steps = productions[p].steps;
      if (!steps.length || steps[0].sym < T) continue;
      const b = steps[0].sym - T;
      for (const q of productionsOf[b]) {
        if (steps.length > 1) merge(q, firstOf(steps[1].sym), false);
        else merge(q, e.fixed, e.propagates);
      }
    }
    additions.push([...entries.entries()].sort((x, y) => x[0] - y[0])
      .map(([p, e]) => ({ core: coreOf(p, 0), fixed: e.fixed, propagates: e.propagates })));
  }

  const closure = (kernel) => {
    const items = new Map(kernel);
    for (const [core, la] of kernel) {
      const [p, dot] = coreRep[core];
      const steps = productions[p].steps;
      if (dot >= steps.length || steps[dot].sym < T) continue;
      const follow = dot + 1 < steps.length ? firstOf(steps[dot + 1].sym) : la;
      for (const add of additions[steps[dot].sym - T]) {
        let set = items.get(add.core);
        if (!set) { set = BS.make(W); items.set(add.core, set); }
        BS.orInto(set, add.fixed);
        if (add.propagates) BS.orInto(set, follow);
      }
    }
    return [...items.entries()].sort((x, y) => compareItems(x[0], y[0]));
  };

  // Items in the reference generator's order: by dot position, rule (the start item last),
  // length, then step by step: fields of the consumed steps, symbols and fields of the rest.
  // Reductions sharing a lookahead are listed in this order.
  const symbolRank = (sym) => (sym >= T ? 4 * T + sym : sym >= gt.L ? sym - gt.L : T + sym);
  const compareFields = (a, b) => (a === b ? 0 : a === null ? -1 : b === null ? 1 : a < b ? -1 : 1);
  const compareItems = (x, y) => {
    const [pa, da] = coreRep[x];
    const [pb, db] = coreRep[y];
    if (da !== db) return da - db;
    const a = productions[pa];
    const b = productions[pb];
    const la = a.lhs < 0 ? N : a.lhs;
    const lb = b.lhs < 0 ? N : b.lhs;
    if (la !== lb) return la - lb;
    if (a.steps.length !== b.steps.length) return a.steps.length - b.steps.length;
    for (let k = 0; k < a.steps.length; k += 1) {
      const sa = a.steps[k];
      const sb = b.steps[k];
      if (k >= da && sa.sym !== sb.sym) return symbolRank(sa.sym) - symbolRank(sb.sym);
      const f = compareFields(sa.field, sb.field);
      if (f) return f;
    }
    return 0;
  };

  const kernelKey = (kernel) => [...kernel.entries()].sort((a, b) => a[0] - b[0]).map(([c, la]) => `${c}:${BS.key(la)}`).join(' ');
  const coreKey = (kernel) => [...kernel.keys()].sort((a, b) => a - b).join(' ');

  // Production ids: one per distinct field map, 0 for none, in first-use order.
  const productionIds = new Map([['', 0]]);
  const fieldMaps = [[]];
  const productionIdOf = (p) => {
    const fm = new Map();
    productions[p].steps.forEach((s, k) => {
      if (s.field === null) return;
      if (!fm.has(s.field)) fm.set(s.field, []);
      fm.get(s.field).push(k);
    });
    const entries = [...fm.entries()].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    const k = entries.map(([f, l]) => `${f}=${l.join(',')}`).join(';');
    if (!productionIds.has(k)) { productionIds.set(k, fieldMaps.length); fieldMaps.push(entries); }
    return productionIds.get(k);
  };

  const states = [];
  const stateIds = new Map();
  const queue = [];
  const coreGroupIds = new Map();
  // `kernelProductions` gives, for each kernel item, the production it was reached with: items
  // that differ only in consumed symbols are one item, and a conflict report shows the right one.
  const addState = (kernel, parent, symbol, auxInfo, kernelProductions) => {
    const k = kernelKey(kernel);
    const existing = stateIds.get(k);
    if (existing !== undefined) return existing;
    const id = states.length;
    const ck = coreKey(kernel);
    if (!coreGroupIds.has(ck)) coreGroupIds.set(ck, coreGroupIds.size);
    states.push({ id, coreId: coreGroupIds.get(ck), terminals: new Map(), gotos: new Map(), parent, symbol, auxInfo });
    stateIds.set(k, id);
    queue.push([id, kernel, kernelProductions]);
    return id;
  };

  // State 0 is the error state (the empty item set), state 1 the start state.
  states.push({ id: 0, coreId: 0, terminals: new Map(), gotos: new Map(), parent: -1, symbol: -1, auxInfo: null });
  stateIds.set('error', 0);
  coreGroupIds.set('', 0);
  const startLa = BS.make(W);
  BS.add(startLa, END);
  addState(new Map([[coreOf(augmented, 0), startLa]]), -1, -1, null, new Map());

  const conflictErrors = [];
  const usedConflicts = new Set();
  const declared = new Set(g.conflicts.map((c) => c.join(',')));

  for (let qi = 0; qi < queue.length; qi += 1) {
    const [id, kernel, kernelProductions] = queue[qi];
    const state = states[id];
    const items = closure(kernel);
    const productionOf = (core) => kernelProductions.get(core) ?? coreRep[core][0];
    const successors = new Map();
    const successorProductions = new Map();
    const reductions = new Map(); // lookahead -> [actions]
    for (const [core, la] of items) {
      const [p, dot] = coreRep[core];
      const prod = productions[p];
      if (dot < prod.steps.length) {
        const sym = prod.steps[dot].sym;
        let next = successors.get(sym);
        if (!next) { next = new Map(); successors.set(sym, next); successorProductions.set(sym, new Map()); }
        const nc = coreOf(p, dot + 1);
        let set = next.get(nc);
        if (!set) { set = BS.make(W); next.set(nc, set); successorProductions.get(sym).set(nc, productionOf(core)); }
        BS.orInto(set, la);
      } else if (prod.lhs < 0) {
        state.terminals.set(END, [{ type: 'accept' }]);
      } else {
        const action = { type: 'reduce', symbol: prod.lhs, childCount: prod.steps.length, productionId: productionIdOf(p) };
        for (const t of BS.members(la)) {
          if (!reductions.has(t)) reductions.set(t, []);
          reductions.get(t).push(action);
        }
      }
    }
    // Auxiliary (repetition) symbols that follow in this state, with the rules using them.
    let auxInfo = state.auxInfo;
    for (const sym of successors.keys()) {
      if (sym < T || !isAux(sym - T)) continue;
      const parents = [];
      for (const [core] of items) {
        const [p, dot] = coreRep[core];
        const prod = productions[p];
        if (dot < prod.steps.length && prod.steps[dot].sym === sym && prod.lhs >= 0 && !isAux(prod.lhs) && !parents.includes(prod.lhs)) parents.push(prod.lhs);
      }
      auxInfo = { aux: sym - T, parents, prev: auxInfo };
    }
    // Successor states are created for external tokens first, then lexical tokens, then rules.
    const symbols = [...successors.keys()].sort((a, b) => symbolRank(a) - symbolRank(b));
    for (const sym of symbols) {
      const target = addState(successors.get(sym), id, sym, auxInfo, successorProductions.get(sym));
      if (sym >= T) state.gotos.set(sym - T, target);
      else state.terminals.set(sym, [{ type: 'shift', state: target, repetition: false }]);
    }
    for (const [t, actions] of [...reductions.entries()].sort((a, b) => a[0] - b[0])) {
      const existing = state.terminals.get(t);
      if (existing && existing[0].type === 'accept') throw new GrammarError('the start rule is used inside the grammar');
      state.terminals.set(t, existing ? actions.concat(existing) : actions);
    }
    for (const [t, actions] of state.terminals) {
      if (actions.length < 2) continue;
      // The items involved: completed items with this lookahead, and items past their
      // first step whose next symbol can begin with it.
      const involved = [];
      for (const [core, la] of items) {
        const [p, dot] = coreRep[core];
        const prod = productions[p];
        if (prod.lhs < 0) continue;
        if (dot === prod.steps.length ? BS.has(la, t) : dot > 0 && BS.has(firstOf(prod.steps[dot].sym), t)) involved.push([productionOf(core), dot]);
      }
      const lhs = [...new Set(involved.map(([p]) => productions[p].lhs))];
      if (lhs.length === 1 && isAux(lhs[0]) && actions[actions.length - 1].type === 'shift') {
        actions[actions.length - 1].repetition = true;
        continue;
      }
      const set = new Set();
      for (const v of lhs) {
        if (!isAux(v)) { set.add(v); continue; }
        let info = auxInfo;
        while (info && info.aux !== v) info = info.prev;
        // The latest use of the repetition names its rules, possibly none.
        if (info) info.parents.forEach((x) => set.add(x)); else set.add(v);
      }
      const conflictKey = [...set].sort((a, b) => a - b).join(',');
      if (declared.has(conflictKey)) { usedConflicts.add(conflictKey); continue; }
      conflictErrors.push({ state: id, lookahead: t, involved, actions, rules: [...set].sort((a, b) => a - b) });
    }
  }

  const describeItem = ([p, dot]) => {
    const prod = productions[p];
    const parts = prod.steps.map((s) => (s.field ? `${s.field}:` : '') + symName(s.sym));
    parts.splice(dot, 0, '•');
    return `${g.variables[prod.lhs].name} → ${parts.join(' ')}`;
  };
  const pathTo = (id) => {
    const syms = [];
    for (let s = id; s > 1; s = states[s].parent) syms.push(symName(states[s].symbol));
    return syms.reverse().join(' ');
  };
  if (conflictErrors.length) {
    const seen = new Set();
    const texts = [];
    for (const c of conflictErrors) {
      const k = `${c.rules.join(',')}@${c.lookahead}`;
      if (seen.has(k)) continue;
      seen.add(k);
      const lines = [`unresolved conflict for symbol sequence: ${pathTo(c.state)} • ${symName(c.lookahead)}`];
      lines.push('  possible interpretations:');
      for (const it of c.involved) lines.push(`    ${describeItem(it)}`);
      lines.push(`  actions: ${c.actions.map((a) => (a.type === 'shift' ? 'shift' : a.type === 'reduce' ? `reduce ${g.variables[a.symbol].name}` : a.type)).join(', ')}`);
      lines.push(`  possible resolution: add a conflict for these rules: [${c.rules.map((r) => `$.${g.variables[r].name}`).join(', ')}]`);
      texts.push(lines.join('\n'));
    }
    throw new GrammarError(texts.join('\n\n'));
  }

  // Comments (extras) may stand between any two tokens.
  for (const state of states) {
    for (const extra of g.extras) {
      if (!state.terminals.has(extra)) state.terminals.set(extra, [{ type: 'shift_extra' }]);
    }
  }

  const used = [];
  const unused = [];
  for (const c of g.conflicts) (usedConflicts.has(c.join(',')) ? used : unused).push(c);
  return { states, fieldMaps, usedConflicts: used, unusedConflicts: unused, coreCount: coreGroupIds.size };
}

// Tokens that can follow each lexical token: for adjacent steps of every production,
// the last tokens of the first step against the first tokens of the next; extras
// may follow and be followed by every token.
function followingTokens(g, gt) {
  const { L, productions, firstOf, lastOf } = gt;
  const result = Array.from({ length: L }, () => new Set());
  for (const p of productions) {
    for (let k = 1; k < p.steps.length; k += 1) {
      const left = BS.members(lastOf(p.steps[k - 1].sym)).filter((t) => t < L);
      if (!left.length) continue;
      const right = BS.members(firstOf(p.steps[k].sym)).filter((t) => t < L);
      for (const a of left) for (const b of right) result[a].add(b);
    }
  }
  for (const extra of g.extras) {
    for (const set of result) set.add(extra);
    for (let t = 0; t < L; t += 1) result[extra].add(t);
  }
  return result.map((s) => [...s].sort((a, b) => a - b));
}

module.exports = { buildGrammarTables, buildParseTable, followingTokens };

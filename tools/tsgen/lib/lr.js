'use strict';
// Canonical LR(1) item sets and their actions. Two items are the same item when
// they belong to the same rule, have the same dot, the same production length, the
// same remaining steps and the same field names on the consumed steps: the consumed
// symbols themselves do not matter, which folds states reached through different
// optional tokens. Conflicts are kept only when declared (reductions first, the
// shift last) or when they are repetition conflicts of one auxiliary rule.
const BS = require('./bitset');
const { GrammarError } = require('./dsl');

// The parse actions made here ('shift', 'reduce', 'accept', 'shift_extra') have one shape, so the
// code reading them meets a single kind of object; only the fields of their type are read.
function parseAction(type, { state = -1, repetition = false, symbol = -1, childCount = 0, productionId = 0 } = {}) {
  return { type, state, repetition, symbol, childCount, productionId };
}
const shiftAction = (state, repetition = false) => parseAction('shift', { state, repetition });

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

  // Items in the reference generator's order: by dot position, rule (the start item last),
  // length, then step by step: fields of the consumed steps, symbols and fields of the rest.
  // Reductions sharing a lookahead are listed in this order.
  const symbolRank = (sym) => (sym >= T ? 4 * T + sym : sym >= gt.L ? sym - gt.L : T + sym);
  const compareFields = (a, b) => (a === b ? 0 : a === null ? -1 : b === null ? 1 : a < b ? -1 : 1);
  const comparePositions = ([pa, da], [pb, db]) => {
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

  // Item identity. Every item is ranked up front in that order.
  const positionKey = (p, dot) => {
    const prod = productions[p];
    const rest = prod.steps.slice(dot).map((s) => `${s.sym}:${s.field || ''}`).join(' ');
    const consumed = prod.steps.slice(0, dot).map((s) => s.field || '').join(' ');
    return `${prod.lhs}|${dot}|${prod.steps.length}|${rest}|${consumed}`;
  };
  const positionKeys = productions.map((prod, p) => Array.from({ length: prod.steps.length + 1 }, (_, dot) => positionKey(p, dot)));
  const positionOfKey = new Map();
  positionKeys.forEach((keys, p) => keys.forEach((k, dot) => { if (!positionOfKey.has(k)) positionOfKey.set(k, [p, dot]); }));
  const rankOfKey = new Map([...positionOfKey.entries()].sort((x, y) => comparePositions(x[1], y[1])).map(([k], rank) => [k, rank]));
  const coreIds = new Map();
  const coreRep = []; // core id -> [production, dot]
  const itemRank = [];
  const coreOfCache = productions.map((p) => new Int32Array(p.steps.length + 1).fill(-1));
  const coreOf = (p, dot) => {
    const cached = coreOfCache[p][dot];
    if (cached >= 0) return cached;
    const k = positionKeys[p][dot];
    let id = coreIds.get(k);
    if (id === undefined) { id = coreRep.length; coreIds.set(k, id); coreRep.push([p, dot]); itemRank.push(rankOfKey.get(k)); }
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

  // Word arrays, or their first `n` words.
  const hashWords = (h, words, n = words.length) => {
    for (let k = 0; k < n; k += 1) h = Math.imul(h ^ words[k], 0x9e3779b1) ^ (h >>> 15);
    return h & 0x3fffffff; // a small integer, the cheapest kind of map key
  };
  const sameWords = (a, b) => {
    if (a.length !== b.length) return false;
    for (let k = 0; k < a.length; k += 1) if (a[k] !== b[k]) return false;
    return true;
  };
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

  // A lone action is one shared entry: entries are replaced, never changed in place.
  const shifts = [];
  const shiftTo = (target) => shifts[target] || (shifts[target] = [shiftAction(target)]);
  const reduces = new Map();
  const reduceEntry = (symbol, childCount, productionId) => {
    const k = `${symbol},${childCount},${productionId}`;
    if (!reduces.has(k)) reduces.set(k, [parseAction('reduce', { symbol, childCount, productionId })]);
    return reduces.get(k);
  };

  // What a state's items are follows from its kernel's cores alone; only the lookaheads vary
  // between the states of one core set. So each core set gets a plan, made once: its closure
  // items in order, each with the lookaheads it always has and the kernel items whose
  // lookaheads it inherits; the successor kernels by symbol, each item with the closure items
  // that advance into it; the completed items; the repetitions that follow.
  const makePlan = (cores) => {
    const entries = new Map();
    const entry = (core) => {
      let e = entries.get(core);
      if (!e) { e = { core, fixed: BS.make(W), sources: [] }; entries.set(core, e); }
      return e;
    };
    cores.forEach((core, i) => entry(core).sources.push(i));
    cores.forEach((core, i) => {
      const [p, dot] = coreRep[core];
      const steps = productions[p].steps;
      if (dot >= steps.length || steps[dot].sym < T) return;
      const followFirst = dot + 1 < steps.length ? firstOf(steps[dot + 1].sym) : null;
      for (const add of additions[steps[dot].sym - T]) {
        const e = entry(add.core);
        BS.orInto(e.fixed, add.fixed);
        if (!add.propagates) continue;
        if (followFirst) BS.orInto(e.fixed, followFirst);
        else if (!e.sources.includes(i)) e.sources.push(i);
      }
    });
    const items = [...entries.values()].sort((x, y) => itemRank[x.core] - itemRank[y.core]);
    const fixed = new Uint32Array(items.length * W);
    items.forEach((e, k) => fixed.set(e.fixed, k * W));
    const bySymbol = new Map(); // in the order the symbols first follow a dot
    const completed = [];
    let accepts = false;
    items.forEach((e, k) => {
      const [p, dot] = coreRep[e.core];
      const prod = productions[p];
      if (dot < prod.steps.length) {
        const sym = prod.steps[dot].sym;
        let next = bySymbol.get(sym);
        if (!next) { next = new Map(); bySymbol.set(sym, next); }
        const nc = coreOf(p, dot + 1);
        if (!next.has(nc)) next.set(nc, []);
        next.get(nc).push(k);
      } else if (prod.lhs < 0) {
        accepts = true;
      } else {
        completed.push({ item: k, entry: reduceEntry(prod.lhs, prod.steps.length, productionIdOf(p)) });
      }
    });
    const repetitions = [];
    for (const sym of bySymbol.keys()) {
      if (sym < T || !isAux(sym - T)) continue;
      const parents = [];
      for (const e of items) {
        const [p, dot] = coreRep[e.core];
        const prod = productions[p];
        if (dot < prod.steps.length && prod.steps[dot].sym === sym && prod.lhs >= 0 && !isAux(prod.lhs) && !parents.includes(prod.lhs)) parents.push(prod.lhs);
      }
      repetitions.push({ aux: sym - T, parents });
    }
    // Successors are created for external tokens first, then lexical tokens, then rules.
    const successors = [...bySymbol.entries()].sort((x, y) => symbolRank(x[0]) - symbolRank(y[0])).map(([sym, next]) => {
      const succCores = Int32Array.from(next.keys()).sort();
      return { sym, cores: succCores, from: Array.from(succCores, (c) => next.get(c)), coreHash: hashWords(succCores.length, succCores), group: null };
    });
    const kernelIndex = items.map((e) => cores.indexOf(e.core));
    return { items, sources: items.map((e) => e.sources), kernelIndex, fixed, successors, completed, repetitions, accepts };
  };

  // States are found by their kernels: a hash of the cores and the lookaheads, then a
  // comparison with the kernels of that hash. A kernel is its item cores in ascending order,
  // with their lookahead sets side by side in one array.
  const states = [];
  // Every kernel, packed: its items' lookaheads (W words each) in `kernelWords`, and for each
  // item the production it was reached with in `kernelProductions` (items that differ only in
  // consumed symbols are one item, and a conflict report shows the right one). A state's items
  // begin at item `kernelStart[id]`. Packing keeps the many small kernels out of the collector's way.
  let kernelWords = new Uint32Array(W << 12);
  let kernelProductions = new Int32Array(1 << 12);
  const kernelStart = [];
  let kernelEnd = 0;
  const stateGroups = [];
  const stateIds = new Map(); // kernel hash -> state ids
  const coreGroups = new Map(); // core hash -> groups: { cores, id, plan }
  let coreGroupCount = 1; // group 0: the error state
  const queue = [];
  const groupOf = (cores, coreHash) => {
    let groups = coreGroups.get(coreHash);
    if (!groups) { groups = []; coreGroups.set(coreHash, groups); }
    let group = groups.find((x) => sameWords(x.cores, cores));
    if (!group) { group = { cores, id: coreGroupCount, plan: null }; coreGroupCount += 1; groups.push(group); }
    return group;
  };
  // The kernel's lookaheads are the first `n` words of `las` (a scratch array, copied when
  // the state is new). A new state's kernel productions are left for the caller to fill in.
  const addState = (group, las, n, parent, symbol, auxInfo) => {
    const hash = hashWords(group.id, las, n);
    let ids = stateIds.get(hash);
    if (!ids) { ids = []; stateIds.set(hash, ids); }
    for (const id of ids) {
      if (stateGroups[id] !== group) continue;
      const base = kernelStart[id] * W;
      let k = 0;
      while (k < n && kernelWords[base + k] === las[k]) k += 1;
      if (k === n) return id;
    }
    const id = states.length;
    ids.push(id);
    states.push({ id, coreId: group.id, terminals: new Map(), gotos: new Map(), parent, symbol, auxInfo });
    const end = kernelEnd + n / W;
    if (end > kernelProductions.length) {
      const grownWords = new Uint32Array(2 * end * W);
      grownWords.set(kernelWords);
      kernelWords = grownWords;
      const grownProductions = new Int32Array(2 * end);
      grownProductions.set(kernelProductions);
      kernelProductions = grownProductions;
    }
    kernelWords.set(las.subarray(0, n), kernelEnd * W);
    kernelStart.push(kernelEnd);
    kernelEnd = end;
    stateGroups.push(group);
    queue.push(id);
    return id;
  };

  // State 0 is the error state (the empty item set), state 1 the start state.
  states.push({ id: 0, coreId: 0, terminals: new Map(), gotos: new Map(), parent: -1, symbol: -1, auxInfo: null });
  kernelStart.push(0);
  stateGroups.push(null);
  const startCores = Int32Array.of(coreOf(augmented, 0));
  const startLa = BS.make(W);
  BS.add(startLa, END);
  kernelProductions[addState(groupOf(startCores, hashWords(1, startCores)), startLa, W, -1, -1, null)] = augmented;

  const conflictErrors = [];
  const usedConflicts = new Set();
  const declared = new Set(g.conflicts.map((c) => c.join(',')));

  let las = new Uint32Array(0);
  let succLas = new Uint32Array(0);
  const reductions = new Array(T).fill(undefined); // lookahead -> reduce actions, per state

  for (let qi = 0; qi < queue.length; qi += 1) {
    const id = queue[qi];
    const state = states[id];
    const group = stateGroups[id];
    if (!group.plan) group.plan = makePlan(group.cores);
    const plan = group.plan;
    // The lookaheads of every closure item, side by side.
    const kernel = kernelStart[id];
    if (las.length < plan.fixed.length) las = new Uint32Array(2 * plan.fixed.length);
    las.set(plan.fixed);
    plan.sources.forEach((sources, k) => {
      for (const i of sources) for (let w = 0; w < W; w += 1) las[k * W + w] |= kernelWords[(kernel + i) * W + w];
    });
    const productionOf = (k) => (plan.kernelIndex[k] >= 0 ? kernelProductions[kernel + plan.kernelIndex[k]] : coreRep[plan.items[k].core][0]);
    if (plan.accepts) state.terminals.set(END, [parseAction('accept')]);
    const reduced = []; // lookaheads with reductions; their actions in `reductions`
    for (const c of plan.completed) {
      for (const t of BS.members(las, c.item * W, W)) {
        if (reductions[t] === undefined) { reductions[t] = c.entry; reduced.push(t); } else reductions[t] = reductions[t].concat(c.entry);
      }
    }
    // Auxiliary (repetition) symbols that follow in this state, with the rules using them.
    let auxInfo = state.auxInfo;
    for (const r of plan.repetitions) auxInfo = { aux: r.aux, parents: r.parents, prev: auxInfo };
    for (const succ of plan.successors) {
      const n = succ.cores.length * W;
      if (succLas.length < n) succLas = new Uint32Array(2 * n);
      succLas.fill(0, 0, n);
      succ.from.forEach((from, j) => {
        for (const k of from) for (let w = 0; w < W; w += 1) succLas[j * W + w] |= las[k * W + w];
      });
      if (!succ.group) succ.group = groupOf(succ.cores, succ.coreHash);
      const known = states.length;
      const target = addState(succ.group, succLas, n, id, succ.sym, auxInfo);
      if (target >= known) succ.from.forEach((from, j) => { kernelProductions[kernelStart[target] + j] = productionOf(from[0]); });
      if (succ.sym >= T) state.gotos.set(succ.sym - T, target);
      else state.terminals.set(succ.sym, shiftTo(target));
    }
    let multiple = false;
    for (const t of reduced.sort((a, b) => a - b)) {
      const actions = reductions[t];
      reductions[t] = undefined;
      const existing = state.terminals.get(t);
      if (existing && existing[0].type === 'accept') throw new GrammarError('the start rule is used inside the grammar');
      state.terminals.set(t, existing ? actions.concat(existing) : actions);
      if (existing || actions.length > 1) multiple = true;
    }
    for (const [t, actions] of multiple ? state.terminals : []) {
      if (actions.length < 2) continue;
      // The items involved: completed items with this lookahead, and items past their
      // first step whose next symbol can begin with it.
      const involved = [];
      for (let k = 0; k < plan.items.length; k += 1) {
        const [p, dot] = coreRep[plan.items[k].core];
        const la = las.subarray(k * W, k * W + W);
        const prod = productions[p];
        if (prod.lhs < 0) continue;
        if (dot === prod.steps.length ? BS.has(la, t) : dot > 0 && BS.has(firstOf(prod.steps[dot].sym), t)) involved.push([productionOf(k), dot]);
      }
      const lhs = [...new Set(involved.map(([p]) => productions[p].lhs))];
      if (lhs.length === 1 && isAux(lhs[0]) && actions[actions.length - 1].type === 'shift') {
        actions[actions.length - 1] = shiftAction(actions[actions.length - 1].state, true);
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
  const shiftExtra = [parseAction('shift_extra')];
  for (const state of states) {
    for (const extra of g.extras) {
      if (!state.terminals.has(extra)) state.terminals.set(extra, shiftExtra);
    }
  }

  const used = [];
  const unused = [];
  for (const c of g.conflicts) (usedConflicts.has(c.join(',')) ? used : unused).push(c);
  return { states, fieldMaps, usedConflicts: used, unusedConflicts: unused, coreCount: coreGroupCount };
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

module.exports = { buildGrammarTables, buildParseTable, followingTokens, shiftAction };

'use strict';
// Parse table compaction: the error state's entries, merging of states with the
// same item core where that changes neither the actions of shared tokens nor
// lexing (a token added to a state must not be able to win over a token that was
// valid there), removal of unreachable states, and ordering by size.

// Pairs of lexical tokens valid in the same parse state, and whether some such
// state lacks the word token.
class CoincidentTokens {
  constructor(states, L, word) {
    this.L = L;
    this.any = new Uint8Array(L * L);
    this.noWord = new Uint8Array(L * L);
    for (const state of states) {
      const tokens = [...state.terminals.keys()].filter((t) => t < L);
      const hasWord = word !== null && state.terminals.has(word);
      for (const a of tokens) {
        for (const b of tokens) {
          this.any[a * L + b] = 1;
          if (!hasWord) this.noWord[a * L + b] = 1;
        }
      }
    }
  }

  contains(a, b) { return this.any[a * this.L + b] === 1; }
  withoutWord(a, b) { return this.noWord[a * this.L + b] === 1; }
}

// The error state recovers on the end of input, on every external token and on the
// lexical tokens it can lex without taking text from another token: a token that
// never matches a shorter or longer string of a token it does not share a state with
// is conflict-free; any other token is left out when it conflicts with a
// conflict-free token it never shares a state with. Keywords and the word token stay.
function populateErrorState(states, gt, conflicts, coincident, keywords, word) {
  const state = states[0];
  const { L } = gt;
  const conflictFree = [];
  for (let i = 0; i < L; i += 1) {
    let free = true;
    for (let j = 0; j < L && free; j += 1) {
      if (j !== i && !coincident.contains(i, j) && conflicts.shorterOrLonger(i, j)) free = false;
    }
    if (free) conflictFree.push(i);
  }
  const freeSet = new Set(conflictFree);
  const keywordSet = new Set(keywords);
  const recover = () => [{ type: 'recover' }];
  for (let t = 0; t < L; t += 1) {
    if (!freeSet.has(t) && !keywordSet.has(t) && t !== word
      && conflictFree.some((f) => !coincident.contains(t, f) && conflicts.doesConflict(t, f))) continue;
    if (!state.terminals.has(t)) state.terminals.set(t, recover());
  }
  for (let t = L; t < gt.T; t += 1) if (!state.terminals.has(t)) state.terminals.set(t, recover());
  state.terminals.set(gt.END, recover());
}

function sameAction(a, b, groupOf) {
  if (a.type !== b.type) return false;
  switch (a.type) {
    case 'shift': return a.repetition === b.repetition && groupOf[a.state] === groupOf[b.state];
    case 'reduce': return a.symbol === b.symbol && a.childCount === b.childCount && a.productionId === b.productionId;
    default: return true;
  }
}

function entriesConflict(x, y, groupOf) {
  if (x.length !== y.length) return true;
  for (let k = 0; k < x.length; k += 1) if (!sameAction(x[k], y[k], groupOf)) return true;
  return false;
}

function splitGroups(states, groups, groupOf, incompatible) {
  let changed = false;
  for (let gi = 0; gi < groups.length; gi += 1) {
    const ids = groups[gi];
    const split = new Set();
    for (let i = 0; i < ids.length; i += 1) {
      if (split.has(ids[i])) continue;
      for (let j = i + 1; j < ids.length; j += 1) {
        if (split.has(ids[j])) continue;
        if (incompatible(states[ids[i]], states[ids[j]])) split.add(ids[j]);
      }
    }
    if (split.size) {
      changed = true;
      groups[gi] = ids.filter((id) => !split.has(id));
      const moved = ids.filter((id) => split.has(id));
      for (const id of moved) groupOf[id] = groups.length;
      groups.push(moved);
    }
  }
  return changed;
}

function minimizeParseTable(states, gt, conflicts, keywords, word, hiddenRule) {
  const { L } = gt;
  const keywordSet = new Set(keywords);
  const tokenConflicts = (newToken, other) => {
    if (newToken >= L) return newToken !== gt.END; // externals are never added
    for (const existing of other.terminals.keys()) {
      if (existing >= L) continue;
      if (existing === word && keywordSet.has(newToken)) continue;
      if (newToken === word && keywordSet.has(existing)) continue;
      if (conflicts.doesConflict(newToken, existing) || conflicts.sameString(newToken, existing)) return true;
    }
    return false;
  };

  const groups = [];
  const groupOf = new Array(states.length);
  const byCore = new Map();
  states.forEach((s) => {
    const core = s.id === 0 ? 'error' : s.coreId;
    if (!byCore.has(core)) { byCore.set(core, groups.length); groups.push([]); }
    groupOf[s.id] = byCore.get(core);
    groups[groupOf[s.id]].push(s.id);
  });

  splitGroups(states, groups, groupOf, (a, b) => {
    for (const [t, x] of a.terminals) {
      const y = b.terminals.get(t);
      if (y) { if (entriesConflict(x, y, groupOf)) return true; } else if (tokenConflicts(t, b)) return true;
    }
    for (const t of b.terminals.keys()) if (!a.terminals.has(t) && tokenConflicts(t, a)) return true;
    return false;
  });
  while (splitGroups(states, groups, groupOf, (a, b) => {
    for (const [t, x] of a.terminals) {
      const y = b.terminals.get(t);
      if (y && entriesConflict(x, y, groupOf)) return true;
    }
    for (const [nt, s] of a.gotos) {
      const r = b.gotos.get(nt);
      if (r !== undefined && groupOf[s] !== groupOf[r]) return true;
    }
    return false;
  }));

  // Groups of the error and start states come first.
  const swap = (i, j) => {
    [groups[i], groups[j]] = [groups[j], groups[i]];
    for (const id of groups[i]) groupOf[id] = i;
    for (const id of groups[j]) groupOf[id] = j;
  };
  swap(groupOf[0], 0);
  swap(groupOf[1], 1);

  let merged = groups.map((ids, gi) => {
    const terminals = new Map();
    const gotos = new Map();
    for (const id of ids) {
      for (const [t, actions] of states[id].terminals) {
        if (!terminals.has(t)) terminals.set(t, actions.map((a) => (a.type === 'shift' ? { ...a, state: groupOf[a.state] } : a)));
      }
      for (const [nt, s] of states[id].gotos) if (!gotos.has(nt)) gotos.set(nt, groupOf[s]);
    }
    return { id: gi, terminals: sortMap(terminals), gotos: sortMap(gotos), members: ids };
  });

  merged = removeUnitReductions(merged, hiddenRule);

  // Drop states no longer reachable, then order by descending entry count.
  const reachable = new Set([0, 1]);
  const stack = [0, 1];
  while (stack.length) {
    const s = merged[stack.pop()];
    const targets = [...s.gotos.values()];
    for (const actions of s.terminals.values()) for (const a of actions) if (a.type === 'shift' && !a.extra) targets.push(a.state);
    for (const t of targets) if (t !== undefined && !reachable.has(t)) { reachable.add(t); stack.push(t); }
  }
  merged = merged.filter((s) => reachable.has(s.id));
  const size = (s) => s.terminals.size + s.gotos.size;
  const order = merged.map((s, i) => i).sort((a, b) => {
    if (a <= 1 || b <= 1) return a - b;
    return size(merged[b]) - size(merged[a]) || a - b;
  });
  const newId = new Map(order.map((oldIndex, k) => [merged[oldIndex].id, k]));
  return order.map((oldIndex, k) => {
    const s = merged[oldIndex];
    const terminals = new Map();
    for (const [t, actions] of s.terminals) {
      terminals.set(t, actions.map((a) => (a.type === 'shift' ? { ...a, state: newId.get(a.state) } : a)));
    }
    const gotos = new Map();
    for (const [nt, target] of s.gotos) gotos.set(nt, newId.get(target));
    return { id: k, terminals, gotos, members: s.members };
  });
}

// A state whose only actions (extras aside) reduce one hidden rule with a single child and
// no fields is skipped: every transition into it goes straight to where that reduction would
// lead. Only invisible nodes disappear from the trees.
function removeUnitReductions(states, hiddenRule) {
  const unitSymbol = new Map();
  for (const s of states) {
    let symbol = null;
    let onlyUnit = true;
    for (const actions of s.terminals.values()) {
      for (const a of actions) {
        if (a.type === 'shift_extra') continue;
        if (a.type === 'reduce' && a.childCount === 1 && a.productionId === 0 && hiddenRule(a.symbol)
          && (symbol === null || symbol === a.symbol)) {
          symbol = a.symbol;
          continue;
        }
        onlyUnit = false;
        break;
      }
      if (!onlyUnit) break;
    }
    if (onlyUnit && symbol !== null) unitSymbol.set(s.id, symbol);
  }
  const redirect = (s, target) => {
    const seen = new Set();
    while (unitSymbol.has(target) && !seen.has(target)) {
      seen.add(target);
      const next = s.gotos.get(unitSymbol.get(target));
      if (next === undefined) break;
      target = next;
    }
    return target;
  };
  return states.map((s) => {
    const terminals = new Map();
    for (const [t, actions] of s.terminals) {
      terminals.set(t, actions.map((a) => (a.type === 'shift' ? { ...a, state: redirect(s, a.state) } : a)));
    }
    const gotos = new Map();
    for (const [nt, target] of s.gotos) gotos.set(nt, redirect(s, target));
    return { ...s, terminals, gotos };
  });
}

function sortMap(map) {
  return new Map([...map.entries()].sort((a, b) => a[0] - b[0]));
}

module.exports = { CoincidentTokens, populateErrorState, minimizeParseTable, splitGroups };

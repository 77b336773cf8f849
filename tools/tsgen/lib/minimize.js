'use strict';
// Parse table compaction: the error state's entries, merging of states with the
// same item core where that changes neither the actions of shared tokens nor
// lexing (a token added to a state must not be able to win over a token that was
// valid there), removal of states nothing refers to, and ordering by size, all in the
// order tree-sitter's generator does them, since that order decides the state numbers.

const { sortUnstable } = require('./unstable_sort');
const BS = require('./bitset');
const { shiftAction } = require('./lr');

// Pairs of lexical tokens valid in the same parse state, and whether some such
// state lacks the word token.
class CoincidentTokens {
  constructor(states, L, word) {
    this.words = (L + 31) >>> 5;
    const words = this.words;
    // Row `a` is the bit set of tokens sharing a state with `a`.
    this.any = new Uint32Array(L * words);
    this.noWord = new Uint32Array(L * words);
    const set = new Uint32Array(words);
    const tokens = [];
    for (const state of states) {
      set.fill(0);
      tokens.length = 0;
      for (const t of state.terminals.keys()) if (t < L) { BS.add(set, t); tokens.push(t); }
      const hasWord = word !== null && state.terminals.has(word);
      for (const a of tokens) {
        for (let k = 0; k < words; k += 1) {
          this.any[a * words + k] |= set[k];
          if (!hasWord) this.noWord[a * words + k] |= set[k];
        }
      }
    }
  }

  contains(a, b) { return (this.any[a * this.words + (b >>> 5)] & (1 << (b & 31))) !== 0; }
  withoutWord(a, b) { return (this.noWord[a * this.words + (b >>> 5)] & (1 << (b & 31))) !== 0; }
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

// One pass over the groups (and the groups it creates): within a group, every state that is
// incompatible with an earlier state still in the group moves to one new group, in the order
// the incompatibilities were found. Group numbers, and so the final state numbers, depend on
// that order.
function splitGroups(states, groups, groupOf, incompatible) {
  let changed = false;
  for (let gi = 0; gi < groups.length; gi += 1) {
    const ids = groups[gi];
    const moved = [];
    const isMoved = new Set();
    for (let i = 0; i < ids.length; i += 1) {
      if (isMoved.has(ids[i])) continue;
      for (let j = i + 1; j < ids.length; j += 1) {
        if (isMoved.has(ids[j])) continue;
        if (incompatible(states[ids[i]], states[ids[j]])) { moved.push(ids[j]); isMoved.add(ids[j]); }
      }
    }
    if (moved.length) {
      changed = true;
      groups[gi] = ids.filter((id) => !isMoved.has(id));
      for (const id of moved) groupOf[id] = groups.length;
      groups.push(moved);
    }
  }
  return changed;
}

function minimizeParseTable(states, gt, conflicts, keywords, word, hiddenRule) {
  let table = mergeCompatibleStates(states, gt, conflicts, keywords, word);
  removeUnitReductions(table, hiddenRule);
  table = removeUnusedStates(table);
  return reorderByDescendingSize(table);
}

// States start in one group per item-set core and are split while two members of a group
// would lex or act differently, then while their successors fall in different groups. Each
// group becomes one state: the first member's entries, extended (and overwritten) by the
// others', keeping the first member's core.
function mergeCompatibleStates(states, gt, conflicts, keywords, word) {
  const { L, END } = gt;
  const keywordSet = new Set(keywords);
  // Whether `newToken` may join a state that lacks it. The end of input is checked as if it
  // were the first lexical token, the way the reference generator looks it up.
  // As bit sets: each state's lexical tokens, and for each token (the end of input last) the
  // lexical tokens it conflicts with, less those that only a keyword and the word token share.
  const words = (L + 31) >>> 5;
  const tokenSets = states.map((s) => {
    const set = BS.make(words);
    for (const t of s.terminals.keys()) if (t < L) BS.add(set, t);
    return set;
  });
  const conflicting = [];
  for (let newToken = 0; newToken <= L; newToken += 1) {
    const set = BS.make(words);
    const index = newToken === L ? 0 : newToken;
    for (let existing = 0; existing < L; existing += 1) {
      if (existing === word && newToken !== L && keywordSet.has(newToken)) continue;
      if (newToken === word && keywordSet.has(existing)) continue;
      if (conflicts.doesConflict(index, existing) || conflicts.sameString(index, existing)) BS.add(set, existing);
    }
    conflicting.push(set);
  }
  const tokenConflicts = (newToken, other) => {
    if (newToken >= L && newToken !== END) return true; // externals could lex anything
    return BS.intersects(conflicting[newToken === END ? L : newToken], tokenSets[other.id]);
  };
  // Each state's entries by ascending symbol, for walking two states side by side.
  const byKey = (map) => [...map.entries()].sort((x, y) => x[0] - y[0]);
  const entries = states.map((s) => {
    const terminals = byKey(s.terminals);
    const shifts = terminals.filter(([, actions]) => actions[actions.length - 1].type === 'shift');
    const gotos = byKey(s.gotos);
    return {
      terminals: Int32Array.from(terminals, ([t]) => t),
      actions: terminals.map(([, actions]) => actions),
      shiftTerminals: Int32Array.from(shifts, ([t]) => t),
      shiftTargets: Int32Array.from(shifts, ([, actions]) => actions[actions.length - 1].state),
      gotoSymbols: Int32Array.from(gotos, ([nt]) => nt),
      gotoTargets: Int32Array.from(gotos, ([, target]) => target),
    };
  });
  // Whether two ascending key lists have a common key at which `differ(i, j)` holds.
  const sharedKeyDiffers = (x, y, differ) => {
    for (let i = 0, j = 0; i < x.length && j < y.length;) {
      if (x[i] < y[j]) i += 1;
      else if (x[i] > y[j]) j += 1;
      else { if (differ(i, j)) return true; i += 1; j += 1; }
    }
    return false;
  };

  const groups = [];
  const groupOf = new Array(states.length);
  for (const s of states) {
    while (groups.length <= s.coreId) groups.push([]);
    groups[s.coreId].push(s.id);
    groupOf[s.id] = s.coreId;
  }

  splitGroups(states, groups, groupOf, (a, b) => {
    const x = entries[a.id];
    const y = entries[b.id];
    let i = 0;
    let j = 0;
    while (i < x.terminals.length || j < y.terminals.length) {
      const ta = i < x.terminals.length ? x.terminals[i] : Infinity;
      const tb = j < y.terminals.length ? y.terminals[j] : Infinity;
      if (ta === tb) {
        if (entriesConflict(x.actions[i], y.actions[j], groupOf)) return true;
        i += 1;
        j += 1;
      } else if (ta < tb) {
        if (tokenConflicts(ta, b)) return true;
        i += 1;
      } else {
        if (tokenConflicts(tb, a)) return true;
        j += 1;
      }
    }
    return false;
  });
  while (splitGroups(states, groups, groupOf, (a, b) => {
    const x = entries[a.id];
    const y = entries[b.id];
    return sharedKeyDiffers(x.shiftTerminals, y.shiftTerminals, (i, j) => groupOf[x.shiftTargets[i]] !== groupOf[y.shiftTargets[j]])
      || sharedKeyDiffers(x.gotoSymbols, y.gotoSymbols, (i, j) => groupOf[x.gotoTargets[i]] !== groupOf[y.gotoTargets[j]]);
  }));

  return groups.map((ids, gi) => {
    const terminals = new Map();
    const gotos = new Map();
    for (const id of ids) {
      for (const [t, actions] of states[id].terminals) terminals.set(t, actions);
      for (const [nt, target] of states[id].gotos) gotos.set(nt, target);
    }
    for (const [t, actions] of terminals) {
      terminals.set(t, retarget(actions, groupOf));
    }
    for (const [nt, target] of gotos) gotos.set(nt, groupOf[target]);
    return { id: gi, coreId: states[ids[0]].coreId, terminals, gotos };
  });
}

// A state whose only actions (extras aside) reduce one hidden rule with a single child and no
// fields is skipped: every reference to it goes to where that reduction would lead from the
// referring state, repeatedly, since the target may be such a state too. Only invisible nodes
// disappear from the trees.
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
  const follow = (s, target) => {
    const next = s.gotos.get(unitSymbol.get(target));
    return next === undefined ? target : next;
  };
  for (const s of states) {
    for (let changed = true; changed;) {
      changed = false;
      // Each pass looks targets up in the state as it was before the pass.
      const updates = [];
      for (const [t, actions] of s.terminals) {
        actions.forEach((a, k) => {
          if (a.type === 'shift' && unitSymbol.has(a.state)) updates.push([t, k, follow(s, a.state)]);
        });
      }
      for (const [nt, target] of s.gotos) if (unitSymbol.has(target)) updates.push([null, nt, follow(s, target)]);
      for (const [t, k, target] of updates) {
        if (t === null) {
          if (s.gotos.get(k) !== target) { s.gotos.set(k, target); changed = true; }
        } else if (s.terminals.get(t)[k].state !== target) {
          const actions = s.terminals.get(t).slice();
          actions[k] = shiftAction(target, actions[k].repetition);
          s.terminals.set(t, actions);
          changed = true;
        }
      }
    }
  }
}

// Drops the states no other state refers to (the error and start states stay), keeping order.
function removeUnusedStates(states) {
  const used = new Uint8Array(states.length);
  used[0] = 1;
  used[1] = 1;
  for (const s of states) forEachTarget(s, (target) => { used[target] = 1; });
  const newId = new Int32Array(states.length);
  let removed = 0;
  for (let i = 0; i < states.length; i += 1) {
    newId[i] = i - removed;
    if (!used[i]) removed += 1;
  }
  return states.filter((s, i) => used[i]).map((s) => renumber(s, newId));
}

// The error and start states stay first; the others by descending entry count, ties left in
// the order the reference generator's unstable sort leaves them.
function reorderByDescendingSize(states) {
  const key = (i) => (i <= 1 ? i - 1000000 : -(states[i].terminals.size + states[i].gotos.size));
  const order = sortUnstable(states.map((s, i) => i), (a, b) => key(a) < key(b));
  const newId = new Int32Array(states.length);
  order.forEach((old, k) => { newId[old] = k; });
  return order.map((old) => renumber(states[old], newId));
}

function forEachTarget(s, f) {
  for (const actions of s.terminals.values()) for (const a of actions) if (a.type === 'shift') f(a.state);
  for (const target of s.gotos.values()) f(target);
}

// The actions with their shifts sent to `newId[state]`; an entry without shifts stays as it is
// (entries are shared, never changed in place).
function retarget(actions, newId) {
  if (!actions.some((a) => a.type === 'shift')) return actions;
  return actions.map((a) => (a.type === 'shift' ? shiftAction(newId[a.state], a.repetition) : a));
}

function renumber(s, newId) {
  const terminals = new Map();
  for (const [t, actions] of s.terminals) {
    terminals.set(t, retarget(actions, newId));
  }
  const gotos = new Map();
  for (const [nt, target] of s.gotos) gotos.set(nt, newId[target]);
  return { ...s, id: newId[s.id], terminals, gotos };
}

module.exports = { CoincidentTokens, populateErrorState, minimizeParseTable, splitGroups };

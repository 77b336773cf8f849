'use strict';
// Which parse-table entries may reuse a subtree from the previous parse. A token is fragile in a
// state when another token valid there overlaps it (matches a prefix, a continuation or the same
// string): lexed afresh, the text could come out as the other token. Recovery entries of the
// error state are never reusable.
function markReusableEntries(states, L, conflicts) {
  for (const s of states) {
    const valid = [...s.terminals.keys()].filter((t) => t < L);
    s.reusable = new Map();
    for (const [t, actions] of s.terminals) {
      let reusable = !actions.some((a) => a.type === 'recover');
      if (reusable && t < L) reusable = !valid.some((other) => conflicts.doesOverlap(other, t));
      s.reusable.set(t, reusable);
    }
  }
}

module.exports = { markReusableEntries };

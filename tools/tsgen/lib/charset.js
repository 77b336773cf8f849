'use strict';
// Character sets as sorted, disjoint, non-adjacent inclusive code point ranges.

const MAX_CHAR = 0x10ffff;

function normalizeRanges(ranges) {
  const sorted = ranges.filter(([a, b]) => a <= b).map(([a, b]) => [a, b]).sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  const out = [];
  for (const r of sorted) {
    const last = out[out.length - 1];
    if (last && r[0] <= last[1] + 1) last[1] = Math.max(last[1], r[1]);
    else out.push(r);
  }
  return out;
}

const empty = () => [];
const ofChar = (c) => [[c, c]];
const ofRange = (a, b) => normalizeRanges([[a, b]]);
// Two sets merged in one pass (the inputs are sorted, so no sort is needed).
function union(a, b) {
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    const r = j >= b.length || (i < a.length && (a[i][0] < b[j][0] || (a[i][0] === b[j][0] && a[i][1] <= b[j][1]))) ? a[i++] : b[j++];
    if (r[0] > r[1]) continue;
    const last = out[out.length - 1];
    if (last && r[0] <= last[1] + 1) last[1] = Math.max(last[1], r[1]);
    else out.push([r[0], r[1]]);
  }
  return out;
}

function complement(set) {
  const out = [];
  let next = 0;
  for (const [a, b] of set) {
    if (a > next) out.push([next, a - 1]);
    next = b + 1;
  }
  if (next <= MAX_CHAR) out.push([next, MAX_CHAR]);
  return out;
}

function intersect(a, b) {
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    const lo = Math.max(a[i][0], b[j][0]);
    const hi = Math.min(a[i][1], b[j][1]);
    if (lo <= hi) out.push([lo, hi]);
    if (a[i][1] < b[j][1]) i += 1; else j += 1;
  }
  return out;
}

// Surrogate code points are not characters: a range computed from character bounds
// never starts or ends inside the block, but a range may span it (the character
// after U+D7FF is U+E000), so that `[^a]` stays two ranges, as tree-sitter has them.
const isSurrogate = (c) => c >= 0xd800 && c <= 0xdfff;

function withCharBounds(set) {
  const out = [];
  for (const [a, b] of set) {
    const lo = isSurrogate(a) ? 0xe000 : a;
    const hi = isSurrogate(b) ? 0xd7ff : b;
    if (lo <= hi) out.push([lo, hi]);
  }
  return out;
}

const complementChars = (set) => withCharBounds(complement(set));
// The characters of `a` that are not in `b`.
const difference = (a, b) => intersect(a, complementChars(b));

const size = (set) => set.reduce((n, [a, b]) => n + b - a + 1, 0);

// The lexer's order of character sets: smaller sets first, then range by range the
// shorter range, then the lower start.
function compare(a, b) {
  const d = size(a) - size(b);
  if (d !== 0) return d;
  for (let k = 0; k < a.length && k < b.length; k += 1) {
    const l = (a[k][1] - a[k][0]) - (b[k][1] - b[k][0]);
    if (l !== 0) return l;
    if (a[k][0] !== b[k][0]) return a[k][0] - b[k][0];
  }
  return 0;
}

// Ranges clipped to characters, so that no printed bound is a surrogate.
const charRanges = withCharBounds;

// Fewer ranges for the same test when the characters of `ignored` cannot occur:
// ranges inside `ignored` go, and gaps inside `ignored` join their neighbours.
function simplifyIgnoring(set, ignored) {
  const covered = (lo, hi) => ignored.some(([a, b]) => a <= lo && hi <= b);
  const out = [];
  for (const [a, b] of set) {
    if (covered(a, b)) continue;
    const last = out[out.length - 1];
    if (last && covered(last[1] + 1, a - 1)) last[1] = b;
    else out.push([a, b]);
  }
  return out;
}

const intersects = (a, b) => intersect(a, b).length > 0;
const contains = (set, c) => set.some(([a, b]) => a <= c && c <= b);
const key = (set) => set.map(([a, b]) => (a === b ? `${a}` : `${a}-${b}`)).join(',');
const equals = (a, b) => key(a) === key(b);

// Splits overlapping labelled sets into disjoint pieces: returns
// [{set, labels: [indexes of the inputs covering the piece]}], pieces with the same
// label set merged, ordered by their smallest character.
function partition(sets) {
  const points = new Set();
  sets.forEach((s) => s.forEach(([a, b]) => { points.add(a); points.add(b + 1); }));
  const bounds = [...points].sort((x, y) => x - y);
  const byLabels = new Map();
  const order = [];
  // The pieces go up, so each set is walked once: `next[i]` is its first range not below the piece.
  const next = new Array(sets.length).fill(0);
  for (let k = 0; k + 1 < bounds.length; k += 1) {
    const lo = bounds[k];
    const hi = bounds[k + 1] - 1;
    const labels = [];
    for (let i = 0; i < sets.length; i += 1) {
      const s = sets[i];
      while (next[i] < s.length && s[next[i]][1] < lo) next[i] += 1;
      if (next[i] < s.length && s[next[i]][0] <= lo) labels.push(i);
    }
    if (!labels.length) continue;
    const lk = labels.join(',');
    if (!byLabels.has(lk)) { byLabels.set(lk, { ranges: [], labels }); order.push(lk); }
    byLabels.get(lk).ranges.push([lo, hi]);
  }
  return order.map((lk) => ({ set: normalizeRanges(byLabels.get(lk).ranges), labels: byLabels.get(lk).labels }));
}

module.exports = {
  MAX_CHAR, empty, ofChar, ofRange, union, complement, complementChars, difference, intersect, intersects, contains, key, equals,
  partition, normalizeRanges, size, compare, charRanges, simplifyIgnoring, isSurrogate,
};

'use strict';
// The unstable sort of Rust's standard library (ipnsort, as shipped with Rust 1.95) for arrays of
// word-sized values. tree-sitter orders parse states with it, and states of equal size end up in
// whatever order its pivots, partitions and sorting networks leave them; reproducing those steps
// is the only way to number the states as tree-sitter does. `less(a, b)` must be a strict weak
// order on the values.

const ALWAYS_INSERTION_MAX = 20;
const SMALL_SORT_MAX = 32; // sorting-network small sort for word-sized values
const PSEUDO_MEDIAN_RECURSION_MIN = 64;

function sortUnstable(v, less) {
  const len = v.length;
  if (len < 2) return v;
  if (len <= ALWAYS_INSERTION_MAX) {
    insertionSort(v, 0, len, 1, less);
    return v;
  }
  const [runLength, descending] = leadingRun(v, less);
  if (runLength === len) {
    if (descending) v.reverse();
    return v;
  }
  quicksort(v, 0, len, null, 2 * Math.floor(Math.log2(len | 1)), less);
  return v;
}

// Length of the sorted (non-descending) or strictly descending run at the start.
function leadingRun(v, less) {
  const len = v.length;
  let n = 2;
  const descending = less(v[1], v[0]);
  if (descending) while (n < len && less(v[n], v[n - 1])) n += 1;
  else while (n < len && !less(v[n], v[n - 1])) n += 1;
  return [n, descending];
}

// Sorts v[lo, hi); `ancestor` holds the pivot value just left of the range, or null.
function quicksort(v, lo, hi, ancestor, limit, less) {
  for (;;) {
    const len = hi - lo;
    if (len <= SMALL_SORT_MAX) {
      networkSmallSort(v, lo, hi, less);
      return;
    }
    if (limit === 0) {
      heapsort(v, lo, hi, less);
      return;
    }
    limit -= 1;
    const pivot = lo + choosePivot(v, lo, len, less);
    if (ancestor !== null && !less(ancestor.value, v[pivot])) {
      // The pivot equals its ancestor, so it is the smallest value here: split off the equal ones.
      const equal = partition(v, lo, hi, pivot, (a, b) => !less(b, a));
      lo += equal + 1;
      ancestor = null;
      continue;
    }
    const smaller = partition(v, lo, hi, pivot, less);
    const mid = lo + smaller;
    quicksort(v, lo, mid, ancestor, limit, less);
    ancestor = { value: v[mid] };
    lo = mid + 1;
  }
}

function choosePivot(v, lo, len, less) {
  const eighth = Math.floor(len / 8);
  const a = 0;
  const b = eighth * 4;
  const c = eighth * 7;
  if (len < PSEUDO_MEDIAN_RECURSION_MIN) return median3(v, lo, a, b, c, less);
  return medianOfMedians(v, lo, a, b, c, eighth, less);
}

function medianOfMedians(v, lo, a, b, c, n, less) {
  if (n * 8 >= PSEUDO_MEDIAN_RECURSION_MIN) {
    const n8 = Math.floor(n / 8);
    a = medianOfMedians(v, lo, a, a + n8 * 4, a + n8 * 7, n8, less);
    b = medianOfMedians(v, lo, b, b + n8 * 4, b + n8 * 7, n8, less);
    c = medianOfMedians(v, lo, c, c + n8 * 4, c + n8 * 7, n8, less);
  }
  return median3(v, lo, a, b, c, less);
}

function median3(v, lo, a, b, c, less) {
  const x = less(v[lo + a], v[lo + b]);
  const y = less(v[lo + a], v[lo + c]);
  if (x !== y) return a;
  const z = less(v[lo + b], v[lo + c]);
  return z !== x ? c : b;
}

// Moves the pivot to the front, partitions the rest with a branch-free Lomuto pass that rotates
// values through one gap, and puts the pivot between both sides. Returns how many values went
// to the left of it.
function partition(v, lo, hi, pivotPos, less) {
  swap(v, lo, pivotPos);
  const pivot = v[lo];
  const base = lo + 1;
  const len = hi - base;
  if (len === 0) return 0;
  const GAP = -1;
  const gapValue = v[base];
  let gap = 0;
  let right = 1;
  let count = 0;
  const step = () => {
    const value = right === GAP ? gapValue : v[base + right];
    const isLess = less(value, pivot);
    v[base + gap] = v[base + count];
    v[base + count] = value;
    gap = right;
    if (isLess) count += 1;
    right = right === GAP ? GAP : right + 1;
  };
  while (right < len - 1) { step(); step(); }
  for (;;) {
    const done = right === len;
    if (done) right = GAP;
    step();
    if (done) break;
  }
  swap(v, lo, lo + count);
  return count;
}

function networkSmallSort(v, lo, hi, less) {
  const len = hi - lo;
  if (len < 2) return;
  const half = Math.floor(len / 2);
  const noMerge = len < 18;
  const regions = noMerge ? [[lo, hi]] : [[lo, lo + half], [lo + half, hi]];
  for (const [a, b] of regions) {
    let presorted = 1;
    if (b - a >= 13) { sortingNetwork(v, a, NETWORK_13, less); presorted = 13; } else if (b - a >= 9) {
      sortingNetwork(v, a, NETWORK_9, less); presorted = 9;
    }
    insertionSort(v, a, b, presorted, less);
  }
  if (noMerge) return;
  const merged = new Array(len);
  bidirectionalMerge(v, lo, len, merged, less);
  for (let k = 0; k < len; k += 1) v[lo + k] = merged[k];
}

const NETWORK_9 = [[0, 3], [1, 7], [2, 5], [4, 8], [0, 7], [2, 4], [3, 8], [5, 6], [0, 2], [1, 3], [4, 5], [7, 8],
  [1, 4], [3, 6], [5, 7], [0, 1], [2, 4], [3, 5], [6, 8], [2, 3], [4, 5], [6, 7], [1, 2], [3, 4], [5, 6]];
const NETWORK_13 = [[0, 12], [1, 10], [2, 9], [3, 7], [5, 11], [6, 8], [1, 6], [2, 3], [4, 11], [7, 9], [8, 10],
  [0, 4], [1, 2], [3, 6], [7, 8], [9, 10], [11, 12], [4, 6], [5, 9], [8, 11], [10, 12], [0, 5], [3, 8], [4, 7],
  [6, 11], [9, 10], [0, 1], [2, 5], [6, 9], [7, 8], [10, 11], [1, 3], [2, 4], [5, 6], [9, 10], [1, 2], [3, 4],
  [5, 7], [6, 8], [2, 3], [4, 5], [6, 7], [8, 9], [3, 4], [5, 6]];

function sortingNetwork(v, base, pairs, less) {
  for (const [a, b] of pairs) if (less(v[base + b], v[base + a])) swap(v, base + a, base + b);
}

// Sorts v[lo, hi) when v[lo, lo + sorted) is already sorted.
function insertionSort(v, lo, hi, sorted, less) {
  for (let tail = lo + sorted; tail < hi; tail += 1) {
    if (!less(v[tail], v[tail - 1])) continue;
    const value = v[tail];
    let hole = tail;
    do {
      v[hole] = v[hole - 1];
      hole -= 1;
    } while (hole > lo && less(value, v[hole - 1]));
    v[hole] = value;
  }
}

// Merges the sorted halves v[lo, lo + len/2) and the rest into out, filling it from both ends.
function bidirectionalMerge(v, lo, len, out, less) {
  const half = Math.floor(len / 2);
  let left = lo;
  let right = lo + half;
  let leftRev = lo + half - 1;
  let rightRev = lo + len - 1;
  let front = 0;
  let back = len - 1;
  for (let k = 0; k < half; k += 1) {
    if (!less(v[right], v[left])) { out[front] = v[left]; left += 1; } else { out[front] = v[right]; right += 1; }
    front += 1;
    if (!less(v[rightRev], v[leftRev])) { out[back] = v[rightRev]; rightRev -= 1; } else { out[back] = v[leftRev]; leftRev -= 1; }
    back -= 1;
  }
  if (len % 2 !== 0) {
    if (left < leftRev + 1) { out[front] = v[left]; left += 1; } else { out[front] = v[right]; right += 1; }
  }
  if (left !== leftRev + 1 || right !== rightRev + 1) throw new Error('sortUnstable: comparison is not a strict weak order');
}

function heapsort(v, lo, hi, less) {
  const len = hi - lo;
  for (let i = len + Math.floor(len / 2) - 1; i >= 0; i -= 1) {
    let node = i - len;
    let end = len;
    if (i < len) { swap(v, lo, lo + i); node = 0; end = i; }
    for (;;) {
      let child = 2 * node + 1;
      if (child >= end) break;
      if (child + 1 < end && less(v[lo + child], v[lo + child + 1])) child += 1;
      if (!less(v[lo + node], v[lo + child])) break;
      swap(v, lo + node, lo + child);
      node = child;
    }
  }
}

function swap(v, i, j) {
  const t = v[i];
  v[i] = v[j];
  v[j] = t;
}

module.exports = { sortUnstable };

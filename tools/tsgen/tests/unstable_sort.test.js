'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { sortUnstable } = require('../lib/unstable_sort');

// Key lists from a fixed linear congruential sequence.
const keys = (length, range, seed) => Array.from({ length }, () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % range;
});

// Orders that Rust 1.95's `sort_unstable_by_key` gives the indices 0..n-1 keyed by the list: equal
// keys come out in the order its partitions and sorting networks leave them. Only the first and
// the strictly descending case match a stable sort.
const CASES = [
  ['insertion sort only (20 or fewer)', keys(17, 4, 1),
    [
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0,
    ]],
  ['network small sorts and merges', keys(31, 3, 2),
    [
      10, 7, 19, 16, 17, 18, 24, 26, 28, 30, 0, 6, 1, 12, 14, 21, 15, 23, 22, 25, 27, 29, 2, 5, 4, 9,
      8, 3, 11, 13, 20,
    ]],
  ['quicksort with runs of equal keys', keys(45, 3, 3),
    [
      20, 2, 3, 7, 8, 9, 16, 18, 23, 26, 29, 33, 35, 36, 40, 43, 21, 17, 6, 19, 0, 28, 22, 25, 10, 30,
      31, 32, 15, 38, 37, 42, 41, 5, 24, 27, 1, 11, 13, 34, 12, 39, 14, 4, 44,
    ]],
  ['pseudo-median pivots', keys(150, 7, 4),
    [
      149, 5, 0, 12, 19, 32, 34, 39, 47, 57, 66, 90, 104, 106, 112, 130, 134, 137, 141, 145, 8, 22, 9,
      53, 31, 68, 7, 76, 49, 79, 126, 105, 89, 93, 97, 122, 103, 136, 23, 24, 67, 51, 6, 80, 87, 101,
      115, 121, 99, 83, 135, 21, 29, 52, 59, 61, 63, 27, 77, 78, 35, 82, 84, 85, 86, 38, 88, 4, 94, 41,
      43, 102, 108, 109, 117, 118, 120, 123, 124, 125, 127, 128, 138, 142, 25, 65, 11, 26, 91, 42, 107,
      74, 15, 113, 116, 75, 119, 55, 60, 54, 1, 132, 30, 37, 20, 147, 64, 56, 92, 110, 40, 69, 114, 95,
      70, 98, 28, 48, 100, 36, 81, 16, 131, 133, 44, 2, 143, 144, 45, 146, 148, 3, 73, 46, 17, 50, 111,
      18, 13, 139, 140, 71, 10, 96, 62, 129, 58, 14, 33, 72,
    ]],
  ['strictly descending run', Array.from({ length: 25 }, (_, i) => 50 - i),
    [
      24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
    ]],
  ['non-strictly descending', Array.from({ length: 25 }, (_, i) => 10 - (i >> 2)),
    [
      24, 22, 21, 20, 23, 16, 19, 18, 17, 14, 13, 15, 12, 8, 9, 10, 11, 7, 5, 4, 6, 0, 2, 1, 3,
    ]],
];

test('ties end up where Rust\'s unstable sort puts them', () => {
  for (const [name, list, expected] of CASES) {
    const order = sortUnstable(list.map((_, i) => i), (a, b) => list[a] < list[b]);
    assert.deepEqual(order, expected, name);
  }
});

test('any input comes out as a sorted permutation', () => {
  for (const [length, range] of [[0, 1], [1, 1], [2, 2], [21, 5], [33, 2], [64, 64], [500, 3], [2000, 40]]) {
    const list = keys(length, range, length + range);
    const order = sortUnstable(list.map((_, i) => i), (a, b) => list[a] < list[b]);
    assert.deepEqual([...order].sort((a, b) => a - b), list.map((_, i) => i), `permutation of ${length}`);
    for (let k = 1; k < order.length; k += 1) assert.ok(list[order[k - 1]] <= list[order[k]], `sorted at ${k} of ${length}`);
  }
});

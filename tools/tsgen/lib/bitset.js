'use strict';
// Fixed-width bit sets over small integer universes (terminals).

function make(words) { return new Uint32Array(words); }
function has(set, i) { return (set[i >>> 5] & (1 << (i & 31))) !== 0; }
function add(set, i) { set[i >>> 5] |= 1 << (i & 31); }
function orInto(dst, src) {
  let changed = false;
  for (let k = 0; k < dst.length; k += 1) {
    const v = (dst[k] | src[k]) >>> 0;
    if (v !== dst[k]) { dst[k] = v; changed = true; }
  }
  return changed;
}
function intersects(a, b) { for (let k = 0; k < a.length; k += 1) if (a[k] & b[k]) return true; return false; }
function isEmpty(set) { for (let k = 0; k < set.length; k += 1) if (set[k]) return false; return true; }
function key(set) { let s = ''; for (let k = 0; k < set.length; k += 1) s += `${set[k].toString(36)}.`; return s; }
// The members of `set`, or of the `words` words of it from `offset` on.
function members(set, offset = 0, words = set.length) {
  const out = [];
  for (let k = 0; k < words; k += 1) {
    let w = set[offset + k];
    while (w) {
      const bit = 31 - Math.clz32(w & -w);
      out.push(k * 32 + bit);
      w &= w - 1;
    }
  }
  return out;
}

module.exports = { make, has, add, orInto, intersects, isEmpty, key, members };

'use strict';
// Internal rule trees (the shapes grammar preparation works on) and their
// structural identity. Rules are never mutated after construction.

const keyCache = new WeakMap();

const DEFAULT_PARAMS = Object.freeze({ prec: null, field: null, token: false, immediate: false });

function paramsKey(p) {
  return `${p.prec === null ? '' : p.prec}|${p.field === null ? '' : p.field}|${p.token ? 1 : 0}${p.immediate ? 1 : 0}`;
}

function isDefaultParams(p) {
  return p.prec === null && p.field === null && !p.token && !p.immediate;
}

// Canonical text of a rule: equal texts mean structurally equal rules.
function ruleKey(rule) {
  let key = keyCache.get(rule);
  if (key !== undefined) return key;
  switch (rule.type) {
    case 'BLANK': key = 'B'; break;
    case 'STRING': key = `S${JSON.stringify(rule.value)}`; break;
    case 'PATTERN': key = `P${JSON.stringify(rule.value)}`; break;
    case 'NAMED': key = `N${rule.name}`; break;
    case 'SYMBOL': key = `Y${rule.kind}${rule.index}`; break;
    case 'CHOICE': key = `C(${rule.members.map(ruleKey).join(',')})`; break;
    case 'SEQ': key = `Q(${rule.members.map(ruleKey).join(',')})`; break;
    case 'REPEAT': key = `R(${ruleKey(rule.content)})`; break;
    case 'META': key = `M{${paramsKey(rule.params)}}(${ruleKey(rule.rule)})`; break;
    default: throw new Error(`unknown rule type ${rule.type}`);
  }
  keyCache.set(rule, key);
  return key;
}

const BLANK = Object.freeze({ type: 'BLANK' });

// A choice inlines nested choices and keeps only the first of structurally equal members.
function choice(members) {
  const out = [];
  const seen = new Set();
  const add = (r) => {
    if (r.type === 'CHOICE') { r.members.forEach(add); return; }
    const k = ruleKey(r);
    if (!seen.has(k)) { seen.add(k); out.push(r); }
  };
  members.forEach(add);
  return { type: 'CHOICE', members: out };
}

function seq(members) { return { type: 'SEQ', members }; }
function repeat(content) { return { type: 'REPEAT', content }; }
function symbol(kind, index) { return { type: 'SYMBOL', kind, index }; }

// Applying metadata to a non-token metadata node merges into it; anything else
// (a token node included) is wrapped. So token(prec(1, x)) is one token with a
// lexical precedence while prec(1, token(x)) is a precedence around a token.
function addMetadata(rule, change) {
  if (rule.type === 'META' && !rule.params.token) {
    const params = { ...rule.params };
    change(params);
    return { type: 'META', params, rule: rule.rule };
  }
  const params = { ...DEFAULT_PARAMS };
  change(params);
  return { type: 'META', params, rule };
}

module.exports = {
  ruleKey, paramsKey, isDefaultParams, choice, seq, repeat, symbol, addMetadata, BLANK, DEFAULT_PARAMS,
};

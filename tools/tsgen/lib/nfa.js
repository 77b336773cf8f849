'use strict';
// One NFA holding every lexical token. Advancing states carry the lexical
// precedence in effect (the innermost prec inside the token); each token's accept
// state carries its completion precedence (the prec at the token's top level).
// Unless immediate, a token starts with a loop over the separators (the extras that
// are blanks, not tokens), whose states are marked as separator states.
const CS = require('./charset');
const { parseRegex, LONE_SURROGATE } = require('./regex');
const { GrammarError } = require('./dsl');

class Nfa {
  constructor() {
    this.kind = []; // 'adv' | 'split' | 'accept'
    this.chars = [];
    this.next = [];
    this.prec = [];
    this.eps = [];
    this.sep = [];
    this.token = [];
    this.closureCache = new Map();
    this.transitionCache = new Map();
  }

  add(kind, token) {
    this.kind.push(kind);
    this.chars.push(null);
    this.next.push(-1);
    this.prec.push(0);
    this.eps.push(null);
    this.sep.push(false);
    this.token.push(token);
    return this.kind.length - 1;
  }

  // Sorted ids of the advancing and accepting states reachable by splits.
  closure(ids) {
    const cacheKey = ids.join(',');
    const hit = this.closureCache.get(cacheKey);
    if (hit) return hit;
    const seen = new Set();
    const out = [];
    const stack = [...ids];
    while (stack.length) {
      const s = stack.pop();
      if (seen.has(s)) continue;
      seen.add(s);
      if (this.kind[s] === 'split') stack.push(...this.eps[s]);
      else out.push(s);
    }
    out.sort((a, b) => a - b);
    this.closureCache.set(cacheKey, out);
    return out;
  }

  tokensOf(states) {
    const out = [];
    for (const s of states) if (!out.includes(this.token[s])) out.push(this.token[s]);
    return out.sort((a, b) => a - b);
  }

  completions(states) {
    const out = [];
    for (const s of states) if (this.kind[s] === 'accept') out.push({ token: this.token[s], prec: this.prec[s] });
    return out;
  }

  startingChars(states) {
    let set = CS.empty();
    for (const s of states) if (this.kind[s] === 'adv') set = CS.union(set, this.chars[s]);
    return set;
  }

  // Whether a separator can still be skipped from these states.
  hasSeparatorTransition(states) {
    return states.some((s) => this.kind[s] === 'adv' && this.sep[s]);
  }

  // Outgoing transitions on disjoint character sets, one per set of target states,
  // precedence (the highest among the member transitions) and separator flag (set when
  // every member skips a separator), smallest character set first.
  // The same state sets come up again and again (token pairs, lexer entries), so the
  // transitions are kept per set; callers only read them.
  transitions(states) {
    const cacheKey = states.join(',');
    let cached = this.transitionCache.get(cacheKey);
    if (!cached) { cached = this.computeTransitions(states); this.transitionCache.set(cacheKey, cached); }
    return cached;
  }

  computeTransitions(states) {
    const adv = states.filter((s) => this.kind[s] === 'adv');
    if (!adv.length) return [];
    const byTarget = new Map();
    for (const { set, labels } of CS.partition(adv.map((s) => this.chars[s]))) {
      const targets = [...new Set(labels.map((l) => this.next[adv[l]]))].sort((a, b) => a - b);
      let prec = -Infinity;
      for (const l of labels) prec = Math.max(prec, this.prec[adv[l]]);
      const isSeparator = labels.every((l) => this.sep[adv[l]]);
      const k = `${targets.join(',')}|${prec}|${isSeparator}`;
      const seen = byTarget.get(k);
      if (seen) seen.chars = CS.union(seen.chars, set);
      else byTarget.set(k, { chars: set, states: this.closure(targets), prec, isSeparator });
    }
    return [...byTarget.values()].sort((a, b) => CS.compare(a.chars, b.chars));
  }
}

function completionPrecedence(rule) {
  return rule.type === 'META' && rule.params.prec !== null ? rule.params.prec : 0;
}

function implicitPrecedence(rule) {
  if (rule.type === 'STRING') return 2;
  if (rule.type === 'META') return implicitPrecedence(rule.rule) + (rule.params.immediate ? 1 : 0);
  return 0;
}

function buildNfa(lexical, separators = []) {
  const nfa = new Nfa();
  const variables = [];
  const separatorRule = separators.length
    ? { type: 'REPEAT', content: { type: 'CHOICE', members: [...separators, { type: 'BLANK' }] } } : null;
  lexical.forEach((variable, index) => {
    let where = `token \`${variable.name}\``;
    let isSeparator = false;
    const build = (rule, next, prec) => {
      switch (rule.type) {
        case 'STRING': {
          if (rule.value === '') throw new GrammarError(`${where}: empty string`);
          const cps = Array.from(rule.value).map((c) => c.codePointAt(0));
          if (cps.some(CS.isSurrogate)) throw new GrammarError(`${where}: ${LONE_SURROGATE}`);
          for (let k = cps.length - 1; k >= 0; k -= 1) {
            const s = nfa.add('adv', index);
            nfa.sep[s] = isSeparator;
            nfa.chars[s] = CS.ofChar(cps[k]);
            nfa.next[s] = next;
            nfa.prec[s] = prec;
            next = s;
          }
          return next;
        }
        case 'CHARS': {
          const s = nfa.add('adv', index);
          nfa.sep[s] = isSeparator;
          nfa.chars[s] = rule.set;
          nfa.next[s] = next;
          nfa.prec[s] = prec;
          return s;
        }
        case 'PATTERN': return build(parseRegex(rule.value, where), next, prec);
        case 'SEQ':
          for (let k = rule.members.length - 1; k >= 0; k -= 1) next = build(rule.members[k], next, prec);
          return next;
        case 'CHOICE': {
          const s = nfa.add('split', index);
          nfa.eps[s] = rule.members.map((m) => build(m, next, prec));
          return s;
        }
        case 'REPEAT': {
          const loop = nfa.add('split', index);
          const body = build(rule.content, loop, prec);
          nfa.eps[loop] = [body, next];
          return body;
        }
        case 'BLANK': return next;
        case 'META':
          if (rule.params.field !== null) throw new GrammarError(`${where}: fields are not allowed inside tokens`);
          return build(rule.rule, next, rule.params.prec !== null ? rule.params.prec : prec);
        case 'SYMBOL': throw new GrammarError(`${where}: tokens cannot refer to other rules`);
        default: throw new GrammarError(`${where}: unexpected ${rule.type} inside a token`);
      }
    };
    const accept = nfa.add('accept', index);
    nfa.prec[accept] = completionPrecedence(variable.rule);
    let start = build(variable.rule, accept, 0);
    if (nfa.closure([start]).includes(accept)) throw new GrammarError(`${where} matches the empty string`);
    if (separatorRule && !(variable.rule.type === 'META' && variable.rule.params.immediate)) {
      where = '`extras`';
      isSeparator = true;
      start = build(separatorRule, start, 0);
    }
    const startStates = nfa.closure([start]);
    variables.push({
      name: variable.name,
      kind: variable.kind,
      start,
      startStates,
      implicitPrecedence: implicitPrecedence(variable.rule),
      isString: variable.rule.type === 'STRING',
    });
  });
  return { nfa, variables };
}

// Which of two tokens completing on the same text wins: higher explicit
// precedence, then higher implicit precedence (a literal beats a pattern, an
// immediate token beats a plain one), then the token defined first.
function preferToken(variables, left, right) {
  if (left.prec !== right.prec) return left.prec > right.prec;
  const li = variables[left.token].implicitPrecedence;
  const ri = variables[right.token].implicitPrecedence;
  if (li !== ri) return li > ri;
  return left.token < right.token;
}

function preferredCompletion(variables, completions) {
  let best = null;
  for (const c of completions) if (best === null || !preferToken(variables, best, c)) best = c;
  return best;
}

// A completed token is not given up for a longer match of lower precedence, nor, at
// equal precedence, for skipping a separator, nor (where separators can be skipped)
// for a transition that leaves the completed token behind.
function preferTransition(nfa, transition, completion, hasSeparator) {
  if (transition.prec !== completion.prec) return transition.prec > completion.prec;
  if (transition.isSeparator) return false;
  return !hasSeparator || nfa.tokensOf(transition.states).includes(completion.token);
}

module.exports = { buildNfa, preferToken, preferredCompletion, preferTransition };

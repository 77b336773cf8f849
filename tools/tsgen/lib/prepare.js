'use strict';
// Grammar preparation: grammar.json → interned rules → syntax rules plus lexical
// token definitions → repetitions as binary auxiliary rules → flat productions.
const R = require('./rules');
const { GrammarError } = require('./dsl');

// ---------------------------------------------------------------- parsing
function parseRule(json, where) {
  switch (json.type) {
    case 'BLANK': return R.BLANK;
    case 'STRING': return { type: 'STRING', value: json.value };
    case 'PATTERN':
      if (json.flags) throw new GrammarError(`${where}: regular expression flags are not supported`);
      return { type: 'PATTERN', value: json.value };
    case 'SYMBOL': return { type: 'NAMED', name: json.name };
    case 'CHOICE': return R.choice(json.members.map((m) => parseRule(m, where)));
    case 'SEQ': return R.seq(json.members.map((m) => parseRule(m, where)));
    case 'REPEAT': return R.choice([R.repeat(parseRule(json.content, where)), R.BLANK]);
    case 'REPEAT1': return R.repeat(parseRule(json.content, where));
    case 'FIELD': return R.addMetadata(parseRule(json.content, where), (p) => { p.field = json.name; });
    case 'TOKEN': return R.addMetadata(parseRule(json.content, where), (p) => { p.token = true; });
    case 'IMMEDIATE_TOKEN':
      return R.addMetadata(parseRule(json.content, where), (p) => { p.token = true; p.immediate = true; });
    case 'PREC':
      if (!Number.isInteger(json.value)) throw new GrammarError(`${where}: named precedences are not supported`);
      return R.addMetadata(parseRule(json.content, where), (p) => { p.prec = json.value; });
    case 'ALIAS': case 'PREC_LEFT': case 'PREC_RIGHT': case 'PREC_DYNAMIC': case 'RESERVED':
      throw new GrammarError(`${where}: ${json.type} rules are not supported by this generator`);
    default:
      throw new GrammarError(`${where}: unknown rule type ${JSON.stringify(json.type)}`);
  }
}

function namedReferences(rule, out) {
  switch (rule.type) {
    case 'NAMED': out.add(rule.name); break;
    case 'CHOICE': case 'SEQ': rule.members.forEach((m) => namedReferences(m, out)); break;
    case 'REPEAT': namedReferences(rule.content, out); break;
    case 'META': namedReferences(rule.rule, out); break;
    default: break;
  }
  return out;
}

function parseGrammar(json) {
  for (const key of ['precedences', 'inline', 'supertypes']) {
    if (json[key] && json[key].length) throw new GrammarError(`grammar \`${key}\` are not supported by this generator`);
  }
  if (json.reserved && Object.keys(json.reserved).length) throw new GrammarError('reserved word sets are not supported by this generator');
  if (json.inherits) throw new GrammarError('grammar inheritance is not supported by this generator');
  let variables = Object.entries(json.rules).map(([name, rule]) => ({ name, rule: parseRule(rule, `rule \`${name}\``) }));
  const extras = (json.extras || []).map((r) => parseRule(r, '`extras`'));
  const externals = (json.externals || []).map((r) => parseRule(r, '`externals`'));

  // Rules reachable from the start rule, the extras, the externals and the word rule stay.
  const byName = new Map(variables.map((v) => [v.name, v]));
  const reached = new Set();
  const queue = [variables[0].name];
  for (const r of [...extras, ...externals]) namedReferences(r, new Set()).forEach((n) => queue.push(n));
  if (json.word) queue.push(json.word);
  while (queue.length) {
    const name = queue.pop();
    if (reached.has(name)) continue;
    reached.add(name);
    const v = byName.get(name);
    if (v) namedReferences(v.rule, new Set()).forEach((n) => queue.push(n));
  }
  const dropped = variables.filter((v) => !reached.has(v.name)).map((v) => v.name);
  variables = variables.filter((v) => reached.has(v.name));
  refuseIndirectRecursion(variables);
  return {
    name: json.name,
    word: json.word || null,
    variables,
    extras,
    externals,
    // A declared conflict that names a dropped rule can never arise; it goes with the rule.
    conflicts: (json.conflicts || []).filter((set) => set.every((name) => reached.has(name))),
    dropped,
  };
}

// Rules a rule can be with nothing around them: a name standing alone, in a choice or under
// metadata (not in a sequence, even of one member, nor in a repetition).
function loneNames(rule, out) {
  switch (rule.type) {
    case 'NAMED': out.add(rule.name); break;
    case 'CHOICE': rule.members.forEach((m) => loneNames(m, out)); break;
    case 'META': loneNames(rule.rule, out); break;
    default: break;
  }
  return out;
}

// A rule that can be a second rule that can in turn be the first (a: _b, _b: a) would let the
// parser reduce in a circle forever. A rule that is directly itself is harmless. The first
// cycle met, searching from each rule in order and trying names in byte order, is reported.
function refuseIndirectRecursion(variables) {
  const next = new Map(variables.map((v) => [v.name,
    [...loneNames(v.rule, new Set())].filter((n) => n !== v.name).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))]));
  for (const start of next.keys()) {
    const visited = new Set();
    const path = [];
    const search = (name) => {
      const at = path.indexOf(name);
      if (at >= 0) return path.slice(at).concat(name);
      if (visited.has(name)) return null;
      visited.add(name);
      path.push(name);
      for (const n of next.get(name) || []) {
        const cycle = search(n);
        if (cycle) return cycle;
      }
      path.pop();
      return null;
    };
    const cycle = search(start);
    if (cycle) {
      throw new GrammarError(`rule \`${cycle[0]}\` is indirectly recursive: ${cycle.join(' -> ')}; `
        + 'each of these rules can be just the next one, so a parser could go round the cycle forever');
    }
  }
}

// ---------------------------------------------------------------- interning
const kindForName = (name) => (name.startsWith('_') ? 'hidden' : 'named');

function internSymbols(g) {
  const varIndex = new Map(g.variables.map((v, i) => [v.name, i]));
  const externals = g.externals.map((r, i) => {
    if (r.type !== 'NAMED') throw new GrammarError(`external token #${i + 1} must be a plain name like $.name`);
    if (varIndex.has(r.name)) throw new GrammarError(`external token \`${r.name}\` is also a rule; such externals are not supported`);
    return { name: r.name, kind: kindForName(r.name) };
  });
  const extIndex = new Map(externals.map((e, i) => [e.name, i]));
  const resolve = (name, where) => {
    if (varIndex.has(name)) return R.symbol('nt', varIndex.get(name));
    if (extIndex.has(name)) return R.symbol('ext', extIndex.get(name));
    throw new GrammarError(`${where}: undefined symbol \`${name}\``);
  };
  const intern = (rule, where) => {
    switch (rule.type) {
      case 'NAMED': return resolve(rule.name, where);
      case 'CHOICE': return { type: 'CHOICE', members: rule.members.map((m) => intern(m, where)) };
      case 'SEQ': return R.seq(rule.members.map((m) => intern(m, where)));
      case 'REPEAT': return R.repeat(intern(rule.content, where));
      case 'META': return { type: 'META', params: rule.params, rule: intern(rule.rule, where) };
      default: return rule;
    }
  };
  const variables = g.variables.map((v) => ({ name: v.name, kind: kindForName(v.name), rule: intern(v.rule, `rule \`${v.name}\``) }));
  if (variables[0].kind === 'hidden') throw new GrammarError(`the start rule \`${variables[0].name}\` must not be hidden`);
  const extras = g.extras.map((r) => intern(r, '`extras`'));
  let word = null;
  if (g.word) {
    word = resolve(g.word, '`word`');
    if (word.kind !== 'nt') throw new GrammarError('`word` must name a rule');
  }
  const conflicts = g.conflicts.map((set) => {
    const syms = set.map((n) => resolve(n, '`conflicts`'));
    for (const s of syms) if (s.kind !== 'nt') throw new GrammarError('`conflicts` may name rules only');
    return [...new Set(syms.map((s) => s.index))].sort((a, b) => a - b);
  });
  return { name: g.name, variables, externals, extras, word, conflicts, dropped: g.dropped };
}

// ---------------------------------------------------------------- token extraction
function extractTokens(g) {
  const lexical = []; // {name, kind, rule}
  const lexicalKeys = new Map(); // rule key -> index
  const usage = [];
  let current = '';
  let currentCount = 0;
  let isFirst = false;

  const extractToken = (rule, stringValue) => {
    const key = R.ruleKey(rule);
    if (lexicalKeys.has(key)) {
      const i = lexicalKeys.get(key);
      usage[i] += 1;
      return R.symbol('t', i);
    }
    let variable;
    if (stringValue !== null) {
      if (stringValue === '' && !isFirst) throw new GrammarError(`rule \`${current}\` contains an empty string`);
      variable = { name: stringValue, kind: 'anonymous', rule };
    } else {
      currentCount += 1;
      variable = { name: `${current}_token${currentCount}`, kind: 'auxiliary', rule };
    }
    lexicalKeys.set(key, lexical.length);
    lexical.push(variable);
    usage.push(1);
    return R.symbol('t', lexical.length - 1);
  };
  const walk = (rule) => {
    switch (rule.type) {
      case 'STRING': return extractToken(rule, rule.value);
      case 'PATTERN': return extractToken(rule, null);
      case 'META': {
        if (rule.params.token) {
          const rest = { ...rule.params, token: false };
          const stringValue = rule.rule.type === 'STRING' ? rule.rule.value : null;
          return extractToken(R.isDefaultParams(rest) ? rule.rule : rule, stringValue);
        }
        return { type: 'META', params: rule.params, rule: walk(rule.rule) };
      }
      case 'REPEAT': return R.repeat(walk(rule.content));
      case 'SEQ': return R.seq(rule.members.map(walk));
      case 'CHOICE': return { type: 'CHOICE', members: rule.members.map(walk) };
      default: return rule;
    }
  };
  const variablesIn = g.variables.map((v, i) => {
    current = v.name; currentCount = 0; isFirst = i === 0;
    return { ...v, rule: walk(v.rule) };
  });

  // A rule whose whole body is one token used only there becomes that token, unless the rule is
  // hidden and the token a string: `_semicolon: ';'` stays a rule around the anonymous ';'.
  const replacements = new Map(); // old nt index -> terminal index
  const variables = [];
  variablesIn.forEach((v, i) => {
    if (i > 0 && v.rule.type === 'SYMBOL' && v.rule.kind === 't' && usage[v.rule.index] === 1
      && (lexical[v.rule.index].kind === 'auxiliary' || v.kind !== 'hidden')) {
      lexical[v.rule.index].name = v.name;
      lexical[v.rule.index].kind = v.kind;
      replacements.set(i, v.rule.index);
      return;
    }
    variables.push(v);
  });
  const replaceSymbol = (s) => {
    if (s.kind !== 'nt') return s;
    if (replacements.has(s.index)) return R.symbol('t', replacements.get(s.index));
    let index = s.index;
    for (const old of replacements.keys()) if (old < s.index) index -= 1;
    return R.symbol('nt', index);
  };
  const replace = (rule) => {
    switch (rule.type) {
      case 'SYMBOL': return replaceSymbol(rule);
      case 'CHOICE': return { type: 'CHOICE', members: rule.members.map(replace) };
      case 'SEQ': return R.seq(rule.members.map(replace));
      case 'REPEAT': return R.repeat(replace(rule.content));
      case 'META': return { type: 'META', params: rule.params, rule: replace(rule.rule) };
      default: return rule;
    }
  };
  for (const v of variables) v.rule = replace(v.rule);

  // Extras that are neither rules nor tokens are separators: blanks the lexer skips
  // before each token.
  const separators = [];
  const extras = g.extras.flatMap((r) => {
    if (r.type === 'SYMBOL') {
      const s = replaceSymbol(r);
      if (s.kind !== 't') {
        const name = s.kind === 'nt' ? variables[s.index].name : g.externals[s.index].name;
        throw new GrammarError(`extra \`${name}\` must be a token (a rule whose whole body is one token); non-terminal and external extras are not supported`);
      }
      return [s.index];
    }
    const i = lexical.findIndex((t) => R.ruleKey(t.rule) === R.ruleKey(r));
    if (i >= 0) return [i];
    separators.push(r);
    return [];
  });

  let word = null;
  if (g.word) {
    const s = replaceSymbol(g.word);
    if (s.kind !== 't') {
      const name = variables[s.index].name;
      throw new GrammarError(`the word rule \`${name}\` is not a token: its body must be one token that is written nowhere else in the grammar`);
    }
    word = s.index;
  }
  const conflicts = g.conflicts.map((set) => set.map((i) => {
    const s = replaceSymbol(R.symbol('nt', i));
    if (s.kind !== 'nt') throw new GrammarError(`conflict names \`${lexical[s.index].name}\`, which is a token`);
    return s.index;
  }).sort((a, b) => a - b));

  return { name: g.name, variables, lexical, separators, externals: g.externals, extras, word, conflicts, dropped: g.dropped };
}

// ---------------------------------------------------------------- repeat expansion
function expandRepeats(g) {
  const aux = [];
  const existing = new Map();
  const base = g.variables.length;
  let name = '';
  let count = 0;
  const expand = (rule) => {
    switch (rule.type) {
      case 'CHOICE': return { type: 'CHOICE', members: rule.members.map(expand) };
      case 'SEQ': return R.seq(rule.members.map(expand));
      case 'META': return { type: 'META', params: rule.params, rule: expand(rule.rule) };
      case 'REPEAT': {
        const inner = expand(rule.content);
        const key = R.ruleKey(inner);
        if (existing.has(key)) return existing.get(key);
        count += 1;
        const sym = R.symbol('nt', base + aux.length);
        existing.set(key, sym);
        aux.push({ name: `${name}_repeat${count}`, kind: 'auxiliary', rule: R.choice([R.seq([sym, sym]), inner]) });
        return sym;
      }
      default: return rule;
    }
  };
  const variables = g.variables.map((v) => {
    name = v.name; count = 0;
    if (v.kind === 'hidden' && v.rule.type === 'REPEAT') {
      throw new GrammarError(`hidden rule \`${v.name}\` is a repetition at its top level; not supported by this generator`);
    }
    return { ...v, rule: expand(v.rule) };
  });
  return { ...g, variables: variables.concat(aux), auxCount: aux.length };
}

// ---------------------------------------------------------------- flattening
function extractChoices(rule) {
  switch (rule.type) {
    case 'SEQ': {
      let result = [R.BLANK];
      for (const element of rule.members) {
        const options = extractChoices(element);
        const next = [];
        for (const entry of result) for (const option of options) next.push(R.seq([entry, option]));
        result = next;
      }
      return result;
    }
    case 'CHOICE': return rule.members.flatMap(extractChoices);
    case 'META': return extractChoices(rule.rule).map((r) => ({ type: 'META', params: rule.params, rule: r }));
    default: return [rule];
  }
}

function flattenRule(rule) {
  const steps = [];
  const precs = [];
  const fields = [];
  const apply = (r) => {
    switch (r.type) {
      case 'SEQ': r.members.forEach(apply); break;
      case 'META':
        if (r.params.prec !== null) precs.push(r.params.prec);
        if (r.params.field !== null) fields.push(r.params.field);
        if (r.params.token) throw new Error('token metadata survived token extraction');
        apply(r.rule);
        if (r.params.prec !== null) precs.pop();
        if (r.params.field !== null) fields.pop();
        break;
      case 'SYMBOL':
        steps.push({
          symbol: r,
          field: fields.length ? fields[fields.length - 1] : null,
          prec: precs.length ? precs[precs.length - 1] : 0,
        });
        break;
      case 'BLANK': break;
      default: throw new Error(`unexpected ${r.type} after token extraction`);
    }
  };
  apply(rule);
  return steps;
}

const stepKey = (s) => `${s.symbol.kind}${s.symbol.index}:${s.field || ''}:${s.prec}`;

function flattenGrammar(g) {
  const variables = g.variables.map((v) => {
    const productions = [];
    const seen = new Set();
    for (const choiceRule of extractChoices(v.rule)) {
      const steps = flattenRule(choiceRule);
      const key = steps.map(stepKey).join(' ');
      if (seen.has(key)) continue;
      seen.add(key);
      productions.push({ steps });
    }
    return { name: v.name, kind: v.kind, productions };
  });
  const used = new Set();
  variables.forEach((v) => v.productions.forEach((p) => p.steps.forEach((s) => {
    if (s.symbol.kind === 'nt') used.add(s.symbol.index);
  })));
  variables.forEach((v, i) => {
    for (const p of v.productions) {
      if (p.steps.length === 0 && (i > 0 || used.has(0))) {
        throw new GrammarError(`rule \`${v.name}\` matches the empty string; only the start rule may, and only if no rule uses it`);
      }
      if (v.kind !== 'named') {
        const withField = p.steps.find((s) => s.field !== null);
        if (withField) {
          const what = v.kind === 'auxiliary' ? `a repetition in rule \`${v.name.replace(/_repeat\d+$/, '')}\`` : `hidden rule \`${v.name}\``;
          throw new GrammarError(`field \`${withField.field}\` inside ${what} is not supported (it would need inherited fields)`);
        }
      }
      if (p.steps.some((s) => s.prec !== 0)) {
        throw new GrammarError(`rule \`${v.name}\` uses a syntactic precedence (prec outside a token); not supported by this generator`);
      }
    }
  });
  return { ...g, variables };
}

function prepareGrammar(json) {
  const parsed = parseGrammar(json);
  const interned = internSymbols(parsed);
  const extracted = extractTokens(interned);
  const expanded = expandRepeats(extracted);
  return flattenGrammar(expanded);
}

module.exports = {
  parseGrammar, internSymbols, extractTokens, expandRepeats, flattenGrammar, prepareGrammar, parseRule,
};

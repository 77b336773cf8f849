'use strict';
// The grammar DSL of tree-sitter grammar files, serialised exactly as the official
// DSL serialises it into grammar.json. Features this generator does not implement
// are refused with a clear message instead of being mishandled.

class GrammarError extends Error {}

const SCHEMA_URL = 'https://tree-sitter.github.io/tree-sitter/assets/schemas/grammar.schema.json';

function describe(value) {
  if (value === undefined) return 'undefined';
  if (value === null) return 'null';
  if (typeof value === 'function') return 'a function';
  try { return JSON.stringify(value); } catch (_) { return String(value); }
}

// `$.name` for a name that is neither a rule nor an external token. It is an error only where
// it is used as a rule, so that a call it is passed to (alias, say) can report itself first.
class UndefinedSymbol {
  constructor(name, where) {
    this.name = name;
    this.where = where;
  }
}

function normalize(value, where) {
  if (value instanceof UndefinedSymbol) throw new GrammarError(`${value.where}: undefined symbol \`${value.name}\``);
  if (value === undefined || value === null) {
    throw new GrammarError(`${where || 'rule'}: undefined rule (a misspelt or missing rule name?)`);
  }
  if (typeof value === 'string') return { type: 'STRING', value };
  if (value instanceof RegExp) {
    if (value.flags) {
      throw new GrammarError(`regular expression /${value.source}/${value.flags}: flags are not supported`);
    }
    return { type: 'PATTERN', value: value.source };
  }
  if (typeof value === 'object' && typeof value.type === 'string') return value;
  throw new GrammarError(`${where || 'rule'}: invalid rule ${describe(value)}`);
}

function unsupported(name) {
  return () => {
    throw new GrammarError(`\`${name}\` is not supported by this generator`);
  };
}

function blank() { return { type: 'BLANK' }; }
function seq(...members) { return { type: 'SEQ', members: members.map((m) => normalize(m, 'seq')) }; }
function choice(...members) { return { type: 'CHOICE', members: members.map((m) => normalize(m, 'choice')) }; }
function optional(value) { return choice(value, blank()); }
function repeat(value) { return { type: 'REPEAT', content: normalize(value, 'repeat') }; }
function repeat1(value) { return { type: 'REPEAT1', content: normalize(value, 'repeat1') }; }
function field(name, rule) {
  if (typeof name !== 'string') throw new GrammarError(`field: the name must be a string, got ${describe(name)}`);
  return { type: 'FIELD', name, content: normalize(rule, `field('${name}')`) };
}
function token(value) { return { type: 'TOKEN', content: normalize(value, 'token') }; }
token.immediate = function immediate(value) {
  return { type: 'IMMEDIATE_TOKEN', content: normalize(value, 'token.immediate') };
};
function prec(number, rule) {
  if (!Number.isInteger(number)) {
    throw new GrammarError(`prec: only integer precedences are supported, got ${describe(number)}`);
  }
  return { type: 'PREC', value: number, content: normalize(rule, 'prec') };
}
prec.left = unsupported('prec.left');
prec.right = unsupported('prec.right');
prec.dynamic = unsupported('prec.dynamic');

// `$` in rule functions: `$.name` yields a symbol; a name that is neither a rule nor
// an external token is reported, with the place where it was written, once it is used.
function makeRuleBuilder(knownNames, context) {
  return new Proxy({}, {
    get(_target, name) {
      if (typeof name !== 'string') return undefined;
      if (!knownNames.has(name)) return new UndefinedSymbol(name, context.where);
      return { type: 'SYMBOL', name };
    },
  });
}

function symbolName(value, where) {
  const rule = normalize(value, where);
  if (rule.type !== 'SYMBOL') throw new GrammarError(`${where}: expected a symbol like $.name, got ${describe(rule)}`);
  return rule.name;
}

function grammar(baseOrOptions, maybeOptions) {
  if (maybeOptions !== undefined) throw new GrammarError('grammar inheritance (grammar(base, options)) is not supported');
  const options = baseOrOptions;
  if (!options || typeof options !== 'object') throw new GrammarError('grammar(): expected an options object');
  const { name } = options;
  if (typeof name !== 'string' || !/^[a-zA-Z_]\w*$/.test(name)) {
    throw new GrammarError(`grammar(): the name must be a C identifier, got ${describe(name)}`);
  }
  for (const key of ['inline', 'supertypes', 'precedences', 'reserved']) {
    if (options[key] !== undefined) throw new GrammarError(`grammar option \`${key}\` is not supported by this generator`);
  }
  for (const key of Object.keys(options)) {
    if (!['name', 'word', 'extras', 'externals', 'conflicts', 'rules'].includes(key)) {
      throw new GrammarError(`unknown grammar option \`${key}\``);
    }
  }
  const ruleFns = options.rules;
  if (!ruleFns || typeof ruleFns !== 'object' || Object.keys(ruleFns).length === 0) {
    throw new GrammarError('grammar(): `rules` must be a non-empty object');
  }
  const context = { where: 'grammar' };
  const known = new Set(Object.keys(ruleFns));

  // External names may be new names; they are collected with a permissive builder first.
  let externals = [];
  if (options.externals !== undefined) {
    if (typeof options.externals !== 'function') throw new GrammarError('`externals` must be a function of $');
    const permissive = new Proxy({}, { get: (_t, n) => (typeof n === 'string' ? { type: 'SYMBOL', name: n } : undefined) });
    const list = options.externals.call(permissive, permissive, []);
    if (!Array.isArray(list)) throw new GrammarError('`externals` must return an array');
    externals = list.map((r) => normalize(r, 'externals'));
    for (const r of externals) if (r.type === 'SYMBOL') known.add(r.name);
  }
  const $ = makeRuleBuilder(known, context);

  const rules = {};
  for (const [ruleName, fn] of Object.entries(ruleFns)) {
    if (typeof fn !== 'function') throw new GrammarError(`rule \`${ruleName}\` must be a function of $`);
    context.where = `rule \`${ruleName}\``;
    rules[ruleName] = normalize(fn.call($, $), context.where);
  }

  let word;
  if (options.word !== undefined) {
    context.where = '`word`';
    word = symbolName(options.word.call($, $), '`word`');
  }
  let extras = [{ type: 'PATTERN', value: '\\s' }];
  if (options.extras !== undefined) {
    context.where = '`extras`';
    const list = options.extras.call($, $);
    if (!Array.isArray(list)) throw new GrammarError('`extras` must return an array');
    extras = list.map((r) => normalize(r, '`extras`'));
  }
  let conflicts = [];
  if (options.conflicts !== undefined) {
    context.where = '`conflicts`';
    const list = options.conflicts.call($, $);
    if (!Array.isArray(list)) throw new GrammarError('`conflicts` must return an array of arrays');
    conflicts = list.map((set) => {
      if (!Array.isArray(set)) throw new GrammarError('`conflicts` must return an array of arrays');
      return set.map((s) => symbolName(s, '`conflicts`'));
    });
  }

  const result = { $schema: SCHEMA_URL, name };
  if (word !== undefined) result.word = word;
  Object.assign(result, {
    rules,
    extras,
    conflicts,
    precedences: [],
    externals,
    inline: [],
    supertypes: [],
    reserved: {},
  });
  return { grammar: result };
}

const globals = {
  grammar, seq, choice, optional, repeat, repeat1, field, token, prec, blank,
  alias: unsupported('alias'),
  reserved: unsupported('reserved'),
  sym: unsupported('sym'),
};

module.exports = { GrammarError, globals, normalize };

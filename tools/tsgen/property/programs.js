'use strict';
// Random valid Jelvi programs, derived from grammar.json, each with the S-expression its
// derivation implies; plus breaking and harmless mutations of them. Seeded: program k of
// seed s is always the same text.
//
//   node programs.js GRAMMAR_JSON OUT_FILE [--seed S] [--count N]
//
// writes OUT_FILE in the corpus format (cases named by seed; mutated cases marked :error).

const fs = require('fs');

function rngFor(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

// Texts of the named tokens: identifiers never equal a keyword word (they would be read as
// the keyword where it is valid), and no generated piece can merge with its neighbour.
const KEYWORDS = new Set(`module import from limits run as define memory type is are default format length min max
  enum function tool skill agent strategy trigger on runs takes gives description responsibility requires secrets
  uses callable_by do failure parallel each in max_concurrency max_items expired rejected with into bind give
  fallback if else present match case for while concat join copy text date some none record of true false
  authority business handler provider show ask stop and or not human List Optional`.split(/\s+/));

const blanks = (rng, min) => {
  let s = '';
  const n = rng.int(min, min + 2);
  for (let k = 0; k < n; k += 1) s += rng.chance(0.8) ? ' ' : '\t';
  return s;
};

const TOKEN_TEXTS = {
  value_identifier: () => ['a', 'x1', 'item', 'order_id', '_tmp', 'texts', 'format_x', 'doit', 'camelCase', 'ifx', 'v2', 'notes', 'stopped'],
  symbol_identifier: () => ['A', 'Order', 'Fetch2', 'Send_mail', 'Lists', 'ListX', 'Optionals', 'Zeta'],
  secret_identifier: () => ['API_KEY', 'T', 'X9_Y'],
  qualified_symbol_identifier: () => ['Agent', 'lib.Agent', 'a.b_c.Main2'],
  trigger_event_detail: () => ['created', 'Push', 'on_create', 'x1'],
  string: () => ['"x"', '""', '"hello world"', '"a\\"b"', '"tab\there"', '"\u00fcn\u00ef"', '"# not a comment"', '"{x}"'],
  interpolated_text: () => ['hi ', 'a}}b', '{{x}}', ' ', '\u00fcn\u00ef', 'a#b', 'x\\"y', 'q\\{', 'end.'],
  integer: () => ['0', '1', '42', '907'],
  float: () => ['0.5', '3.14', '10.0'],
};

const OPERATOR_TEXTS = {
  or_operator: (rng) => `${blanks(rng, 1)}or${blanks(rng, 1)}`,
  and_operator: (rng) => `${blanks(rng, 1)}and${blanks(rng, 1)}`,
  comparison_operator: (rng) => `${blanks(rng, 0)}${rng.pick(['==', '!=', '<=', '>=', '<', '>'])}${blanks(rng, 0)}`,
  additive_operator: (rng) => `${blanks(rng, 0)}${rng.pick(['++', '+', '-'])}${blanks(rng, 0)}`,
  multiplicative_operator: (rng) => `${blanks(rng, 0)}${rng.pick(['//', '/', '*', '%'])}${blanks(rng, 0)}`,
  not_operator: (rng) => `not${blanks(rng, 1)}`,
  _sp: (rng) => blanks(rng, 1),
};

const COMMENTS = ['# c', '  # note', '#', ' #{x}"', '# ünï \\'];

class Generator {
  constructor(grammar, rng, options = {}) {
    this.grammar = grammar;
    this.rules = grammar.rules;
    this.externals = new Set(grammar.externals.map((e) => e.name));
    this.rng = rng;
    this.maxDepth = options.maxDepth || 7;
    this.heights = this.computeHeights();
  }

  isTokenRule(name) {
    const body = this.rules[name];
    return body && ['PATTERN', 'STRING', 'TOKEN', 'IMMEDIATE_TOKEN'].includes(body.type);
  }

  // Minimal number of visible rule levels needed to finish a rule (for depth budgets).
  computeHeights() {
    const h = {};
    for (const n of Object.keys(this.rules)) h[n] = Infinity;
    const of = (r) => {
      switch (r.type) {
        case 'SYMBOL':
          if (r.name === 'indent_error') return Infinity;
          if (this.externals.has(r.name) || this.isTokenRule(r.name)) return 0;
          return h[r.name];
        case 'SEQ': return r.members.reduce((m, x) => Math.max(m, of(x)), 0);
        case 'CHOICE': return r.members.reduce((m, x) => Math.min(m, of(x)), Infinity);
        case 'REPEAT': return 0;
        case 'REPEAT1': case 'FIELD': case 'PREC': return of(r.content);
        default: return 0;
      }
    };
    for (let changed = true; changed;) {
      changed = false;
      for (const [n, body] of Object.entries(this.rules)) {
        if (this.isTokenRule(n)) { if (h[n] !== 0) { h[n] = 0; changed = true; } continue; }
        const v = of(body) + (n.startsWith('_') ? 0 : 1);
        if (v < h[n]) { h[n] = v; changed = true; }
      }
    }
    this.heightOf = of;
    return h;
  }

  tokenText(name, body) {
    if (TOKEN_TEXTS[name]) return this.rng.pick(TOKEN_TEXTS[name]());
    if (OPERATOR_TEXTS[name]) return OPERATOR_TEXTS[name](this.rng);
    const strings = [];
    const collect = (r) => {
      if (r.type === 'STRING') strings.push(r.value);
      else if (r.type === 'CHOICE') r.members.forEach(collect);
      else if (r.type === 'TOKEN' || r.type === 'IMMEDIATE_TOKEN' || r.type === 'PREC') collect(r.content);
      else throw new Error(`no text generator for token ${name}`);
    };
    collect(body);
    return this.rng.pick(strings);
  }

  // Builds the derivation of rule `name`: nodes {rule, children} and leaves {token, text}.
  generate(name) {
    this.stream = [];
    const root = { rule: name, named: true, visible: true, children: [], field: null, parent: null };
    this.expand(this.rules[name], root, 0, null, false);
    return root;
  }

  lastToken() { return this.stream.length ? this.stream[this.stream.length - 1] : null; }

  addLeaf(parent, leaf, field) {
    leaf.parent = parent;
    leaf.field = field;
    leaf.index = this.stream.length;
    parent.children.push(leaf);
    this.stream.push(leaf);
  }

  expand(rule, parent, depth, field, optionalSp) {
    const { rng } = this;
    switch (rule.type) {
      case 'BLANK': return;
      case 'STRING': this.addLeaf(parent, { token: rule.value, text: rule.value, named: false, visible: true }, field); return;
      case 'TOKEN': case 'IMMEDIATE_TOKEN': {
        const text = this.tokenText(null, rule);
        this.addLeaf(parent, { token: text, text, named: false, visible: true }, field);
        return;
      }
      case 'PATTERN': throw new Error(`inline pattern /${rule.value}/ has no text generator`);
      case 'SEQ': rule.members.forEach((m) => this.expand(m, parent, depth, field, false)); return;
      case 'PREC': this.expand(rule.content, parent, depth, field, optionalSp); return;
      case 'FIELD': this.expand(rule.content, parent, depth, rule.name, optionalSp); return;
      case 'CHOICE': {
        const usable = rule.members.filter((m) => this.heightOf(m) !== Infinity);
        const minimal = usable.filter((m) => this.heightOf(m) === Math.min(...usable.map((x) => this.heightOf(x))));
        const member = depth >= this.maxDepth ? rng.pick(minimal) : rng.pick(usable);
        const isOptionalSp = rule.members.some((m) => m.type === 'BLANK') && member.type === 'SYMBOL' && member.name === '_sp';
        this.expand(member, parent, depth, field, isOptionalSp);
        return;
      }
      case 'REPEAT': case 'REPEAT1': {
        if (rule.content.type === 'SYMBOL' && rule.content.name === '_newline') {
          // The scanner gives one line end per line; a nested list's dedent already ended it.
          const last = this.lastToken();
          const count = last === null ? rng.int(0, 1) : last.token === '_dedent' ? 0 : 1;
          for (let k = 0; k < count; k += 1) this.expand(rule.content, parent, depth, field, false);
          return;
        }
        // Top-level lists get a few more items so that most programs hold something.
        const min = rule.type === 'REPEAT1' || depth === 0 ? 1 : 0;
        const max = depth >= this.maxDepth ? min : min + (depth < 2 ? 3 : 2);
        const count = rng.int(min, max);
        for (let k = 0; k < count; k += 1) {
          // Two text pieces in a row would lex as one.
          if (k > 0 && this.lastToken() && this.lastToken().token === 'interpolated_text' && this.startsWithText(rule.content)) break;
          this.expand(rule.content, parent, depth, field, false);
        }
        return;
      }
      case 'SYMBOL': {
        const { name } = rule;
        if (this.externals.has(name)) {
          if (name === 'indent_error') throw new Error('indent_error is never generated');
          this.addLeaf(parent, { token: name, text: '', named: false, visible: false, external: true }, field);
          return;
        }
        if (this.isTokenRule(name)) {
          if (name === 'interpolated_text' && this.lastToken() && this.lastToken().token === 'interpolated_text') return;
          if (name === '_sp' && this.lastToken() && this.lastToken().token === '_sp') return;
          const text = this.tokenText(name, this.rules[name]);
          this.addLeaf(parent, { token: name, text, named: !name.startsWith('_'), visible: !name.startsWith('_'), optionalSp }, field);
          return;
        }
        const node = { rule: name, named: !name.startsWith('_'), visible: !name.startsWith('_'), children: [], parent, field };
        parent.children.push(node);
        this.expand(this.rules[name], node, depth + (node.visible ? 1 : 0), null, false);
        return;
      }
      default: throw new Error(`unexpected rule type ${rule.type}`);
    }
  }

  startsWithText(rule) {
    if (rule.type === 'SYMBOL') return rule.name === 'interpolated_text';
    if (rule.type === 'CHOICE') return rule.members.some((m) => this.startsWithText(m));
    if (rule.type === 'SEQ') return rule.members.length > 0 && this.startsWithText(rule.members[0]);
    return false;
  }
}

// ---------------------------------------------------------------- rendering

// Adds a comment leaf at a line end, where the runtime attaches it: between the subtrees
// holding the tokens before and after it, in their lowest common ancestor.
function insertComment(before, after, text) {
  const ancestors = new Set();
  for (let n = before; n; n = n.parent) ancestors.add(n);
  let child = after;
  let common = after.parent;
  while (common && !ancestors.has(common)) { child = common; common = common.parent; }
  const at = common.children.indexOf(child);
  const comment = { token: 'comment', text, named: true, visible: true, extra: true, parent: common, field: null };
  common.children.splice(at, 0, comment);
  return comment;
}

// Text of a token stream: a line end starts the next line at the indentation reached after
// the indents and dedents that follow it; blank and comment-only lines may come between.
function renderText(stream, rng, layout) {
  let text = '';
  let level = 0;
  let pendingBreak = false;
  const eol = layout.crlf ? '\r\n' : '\n';
  for (const tok of stream) {
    if (tok.token === '_newline') { pendingBreak = true; continue; }
    if (tok.token === '_indent') { level += 1; continue; }
    if (tok.token === '_dedent') { level -= 1; continue; }
    if (tok.token === 'comment') { text += tok.text; continue; }
    if (pendingBreak) {
      text += eol;
      if (layout.extraLines && rng.chance(0.2)) text += rng.chance(0.5) ? eol : `${' '.repeat(rng.int(0, 9))}# between${eol}`;
      text += '    '.repeat(level);
      pendingBreak = false;
    }
    text += tok.text;
  }
  if (pendingBreak && layout.finalLineEnd) text += eol;
  return text;
}

function sexpOf(node) {
  const visibleChildren = (n) => {
    const out = [];
    for (const c of n.children) {
      if (c.token !== undefined) {
        if (c.named && c.visible) out.push({ node: c, field: c.extra ? null : c.field });
      } else if (c.visible) {
        out.push({ node: c, field: c.field });
      } else {
        for (const inner of visibleChildren(c)) out.push({ node: inner.node, field: inner.node.extra ? null : inner.field || c.field });
      }
    }
    return out;
  };
  const text = (n) => {
    const kind = n.token !== undefined ? n.token : n.rule;
    const parts = n.token !== undefined ? [] : visibleChildren(n).map(({ node, field }) => `${field ? `${field}: ` : ''}${text(node)}`);
    return `(${[kind, ...parts].join(' ')})`;
  };
  return text(node);
}

function makeProgram(grammar, seed) {
  const rng = rngFor(seed);
  const generator = new Generator(grammar, rng, { maxDepth: rng.int(4, 8) });
  const root = generator.generate(Object.keys(grammar.rules)[0]);
  const stream = generator.stream.slice();
  // Comments at some line ends (always before the line's end token).
  for (let k = stream.length - 1; k > 0; k -= 1) {
    if (stream[k].token === '_newline' && stream[k - 1].text !== '' && rng.chance(0.15)) {
      const comment = insertComment(stream[k - 1], stream[k], rng.pick(COMMENTS));
      stream.splice(k, 0, comment);
    }
  }
  stream.forEach((t, i) => { t.index = i; });
  const layout = { crlf: rng.chance(0.2), extraLines: rng.chance(0.5), finalLineEnd: rng.chance(0.85) };
  return { seed, root, stream, layout, source: renderText(stream, rng, layout), sexp: sexpOf(root) };
}

// ---------------------------------------------------------------- mutations

const isWordChar = (c) => c !== undefined && /[A-Za-z0-9_]/.test(c);

// Mutations that the grammar must refuse (an error, an indentation error, or at least not
// the original tree). Each returns the mutated text or null when it does not apply.
function breakingMutations(program, rng) {
  const { stream } = program;
  const withText = (edit) => {
    const copy = stream.map((t) => ({ ...t }));
    if (edit(copy) === false) return null;
    return renderText(copy, rngFor(program.seed), program.layout);
  };
  const indexes = (pred) => stream.map((t, i) => (pred(t, i) ? i : -1)).filter((i) => i >= 0);
  const lines = program.source.split(/\r?\n/);
  const eol = program.layout.crlf ? '\r\n' : '\n';
  const withLines = (edit) => {
    const copy = lines.slice();
    if (edit(copy) === false) return null;
    return copy.join(eol);
  };
  const contentLines = lines.map((l, i) => (/^ *[^ #\s]/.test(l) ? i : -1)).filter((i) => i >= 0);
  const indented = contentLines.filter((i) => lines[i].startsWith('    '));
  const out = [];
  const add = (name, text) => { if (text !== null && text !== program.source) out.push({ name, text }); };

  const codeLineEnds = indexes((t, i) => t.token === '_newline' && i > 0 && stream[i - 1].text !== '' && stream[i - 1].token !== 'comment');
  if (codeLineEnds.length) add('trailing blank', withText((c) => { c[rng.pick(codeLineEnds) - 1].text += ' '; }));
  if (indented.length) {
    const i = rng.pick(indented);
    add('tab indentation', withLines((c) => { c[i] = `\t${c[i].slice(4)}`; }));
    add('indentation +8', withLines((c) => { c[i] = `        ${c[i]}`; }));
    add('indentation +2', withLines((c) => { c[i] = `  ${c[i]}`; }));
    add('indentation -2', withLines((c) => { c[i] = c[i].slice(2); }));
  }
  const requiredSp = indexes((t, i) => t.token === '_sp' && !t.optionalSp
    && !(isWordChar(lastChar(stream, i - 1)) && isWordChar(firstChar(stream, i + 1))));
  if (requiredSp.length) add('required blank removed', withText((c) => { c[rng.pick(requiredSp)].text = ''; }));
  const commas = indexes((t) => t.token === ',');
  if (commas.length) add('blank before a comma', withText((c) => { c[rng.pick(commas)].text = ' ,'; }));
  const closers = indexes((t, i) => t.token === ']' && stream[i - 1].token !== '[' && stream[i - 1].token !== '_sp');
  if (closers.length) add('trailing comma in a list', withText((c) => { c[rng.pick(closers)].text = ',]'; }));
  const comparisons = [];
  const visit = (n) => {
    if (n.rule === 'comparison_expression') comparisons.push(lastLeaf(n));
    if (n.children) n.children.forEach(visit);
  };
  visit(program.root);
  if (comparisons.length) add('second comparison', withText((c) => { c[rng.pick(comparisons).index].text += ' < 1'; }));
  const operands = indexes((t) => t.token === 'value_identifier' && t.parent && t.parent.rule === '_primary_expression');
  if (operands.length) add('not directly before a parenthesis', withText((c) => { c[rng.pick(operands)].text = 'not(x)'; }));
  return out;
}

// Mutations that must leave the tree unchanged.
function harmlessMutations(program, rng) {
  const out = [];
  const ops = program.stream.map((t, i) => (['comparison_operator', 'additive_operator', 'multiplicative_operator'].includes(t.token) ? i : -1)).filter((i) => i >= 0);
  if (ops.length) {
    const copy = program.stream.map((t) => ({ ...t }));
    const i = rng.pick(ops);
    copy[i].text = ` \t${copy[i].text} \t `;
    out.push({ name: 'blanks around an operator', text: renderText(copy, rngFor(program.seed), program.layout) });
  }
  out.push({ name: 'CRLF line ends', text: program.source.replace(/\r?\n/g, '\r\n') });
  const withCommentLines = program.source.split('\n').map((l, k) => (k > 0 && k % 2 === 0 ? `  # extra\n${l}` : l)).join('\n');
  out.push({ name: 'comment-only lines', text: withCommentLines });
  return out;
}

function lastChar(stream, i) {
  for (let k = i; k >= 0; k -= 1) if (stream[k].text) return stream[k].text[stream[k].text.length - 1];
  return undefined;
}
function firstChar(stream, i) {
  for (let k = i; k < stream.length; k += 1) if (stream[k].text) return stream[k].text[0];
  return undefined;
}
function lastLeaf(n) {
  let node = n;
  while (node.children && node.children.length) node = node.children[node.children.length - 1];
  return node;
}

// ---------------------------------------------------------------- corpus file

const BAR = '='.repeat(80);
const DASHES = '-'.repeat(80);

function corpusCase(name, source, expected, error) {
  if (/^(===|---)/m.test(source)) return '';
  return `${BAR}\n${name}\n${error ? ':error\n' : ''}${BAR}\n${source}\n${DASHES}\n\n${expected}\n\n`;
}

function writeCorpus(grammar, file, seed, count) {
  let out = '';
  for (let k = 0; k < count; k += 1) {
    const programSeed = seed + k;
    const program = makeProgram(grammar, programSeed);
    out += corpusCase(`seed ${programSeed}`, program.source, program.sexp, false);
    const rng = rngFor(programSeed ^ 0x5bd1e995);
    for (const m of harmlessMutations(program, rng)) out += corpusCase(`seed ${programSeed}: ${m.name}`, m.text, program.sexp, false);
    for (const m of breakingMutations(program, rng)) out += corpusCase(`seed ${programSeed}: ${m.name}`, m.text, program.sexp, true);
  }
  fs.writeFileSync(file, out);
}

module.exports = { makeProgram, breakingMutations, harmlessMutations, rngFor, renderText, sexpOf };

if (require.main === module) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? Number(args[i + 1]) : fallback;
  };
  if (args.length < 2) {
    process.stderr.write('usage: node programs.js GRAMMAR_JSON OUT_FILE [--seed S] [--count N]\n');
    process.exit(2);
  }
  const grammar = JSON.parse(fs.readFileSync(args[0], 'utf8'));
  writeCorpus(grammar, args[1], option('--seed', 1), option('--count', 2000));
}

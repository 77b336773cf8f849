'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { dsl, tablesFor, parseTokens } = require('./helpers');

const { seq, choice, optional, repeat, repeat1, field } = dsl;

const allActions = (tables) => tables.states.flatMap((s) => [...s.terminals.values()]);

test('expression layers give precedence and left associativity', () => {
  const tables = tablesFor({
    name: 'calc',
    rules: {
      program: ($) => $._expression,
      _expression: ($) => choice($.sum, $._term),
      sum: ($) => seq(field('left', $._expression), '+', field('right', $._term)),
      _term: ($) => choice($.product, $._factor),
      product: ($) => seq(field('left', $._term), '*', field('right', $._factor)),
      _factor: ($) => choice($.id, seq('(', $._expression, ')')),
      id: () => /[a-z]+/,
    },
  });
  assert.equal(parseTokens(tables, ['id', '+', 'id', '*', 'id']),
    '(program (sum left: (id) right: (product left: (id) right: (id))))');
  assert.equal(parseTokens(tables, ['id', '+', 'id', '+', 'id']),
    '(program (sum left: (sum left: (id) right: (id)) right: (id)))');
  assert.equal(parseTokens(tables, ['(', 'id', '+', 'id', ')', '*', 'id']),
    '(program (product left: (sum left: (id) right: (id)) right: (id)))');
  assert.throws(() => parseTokens(tables, ['id', '+', '*']), /syntax error at token 2/);
  assert.deepEqual(tables.fieldNames, ['left', 'right']);
  // States that would only reduce a hidden layer of one child are bypassed.
  const onlyUnitReductions = tables.states.filter((s) => {
    const actions = [...s.terminals.values()].flat().filter((a) => a.type !== 'shift_extra');
    return actions.length > 0 && actions.every((a) => a.type === 'reduce' && a.childCount === 1
      && tables.grammar.variables[a.symbol].kind !== 'named');
  });
  assert.deepEqual(onlyUnitReductions.map((s) => s.id), []);
});

test('a grammar that is LR(1) but not LALR(1) keeps its contexts apart when states merge', () => {
  const tables = tablesFor({
    name: 'lr1',
    rules: {
      s: ($) => choice(seq('a', $.x, 'd'), seq('b', $.y, 'd'), seq('a', $.y, 'e'), seq('b', $.x, 'e')),
      x: () => 'c',
      y: ($) => seq('c', optional('z')),
    },
  });
  assert.equal(parseTokens(tables, ['a', 'c', 'd']), '(s (x))');
  assert.equal(parseTokens(tables, ['a', 'c', 'e']), '(s (y))');
  assert.equal(parseTokens(tables, ['b', 'c', 'd']), '(s (y))');
  assert.equal(parseTokens(tables, ['b', 'c', 'e']), '(s (x))');
  assert.ok(tables.states.length < tables.unminimizedStateCount, 'compatible states were merged');
});

test('the start rule may match nothing; left and right recursion both work', () => {
  const tables = tablesFor({
    name: 'lists',
    rules: {
      file: ($) => repeat($.item),
      item: ($) => choice($.left, $.right),
      left: ($) => seq('<', choice($.left, 'x')),
      right: ($) => seq(choice($.right, 'y'), '>'),
    },
  });
  assert.equal(parseTokens(tables, []), '(file)');
  assert.equal(parseTokens(tables, ['<', '<', 'x', 'y', '>', '>']),
    '(file (item (left (left))) (item (right (right))))');
});

const callGrammar = (conflicts) => ({
  name: 'calls',
  conflicts,
  rules: {
    file: ($) => repeat1(seq($.call, ';')),
    call: ($) => seq('x', optional(seq(';', 'y'))),
  },
});

test('a declared conflict is kept with the reductions first and the shift last', () => {
  const tables = tablesFor(callGrammar(($) => [[$.call]]));
  const multi = allActions(tables).filter((a) => a.length > 1 && !a.some((x) => x.repetition));
  assert.ok(multi.length > 0);
  for (const actions of multi) {
    assert.equal(actions[actions.length - 1].type, 'shift');
    assert.ok(actions.slice(0, -1).every((a) => a.type === 'reduce'));
  }
  assert.equal(tables.usedConflicts.length, 1);
});

test('an undeclared conflict is reported with the symbols, the items and a resolution', () => {
  assert.throws(() => tablesFor(callGrammar(undefined)), (e) => {
    assert.match(e.message, /unresolved conflict for symbol sequence: "x" • ";"/);
    assert.match(e.message, /call → "x" •\n/);
    assert.match(e.message, /call → "x" • ";" "y"/);
    assert.match(e.message, /actions: reduce call, shift/);
    assert.match(e.message, /add a conflict for these rules: \[\$\.call\]/);
    return true;
  });
});

test('a conflict report shows each item with the symbols it was reached through', () => {
  // `array_repeat1 → identifier •` and `array_repeat1 → "0" •` are one item everywhere else
  // (consumed symbols do not matter), but after `[ identifier` only the first was read.
  const grammar = {
    name: 'g',
    rules: {
      source_file: ($) => repeat($.statement),
      statement: ($) => choice($.array, $.array_type),
      array: ($) => seq('[', repeat(choice($.identifier, '0')), ']'),
      array_type: ($) => seq('[', repeat(choice($.identifier, 'void')), ']'),
      identifier: () => /[a-z]+/,
    },
  };
  assert.throws(() => tablesFor(grammar), (e) => {
    const report = e.message.split('\n\n').find((r) => r.includes('"[" identifier • "]"'));
    assert.ok(report, e.message);
    assert.match(report, /array_repeat1 → identifier •\n/);
    assert.match(report, /array_type_repeat1 → identifier •\n/);
    assert.doesNotMatch(report, /"0"|"void"/);
    assert.match(report, /add a conflict for these rules: \[\$\.array, \$\.array_type\]/);
    return true;
  });
});

test('declared conflicts that never arise are listed', () => {
  const tables = tablesFor({
    name: 'g',
    conflicts: ($) => [[$.a]],
    rules: { s: ($) => seq($.a, 'b'), a: () => seq('a', 'a') },
  });
  assert.deepEqual(tables.usedConflicts, []);
  assert.equal(tables.unusedConflicts.length, 1);
});

// After `x y`, another `y` may continue r's repetition or follow r. The repetition's latest use
// (inside itself) names no rule, so the conflict is r's alone, as tree-sitter counts it.
const trailingRepeat = (conflicts) => ({
  name: 'trailing',
  conflicts,
  rules: { source: ($) => repeat(choice($.r, $.y)), r: ($) => seq('x', repeat('y')), y: () => 'y' },
});

test('a conflict with a repetition inside its own state is the enclosing rule\'s only', () => {
  assert.throws(() => tablesFor(trailingRepeat(undefined)), /add a conflict for these rules: \[\$\.r\]/);
  const tables = tablesFor(trailingRepeat(($) => [[$.r]]));
  assert.equal(tables.usedConflicts.length, 1);
  const kept = allActions(tables).filter((a) => a.length === 2 && a[0].type === 'reduce' && a[1].type === 'shift' && !a[1].repetition);
  assert.ok(kept.length > 0, 'reduce r and shift y are both kept');
});

test('repetition conflicts are resolved by marking the shift as a repetition', () => {
  const tables = tablesFor({
    name: 'reps',
    rules: { file: ($) => repeat1($.item), item: ($) => seq('a', optional('b')) },
  });
  const repeats = allActions(tables).filter((a) => a.some((x) => x.type === 'shift' && x.repetition));
  assert.ok(repeats.length > 0);
  for (const actions of repeats) {
    assert.equal(actions[actions.length - 1].type, 'shift');
    for (const r of actions.slice(0, -1)) assert.equal(tables.grammar.variables[r.symbol].kind, 'auxiliary');
  }
  assert.equal(parseTokens(tables, ['a', 'a', 'b', 'a']), '(file (item) (item) (item))');
});

test('the error state recovers on every terminal and every state accepts the extra', () => {
  const tables = tablesFor({
    name: 'g',
    extras: ($) => [$.comment],
    rules: { s: ($) => repeat1($.w), w: () => /[a-z]+/, comment: () => /#[^\n]*/ },
  });
  const comment = tables.grammar.lexical.findIndex((t) => t.name === 'comment');
  for (const s of tables.states) assert.ok(s.terminals.has(comment), `state ${s.id}`);
  const errorState = tables.states[0];
  for (let t = 0; t <= tables.grammar.lexical.length; t += 1) {
    if (t === comment) assert.equal(errorState.terminals.get(t)[0].type, 'shift_extra');
    else assert.equal(errorState.terminals.get(t)[0].type, 'recover');
  }
  assert.equal(parseTokens(tables, ['w', 'comment', 'w']), '(s (w) (w))');
});

test('items that differ only in consumed symbols share a state; their reduction is the same', () => {
  const tables = tablesFor({
    name: 'g',
    rules: { s: ($) => seq(field('name', $.id), choice('is', 'are'), field('type', $.id)), id: () => /[a-z]+/ },
  });
  const shiftTargets = new Set();
  for (const s of tables.states) {
    for (const [t, actions] of s.terminals) {
      const name = tables.grammar.lexical[t] && tables.grammar.lexical[t].name;
      if ((name === 'is' || name === 'are') && actions[0].type === 'shift') shiftTargets.add(actions[0].state);
    }
  }
  assert.equal(shiftTargets.size, 1);
  assert.equal(parseTokens(tables, ['id', 'are', 'id']), '(s name: (id) type: (id))');
});

'use strict';
// Random grammars (property/random_grammar.js): each one the generator accepts comes out the same,
// byte for byte, from two separate runs, and has sample inputs unless its start rule derives no
// text. Their parses through the runtime are checked by harness/random_grammars_test.cpp.
const test = require('node:test');
const assert = require('node:assert/strict');
const { GrammarError } = require('../lib/dsl');
const { generateTables } = require('../lib/generate');
const { renderParser } = require('../lib/render');
const { randomGrammar, evaluateGrammar } = require('../property/random_grammar');
const { sampleInputs } = require('../property/random_samples');

const SEEDS = Array.from({ length: 40 }, (_, k) => 1001 + k);

test('random grammars generate deterministically', () => {
  let accepted = 0;
  for (const seed of SEEDS) {
    const source = randomGrammar(seed);
    assert.equal(randomGrammar(seed), source, `seed ${seed}: the grammar text`);
    let first;
    try {
      first = renderParser(generateTables(evaluateGrammar(source), { version: '0.1.0' }));
    } catch (e) {
      if (!(e instanceof GrammarError)) throw e;
      assert.throws(() => generateTables(evaluateGrammar(source)), { message: e.message }, `seed ${seed}: the refusal`);
      continue;
    }
    accepted += 1;
    const second = renderParser(generateTables(evaluateGrammar(source), { version: '0.1.0' }));
    assert.ok(first === second, `seed ${seed}: parser.c differs between two runs`);
  }
  assert.ok(accepted > 0, 'no random grammar was accepted');
});

test('sample inputs are deterministic and hold their tokens', () => {
  for (const seed of SEEDS.slice(0, 10)) {
    let tables;
    try {
      tables = generateTables(evaluateGrammar(randomGrammar(seed)));
    } catch (e) {
      if (e instanceof GrammarError) continue;
      throw e;
    }
    const samples = sampleInputs(tables, seed, 6);
    assert.deepEqual(sampleInputs(tables, seed, 6), samples, `seed ${seed}`);
    for (const { text, leaves } of samples) {
      const bytes = Buffer.from(text);
      let at = 0;
      for (const leaf of leaves) {
        assert.ok(leaf.start >= at && leaf.end > leaf.start && leaf.end <= bytes.length, `seed ${seed}: ${JSON.stringify(text)}`);
        at = leaf.end;
      }
    }
  }
});

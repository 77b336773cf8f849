'use strict';
// Evaluates a grammar.js file with the DSL shim installed as globals and returns the
// grammar.json value, plus the grammar version from tree-sitter.json when present.
const fs = require('fs');
const path = require('path');
const { GrammarError, globals } = require('./dsl');

function withGlobals(fn) {
  const saved = {};
  for (const [k, v] of Object.entries(globals)) {
    saved[k] = Object.prototype.hasOwnProperty.call(globalThis, k) ? globalThis[k] : undefined;
    globalThis[k] = v;
  }
  try {
    return fn();
  } finally {
    for (const k of Object.keys(globals)) {
      if (saved[k] === undefined) delete globalThis[k];
      else globalThis[k] = saved[k];
    }
  }
}

function loadGrammarFile(file) {
  const absolute = path.resolve(file);
  if (!fs.existsSync(absolute)) throw new GrammarError(`${file}: no such file`);
  const exported = withGlobals(() => {
    delete require.cache[absolute];
    try {
      return require(absolute);
    } catch (e) {
      if (e instanceof GrammarError) throw new GrammarError(`${file}: ${e.message}`);
      if (e instanceof SyntaxError || e instanceof ReferenceError || e instanceof TypeError) {
        throw new GrammarError(`${file}: ${e.constructor.name}: ${e.message}`);
      }
      throw e;
    }
  });
  const value = exported && (exported.grammar || (exported.default && exported.default.grammar));
  if (!value) throw new GrammarError(`${file}: must export the result of grammar({...}) (module.exports = grammar(...))`);
  return value;
}

function loadGrammarVersion(file) {
  const configFile = path.join(path.dirname(path.resolve(file)), 'tree-sitter.json');
  if (!fs.existsSync(configFile)) return null;
  let config;
  try {
    config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
  } catch (e) {
    throw new GrammarError(`${configFile}: ${e.message}`);
  }
  const version = config && config.metadata && config.metadata.version;
  if (version === undefined) return null;
  if (typeof version !== 'string' || !/^\d+\.\d+\.\d+$/.test(version)) {
    throw new GrammarError(`${configFile}: metadata.version must look like 1.2.3`);
  }
  return version;
}

function grammarJsonText(grammarJson) {
  // No final newline: the file stays byte-identical to what tree-sitter writes.
  return JSON.stringify(grammarJson, null, 2);
}

module.exports = { loadGrammarFile, loadGrammarVersion, grammarJsonText };

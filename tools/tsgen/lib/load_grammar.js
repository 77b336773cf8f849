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

// A semantic version: three numbers without leading zeros, then optionally a pre-release
// and a build part, which the language record does not keep.
const SEMVER_IDENT = '(?:0|[1-9]\\d*|\\d*[a-zA-Z-][0-9a-zA-Z-]*)';
const SEMVER = new RegExp('^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)'
  + `(?:-${SEMVER_IDENT}(?:\\.${SEMVER_IDENT})*)?(?:\\+[0-9a-zA-Z-]+(?:\\.[0-9a-zA-Z-]+)*)?$`);
const VERSION_PART_MAX = 255; // each number is one byte in the language record

// The grammar's version from the nearest tree-sitter.json, in the grammar's folder or a folder
// above it, as "major.minor.patch"; null when there is none. A file that is there must give a
// version the language record can hold.
function loadGrammarVersion(file) {
  let configFile = null;
  for (let dir = path.dirname(path.resolve(file)); ; dir = path.dirname(dir)) {
    const candidate = path.join(dir, 'tree-sitter.json');
    if (fs.existsSync(candidate)) { configFile = candidate; break; }
    if (path.dirname(dir) === dir) return null;
  }
  let config;
  try {
    config = JSON.parse(fs.readFileSync(configFile, 'utf8'));
  } catch (e) {
    throw new GrammarError(`${configFile}: ${e.message}`);
  }
  const version = config && config.metadata ? config.metadata.version : undefined;
  if (version === undefined) {
    throw new GrammarError(`${configFile}: metadata.version is missing; the generated parser records the grammar's version from it`);
  }
  const m = typeof version === 'string' ? SEMVER.exec(version) : null;
  if (!m) throw new GrammarError(`${configFile}: metadata.version ${JSON.stringify(version)} is not a semantic version like 1.2.3`);
  const parts = m.slice(1, 4).map(Number);
  if (parts.some((n) => n > VERSION_PART_MAX)) {
    throw new GrammarError(`${configFile}: metadata.version ${version}: each of its three numbers must be at most ${VERSION_PART_MAX}, `
      + 'since the generated parser stores each in one byte');
  }
  return parts.join('.');
}

function grammarJsonText(grammarJson) {
  // No final newline: the file stays byte-identical to what tree-sitter writes.
  return JSON.stringify(grammarJson, null, 2);
}

module.exports = { loadGrammarFile, loadGrammarVersion, grammarJsonText };

'use strict';
// Writes the random-grammar cases for the runtime test: the parser.c of the first COUNT random
// grammars (from seed 1 on) that the generator accepts, a test scanner for those with external
// tokens, a table of the languages, and sample inputs with the tokens their parses must show.
//
//   node random_grammar_cases.js OUT_DIR COUNT
//
// OUT_DIR gets random_grammar_0.c .. random_grammar_<COUNT-1>.c, random_scanners.c,
// random_languages.c and random_samples.txt (one "G name" line per grammar, then one "S" line per
// sample: the text in hex, then type (hex), start and end byte of each visible token).
const fs = require('fs');
const path = require('path');
const { GrammarError } = require('../lib/dsl');
const { generateTables } = require('../lib/generate');
const { renderParser } = require('../lib/render');
const { randomGrammar, evaluateGrammar } = require('./random_grammar');
const { sampleInputs, EXTERNAL_MARKER } = require('./random_samples');

const SAMPLES_PER_GRAMMAR = 12;
const hex = (text) => Buffer.from(text, 'utf8').toString('hex') || '-';

function scannerSource(name, externalCount) {
  const prefix = `tree_sitter_${name}_external_scanner`;
  return `void *${prefix}_create(void) { return NULL; }
void ${prefix}_destroy(void *payload) { (void)payload; }
unsigned ${prefix}_serialize(void *payload, char *buffer) { (void)payload; (void)buffer; return 0; }
void ${prefix}_deserialize(void *payload, const char *buffer, unsigned length) { (void)payload; (void)buffer; (void)length; }
bool ${prefix}_scan(void *payload, TSLexer *lexer, const bool *valid_symbols) {
  (void)payload;
  return scan_marker(lexer, valid_symbols, ${externalCount});
}
`;
}

function main(argv) {
  const [outDir, countText] = argv;
  const count = Number(countText);
  if (!outDir || !Number.isInteger(count) || count < 1) throw new Error('usage: node random_grammar_cases.js OUT_DIR COUNT');
  fs.mkdirSync(outDir, { recursive: true });
  const names = [];
  const scanners = [];
  const samples = [];
  for (let seed = 1; names.length < count; seed += 1) {
    let tables;
    try {
      tables = generateTables(evaluateGrammar(randomGrammar(seed)), { version: '0.1.0' });
    } catch (e) {
      if (e instanceof GrammarError) continue;
      throw e;
    }
    const parserC = renderParser(tables);
    fs.writeFileSync(path.join(outDir, `random_grammar_${names.length}.c`), parserC);
    names.push(tables.name);
    if (tables.grammar.externals.length) scanners.push(scannerSource(tables.name, tables.grammar.externals.length));
    samples.push(`G ${tables.name}`);
    for (const s of sampleInputs(tables, seed, SAMPLES_PER_GRAMMAR)) {
      samples.push(['S', hex(s.text), ...s.leaves.flatMap((l) => [hex(l.type), l.start, l.end])].join(' '));
    }
  }
  fs.writeFileSync(path.join(outDir, 'random_scanners.c'), `// Test scanner: external token k is the character U+${EXTERNAL_MARKER.toString(16).toUpperCase()} + k.
#include <stdbool.h>
#include <stddef.h>
#include <tree_sitter/parser.h>

static bool scan_marker(TSLexer *lexer, const bool *valid_symbols, unsigned count) {
  while (lexer->lookahead == ' ' || lexer->lookahead == '\\t' || lexer->lookahead == '\\n') lexer->advance(lexer, true);
  int32_t k = lexer->lookahead - 0x${EXTERNAL_MARKER.toString(16)};
  if (k < 0 || (unsigned)k >= count || !valid_symbols[k]) return false;
  lexer->advance(lexer, false);
  lexer->mark_end(lexer);
  lexer->result_symbol = (TSSymbol)k;
  return true;
}

${scanners.join('\n')}`);
  fs.writeFileSync(path.join(outDir, 'random_languages.c'), `#include <stddef.h>
typedef struct TSLanguage TSLanguage;
${names.map((n) => `const TSLanguage *tree_sitter_${n}(void);`).join('\n')}
const struct random_language { const char *name; const TSLanguage *(*language)(void); } random_languages[] = {
${names.map((n) => `  {"${n}", tree_sitter_${n}},`).join('\n')}
};
const size_t random_language_count = ${names.length};
`);
  fs.writeFileSync(path.join(outDir, 'random_samples.txt'), `${samples.join('\n')}\n`);
}

main(process.argv.slice(2));

'use strict';
// Renders the tables as parser.c for the tree-sitter runtime (language ABI 15).
// The output depends only on the tables: no timestamps, paths or hash order.
const CS = require('./charset');

const REPLACEMENTS = {
  '~': 'TILDE', '`': 'BQUOTE', '!': 'BANG', '@': 'AT', '#': 'POUND', $: 'DOLLAR', '%': 'PERCENT', '^': 'CARET',
  '&': 'AMP', '*': 'STAR', '(': 'LPAREN', ')': 'RPAREN', '-': 'DASH', '+': 'PLUS', '=': 'EQ', '{': 'LBRACE',
  '}': 'RBRACE', '[': 'LBRACK', ']': 'RBRACK', '\\': 'BSLASH', '|': 'PIPE', ':': 'COLON', ';': 'SEMI', '"': 'DQUOTE',
  "'": 'SQUOTE', '<': 'LT', '>': 'GT', ',': 'COMMA', '.': 'DOT', '?': 'QMARK', '/': 'SLASH', '\n': 'LF', '\r': 'CR',
  '\t': 'TAB', ' ': 'SPACE', '\0': 'NULL',
};

function sanitize(name) {
  let out = '';
  for (const c of name) {
    if (/[A-Za-z0-9_]/.test(c)) { out += c; continue; }
    const word = REPLACEMENTS[c] || `u${c.codePointAt(0).toString(16).toUpperCase()}`;
    if (out && !out.endsWith('_')) out += '_';
    out += word;
  }
  return out;
}

// A C string literal escaped as tree-sitter writes it: `?` too (no trigraphs), control characters
// by name or in hex, everything past ASCII as a universal character name.
const STRING_ESCAPES = {
  '"': '\\"', '?': '\\?', '\\': '\\\\', '\x07': '\\a', '\b': '\\b', '\v': '\\v', '\f': '\\f', '\n': '\\n',
  '\r': '\\r', '\t': '\\t', '\0': '\\0',
};

function cString(text) {
  let out = '"';
  for (const c of text) {
    const cp = c.codePointAt(0);
    if (STRING_ESCAPES[c]) out += STRING_ESCAPES[c];
    else if (cp < 0x20) out += `\\x${cp.toString(16).padStart(2, '0')}`;
    else if (cp >= 0x10000) out += `\\U${cp.toString(16).padStart(8, '0')}`;
    else if (cp >= 0x7f) out += `\\u${cp.toString(16).padStart(4, '0')}`;
    else out += c;
  }
  return `${out}"`;
}

function charLiteral(c) {
  if (c === 0) return '0';
  if (c === 9) return "'\\t'";
  if (c === 10) return "'\\n'";
  if (c === 13) return "'\\r'";
  if (c === 39) return "'\\''";
  if (c === 92) return "'\\\\'";
  if (c >= 0x20 && c < 0x7f) return `'${String.fromCharCode(c)}'`;
  return `0x${c.toString(16)}`;
}

function positive(set) {
  return set.map(([a, b]) => {
    if (a === b) return `lookahead == ${charLiteral(a)}`;
    if (b === a + 1) return `lookahead == ${charLiteral(a)} || lookahead == ${charLiteral(b)}`;
    return `(${charLiteral(a)} <= lookahead && lookahead <= ${charLiteral(b)})`;
  }).join(' ||\n          ');
}

// Sets that run from U+0000 to the last code point are written as the complement, so
// that an invalid byte (lookahead -1) passes them; every set holding U+0000 is guarded
// against the end of input, where the runtime reports lookahead 0 without progress.
function condition(set) {
  const hasNul = CS.contains(set, 0);
  if (hasNul && CS.contains(set, CS.MAX_CHAR)) {
    const rest = CS.complement(set);
    const terms = rest.map(([a, b]) => (a === b ? `lookahead != ${charLiteral(a)}`
      : `(lookahead < ${charLiteral(a)} || ${charLiteral(b)} < lookahead)`));
    return ['!eof', ...terms].join(' &&\n          ');
  }
  const body = positive(set);
  return hasNul ? `!eof && (${body})` : body;
}

function renderParser(t) {
  const out = [];
  const w = (line = '') => out.push(line);
  const { symbols } = t;

  // Symbol identifiers.
  const used = new Set();
  const ident = symbols.map((s) => {
    if (s.kind === 'end') { used.add('ts_builtin_sym_end'); return 'ts_builtin_sym_end'; }
    const prefix = s.type === 'auxiliary' ? 'aux_sym_' : s.type === 'anonymous' ? 'anon_sym_' : 'sym_';
    let id = prefix + sanitize(s.name);
    const base = id;
    for (let n = 2; used.has(id); n += 1) id = `${base}${n}`;
    used.add(id);
    return id;
  });
  const fieldIdent = t.fieldNames.map((f) => `field_${sanitize(f)}`);
  const externalIdent = t.grammar.externals.map((e) => `ts_external_token_${sanitize(e.name)}`);
  const symbolOfTerminal = (term) => ident[t.idOfTerminal.get(term)];

  // Action lists, numbered in first-use order; entries differing only in reusability are
  // separate lists.
  const actionText = (a) => {
    switch (a.type) {
      case 'shift': return a.repetition ? `SHIFT_REPEAT(${a.state})` : `SHIFT(${a.state})`;
      case 'shift_extra': return 'SHIFT_EXTRA()';
      case 'reduce': return `REDUCE(${ident[t.idOfRule.get(a.symbol)]}, ${a.childCount}, 0, ${a.productionId})`;
      case 'accept': return ' ACCEPT_INPUT()';
      case 'recover': return 'RECOVER()';
      default: throw new Error(`unknown action ${a.type}`);
    }
  };
  const actionLists = [];
  const actionIndex = new Map();
  let nextActionIndex = 1;
  const listIndex = (actions, reusable) => {
    const texts = actions.map(actionText);
    const k = `${reusable}|${texts.join(', ')}`;
    if (!actionIndex.has(k)) {
      actionIndex.set(k, nextActionIndex);
      actionLists.push({ index: nextActionIndex, texts, reusable });
      nextActionIndex += 1 + texts.length;
    }
    return actionIndex.get(k);
  };
  // Per state: lookahead tokens in symbol-id order (the order their action lists are numbered
  // in), and rules in grammar order.
  const rows = t.states.map((s) => ({
    terminals: [...s.terminals.entries()].map(([term, actions]) => ({
      symbol: t.idOfTerminal.get(term), term, actions, reusable: s.reusable.get(term),
    })).sort((a, b) => a.symbol - b.symbol),
    gotos: [...s.gotos.entries()].map(([nt, target]) => ({ symbol: t.idOfRule.get(nt), nt, target }))
      .sort((a, b) => a.nt - b.nt),
  }));

  w(`/* Generated by tools/tsgen from the grammar \`${t.name}\`. Do not edit. */`);
  w();
  w('#include "tree_sitter/parser.h"');
  w();
  w('#if defined(__GNUC__) || defined(__clang__)');
  w('#pragma GCC diagnostic ignored "-Wmissing-field-initializers"');
  w('#endif');
  w();
  const hasFields = t.fieldNames.length > 0;
  const hasExternals = t.grammar.externals.length > 0;
  const smallStates = t.states.length - t.largeStateCount;
  w('#define LANGUAGE_VERSION 15');
  w(`#define STATE_COUNT ${t.states.length}`);
  w(`#define LARGE_STATE_COUNT ${t.largeStateCount}`);
  w(`#define SYMBOL_COUNT ${symbols.length}`);
  w('#define ALIAS_COUNT 0');
  w(`#define TOKEN_COUNT ${t.tokenCount}`);
  w(`#define EXTERNAL_TOKEN_COUNT ${t.grammar.externals.length}`);
  w(`#define FIELD_COUNT ${t.fieldNames.length}`);
  w(`#define MAX_ALIAS_SEQUENCE_LENGTH ${Math.max(1, t.maxProductionLength)}`);
  w('#define MAX_RESERVED_WORD_SET_SIZE 0');
  w(`#define PRODUCTION_ID_COUNT ${t.fieldMaps.length}`);
  w('#define SUPERTYPE_COUNT 0');
  w();
  w('enum ts_symbol_identifiers {');
  symbols.forEach((s, id) => { if (id > 0) w(`  ${ident[id]} = ${id},`); });
  w('};');
  w();
  w('static const char * const ts_symbol_names[] = {');
  symbols.forEach((s, id) => w(`  [${ident[id]}] = ${cString(s.name)},`));
  w('};');
  w();
  w('static const TSSymbol ts_symbol_map[] = {');
  symbols.forEach((s, id) => w(`  [${ident[id]}] = ${ident[t.publicMap[id]]},`));
  w('};');
  w();
  w('static const TSSymbolMetadata ts_symbol_metadata[] = {');
  symbols.forEach((s, id) => {
    w(`  [${ident[id]}] = {`);
    w(`    .visible = ${s.visible},`);
    w(`    .named = ${s.named},`);
    w('  },');
  });
  w('};');
  w();
  if (hasFields) {
    w('enum ts_field_identifiers {');
    fieldIdent.forEach((f, i) => w(`  ${f} = ${i + 1},`));
    w('};');
    w();
    w('static const char * const ts_field_names[] = {');
    w('  [0] = NULL,');
    t.fieldNames.forEach((f, i) => w(`  [${fieldIdent[i]}] = ${cString(f)},`));
    w('};');
    w();
    const flat = [];
    const flatOffset = new Map();
    let flatLength = 0;
    const slices = t.fieldMaps.map((entries, pid) => {
      if (pid === 0 || entries.length === 0) return null;
      const k = entries.map((e) => `${e.field}:${e.child}`).join(',');
      if (!flatOffset.has(k)) { flatOffset.set(k, flatLength); flat.push(entries); flatLength += entries.length; }
      return { index: flatOffset.get(k), length: entries.length };
    });
    w('static const TSMapSlice ts_field_map_slices[PRODUCTION_ID_COUNT] = {');
    slices.forEach((s, pid) => { if (s) w(`  [${pid}] = {.index = ${s.index}, .length = ${s.length}},`); });
    w('};');
    w();
    w('static const TSFieldMapEntry ts_field_map_entries[] = {');
    let offset = 0;
    for (const entries of flat) {
      w(`  [${offset}] =`);
      for (const e of entries) w(`    {${fieldIdent[e.field - 1]}, ${e.child}},`);
      offset += entries.length;
    }
    w('};');
    w();
  }
  w('static const TSSymbol ts_alias_sequences[PRODUCTION_ID_COUNT][MAX_ALIAS_SEQUENCE_LENGTH] = {');
  w('  [0] = {0},');
  w('};');
  w();
  w('static const uint16_t ts_non_terminal_alias_map[] = {');
  w('  0,');
  w('};');
  w();
  w('static const TSStateId ts_primary_state_ids[STATE_COUNT] = {');
  // The primary state of a state is the first one built from the same item-set core.
  const primaryOfCore = new Map();
  t.states.forEach((s, i) => {
    if (!primaryOfCore.has(s.coreId)) primaryOfCore.set(s.coreId, i);
    w(`  [${i}] = ${primaryOfCore.get(s.coreId)},`);
  });
  w('};');
  w();

  const renderLexer = (fnName, table) => {
    w(`static bool ${fnName}(TSLexer *lexer, TSStateId state) {`);
    w('  START_LEXER();');
    w('  eof = lexer->eof(lexer);');
    w('  switch (state) {');
    table.states.forEach((s, i) => {
      w(`    case ${i}:`);
      if (s.accept !== null) {
        w(`      ACCEPT_TOKEN(${s.accept === 'end' ? 'ts_builtin_sym_end' : symbolOfTerminal(s.accept)});`);
      }
      if (s.eof !== null) w(`      if (eof) ADVANCE(${s.eof});`);
      for (const a of s.advances) w(`      if (${condition(a.chars)}) ADVANCE(${a.state});`);
      w('      END_STATE();');
    });
    w('    default:');
    w('      return false;');
    w('  }');
    w('}');
    w();
  };
  renderLexer('ts_lex', t.mainLexer);
  if (t.keywordLexer) renderLexer('ts_lex_keywords', t.keywordLexer);

  w('static const TSLexerMode ts_lex_modes[STATE_COUNT] = {');
  t.lexModes.forEach((m, i) => {
    w(m.externalRow ? `  [${i}] = {.lex_state = ${m.lexState}, .external_lex_state = ${m.externalRow}},`
      : `  [${i}] = {.lex_state = ${m.lexState}},`);
  });
  w('};');
  w();
  w('static const uint16_t ts_parse_table[LARGE_STATE_COUNT][SYMBOL_COUNT] = {');
  for (let i = 0; i < t.largeStateCount; i += 1) {
    w(`  [STATE(${i})] = {`);
    for (const c of rows[i].gotos) w(`    [${ident[c.symbol]}] = STATE(${c.target}),`);
    for (const c of rows[i].terminals) w(`    [${ident[c.symbol]}] = ACTIONS(${listIndex(c.actions, c.reusable)}),`);
    w('  },');
  }
  w('};');
  w();
  const smallOffsets = [];
  if (smallStates > 0) {
    w('static const uint16_t ts_small_parse_table[] = {');
    let offset = 0;
    // Tokens within a group: externals, the end, then lexical tokens in grammar order.
    const terminalRank = (term) => (term === t.grammar.lexical.length + t.grammar.externals.length ? -1
      : term >= t.grammar.lexical.length ? term - t.grammar.lexical.length - t.grammar.externals.length - 1
        : term);
    for (let i = t.largeStateCount; i < t.states.length; i += 1) {
      smallOffsets.push(offset);
      // Symbols grouped by their value; groups by size, lists before states, then value.
      const groups = new Map();
      for (const c of rows[i].terminals) {
        const k = `a${listIndex(c.actions, c.reusable)}`;
        if (!groups.has(k)) groups.set(k, { kind: 0, value: listIndex(c.actions, c.reusable), members: [] });
        groups.get(k).members.push({ rank: terminalRank(c.term), symbol: c.symbol });
      }
      for (const c of rows[i].gotos) {
        const k = `s${c.target}`;
        if (!groups.has(k)) groups.set(k, { kind: 1, value: c.target, members: [] });
        groups.get(k).members.push({ rank: c.nt, symbol: c.symbol });
      }
      const list = [...groups.values()].sort((a, b) => a.members.length - b.members.length || a.kind - b.kind || a.value - b.value);
      w(`  [${offset}] = ${list.length},`);
      offset += 1;
      for (const grp of list) {
        w(`    ${grp.kind === 0 ? 'ACTIONS' : 'STATE'}(${grp.value}), ${grp.members.length},`);
        for (const m of grp.members.sort((a, b) => a.rank - b.rank)) w(`      ${ident[m.symbol]},`);
        offset += 2 + grp.members.length;
      }
    }
    w('};');
    w();
    w('static const uint32_t ts_small_parse_table_map[] = {');
    smallOffsets.forEach((o, k) => w(`  [SMALL_STATE(${k + t.largeStateCount})] = ${o},`));
    w('};');
    w();
  }
  w('static const TSParseActionEntry ts_parse_actions[] = {');
  w('  [0] = {.entry = {.count = 0, .reusable = false}},');
  for (const list of actionLists) {
    w(`  [${list.index}] = {.entry = {.count = ${list.texts.length}, .reusable = ${list.reusable}}}, ${list.texts.join(', ')},`);
  }
  w('};');
  w();
  if (hasExternals) {
    w('enum ts_external_scanner_symbol_identifiers {');
    externalIdent.forEach((e, i) => w(`  ${e} = ${i},`));
    w('};');
    w();
    w('static const TSSymbol ts_external_scanner_symbol_map[EXTERNAL_TOKEN_COUNT] = {');
    externalIdent.forEach((e, i) => w(`  [${e}] = ${symbolOfTerminal(t.grammar.lexical.length + i)},`));
    w('};');
    w();
    w(`static const bool ts_external_scanner_states[${t.externalRows.length}][EXTERNAL_TOKEN_COUNT] = {`);
    t.externalRows.forEach((row, i) => {
      if (i === 0) return;
      w(`  [${i}] = {`);
      for (const e of row) w(`    [${externalIdent[e]}] = true,`);
      w('  },');
    });
    w('};');
    w();
  }
  w('#ifdef __cplusplus');
  w('extern "C" {');
  w('#endif');
  const prefix = `tree_sitter_${t.name}_external_scanner`;
  if (hasExternals) {
    w(`void *${prefix}_create(void);`);
    w(`void ${prefix}_destroy(void *);`);
    w(`bool ${prefix}_scan(void *, TSLexer *, const bool *);`);
    w(`unsigned ${prefix}_serialize(void *, char *);`);
    w(`void ${prefix}_deserialize(void *, const char *, unsigned);`);
    w();
  }
  w('#ifdef TREE_SITTER_HIDE_SYMBOLS');
  w('#define TS_PUBLIC');
  w('#elif defined(_WIN32)');
  w('#define TS_PUBLIC __declspec(dllexport)');
  w('#else');
  w('#define TS_PUBLIC __attribute__((visibility("default")))');
  w('#endif');
  w();
  const [major, minor, patch] = t.version.split('.').map(Number);
  w(`TS_PUBLIC const TSLanguage *tree_sitter_${t.name}(void) {`);
  w('  static const TSLanguage language = {');
  w('    .abi_version = LANGUAGE_VERSION,');
  w('    .symbol_count = SYMBOL_COUNT,');
  w('    .alias_count = ALIAS_COUNT,');
  w('    .token_count = TOKEN_COUNT,');
  w('    .external_token_count = EXTERNAL_TOKEN_COUNT,');
  w('    .state_count = STATE_COUNT,');
  w('    .large_state_count = LARGE_STATE_COUNT,');
  w('    .production_id_count = PRODUCTION_ID_COUNT,');
  w('    .supertype_count = SUPERTYPE_COUNT,');
  w('    .field_count = FIELD_COUNT,');
  w('    .max_alias_sequence_length = MAX_ALIAS_SEQUENCE_LENGTH,');
  w('    .parse_table = &ts_parse_table[0][0],');
  if (smallStates) {
    w('    .small_parse_table = ts_small_parse_table,');
    w('    .small_parse_table_map = ts_small_parse_table_map,');
  }
  w('    .parse_actions = ts_parse_actions,');
  w('    .symbol_names = ts_symbol_names,');
  if (hasFields) {
    w('    .field_names = ts_field_names,');
    w('    .field_map_slices = ts_field_map_slices,');
    w('    .field_map_entries = ts_field_map_entries,');
  }
  w('    .symbol_metadata = ts_symbol_metadata,');
  w('    .public_symbol_map = ts_symbol_map,');
  w('    .alias_map = ts_non_terminal_alias_map,');
  w('    .alias_sequences = &ts_alias_sequences[0][0],');
  w('    .lex_modes = (const void*)ts_lex_modes,');
  w('    .lex_fn = ts_lex,');
  if (t.keywordLexer) {
    w('    .keyword_lex_fn = ts_lex_keywords,');
    w(`    .keyword_capture_token = ${ident[t.wordSymbol]},`);
  }
  if (hasExternals) {
    w('    .external_scanner = {');
    w('      &ts_external_scanner_states[0][0],');
    w('      ts_external_scanner_symbol_map,');
    w(`      ${prefix}_create,`);
    w(`      ${prefix}_destroy,`);
    w(`      ${prefix}_scan,`);
    w(`      ${prefix}_serialize,`);
    w(`      ${prefix}_deserialize,`);
    w('    },');
  }
  w('    .primary_state_ids = ts_primary_state_ids,');
  w(`    .name = ${cString(t.name)},`);
  w('    .max_reserved_word_set_size = 0,');
  w('    .metadata = {');
  w(`      .major_version = ${major},`);
  w(`      .minor_version = ${minor},`);
  w(`      .patch_version = ${patch},`);
  w('    },');
  w('  };');
  w('  return &language;');
  w('}');
  w('#ifdef __cplusplus');
  w('}');
  w('#endif');
  return `${out.join('\n')}\n`;
}

module.exports = { renderParser, sanitize, condition };

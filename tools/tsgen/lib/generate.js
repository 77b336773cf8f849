'use strict';
// The whole generator: grammar.json value → every table of the language record.
const { prepareGrammar } = require('./prepare');
const { buildNfa } = require('./nfa');
const { buildGrammarTables, buildParseTable, followingTokens } = require('./lr');
const { TokenConflictMap, identifyKeywords } = require('./token_conflicts');
const { CoincidentTokens, populateErrorState, minimizeParseTable } = require('./minimize');
const { buildMainLexTable, buildKeywordLexTable, largeCharacterSets } = require('./lex_table');
const { markReusableEntries } = require('./reusable');

const SMALL_STATE_THRESHOLD = 64;

function generateTables(grammarJson, options = {}) {
  const g = prepareGrammar(grammarJson);
  const lex = buildNfa(g.lexical, g.separators);
  const gt = buildGrammarTables(g);
  const { L, E, END, T } = gt;
  const built = buildParseTable(g, gt);
  const conflicts = new TokenConflictMap(lex, followingTokens(g, gt));
  const coincident = new CoincidentTokens(built.states, L, g.word);
  const keywords = identifyKeywords(lex, conflicts, g.word, coincident);
  populateErrorState(built.states, gt, conflicts, coincident, keywords, g.word);
  const hiddenRule = (nt) => g.variables[nt].kind !== 'named';
  const states = minimizeParseTable(built.states, gt, conflicts, keywords, g.word, hiddenRule);
  markReusableEntries(states, L, conflicts);

  // Symbol numbering: end, the word token, the other tokens, externals, rules.
  const usedTerminals = new Set();
  const usedRules = new Set();
  for (const s of states) {
    for (const t of s.terminals.keys()) usedTerminals.add(t);
    for (const nt of s.gotos.keys()) usedRules.add(nt);
  }
  const symbols = [{ kind: 'end', index: 0 }];
  if (g.word !== null) symbols.push({ kind: 't', index: g.word });
  for (let t = 0; t < L; t += 1) if (t !== g.word && usedTerminals.has(t)) symbols.push({ kind: 't', index: t });
  for (let e = 0; e < E; e += 1) symbols.push({ kind: 'ext', index: e });
  const tokenCount = symbols.length;
  g.variables.forEach((v, i) => { if (usedRules.has(i)) symbols.push({ kind: 'nt', index: i }); });
  const idOfTerminal = new Map(); // grammar terminal (0..T-1) -> symbol id
  const idOfRule = new Map();
  symbols.forEach((s, id) => {
    if (s.kind === 'end') idOfTerminal.set(END, id);
    else if (s.kind === 't') idOfTerminal.set(s.index, id);
    else if (s.kind === 'ext') idOfTerminal.set(L + s.index, id);
    else idOfRule.set(s.index, id);
  });
  for (const s of symbols) {
    if (s.kind === 'end') { s.name = 'end'; s.type = 'hidden'; } else if (s.kind === 't') {
      s.name = g.lexical[s.index].name; s.type = g.lexical[s.index].kind;
    } else if (s.kind === 'ext') {
      s.name = g.externals[s.index].name; s.type = g.externals[s.index].kind;
    } else { s.name = g.variables[s.index].name; s.type = g.variables[s.index].kind; }
    s.visible = s.type === 'named' || s.type === 'anonymous';
    s.named = s.type === 'named' || s.type === 'hidden';
  }
  // A token that looks exactly like an earlier symbol is shown as that symbol.
  const publicMap = symbols.map((s, id) => {
    if (s.kind !== 't') return id;
    const k = symbols.findIndex((o) => o.name === s.name && o.type === s.type);
    return k >= 0 ? k : id;
  });

  // Fields, sorted by name; production ids from the parse table.
  const fieldNames = [...new Set(g.variables.flatMap((v) => v.productions.flatMap((p) => p.steps.map((s) => s.field))).filter((f) => f !== null))]
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const fieldIds = new Map(fieldNames.map((f, i) => [f, i + 1]));
  const fieldMaps = built.fieldMaps.map((entries) => entries.flatMap(([f, locations]) => locations.map((child) => ({ field: fieldIds.get(f), child }))));
  let maxProductionLength = 0;
  for (const v of g.variables) for (const p of v.productions) maxProductionLength = Math.max(maxProductionLength, p.steps.length);

  // Lex modes: each parse state's lexer entry (keywords lexed as the word token), and
  // one external row per distinct set of valid external tokens.
  const keywordSet = new Set(keywords);
  const externalRows = [[]];
  const externalRowIndex = new Map([['', 0]]);
  const validTokens = [];
  const eofValid = [];
  const lexModes = states.map((s) => {
    const tokens = new Set();
    let eof = false;
    const externals = [];
    for (const t of s.terminals.keys()) {
      if (t < L) tokens.add(keywordSet.has(t) ? g.word : t);
      else if (t === END) eof = true;
      else externals.push(t - L);
    }
    validTokens.push([...tokens].sort((a, b) => a - b));
    eofValid.push(eof);
    externals.sort((a, b) => a - b);
    const ek = externals.join(',');
    if (!externalRowIndex.has(ek)) { externalRowIndex.set(ek, externalRows.length); externalRows.push(externals); }
    return { externalRow: externalRowIndex.get(ek) };
  });
  const mainLexer = buildMainLexTable(lex, validTokens, eofValid, conflicts, coincident);
  lexModes.forEach((m, i) => { m.lexState = mainLexer.lexStateOf[i]; });
  const keywordLexer = g.word !== null ? buildKeywordLexTable(lex, keywords) : null;

  const threshold = Math.min(SMALL_STATE_THRESHOLD, Math.floor(symbols.length / 2));
  let largeStateCount = 0;
  while (largeStateCount < states.length
    && (largeStateCount <= 1 || states[largeStateCount].terminals.size + states[largeStateCount].gotos.size > threshold)) largeStateCount += 1;

  return {
    name: g.name,
    version: options.version || '0.0.0',
    grammar: g,
    lex,
    symbols,
    tokenCount,
    idOfTerminal,
    idOfRule,
    publicMap,
    fieldNames,
    fieldMaps,
    maxProductionLength,
    states,
    largeStateCount,
    lexModes,
    externalRows,
    mainLexer,
    keywordLexer,
    largeCharacterSets: largeCharacterSets(lex),
    keywords,
    wordSymbol: g.word === null ? 0 : idOfTerminal.get(g.word),
    usedConflicts: built.usedConflicts,
    unusedConflicts: built.unusedConflicts,
    unminimizedStateCount: built.states.length,
    conflictMap: conflicts,
  };
}

module.exports = { generateTables };

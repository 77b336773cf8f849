'use strict';
// The `check` summary: counts that reviewers and tests compare against.

function statsText(t, parserC, elapsedMs) {
  const g = t.grammar;
  const terminals = t.tokenCount;
  const auxCount = g.auxCount;
  const rules = g.variables.length - auxCount;
  const name = (nt) => g.variables[nt].name;
  const keywordWords = [];
  for (const k of t.keywords) keywordWords.push(...wordsOf(t, k));
  const lines = [
    `grammar: ${t.name} ${t.version}`,
    `terminals: ${terminals} (end + ${g.lexical.length} lexical + ${g.externals.length} external)`,
    `rules: ${rules}`,
    `auxiliary symbols: ${auxCount}`,
    `symbols: ${t.symbols.length}`,
    `fields: ${t.fieldNames.length}`,
    `keyword tokens: ${t.keywords.length}`,
    `keyword words: ${keywordWords.length}: ${keywordWords.join(' ')}`,
    `conflicts used: ${t.usedConflicts.map((c) => `[${c.map(name).join(', ')}]`).join(' ') || 'none'}`,
  ];
  if (t.unusedConflicts.length) lines.push(`conflicts declared but never used: ${t.unusedConflicts.map((c) => `[${c.map(name).join(', ')}]`).join(' ')}`);
  if (g.dropped.length) lines.push(`unused rules dropped: ${g.dropped.join(' ')}`);
  lines.push(
    `parse states: ${t.states.length} (${t.largeStateCount} large; ${t.unminimizedStateCount} before merging)`,
    `lex states: ${t.mainLexer.states.length} main, ${t.keywordLexer ? t.keywordLexer.states.length : 0} keyword`,
    `parser.c: ${Buffer.byteLength(parserC)} bytes`,
  );
  if (elapsedMs !== undefined) lines.push(`time: ${(elapsedMs / 1000).toFixed(1)} s`);
  return `${lines.join('\n')}\n`;
}

// The words a keyword token matches (its rule is a string or a choice of strings).
function wordsOf(t, token) {
  const rule = t.grammar.lexical[token].rule;
  const collect = (r) => {
    if (r.type === 'STRING') return [r.value];
    if (r.type === 'CHOICE') return r.members.flatMap(collect);
    if (r.type === 'META') return collect(r.rule);
    return [`<${t.grammar.lexical[token].name}>`];
  };
  return collect(rule);
}

module.exports = { statsText, wordsOf };

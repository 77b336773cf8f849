'use strict';
// Renders lexer tables as C lex functions: per state the accepted token, the end of
// input, then the transitions (ADVANCE, or SKIP over a separator), smallest character
// set first. A leading run of
// transitions on single characters or pairs becomes one ADVANCE_MAP when it has at
// least eight ranges; later tests skip the characters earlier ones already handled,
// and large sets are tested against a shared range table where that is shorter.
const CS = require('./charset');
const { LARGE_CHARACTER_RANGE_COUNT } = require('./lex_table');

function charLiteral(c) {
  switch (c) {
    case 0: return '0';
    case 9: return "'\\t'";
    case 10: return "'\\n'";
    case 12: return "'\\f'";
    case 13: return "'\\r'";
    case 39: return "'\\''";
    case 92: return "'\\\\'";
    default:
      if (c >= 0x20 && c < 0x7f) return `'${String.fromCharCode(c)}'`;
      return `0x${c.toString(16).padStart(2, '0')}`;
  }
}

// Tests of the lookahead against the ranges, joined by `||` (included) or `&&`.
function rangeConditions(set, included, lineBreak) {
  return CS.charRanges(set).map(([a, b]) => {
    if (included) {
      if (a === 0) return b === 0 ? '(!eof && lookahead == 00)' : `(!eof && lookahead <= ${charLiteral(b)})`;
      if (a === b) return `lookahead == ${charLiteral(a)}`;
      if (b === a + 1) return `lookahead == ${charLiteral(a)} ||${lineBreak}lookahead == ${charLiteral(b)}`;
      return `(${charLiteral(a)} <= lookahead && lookahead <= ${charLiteral(b)})`;
    }
    if (a === b) return `lookahead != ${charLiteral(a)}`;
    if (b === a + 1) return `lookahead != ${charLiteral(a)} &&${lineBreak}lookahead != ${charLiteral(b)}`;
    if (a !== 0) return `(lookahead < ${charLiteral(a)} || ${charLiteral(b)} < lookahead)`;
    return `lookahead > ${charLiteral(b)}`;
  }).join(included ? ` ||${lineBreak}` : ` &&${lineBreak}`);
}

function largeSetName(sets, k, tokenIdent) {
  const count = sets.slice(0, k + 1).filter((s) => s.token === sets[k].token).length;
  return `${sets[k].token === null ? 'extras' : tokenIdent(sets[k].token)}_character_set_${count}`;
}

// The large set, if any, that tests `chars` (with the ignored characters left out) in
// fewer ranges: the set itself plus additions minus removals.
function bestLargeSet(chars, ignored, largeSets) {
  let best = null;
  if (chars.length < LARGE_CHARACTER_RANGE_COUNT) return best;
  largeSets.forEach(({ chars: set }, index) => {
    if (!CS.intersects(chars, set)) return;
    const common = CS.intersect(chars, set);
    const additions = CS.simplifyIgnoring(CS.intersect(chars, CS.complement(common)), ignored);
    const removals = CS.simplifyIgnoring(CS.intersect(set, CS.complement(common)), ignored);
    const count = additions.length + removals.length;
    if (count >= chars.length) return;
    if (best && best.additions.length + best.removals.length < count) return;
    best = { index, additions, removals };
  });
  return best;
}

function transitionCondition(chars, ignored, largeSets, names, used, lineBreak) {
  const simplified = CS.simplifyIgnoring(chars, ignored);
  const best = bestLargeSet(simplified, ignored, largeSets);
  let asserted = best ? best.additions : simplified;
  const negated = best ? best.removals : [];
  const positive = best !== null || asserted.length > 0;
  const negative = negated.length > 0;
  if (!positive && !negative) return null;
  let text = positive && negative ? '(' : '';
  if (best) {
    used.add(best.index);
    const set = largeSets[best.index].chars;
    const call = `set_contains(${names[best.index]}, ${set.length}, lookahead)`;
    text += CS.contains(set, 0) ? `(!eof && ${call})` : call;
  }
  if (asserted.length) {
    if (best) text += ` ||${lineBreak}`;
    const included = !CS.contains(asserted, CS.MAX_CHAR);
    if (!included) asserted = CS.union(CS.complement(asserted), CS.ofChar(0));
    text += rangeConditions(asserted, included, lineBreak);
  }
  if (negative) {
    if (positive) text += `) &&${lineBreak}`;
    text += rangeConditions(negated, false, lineBreak);
  }
  return text;
}

// Lines of one lex function; `used` collects the large sets it refers to.
function renderLexFunction(name, table, acceptIdent, largeSets, names, used) {
  const out = [`static bool ${name}(TSLexer *lexer, TSStateId state) {`, '  START_LEXER();', '  eof = lexer->eof(lexer);', '  switch (state) {'];
  const lineBreak = `\n${' '.repeat(10)}`;
  table.states.forEach((s, i) => {
    out.push(`    case ${i}:`);
    if (s.accept !== null) out.push(`      ACCEPT_TOKEN(${acceptIdent(s.accept)});`);
    if (s.eof !== null) out.push(`      if (eof) ADVANCE(${s.eof});`);
    let ignored = CS.empty();
    let simple = 0;
    let simpleRanges = 0;
    for (const a of s.advances) {
      if (a.skip || !CS.charRanges(a.chars).every(([lo, hi]) => hi <= lo + 1 && hi <= 0xffff)) break;
      simple += 1;
      simpleRanges += a.chars.length;
    }
    if (simpleRanges >= 8) {
      out.push('      ADVANCE_MAP(');
      for (const a of s.advances.slice(0, simple)) {
        for (const [lo, hi] of CS.charRanges(a.chars)) {
          out.push(`        ${charLiteral(lo)}, ${a.state},`);
          if (hi > lo) out.push(`        ${charLiteral(hi)}, ${a.state},`);
        }
        ignored = CS.union(ignored, a.chars);
      }
      out.push('      );');
    } else simple = 0;
    for (const a of s.advances.slice(simple)) {
      const condition = transitionCondition(a.chars, ignored, largeSets, names, used, lineBreak);
      ignored = CS.union(ignored, a.chars);
      const action = `${a.skip ? 'SKIP' : 'ADVANCE'}(${a.state});`;
      out.push(condition === null ? `      ${action}` : `      if (${condition}) ${action}`);
    }
    out.push('      END_STATE();');
  });
  out.push('    default:', '      return false;', '  }', '}', '');
  return out;
}

// Compiling a very large lex function is slow, and lexing is a small share of parsing:
// above this many main lexer states, optimisation is switched off for the file.
const UNOPTIMISED_LEXER_STATE_COUNT = 300;

function optimisationPragmaLines(mainLexer) {
  if (mainLexer.states.length <= UNOPTIMISED_LEXER_STATE_COUNT) return [];
  return ['#ifdef _MSC_VER', '#pragma optimize("", off)', '#elif defined(__clang__)', '#pragma clang optimize off',
    '#elif defined(__GNUC__)', '#pragma GCC optimize ("O0")', '#endif', ''];
}

// The lex functions, preceded by the range tables they use.
function renderLexFunctions(t, acceptIdent, tokenIdent) {
  const largeSets = t.largeCharacterSets;
  const names = largeSets.map((_, k) => largeSetName(largeSets, k, tokenIdent));
  const used = new Set();
  const functions = renderLexFunction('ts_lex', t.mainLexer, acceptIdent, largeSets, names, used);
  if (t.keywordLexer) functions.push(...renderLexFunction('ts_lex_keywords', t.keywordLexer, acceptIdent, largeSets, names, used));
  const tables = [];
  largeSets.forEach(({ chars }, k) => {
    if (!used.has(k)) return;
    tables.push(`static const TSCharacterRange ${names[k]}[] = {`);
    const cells = CS.charRanges(chars).map(([lo, hi]) => `{${charLiteral(lo)}, ${charLiteral(hi)}},`);
    for (let r = 0; r < cells.length; r += 8) tables.push(`  ${cells.slice(r, r + 8).join(' ')}`);
    tables.push('};', '');
  });
  return [...tables, ...functions];
}

module.exports = { renderLexFunctions, optimisationPragmaLines, charLiteral, transitionCondition };

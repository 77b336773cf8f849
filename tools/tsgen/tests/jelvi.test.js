'use strict';
// Gates for the Jelvi grammar: symbol counts, keywords, conflicts, node kinds and
// fields, and the lexical decisions its token definitions must produce.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { loadGrammarFile } = require('../lib/load_grammar');
const { generateTables } = require('../lib/generate');
const { wordsOf } = require('../lib/stats');
const { lexWith, runLexer } = require('./helpers');

const grammarFile = path.join(__dirname, '..', '..', '..', 'grammar', 'grammar.js');
const tables = generateTables(loadGrammarFile(grammarFile), { version: '0.1.0' });
const g = tables.grammar;

const KEYWORD_WORDS = `module import from limits run as define memory type is are default format length min max
  enum function tool skill agent strategy trigger on runs takes gives description responsibility requires secrets
  uses callable_by do failure parallel each in max_concurrency max_items expired rejected with into bind give
  fallback if else present match case for while concat join copy text date some none record of true false
  authority business handler provider show ask stop`.split(/\s+/);

const RULE_KINDS = `source_file module_declaration import_declaration run_limits_declaration run_limit_clause
  define_declaration memory_declaration type_declaration field_declaration field_constraint enum_declaration
  enum_variant function_declaration tool_declaration skill_declaration agent_declaration strategy_declaration
  trigger_declaration trigger_on_clause trigger_runs_clause trigger_limits_block trigger_limit_clause takes_clause
  parameter gives_clause description_clause responsibility_clause requires_clause secrets_clause uses_clause
  tool_memory_access_clause memory_scope_clause callable_by_clause do_block on_failure_clause parallel_statement
  parallel_each_clause parallel_limit_clause call_statement human_approval_statement approval_expired_clause
  approval_rejected_clause user_interaction_statement call_argument_clause call_result_binding_clause
  bind_statement give_statement fallback_statement if_statement present_condition match_statement match_case
  for_statement while_statement block expression or_expression and_expression comparison_expression
  additive_expression multiplicative_expression unary_expression field_expression parenthesized_expression
  list_expression list_comprehension_expression list_concat_expression text_join_expression
  record_copy_expression text_conversion_expression date_conversion_expression optional_some_expression
  optional_none_expression record_expression record_field type_ref module_name interpolated_string
  interpolation boolean`.split(/\s+/);

const NAMED_TOKENS = `value_identifier failure_family human_approval_target user_interaction_target stop_statement
  qualified_symbol_identifier symbol_identifier secret_identifier trigger_event_detail string interpolated_text
  integer float or_operator and_operator comparison_operator additive_operator multiplicative_operator
  not_operator comment indent_error`.split(/\s+/);

const FIELDS = `access base binding caller caller_kind collection condition default detail element family field
  from_module item kind left memory name operand operator right separator target target_kind type upper value
  values variant`.split(/\s+/);

test('symbol counts', () => {
  assert.equal(tables.tokenCount, 106);
  assert.equal(g.lexical.length, 101);
  assert.equal(g.externals.length, 4);
  assert.equal(g.variables.length - g.auxCount, 89);
  assert.equal(g.auxCount, 26);
  assert.equal(tables.symbols.length, 221);
  assert.deepEqual(tables.fieldNames, FIELDS);
  assert.equal(tables.symbols[1].name, 'value_identifier');
  assert.deepEqual(g.externals.map((e) => e.name), ['_newline', '_indent', '_dedent', 'indent_error']);
});

test('exactly the 72 keyword words', () => {
  const words = tables.keywords.flatMap((k) => wordsOf(tables, k));
  assert.equal(words.length, 72);
  assert.deepEqual([...words].sort(), [...KEYWORD_WORDS].sort());
});

test('exactly the three declared conflicts are used', () => {
  const names = tables.usedConflicts.map((c) => c.map((nt) => g.variables[nt].name).join(','));
  assert.deepEqual(names.sort(), ['call_statement', 'human_approval_statement', 'user_interaction_statement']);
  assert.deepEqual(tables.unusedConflicts, []);
});

test('visible named kinds are the rule kinds and the named tokens', () => {
  const visibleNamed = tables.symbols.filter((s) => s.visible && s.named).map((s) => s.name);
  assert.deepEqual([...visibleNamed].sort(), [...RULE_KINDS, ...NAMED_TOKENS].sort());
  assert.equal(RULE_KINDS.length, 80);
  const hidden = tables.symbols.filter((s) => !s.visible && s.named && s.kind === 'nt').map((s) => s.name);
  assert.deepEqual(hidden.sort(), ['_additive_expression', '_and_expression', '_comparison_expression',
    '_field_expression', '_multiplicative_expression', '_or_expression', '_primary_expression', '_statement',
    '_unary_expression']);
  // The interpolation opener is shown as the record brace.
  const braces = tables.symbols.map((s, id) => [s, id]).filter(([s]) => s.name === '{');
  assert.equal(braces.length, 2);
  assert.equal(tables.publicMap[braces[1][1]], braces[0][1]);
});

const lex = (tokens, text) => lexWith(tables, tokens, text);
const INSIDE_FSTRING = ['interpolated_text', 'comment', '"'];

test('lexical decisions of the Jelvi tokens', () => {
  const immediateBrace = g.lexical.findIndex((t, i) => t.name === '{' && i !== g.lexical.findIndex((u) => u.name === '{'));
  assert.ok(immediateBrace > 0);
  const cases = [
    // Interpolated text against a comment.
    [INSIDE_FSTRING, ' # note"', 'interpolated_text', ' # note'],
    [INSIDE_FSTRING, '#{x"', 'comment', '#{x"'],
    [INSIDE_FSTRING, '#\\\n', 'comment', '#\\'],
    [INSIDE_FSTRING, '{{x"', 'interpolated_text', '{{x'],
    [INSIDE_FSTRING, 'a}}b{', 'interpolated_text', 'a}}b'],
    [INSIDE_FSTRING, 'x # y"', 'interpolated_text', 'x # y'],
    [INSIDE_FSTRING, '"', '"', '"'],
    // Names and keywords.
    [['List', 'symbol_identifier'], 'List ', 'List', 'List'],
    [['List', 'symbol_identifier'], 'Lists', 'symbol_identifier', 'Lists'],
    [['value_identifier', 'human_approval_target', 'symbol_identifier'], 'human.approve', 'human_approval_target', 'human.approve'],
    [['value_identifier', 'human_approval_target', 'symbol_identifier'], 'human.x', 'value_identifier', 'human'],
    [['secret_identifier'], 'Ab', 'secret_identifier', 'A'],
    [['qualified_symbol_identifier'], 'lib.util.Agent x', 'qualified_symbol_identifier', 'lib.util.Agent'],
    // Numbers.
    [['integer', '..'], '1..64', 'integer', '1'],
    [['integer', 'float', '.'], '1.x', 'integer', '1'],
    [['integer', 'float', '.'], '1.25', 'float', '1.25'],
    [['integer', 'float'], '007', 'integer', '0'],
    // Blanks and operators.
    [['additive_operator', '_sp'], ' +  x', 'additive_operator', ' +  '],
    [['additive_operator', '_sp'], '\t++x', 'additive_operator', '\t++'],
    [['and_operator', 'or_operator', '_sp'], ' and x', 'and_operator', ' and '],
    [['and_operator', 'or_operator', '_sp'], ' andx', '_sp', ' '],
    [['comparison_operator', '_sp'], '<=x', 'comparison_operator', '<='],
    [['multiplicative_operator'], ' // x', 'multiplicative_operator', ' // '],
    [['not_operator', 'value_identifier'], 'not\tx', 'not_operator', 'not\t'],
    [['not_operator', 'value_identifier'], 'not(x', 'value_identifier', 'not'],
    [['_sp', 'comment'], '  # c', 'comment', '  # c'],
    [['_sp', 'comment'], '\t# c', '_sp', '\t'],
    [['comment'], '#x\r\n', 'comment', '#x'],
    [['string'], '"a\\"b" c', 'string', '"a\\"b"'],
    [['string'], '"a\tb"', 'string', '"a\tb"'],
  ];
  for (const [tokens, input, token, text] of cases) {
    assert.deepEqual(lex(tokens, input), { token, text }, `${JSON.stringify(input)} with ${tokens.join(' ')}`);
  }
  assert.equal(lex(['string'], '"a\\\nb"'), null);
  assert.equal(lex(['value_identifier'], 'éa'), null);
});

test('the keyword lexer reads the keyword words and nothing longer', () => {
  const kw = (text) => {
    const r = runLexer(tables.keywordLexer, 0, text);
    return r && r.length === Array.from(text).length ? g.lexical[r.token].name : null;
  };
  assert.equal(kw('show'), 'user_interaction_target');
  assert.equal(kw('ask'), 'user_interaction_target');
  assert.equal(kw('handler'), 'failure_family');
  assert.equal(kw('stop'), 'stop_statement');
  assert.equal(kw('text'), 'text');
  assert.equal(kw('max_items'), 'max_items');
  assert.equal(kw('texts'), null);
  assert.equal(kw('not'), null);
  assert.equal(kw('List'), null);
});

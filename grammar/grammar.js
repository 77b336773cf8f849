/**
 * Tree-sitter grammar of the Jelvi language.
 *
 * Blanks are significant: the only extra is `comment`, a run of blanks is the hidden token `_sp`
 * placed explicitly where a blank is required or allowed, and the binary operator tokens carry the
 * blanks around them in their own text. Line ends and indentation never reach the generated lexer:
 * the indentation scanner (src/scanner.c) turns them into `_newline`, `_indent`, `_dedent` and
 * `indent_error`.
 *
 * The order in which tokens first appear matters. At equal length and precedence the token that
 * appears first wins, and a word becomes a keyword of the keyword lexer only where its token is
 * preferred over `value_identifier`; so `failure_family` and `user_interaction_target` are declared
 * before `value_identifier` in the token section at the bottom.
 */

module.exports = grammar({
  name: 'jelvi',

  word: $ => $.value_identifier,

  extras: $ => [$.comment],

  // Produced by the indentation scanner, in the order of its token enum.
  externals: $ => [
    $._newline, // a line end (blank and comment-only lines fold into it)
    $._indent, // the line opens a level four spaces deeper
    $._dedent, // one open level closes
    $.indent_error, // the rest of a badly indented line
  ],

  conflicts: $ => [
    // After the target, a line end either ends the statement or opens its clause list;
    // only the following `_indent` (or its absence) tells which.
    [$.call_statement],
    [$.human_approval_statement],
    [$.user_interaction_statement],
  ],

  rules: {
    // ---------------------------------------------------------------- module

    source_file: $ => seq(
      repeat($._newline),
      repeat(seq(
        choice(
          $.module_declaration,
          $.import_declaration,
          $.run_limits_declaration,
          $.define_declaration,
          $.memory_declaration,
          $.type_declaration,
          $.enum_declaration,
          $.function_declaration,
          $.tool_declaration,
          $.skill_declaration,
          $.agent_declaration,
          $.strategy_declaration,
          $.trigger_declaration,
          $.indent_error,
        ),
        repeat($._newline),
      )),
    ),

    module_declaration: $ => seq('module', $._sp, field('name', $.module_name)),

    import_declaration: $ => seq(
      'import', $._sp,
      field('kind', $.value_identifier), $._sp,
      field('name', $.symbol_identifier), $._sp,
      'from', $._sp,
      field('from_module', $.module_name),
    ),

    run_limits_declaration: $ => seq(
      'limits', $._sp, 'run',
      indentedList($, $.run_limit_clause),
    ),

    run_limit_clause: $ => seq(
      field('name', $.value_identifier), $._sp, 'as', $._sp, field('value', $.expression),
    ),

    // ---------------------------------------------------------------- declarations

    define_declaration: $ => seq(
      'define', $._sp,
      field('name', $.symbol_identifier), $._sp,
      'as', $._sp,
      field('type', $.type_ref), $._sp,
      '=', $._sp,
      field('value', $.expression),
    ),

    memory_declaration: $ => seq('memory', $._sp, field('name', $.symbol_identifier)),

    type_declaration: $ => declaration($, 'type', $.field_declaration),

    field_declaration: $ => seq(
      field('name', $.value_identifier), $._sp,
      choice('is', 'are'), $._sp,
      field('type', $.type_ref),
      repeat(seq($._sp, $.field_constraint)),
      optional(seq($._sp, 'default', $._sp, field('default', $.expression))),
    ),

    field_constraint: $ => choice(
      seq(field('kind', 'format'), $._sp, field('value', $.string)),
      seq(
        field('kind', 'length'), $._sp,
        field('value', $.integer),
        optional(seq('..', field('upper', $.integer))),
      ),
      seq(
        field('kind', choice('min', 'max')), $._sp,
        field('value', choice($.integer, $.float)),
      ),
    ),

    enum_declaration: $ => declaration($, 'enum', $.enum_variant),

    enum_variant: $ => field('name', $.value_identifier),

    function_declaration: $ => declaration($, 'function',
      $.takes_clause,
      $.gives_clause,
      $.description_clause,
      $.do_block,
      $.indent_error,
    ),

    tool_declaration: $ => declaration($, 'tool',
      $.takes_clause,
      $.gives_clause,
      $.description_clause,
      $.requires_clause,
      $.secrets_clause,
      $.tool_memory_access_clause,
      $.human_approval_statement,
      $.indent_error,
    ),

    skill_declaration: $ => declaration($, 'skill',
      $.takes_clause,
      $.gives_clause,
      $.description_clause,
      $.uses_clause,
      $.memory_scope_clause,
      $.do_block,
      $.on_failure_clause,
      $.indent_error,
    ),

    agent_declaration: $ => declaration($, 'agent',
      $.takes_clause,
      $.gives_clause,
      $.description_clause,
      $.responsibility_clause,
      $.uses_clause,
      $.memory_scope_clause,
      $.callable_by_clause,
      $.indent_error,
    ),

    strategy_declaration: $ => declaration($, 'strategy',
      $.takes_clause,
      $.gives_clause,
      $.description_clause,
      $.uses_clause,
      $.memory_scope_clause,
      $.do_block,
      $.indent_error,
    ),

    trigger_declaration: $ => declaration($, 'trigger',
      $.trigger_on_clause,
      $.trigger_runs_clause,
      $.trigger_limits_block,
      $.call_argument_clause,
      $.indent_error,
    ),

    // ---------------------------------------------------------------- clauses

    trigger_on_clause: $ => seq(
      'on', $._sp,
      field('kind', $.value_identifier), $._sp,
      optional(seq(field('detail', $.trigger_event_detail), $._sp)),
      field('value', $.string),
    ),

    trigger_runs_clause: $ => seq(
      'runs', $._sp,
      field('target_kind', $.value_identifier), $._sp,
      field('target', $.symbol_identifier),
    ),

    trigger_limits_block: $ => seq(
      'limits',
      indentedList($, $.trigger_limit_clause, $.indent_error),
    ),

    trigger_limit_clause: $ => seq(
      field('name', $.value_identifier), $._sp, 'as', $._sp, field('value', $.expression),
    ),

    takes_clause: $ => seq('takes', $._sp, commaSep1($, $.parameter)),

    parameter: $ => seq(
      field('name', $.value_identifier), $._sp, 'as', $._sp, field('type', $.type_ref),
    ),

    gives_clause: $ => seq('gives', $._sp, field('type', $.type_ref)),

    description_clause: $ => seq('description', $._sp, field('value', $.string)),

    responsibility_clause: $ => seq('responsibility', $._sp, field('value', $.string)),

    requires_clause: $ => seq('requires', $._sp, commaSep1($, $.value_identifier)),

    secrets_clause: $ => seq('secrets', $._sp, commaSep1($, $.secret_identifier)),

    uses_clause: $ => seq('uses', $._sp, field('target', $.symbol_identifier)),

    tool_memory_access_clause: $ => seq(
      'uses', $._sp,
      'memory', $._sp,
      field('memory', $.symbol_identifier), $._sp,
      field('access', $.value_identifier),
    ),

    memory_scope_clause: $ => seq(
      'memory', $._sp,
      field('memory', $.symbol_identifier), $._sp,
      field('access', $.value_identifier),
    ),

    callable_by_clause: $ => seq(
      'callable_by', $._sp,
      field('caller_kind', $.value_identifier), $._sp,
      field('caller', $.qualified_symbol_identifier),
    ),

    do_block: $ => seq('do', statementList($)),

    on_failure_clause: $ => seq(
      'on', $._sp, 'failure', $._sp, field('family', $.failure_family),
      indentedList($, $.fallback_statement, $.stop_statement, $.indent_error),
    ),

    // ---------------------------------------------------------------- statements

    _statement: $ => choice(
      $.parallel_statement,
      $.call_statement,
      $.human_approval_statement,
      $.user_interaction_statement,
      $.bind_statement,
      $.give_statement,
      $.stop_statement,
      $.if_statement,
      $.match_statement,
      $.for_statement,
      $.while_statement,
    ),

    parallel_statement: $ => seq(
      'parallel', $._sp, field('target', $.symbol_identifier),
      indentedList($,
        $.parallel_each_clause,
        $.parallel_limit_clause,
        $.call_argument_clause,
        $.call_result_binding_clause,
        $.indent_error,
      ),
    ),

    parallel_each_clause: $ => seq(
      'each', $._sp,
      field('item', $.value_identifier), $._sp,
      'in', $._sp,
      field('collection', $.expression),
    ),

    parallel_limit_clause: $ => seq(
      field('name', choice('max_concurrency', 'max_items')), $._sp,
      field('value', $.integer),
    ),

    call_statement: $ => seq(
      field('target', $.symbol_identifier),
      optional(callClauses($)),
    ),

    human_approval_statement: $ => seq(
      field('target', $.human_approval_target),
      optional(indentedList($,
        $.approval_expired_clause,
        $.approval_rejected_clause,
        $.call_argument_clause,
        $.call_result_binding_clause,
        $.indent_error,
      )),
    ),

    approval_expired_clause: $ => seq('on', $._sp, 'expired', statementList($)),

    approval_rejected_clause: $ => seq('on', $._sp, 'rejected', statementList($)),

    user_interaction_statement: $ => seq(
      field('target', $.user_interaction_target),
      optional(callClauses($)),
    ),

    call_argument_clause: $ => seq(
      'with', $._sp,
      field('name', $.value_identifier), $._sp,
      'as', $._sp,
      field('value', $.expression),
    ),

    call_result_binding_clause: $ => seq('into', $._sp, field('binding', $.value_identifier)),

    bind_statement: $ => seq(
      'bind', $._sp,
      field('name', $.value_identifier), $._sp,
      'as', $._sp,
      field('type', $.type_ref), $._sp,
      '=', $._sp,
      field('value', $.expression),
    ),

    give_statement: $ => seq('give', optional(seq($._sp, $.expression))),

    fallback_statement: $ => seq('fallback', $._sp, field('target', $.symbol_identifier)),

    if_statement: $ => seq(
      'if', $._sp,
      field('condition', choice($.present_condition, $.expression)),
      $.block,
      optional(seq('else', choice($.block, seq($._sp, $.if_statement)))),
    ),

    present_condition: $ => seq(
      'present', $._sp,
      field('value', $.expression), $._sp,
      'as', $._sp,
      field('binding', $.value_identifier),
    ),

    match_statement: $ => seq(
      'match', $._sp, field('value', $.expression),
      indentedList($, $.match_case),
    ),

    match_case: $ => seq(
      'case', $._sp,
      field('type', $.symbol_identifier), '.', field('variant', $.value_identifier),
      $.block,
    ),

    for_statement: $ => seq(
      'for', $._sp,
      field('item', $.value_identifier), $._sp,
      'in', $._sp,
      field('collection', $.expression),
      $.block,
    ),

    while_statement: $ => seq('while', $._sp, field('condition', $.expression), $.block),

    block: $ => statementList($),

    // ---------------------------------------------------------------- expressions
    // Loosest first; each level's operands are the next level down, which gives precedence and
    // associativity without precedence declarations. Comparisons do not chain.

    expression: $ => $._or_expression,

    _or_expression: $ => choice($.or_expression, $._and_expression),

    or_expression: $ => binary($._or_expression, $.or_operator, $._and_expression),

    _and_expression: $ => choice($.and_expression, $._comparison_expression),

    and_expression: $ => binary($._and_expression, $.and_operator, $._comparison_expression),

    _comparison_expression: $ => choice($.comparison_expression, $._additive_expression),

    comparison_expression: $ => binary($._additive_expression, $.comparison_operator, $._additive_expression),

    _additive_expression: $ => choice($.additive_expression, $._multiplicative_expression),

    additive_expression: $ => binary($._additive_expression, $.additive_operator, $._multiplicative_expression),

    _multiplicative_expression: $ => choice($.multiplicative_expression, $._unary_expression),

    multiplicative_expression: $ => binary($._multiplicative_expression, $.multiplicative_operator, $._unary_expression),

    _unary_expression: $ => choice($.unary_expression, $._field_expression),

    unary_expression: $ => seq(
      field('operator', $.not_operator),
      field('operand', $._unary_expression),
    ),

    _field_expression: $ => choice($.field_expression, $._primary_expression),

    field_expression: $ => seq(
      field('target', $._field_expression), '.', field('field', $.value_identifier),
    ),

    _primary_expression: $ => choice(
      $.value_identifier,
      $.symbol_identifier,
      $.string,
      $.integer,
      $.float,
      $.parenthesized_expression,
      $.list_expression,
      $.list_comprehension_expression,
      $.list_concat_expression,
      $.text_join_expression,
      $.record_copy_expression,
      $.text_conversion_expression,
      $.date_conversion_expression,
      $.optional_some_expression,
      $.optional_none_expression,
      $.record_expression,
      $.interpolated_string,
      $.boolean,
    ),

    parenthesized_expression: $ => seq('(', field('value', $.expression), ')'),

    list_expression: $ => seq(
      '[', optional($._sp),
      optional(commaSep1($, $.expression)),
      optional($._sp), ']',
    ),

    list_comprehension_expression: $ => seq(
      '[', optional($._sp),
      field('element', $.expression), $._sp,
      'for', $._sp,
      field('item', $.value_identifier), $._sp,
      'in', $._sp,
      field('collection', $.expression),
      optional(seq($._sp, 'if', $._sp, field('condition', $.expression))),
      optional($._sp), ']',
    ),

    list_concat_expression: $ => seq(
      'concat', optional($._sp),
      '(', field('left', $.expression), ',', optional($._sp), field('right', $.expression), ')',
    ),

    text_join_expression: $ => seq(
      'join', optional($._sp),
      '(', field('values', $.expression), ',', optional($._sp), field('separator', $.expression), ')',
    ),

    record_copy_expression: $ => seq(
      'copy', $._sp,
      field('base', $.expression), $._sp,
      '{', optional($._sp),
      commaSep1($, $.record_field),
      optional($._sp), '}',
    ),

    text_conversion_expression: $ => seq(
      'text', optional($._sp), '(', field('value', $.expression), ')',
    ),

    date_conversion_expression: $ => seq(
      'date', optional($._sp), '(', field('value', $.expression), ')',
    ),

    optional_some_expression: $ => seq(
      'some', optional($._sp), '(', field('value', $.expression), ')',
    ),

    optional_none_expression: $ => seq(
      'none', optional($._sp), '(', field('type', $.type_ref), ')',
    ),

    record_expression: $ => seq(
      'record', $._sp,
      field('type', $.symbol_identifier), optional($._sp),
      '{', optional($._sp),
      optional(commaSep1($, $.record_field)),
      optional($._sp), '}',
    ),

    record_field: $ => seq(
      field('name', $.value_identifier), $._sp, 'as', $._sp, field('value', $.expression),
    ),

    type_ref: $ => choice(
      $.symbol_identifier,
      seq('List', $._sp, 'of', $._sp, $.type_ref),
      seq('Optional', $._sp, 'of', $._sp, $.type_ref),
    ),

    module_name: $ => seq($.value_identifier, repeat(seq('.', $.value_identifier))),

    interpolated_string: $ => seq(
      'f"',
      repeat(choice($.interpolated_text, $.interpolation)),
      '"',
    ),

    // The opener is a token of its own, apart from the record brace, and touches the text before it.
    interpolation: $ => seq(token.immediate('{'), field('value', $.expression), '}'),

    boolean: $ => choice('true', 'false'),

    // ---------------------------------------------------------------- tokens
    // Declaration order is lexical priority at equal length; see the header comment.

    failure_family: $ => token(choice('authority', 'business', 'handler', 'provider')),

    user_interaction_target: $ => token(choice('show', 'ask')),

    value_identifier: $ => /[a-z_][a-zA-Z0-9_]*/,

    human_approval_target: $ => token(choice('human.approve', 'human.review')),

    stop_statement: $ => 'stop',

    qualified_symbol_identifier: $ => /([a-z_][a-zA-Z0-9_]*\.)*[A-Z][a-zA-Z0-9_]*/,

    symbol_identifier: $ => /[A-Z][a-zA-Z0-9_]*/,

    secret_identifier: $ => /[A-Z][A-Z0-9_]*/,

    trigger_event_detail: $ => /[a-zA-Z_][a-zA-Z0-9_]*/,

    string: $ => /"([^"\\\n\r\x00]|\\[^\n\r\x00])*"/,

    // Outranks `comment`, so a piece of text that starts with `#` stays text.
    interpolated_text: $ => token(prec(1, /([^"\\{}\n\r\x00]|\\[^\n\r\x00]|\{\{|\}\})+/)),

    integer: $ => /0|[1-9][0-9]*/,

    float: $ => /(0|[1-9][0-9]*)\.[0-9]+/,

    or_operator: $ => /[ \t]+or[ \t]+/,

    and_operator: $ => /[ \t]+and[ \t]+/,

    comparison_operator: $ => /[ \t]*(==|!=|<=|>=|<|>)[ \t]*/,

    additive_operator: $ => /[ \t]*(\+\+|\+|-)[ \t]*/,

    multiplicative_operator: $ => /[ \t]*(\/\/|\/|\*|%)[ \t]*/,

    not_operator: $ => /not[ \t]+/,

    comment: $ => / *#[^\n\r]*/,

    _sp: $ => /[ \t]+/,
  },
});

/**
 * A line end, an indent, one or more items each followed by any number of line ends, and a
 * dedent. An item that ends in a nested list needs no line end of its own: the nested dedent
 * already ended the line.
 */
function indentedList($, ...items) {
  return seq(
    $._newline,
    $._indent,
    repeat1(seq(items.length === 1 ? items[0] : choice(...items), repeat($._newline))),
    $._dedent,
  );
}

/** A declaration keyword, its name, and the indented list of what it declares. */
function declaration($, keyword, ...items) {
  return seq(keyword, $._sp, field('name', $.symbol_identifier), indentedList($, ...items));
}

/** The body of `do`, `else`, loops and approval branches: statements and indentation errors. */
function statementList($) {
  return indentedList($, $._statement, $.indent_error);
}

/** The clause list shared by a call and a user interaction. */
function callClauses($) {
  return indentedList($,
    $.call_argument_clause,
    $.call_result_binding_clause,
    $.indent_error,
  );
}

/** A binary operation: the operator token carries the blanks around it. */
function binary(left, operator, right) {
  return seq(field('left', left), field('operator', operator), field('right', right));
}

/** One or more `rule`s separated by a comma and optional blanks (never a blank before the comma). */
function commaSep1($, rule) {
  return seq(rule, repeat(seq(',', optional($._sp), rule)));
}

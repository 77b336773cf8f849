/*
 * Types source expressions and lowers them into AIR value references. Problems are reported as
 * diagnostics while lowering carries on, never by stopping. infer_expression dispatches on the
 * expression's kind with no expected type. lower_expression_expecting first lets lists,
 * comprehensions, concatenations, `some` and parentheses be shaped by the expected type, then
 * checks the result with check_expected_type. Literals and visible names become references
 * directly, while operators, conversions and optional wrappers push AIR expression records.
 * ValueContext selects, through kContextRows, the label and the diagnostic used for a name not in
 * scope.
 */
#include "ast_to_air/flow_graph/expression_typing.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "ast_to_air/declarations/static_value_key.h"
#include "ast_to_air/flow_graph/field_access.h"
#include "ast_to_air/flow_graph/graph_type_ref.h"
#include "ast_to_air/flow_graph/list_expressions.h"
#include "ast_to_air/flow_graph/message_text.h"
#include "ast_to_air/flow_graph/record_construction.h"
#include "field_contracts/builtin_types.h"
#include "field_contracts/number_reading.h"

namespace jelvi {

namespace {

// label names the context in type-mismatch messages. The code and message template are used when a
// name is not visible in the local scope.
struct ContextRow {
  std::string_view label;
  DiagnosticCode unseen_name_code;
  std::string_view unseen_name_message;
};

// By ValueContext. Operands inside expressions report an unseen name with the give text.
constexpr std::array<ContextRow, 7> kContextRows = {{
    {"call argument", DiagnosticCode::UnresolvedCallArgumentValue,
     "call argument value `{}` is not available in this graph scope"},
    {"bind", DiagnosticCode::InvalidGiveValue,
     "bind value `{}` is not available in this graph scope"},
    {"give", DiagnosticCode::InvalidGiveValue,
     "give value `{}` is not explicit in the local graph scope"},
    {"condition", DiagnosticCode::InvalidBranchCondition,
     "condition `{}` is not explicit in the local graph scope"},
    {"loop collection", DiagnosticCode::InvalidLoopCollection,
     "loop collection `{}` is not explicit in the local graph scope"},
    {"user interaction", DiagnosticCode::UnresolvedCallArgumentValue,
     "user interaction value `{}` is not available in this graph scope"},
    {"expression", DiagnosticCode::InvalidGiveValue,
     "give value `{}` is not explicit in the local graph scope"},
}};

// Indexes the table by the context's enum value with no bounds check. The rows must therefore
// follow the enumerator order, one row per enumerator.
const ContextRow& context_row(ValueContext context) {
  return kContextRows[static_cast<std::size_t>(context)];
}

// Whether a literal reads inside its domain, and whether it is then zero.
struct ReadLiteral {
  // zero is set only for an accepted literal. A rejected literal never counts as a static zero.
  bool accepted = false;
  bool zero = false;
};

// Accepts text that parses as a signed integer within ±kMaxSafeInteger. Unparsable or overflowing
// text yields {false, false}.
ReadLiteral read_int_literal(std::string_view text) {
  std::optional<std::int64_t> value = read_signed_integer(text);
  if (!value || *value > kMaxSafeInteger || *value < -kMaxSafeInteger) return {};
  return {true, *value == 0};
}

// Accepts only text that parses to a finite double. Text too large to represent, which would read
// as infinity, is rejected.
ReadLiteral read_float_literal(std::string_view text) {
  std::optional<double> value = read_decimal_double(text);
  if (!value || !std::isfinite(*value)) return {};
  return {true, *value == 0.0};
}

// An out-of-domain literal is reported but still yields an Int-typed static value, so the
// surrounding expression keeps being typed. Its zero flag stays false, so no static division
// report can follow from it.
LoweredValue lower_int_literal(FlowGraphBuilder& builder, const Expression& expression) {
  const std::string& text = expression.as<IntegerExpression>().text;
  ReadLiteral read = read_int_literal(text);
  if (!read.accepted) {
    std::string bound = std::to_string(kMaxSafeInteger);
    report(builder, DiagnosticCode::InvalidNumericLiteral,
           fill_message("Int literal `{}` is outside the supported V1 domain [-{}, {}]",
                        {text, bound, bound}),
           expression.source_ref);
  }
  return {static_value_key(expression), builtin_int_type(), read.zero};
}

// As with Int: a rejected Float is reported, still typed Float, and never a static zero.
LoweredValue lower_float_literal(FlowGraphBuilder& builder, const Expression& expression) {
  const std::string& text = expression.as<FloatExpression>().text;
  ReadLiteral read = read_float_literal(text);
  if (!read.accepted) {
    report(builder, DiagnosticCode::InvalidNumericLiteral,
           fill_message("Float literal `{}` is not finite or not representable", {text}),
           expression.source_ref);
  }
  return {static_value_key(expression), builtin_float_type(), read.zero};
}

// Only a Define symbol is a value, and it yields its id with its declared output type. Any other
// or unknown symbol is reported and yields an untyped value. Operator checks that meet an untyped
// operand report nothing further.
LoweredValue lower_symbol(FlowGraphBuilder& builder, const Expression& expression) {
  const std::string& text = expression.as<SymbolIdentifierExpression>().text;
  auto found = builder.symbols().find(text);
  if (found != builder.symbols().end() && found->second.kind == DeclarationKind::Define) {
    return {found->second.id, found->second.output_type, false};
  }
  report(builder, DiagnosticCode::UnsupportedExpression,
         fill_message("symbol `{}` is not a value expression in `EXPR-1`", {text}),
         expression.source_ref);
  return {static_value_key(expression), std::nullopt, false};
}

// Expected types that the lowering passes often; kept once so that no frame holds a copy.
const std::optional<std::string>& text_type() {
  // A function-local static, built once on first use and then shared by reference.
  static const std::optional<std::string> type = builtin_text_type();
  return type;
}
const std::optional<std::string>& text_list_type() {
  static const std::optional<std::string> type = std::string(kListPrefix) + builtin_text_type();
  return type;
}

// The functions below that lower operands keep their own frames small: expression nesting is
// bounded, but deep, and every level holds one frame of each. Records are made afterwards, in
// functions of their own.

LoweredValue make_optional_some(FlowGraphBuilder& builder, const LoweredValue& inner,
                                const SourceRef& source_ref) {
  // When the inner value is untyped, the placeholder "unresolved:optional" follows the prefix. The
  // wrapper is therefore always typed, even when its content is not.
  std::string type(kOptionalPrefix);
  type += inner.type_ref ? *inner.type_ref : std::string("unresolved:optional");
  return make_expression(builder, AirExpressionKind::OptionalSome, {inner.value_ref},
                         std::move(type), source_ref);
}

// The inner value is inferred with the caller's context and no expected type.
LoweredValue infer_optional_some(FlowGraphBuilder& builder, const Expression& expression,
                                 ValueContext context) {
  LoweredValue inner =
      infer_expression(builder, *expression.as<OptionalSomeExpression>().value, context);
  return make_optional_some(builder, inner, expression.source_ref);
}

LoweredValue lower_optional_none(FlowGraphBuilder& builder, const Expression& expression,
                                 ValueContext) {
  // `none` carries no operand; its type comes only from the written annotation, resolved in the
  // graph.
  const SpannedText& written = expression.as<OptionalNoneExpression>().type;
  std::string type(kOptionalPrefix);
  type += resolve_graph_type_ref(builder, written.text, written.source_ref);
  return make_expression(builder, AirExpressionKind::OptionalNone, {}, std::move(type),
                         expression.source_ref);
}

LoweredValue make_text_join(FlowGraphBuilder& builder, const LoweredValue& values,
                            const LoweredValue& separator, const SourceRef& source_ref) {
  // The operands are values first, then the separator; the result is always Text.
  return make_expression(builder, AirExpressionKind::TextJoin,
                         {values.value_ref, separator.value_ref}, builtin_text_type(), source_ref);
}

LoweredValue lower_text_join(FlowGraphBuilder& builder, const Expression& expression,
                             ValueContext context) {
  const auto& join = expression.as<TextJoinExpression>();
  // Values are expected as a list of Text and the separator as Text. A mismatch is reported by
  // check_expected_type and the join is still built.
  LoweredValue values =
      lower_expression_expecting(builder, *join.values, text_list_type(), context);
  LoweredValue separator =
      lower_expression_expecting(builder, *join.separator, text_type(), context);
  return make_text_join(builder, values, separator, expression.source_ref);
}

LoweredValue make_date_conversion(FlowGraphBuilder& builder, const Expression& operand,
                                  const LoweredValue& value, const SourceRef& source_ref) {
  // Only a literal text operand is checked as a civil date. A computed Text value passes
  // unchecked, and the result is always Date.
  if (operand.is<TextExpression>() && !is_valid_civil_date(operand.as<TextExpression>().value)) {
    report_operand_type_error(builder, "date(...) requires a valid YYYY-MM-DD civil date",
                              source_ref);
  }
  return make_expression(builder, AirExpressionKind::DateConversion, {value.value_ref},
                         std::string(kBuiltinDateType), source_ref);
}

LoweredValue lower_date_conversion(FlowGraphBuilder& builder, const Expression& expression,
                                   ValueContext context) {
  const Expression& operand = *expression.as<DateConversionExpression>().value;
  LoweredValue value = lower_expression_expecting(builder, operand, text_type(), context);
  return make_date_conversion(builder, operand, value, expression.source_ref);
}

LoweredValue make_not_record(FlowGraphBuilder& builder, const LoweredValue& operand,
                             const SourceRef& source_ref) {
  // An untyped operand passes silently. The record is typed Boolean even after a report, so the
  // error does not spread to enclosing operators.
  if (operand.type_ref && *operand.type_ref != builtin_boolean_type()) {
    report_operand_type_error(builder, "operator `not` expects a Boolean operand", source_ref);
  }
  AirExpression record;
  record.id = take_expression_id(builder);
  record.kind = AirExpressionKind::UnaryOp;
  record.operator_ = AirExpressionOperator::Not;
  record.operands.push_back(operand.value_ref);
  record.type_ref = builtin_boolean_type();
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

LoweredValue lower_not(FlowGraphBuilder& builder, const Expression& expression, ValueContext) {
  // The operand is lowered with the Expression context whatever the caller's context, so a name
  // not in scope inside `not` reports with the give text.
  LoweredValue operand = infer_expression(builder, *expression.as<UnaryExpression>().operand,
                                          ValueContext::Expression);
  return make_not_record(builder, operand, expression.source_ref);
}

// These are the operators whose right operand is checked for a static zero.
bool is_division(BinaryOperator op) {
  return op == BinaryOperator::Divide || op == BinaryOperator::IntegerDivide ||
         op == BinaryOperator::Modulo;
}

// The result type of a two-operand operator, after its checks; absent when the operands do not fit.
std::optional<std::string> binary_result_type(FlowGraphBuilder& builder, BinaryOperator op,
                                              const LoweredValue& left, const LoweredValue& right,
                                              const SourceRef& source_ref) {
  // With either operand untyped, no type error is reported and the result stays untyped. Only a
  // static zero divisor is still reported, with a message that does not name the operator.
  if (!left.type_ref || !right.type_ref) {
    if (is_division(op) && right.static_zero) {
      report(builder, DiagnosticCode::StaticExpressionDivisionByZero,
             "division or modulo by zero is statically detectable", source_ref);
    }
    return std::nullopt;
  }
  const std::string& left_type = *left.type_ref;
  const std::string& right_type = *right.type_ref;
  // Computed once and shared by the arithmetic and order-comparison cases.
  const bool numeric = are_numeric_types(left.type_ref, right.type_ref);
  std::string_view refusal;
  std::optional<std::string> result;
  switch (op) {
    case BinaryOperator::Add:
    case BinaryOperator::Subtract:
    case BinaryOperator::Multiply:
      if (numeric) {
        // The result is Int only when both operands are Int: Int + Float gives Float, and Int /
        // Int gives Float through the Divide case.
        const bool both_int = left_type == builtin_int_type() && right_type == builtin_int_type();
        result = both_int ? builtin_int_type() : builtin_float_type();
      } else {
        refusal = "numeric operator expects Int or Float operands";
      }
      break;
    case BinaryOperator::Divide:
      // The zero report is independent of the type check, so a Text / 0 expression gets both
      // reports.
      if (right.static_zero) {
        report(builder, DiagnosticCode::StaticExpressionDivisionByZero,
               "division by zero is statically detectable", source_ref);
      }
      if (numeric) {
        result = builtin_float_type();
      } else {
        refusal = "operator `/` expects Int or Float operands";
      }
      break;
    case BinaryOperator::IntegerDivide:
    case BinaryOperator::Modulo:
      if (right.static_zero) {
        report(builder, DiagnosticCode::StaticExpressionDivisionByZero,
               "integer division or modulo by zero is statically detectable", source_ref);
      }
      // Both operands must be exactly Int: `7 // 2.0` is refused, so no Float is widened here.
      if (left_type == builtin_int_type() && right_type == builtin_int_type()) {
        result = builtin_int_type();
      } else {
        refusal = "operators `%` and `//` expect Int operands";
      }
      break;
    case BinaryOperator::TextConcat:
      if (left_type == builtin_text_type() && right_type == builtin_text_type()) {
        result = builtin_text_type();
      } else {
        refusal =
            "Text concatenation or interpolation requires Text values; use text(value) to convert "
            "a non-text expression";
      }
      break;
    case BinaryOperator::Equal:
    case BinaryOperator::NotEqual:
      // Any optional operand is refused, even when both sides share the same optional type.
      // Otherwise the two types only need to be compatible.
      if (!left_type.starts_with(kOptionalPrefix) && !right_type.starts_with(kOptionalPrefix) &&
          is_compatible_type(left.type_ref, right.type_ref)) {
        result = builtin_boolean_type();
      } else {
        refusal = "equality operators expect compatible operand types";
      }
      break;
    case BinaryOperator::LessThan:
    case BinaryOperator::GreaterThan:
    case BinaryOperator::LessThanOrEqual:
    case BinaryOperator::GreaterThanOrEqual:
      // Two Dates may also be ordered, although the refusal text names only Int and Float. A Date
      // compared with an Int is refused.
      if (numeric || (left_type == kBuiltinDateType && right_type == kBuiltinDateType)) {
        result = builtin_boolean_type();
      } else {
        refusal = "order comparisons in `EXPR-1` expect Int or Float operands";
      }
      break;
    case BinaryOperator::And:
    case BinaryOperator::Or:
      if (left_type == builtin_boolean_type() && right_type == builtin_boolean_type()) {
        result = builtin_boolean_type();
      } else {
        refusal = "boolean operators expect Boolean operands";
      }
      break;
  }
  // One report per refused operator. The absent result leaves the record untyped, which keeps
  // enclosing operators from reporting again.
  if (!result) report_operand_type_error(builder, std::string(refusal), source_ref);
  return result;
}

// Kept apart from the operand lowering so that the frame that recurses into the operands stays
// small.
LoweredValue make_binary_record(FlowGraphBuilder& builder, BinaryOperator op,
                                const LoweredValue& left, const LoweredValue& right,
                                const SourceRef& source_ref) {
  AirExpression record;
  record.type_ref = binary_result_type(builder, op, left, right, source_ref);
  record.id = take_expression_id(builder);
  record.kind = AirExpressionKind::BinaryOp;
  // The AIR operators list `not` first, then the source operators in their order.
  record.operator_ = static_cast<AirExpressionOperator>(static_cast<int>(op) + 1);
  record.operands.push_back(left.value_ref);
  record.operands.push_back(right.value_ref);
  record.source_ref = source_ref;
  return push_expression(builder, std::move(record));
}

LoweredValue lower_binary(FlowGraphBuilder& builder, const Expression& expression, ValueContext) {
  const auto& binary = expression.as<BinaryExpression>();
  // Left is lowered before right, so the left side's records and reports come first. Both use the
  // Expression context.
  LoweredValue left = infer_expression(builder, *binary.left, ValueContext::Expression);
  LoweredValue right = infer_expression(builder, *binary.right, ValueContext::Expression);
  return make_binary_record(builder, binary.op, left, right, expression.source_ref);
}

}  // namespace

// This label starts the "{} expects" mismatch messages, for example "call argument expects
// `Float`, got `Text`".
std::string_view value_context_label(ValueContext context) { return context_row(context).label; }

// Yields the rest after a matching prefix, such as the prefix followed by "Int" giving "Int". It
// yields nullopt when the type is absent or the prefix does not match.
std::optional<std::string> strip_type_prefix(const std::optional<std::string>& type_ref,
                                             std::string_view prefix) {
  if (!type_ref || !type_ref->starts_with(prefix)) return std::nullopt;
  return type_ref->substr(prefix.size());
}

LoweredValue lower_value_name(FlowGraphBuilder& builder, const std::string& name,
                              const SourceRef& source_ref, ValueContext context) {
  // A visible name becomes "value:" plus the name, with the scope's type. It never counts as a
  // static zero, whatever it holds.
  if (builder.scope.is_visible(name)) return {"value:" + name, builder.scope.type_of(name), false};
  const ContextRow& row = context_row(context);
  report(builder, row.unseen_name_code, fill_message(row.unseen_name_message, {name}), source_ref);
  // A name not in scope becomes an untyped "unresolved:value:" reference, so later type checks on
  // it are skipped.
  return {"unresolved:value:" + name, std::nullopt, false};
}

namespace {

// The shared empty type for inference paths, which have no expectation.
const std::optional<std::string>& no_type() {
  static const std::optional<std::string> none;
  return none;
}

LoweredValue infer_parenthesized(FlowGraphBuilder& builder, const Expression& expression,
                                 ValueContext context) {
  return infer_expression(builder, *expression.as<ParenthesizedExpression>().value, context);
}

LoweredValue infer_text(FlowGraphBuilder&, const Expression& expression, ValueContext) {
  return {static_value_key(expression), builtin_text_type(), false};
}

LoweredValue infer_boolean(FlowGraphBuilder&, const Expression& expression, ValueContext) {
  return {static_value_key(expression), builtin_boolean_type(), false};
}

LoweredValue infer_value_name(FlowGraphBuilder& builder, const Expression& expression,
                              ValueContext context) {
  return lower_value_name(builder, expression.as<ValueIdentifierExpression>().text,
                          expression.source_ref, context);
}

LoweredValue infer_text_conversion(FlowGraphBuilder& builder, const Expression& expression,
                                   ValueContext) {
  return lower_text_conversion(builder, *expression.as<TextConversionExpression>().value,
                               expression.source_ref);
}

LoweredValue infer_field_access(FlowGraphBuilder& builder, const Expression& expression,
                                ValueContext) {
  const auto& access = expression.as<FieldAccessExpression>();
  return lower_field_access(builder, *access.target, access.field.text, access.field.source_ref,
                            expression.source_ref);
}

LoweredValue infer_record(FlowGraphBuilder& builder, const Expression& expression, ValueContext) {
  const auto& record = expression.as<RecordExpression>();
  // A null base means a new record is built rather than a copy.
  return lower_record_construction(builder, record.type, record.fields, nullptr,
                                   expression.source_ref);
}

LoweredValue infer_record_copy(FlowGraphBuilder& builder, const Expression& expression,
                               ValueContext) {
  // A copy passes kCopyTypeName in the type-name slot, together with its base expression.
  static const std::string copy_type_name(kCopyTypeName);
  const auto& copy = expression.as<RecordCopyExpression>();
  return lower_record_construction(builder, copy_type_name, copy.fields, copy.base.get(),
                                   expression.source_ref);
}

LoweredValue lower_list(FlowGraphBuilder& builder, const Expression& expression,
                        const std::optional<std::string>& expected_type, ValueContext context) {
  return lower_list_literal(builder, expression.as<ListExpression>().elements, expected_type,
                            context, expression.source_ref);
}

LoweredValue lower_concat(FlowGraphBuilder& builder, const Expression& expression,
                          const std::optional<std::string>& expected_type) {
  const auto& concat = expression.as<ListConcatExpression>();
  return lower_list_concat(builder, *concat.left, *concat.right, expected_type,
                           expression.source_ref);
}

LoweredValue lower_comprehension(FlowGraphBuilder& builder, const Expression& expression,
                                 const std::optional<std::string>& expected_type) {
  const auto& comprehension = expression.as<ListComprehensionExpression>();
  return lower_list_comprehension(builder, *comprehension.element, comprehension.item,
                                  *comprehension.collection, comprehension.condition.get(),
                                  expected_type, expression.source_ref);
}

LoweredValue expect_optional_some(FlowGraphBuilder& builder, const Expression& expression,
                                  const std::optional<std::string>& expected_type,
                                  ValueContext context) {
  LoweredValue inner =
      lower_expression_expecting(builder, *expression.as<OptionalSomeExpression>().value,
                                 strip_type_prefix(expected_type, kOptionalPrefix), context);
  return make_optional_some(builder, inner, expression.source_ref);
}

}  // namespace

// Every case is one call, so that this frame, on the stack once per nesting level, stays small.
LoweredValue infer_expression(FlowGraphBuilder& builder, const Expression& expression,
                              ValueContext context) {
  switch (expression.kind()) {
    case ExpressionKind::ListComprehension:
      // List forms get no expected type on this path, so their element type is inferred from their
      // contents.
      return lower_comprehension(builder, expression, no_type());
    case ExpressionKind::ListConcat:
      return lower_concat(builder, expression, no_type());
    case ExpressionKind::TextJoin:
      return lower_text_join(builder, expression, context);
    case ExpressionKind::List:
      return lower_list(builder, expression, no_type(), context);
    case ExpressionKind::OptionalSome:
      return infer_optional_some(builder, expression, context);
    case ExpressionKind::OptionalNone:
      return lower_optional_none(builder, expression, context);
    case ExpressionKind::Record:
      return infer_record(builder, expression, context);
    case ExpressionKind::RecordCopy:
      return infer_record_copy(builder, expression, context);
    case ExpressionKind::SymbolIdentifier:
      return lower_symbol(builder, expression);
    case ExpressionKind::ValueIdentifier:
      return infer_value_name(builder, expression, context);
    case ExpressionKind::Text:
      return infer_text(builder, expression, context);
    case ExpressionKind::Integer:
      return lower_int_literal(builder, expression);
    case ExpressionKind::Float:
      return lower_float_literal(builder, expression);
    case ExpressionKind::Boolean:
      return infer_boolean(builder, expression, context);
    case ExpressionKind::TextConversion:
      return infer_text_conversion(builder, expression, context);
    case ExpressionKind::DateConversion:
      return lower_date_conversion(builder, expression, context);
    case ExpressionKind::FieldAccess:
      return infer_field_access(builder, expression, context);
    case ExpressionKind::Unary:
      return lower_not(builder, expression, context);
    case ExpressionKind::Binary:
      return lower_binary(builder, expression, context);
    case ExpressionKind::Parenthesized:
      return infer_parenthesized(builder, expression, context);
  }
  // Reached only for a kind that matches no case, and yields a default LoweredValue.
  return {};
}

namespace {

LoweredValue lower_by_expectation(FlowGraphBuilder& builder, const Expression& expression,
                                  const std::optional<std::string>& expected_type,
                                  ValueContext context) {
  // Only forms whose lowering can use an expected type are handled here. Parentheses pass the
  // expectation through to their contents, and every other kind is inferred.
  switch (expression.kind()) {
    case ExpressionKind::ListComprehension:
      return lower_comprehension(builder, expression, expected_type);
    case ExpressionKind::ListConcat:
      return lower_concat(builder, expression, expected_type);
    case ExpressionKind::List:
      return lower_list(builder, expression, expected_type, context);
    case ExpressionKind::OptionalSome:
      return expect_optional_some(builder, expression, expected_type, context);
    case ExpressionKind::Parenthesized:
      return lower_expression_expecting(builder, *expression.as<ParenthesizedExpression>().value,
                                        expected_type, context);
    default:
      return infer_expression(builder, expression, context);
  }
}

}  // namespace

LoweredValue lower_expression_expecting(FlowGraphBuilder& builder, const Expression& expression,
                                        const std::optional<std::string>& expected_type,
                                        ValueContext context) {
  // The expectation steers the forms handled in lower_by_expectation. Every other value is
  // inferred first and then compared.
  LoweredValue value = lower_by_expectation(builder, expression, expected_type, context);
  check_expected_type(builder, value.type_ref, expected_type, context, expression.source_ref);
  return value;
}

void check_expected_type(FlowGraphBuilder& builder, const std::optional<std::string>& actual_type,
                         const std::optional<std::string>& expected_type, ValueContext context,
                         const SourceRef& source_ref) {
  // Nothing is reported when either type is unknown or the two are equal.
  if (!actual_type || !expected_type || *actual_type == *expected_type) return;
  // Int widens to Float. The reverse, a Float where Int is expected, is reported.
  if (*actual_type == builtin_int_type() && *expected_type == builtin_float_type()) return;
  report(builder, DiagnosticCode::IncompatibleExpressionType,
         fill_message("{} expects `{}`, got `{}`",
                      {value_context_label(context), *expected_type, *actual_type}),
         source_ref);
}

void report_operand_type_error(FlowGraphBuilder& builder, std::string message,
                               const SourceRef& source_ref) {
  // Every operand type error shares one diagnostic code; only the message differs.
  report(builder, DiagnosticCode::InvalidExpressionOperandType, std::move(message), source_ref);
}

// The shared empty expectation for callers that do not expect a type.
const std::optional<std::string>& no_expected_type() {
  static const std::optional<std::string> none;
  return none;
}

}  // namespace jelvi

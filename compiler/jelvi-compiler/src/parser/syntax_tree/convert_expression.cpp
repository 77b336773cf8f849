// Expression nodes into Expression records, and the decoding of text literals. The conversion is
// purely structural and keeps the nesting of the tree, parentheses included.
//
// The conversion recurses once per nesting level of the tree, so each level keeps its stack frame
// small: the dispatch and every kind's step only hold nodes and pointers, and the records are
// built in separate, non-inlined functions. That keeps the deepest accepted tree well within the
// stack (see kMaxSyntaxTreeDepth).

#include <array>

#include "json/json_decode.h"
#include "parser/syntax_tree/converters.h"
#include "parser/syntax_tree/noinline.h"
#include "parser/syntax_tree/white_space.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;
using Node = SyntaxKind;
using Field = SyntaxField;

// The message for a plain string literal that fails to decode; decode_text_literal attaches it to
// the whole string node.
constexpr std::string_view kInvalidTextMessage =
    "Text requires valid JSON escapes and no raw control characters; use \\n for a newline and "
    "\\\\ for a literal backslash";
// The shorter message for one text run of an interpolated string; convert_interpolated_text
// attaches it to that run only, not to the whole string.
constexpr std::string_view kInvalidInterpolatedTextMessage =
    "interpolated Text requires valid JSON escapes and no raw control characters";

// Declared ahead because every step below recurses back into the dispatch, which is defined after
// them.
ExpressionPtr convert_node(CstConverter &converter, TSNode node);

// The children of `node` in `fields`, in order; reports the first missing one (code 4) and returns
// nothing then.
template <std::size_t N>
std::optional<std::array<TSNode, N>> required_children(CstConverter &converter, TSNode node,
                                                       const std::array<SyntaxField, N> &fields) {
  // Filled in field order and returned only when every slot is set, so a caller never sees a
  // default-constructed node; after the first miss the later fields are not looked up, so one node
  // yields at most one missing-field report.
  std::array<TSNode, N> children{};
  for (std::size_t index = 0; index < N; ++index) {
    const std::optional<TSNode> child = converter.required_child(node, fields[index]);
    if (!child) return std::nullopt;
    children[index] = *child;
  }
  return children;
}

// The expression made from `node`, with the node's span.
template <typename Record>
JELVI_NOINLINE ExpressionPtr make_expression(CstConverter &converter, TSNode node, Record &&record) {
  // The record is moved onto the heap with the span of `node`; the interpolation fold passes a
  // part here, so its links span that part rather than the whole string.
  return std::make_unique<Expression>(std::forward<Record>(record), converter.node_source_ref(node));
}

// A leaf whose record holds the node's text.
template <typename Record>
JELVI_NOINLINE ExpressionPtr make_text_leaf(CstConverter &converter, TSNode node) {
  // The record keeps the raw source text unchanged; numbers and identifiers are not parsed or
  // checked here.
  return make_expression(converter, node, Record{converter.node_text(node)});
}

// Replaces every `from` (two characters) by its first character, scanning from the left without
// overlap.
std::string collapse_doubled(std::string_view text, std::string_view from) {
  // The output is never longer than the input, so reserving its size avoids regrowth. Example with
  // `from` = "{{": "a{{{b" matches at index 1, pushes '{' and jumps to index 3, where "{b" does
  // not match, giving "a{{b".
  std::string result;
  result.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    if (text.substr(index, from.size()) == from) {
      result.push_back(from.front());
      index += from.size();
    } else {
      result.push_back(text[index++]);
    }
  }
  return result;
}

// The nodes with a single `value` expression: parenthesized, some(...), text(...), date(...).
template <typename Record>
JELVI_NOINLINE ExpressionPtr convert_wrapped_value(CstConverter &converter, TSNode node) {
  // A missing `value` field and a failed conversion of it both give null; the diagnostic comes
  // from required_child or from the recursive call, not from here.
  const std::optional<TSNode> value_node = converter.required_child(node, Field::Value);
  if (!value_node) return nullptr;
  ExpressionPtr value = convert_node(converter, *value_node);
  if (!value) return nullptr;
  return make_expression(converter, node, Record{std::move(value)});
}

// Two expression fields converted in order: list concatenation and text join.
template <typename Record>
JELVI_NOINLINE ExpressionPtr convert_expression_pair(CstConverter &converter, TSNode node,
                                                     SyntaxField first_field,
                                                     SyntaxField second_field) {
  // The first field is converted fully before the second, so a failure in the first skips the
  // second and its diagnostics.
  const auto children = required_children<2>(converter, node, {first_field, second_field});
  if (!children) return nullptr;
  ExpressionPtr first = convert_node(converter, (*children)[0]);
  if (!first) return nullptr;
  ExpressionPtr second = convert_node(converter, (*children)[1]);
  if (!second) return nullptr;
  return make_expression(converter, node, Record{std::move(first), std::move(second)});
}

// Shared by the or, and, comparison, additive and multiplicative kinds: the operator comes from
// the operator node's text, not from the node kind.
JELVI_NOINLINE ExpressionPtr convert_binary(CstConverter &converter, TSNode node) {
  const auto children = required_children<3>(converter, node,
                                              {Field::Left, Field::Operator, Field::Right});
  if (!children) return nullptr;
  ExpressionPtr left = convert_node(converter, (*children)[0]);
  if (!left) return nullptr;
  // The operator is checked between the two operands, so a bad operator stops before the right
  // side is converted.
  const std::optional<BinaryOperator> op = parse_binary_operator(converter, (*children)[1]);
  if (!op) return nullptr;
  ExpressionPtr right = convert_node(converter, (*children)[2]);
  if (!right) return nullptr;
  return make_expression(converter, node, BinaryExpression{std::move(left), *op, std::move(right)});
}

// The record holds only the operand, because check_unary_operator accepts the single operator
// `not`.
JELVI_NOINLINE ExpressionPtr convert_unary(CstConverter &converter, TSNode node) {
  const auto children = required_children<2>(converter, node, {Field::Operator, Field::Operand});
  if (!children) return nullptr;
  if (!check_unary_operator(converter, (*children)[0])) return nullptr;
  ExpressionPtr operand = convert_node(converter, (*children)[1]);
  if (!operand) return nullptr;
  return make_expression(converter, node, UnaryExpression{std::move(operand)});
}

// The field name keeps its own span besides the whole node's span, so later stages can point at
// the name alone.
JELVI_NOINLINE ExpressionPtr make_field_access(CstConverter &converter, TSNode node,
                                               ExpressionPtr target, TSNode field) {
  return make_expression(
      converter, node,
      FieldAccessExpression{std::move(target),
                            SpannedText{converter.node_text(field), converter.node_source_ref(field)}});
}

// The target is converted recursively, so chains like a.b.c nest with the innermost access as the
// target.
JELVI_NOINLINE ExpressionPtr convert_field_access(CstConverter &converter, TSNode node) {
  const auto children = required_children<2>(converter, node, {Field::Target, Field::Field});
  if (!children) return nullptr;
  ExpressionPtr target = convert_node(converter, (*children)[0]);
  if (!target) return nullptr;
  return make_field_access(converter, node, std::move(target), (*children)[1]);
}

// No expression is converted here; the type reference is used as convert_type_ref returns it, so
// this step fails only when the `type` field is missing.
JELVI_NOINLINE ExpressionPtr convert_optional_none(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> type_node = converter.required_child(node, Field::Type);
  if (!type_node) return nullptr;
  return make_expression(converter, node,
                         OptionalNoneExpression{converter.convert_type_ref(*type_node)});
}

// Every named child is taken as an element, and each is moved out of its heap node into the
// vector; a list with no children gives an empty ListExpression.
JELVI_NOINLINE ExpressionPtr convert_list(CstConverter &converter, TSNode node) {
  ListExpression list;
  for (const TSNode child : converter.named_children(node)) {
    ExpressionPtr element = convert_node(converter, child);
    if (!element) return nullptr;  // the first failed element fails the list
    list.elements.push_back(std::move(*element));
  }
  return make_expression(converter, node, std::move(list));
}

// The order is element, then collection, then the optional condition; the `item` child is never
// converted and is kept only as its text.
JELVI_NOINLINE ExpressionPtr convert_list_comprehension(CstConverter &converter, TSNode node) {
  const auto children = required_children<3>(converter, node,
                                              {Field::Element, Field::Item, Field::Collection});
  if (!children) return nullptr;
  ExpressionPtr element = convert_node(converter, (*children)[0]);
  if (!element) return nullptr;
  ExpressionPtr collection = convert_node(converter, (*children)[2]);
  if (!collection) return nullptr;
  ExpressionPtr condition;
  // field_child is used instead of required_child, so a missing condition pushes no diagnostic and
  // the condition stays null.
  if (const std::optional<TSNode> condition_node = field_child(node, Field::Condition)) {
    condition = convert_node(converter, *condition_node);
    if (!condition) return nullptr;  // an absent filter is no error, a failed one is
  }
  return make_expression(converter, node,
                         ListComprehensionExpression{std::move(element),
                                                     converter.node_text((*children)[1]),
                                                     std::move(collection), std::move(condition)});
}

// The type is kept as its source text, not converted with convert_type_ref as in the none
// expression.
JELVI_NOINLINE ExpressionPtr convert_record(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> type_node = converter.required_child(node, Field::Type);
  if (!type_node) return nullptr;
  // A record keeps the fields that converted: the failed ones have reported their problems.
  std::vector<RecordField> fields = convert_record_fields(converter, converter.named_children(node));
  // Once the type is present this never fails, even when every field failed, unlike a record copy.
  return make_expression(converter, node,
                         RecordExpression{converter.node_text(*type_node), std::move(fields)});
}

// One field of a record copy; unlike a record construction, `value` is required before `name`.
std::optional<RecordField> convert_record_copy_field(CstConverter &converter, TSNode node) {
  // The field node itself, not the name or the value, gives the field's span.
  const auto children = required_children<2>(converter, node, {Field::Value, Field::Name});
  if (!children) return std::nullopt;
  ExpressionPtr value = convert_node(converter, (*children)[0]);
  if (!value) return std::nullopt;
  return RecordField{converter.node_text((*children)[1]), std::move(value),
                     converter.node_source_ref(node)};
}

JELVI_NOINLINE ExpressionPtr convert_record_copy(CstConverter &converter, TSNode node) {
  // The base is converted before any field, so a failed base skips all fields.
  const std::optional<TSNode> base_node = converter.required_child(node, Field::Base);
  if (!base_node) return nullptr;
  ExpressionPtr base = convert_node(converter, *base_node);
  if (!base) return nullptr;
  std::vector<RecordField> fields;
  for (const TSNode child : converter.named_children(node)) {
    if (syntax_kind(child) != Node::RecordField) continue;  // the base is among the children
    std::optional<RecordField> field = convert_record_copy_field(converter, child);
    if (!field) return nullptr;  // the first failed field fails the copy
    fields.push_back(std::move(*field));
  }
  return make_expression(converter, node, RecordCopyExpression{std::move(base), std::move(fields)});
}

// decode_text_literal has already pushed the diagnostic on failure, so this only passes the null
// on.
JELVI_NOINLINE ExpressionPtr convert_text(CstConverter &converter, TSNode node) {
  std::optional<std::string> value = decode_text_literal(converter, node);
  if (!value) return nullptr;
  return make_expression(converter, node, TextExpression{std::move(*value)});
}

// One text run of an interpolated string, its doubled braces made single.
JELVI_NOINLINE ExpressionPtr convert_interpolated_text(CstConverter &converter, TSNode part) {
  // "{{" is collapsed before "}}", each in one left-to-right pass. Example: the run a{{b}} becomes
  // a{b}, which decodes to a{b}.
  const std::string text =
      collapse_doubled(collapse_doubled(converter.node_text(part), "{{"), "}}");
  // The run has no quotes of its own, so it is wrapped in them to be decoded as one JSON string
  // token and its escapes such as \n are resolved.
  std::optional<std::string> decoded = decode_json_string_token('"' + text + '"');
  if (!decoded) {
    converter.push_diagnostic(Code::InvalidTextLiteral, part, kInvalidInterpolatedTextMessage);
    return nullptr;
  }
  return make_expression(converter, part, TextExpression{std::move(*decoded)});
}

// Folds the parts from the left onto an empty text: a left-nested chain of concatenations, each
// spanning the part it appends.
JELVI_NOINLINE ExpressionPtr convert_interpolation_parts(CstConverter &converter, TSNode node) {
  // The seed is an empty text spanning the whole string, so a string with no parts converts to
  // just that empty text. Example: parts "x=", {y}, "!" give (("" ++ "x=") ++ y) ++ "!".
  ExpressionPtr accumulator = make_expression(converter, node, TextExpression{});
  for (const TSNode part : converter.named_children(node)) {
    ExpressionPtr converted;
    // Only interpolation parts carry an expression; every other named child is treated as a text
    // run.
    if (syntax_kind(part) == Node::Interpolation) {
      const std::optional<TSNode> value_node = converter.required_child(part, Field::Value);
      if (!value_node) return nullptr;
      converted = convert_node(converter, *value_node);
    } else {
      converted = convert_interpolated_text(converter, part);
    }
    if (!converted) return nullptr;  // the first failed part fails the string
    accumulator = make_expression(
        converter, part,
        BinaryExpression{std::move(accumulator), BinaryOperator::TextConcat, std::move(converted)});
  }
  return accumulator;
}

// The expression inside an `expression` wrapper: its first named child.
JELVI_NOINLINE std::optional<TSNode> wrapped_expression(CstConverter &converter, TSNode wrapper) {
  // Only the first named child is used; any further named children are ignored.
  if (const std::optional<TSNode> child = first_named_child(wrapper)) return child;
  converter.push_diagnostic(Code::MissingField, wrapper, "expression requires a named child");
  return std::nullopt;
}

// Names the node's kind in the message and always returns null, so the switch can return its
// result directly.
JELVI_NOINLINE ExpressionPtr report_unsupported_expression(CstConverter &converter, TSNode node) {
  converter.push_formatted_diagnostic(
      Code::UnsupportedNode, node,
      "unsupported expression CST node `" + std::string(node_kind(node)) + "`");
  return nullptr;
}

ExpressionPtr convert_node(CstConverter &converter, TSNode node) {
  switch (syntax_kind(node)) {
    // Nested wrappers unwrap one per recursive call; an empty wrapper is reported as a missing
    // field.
    case Node::Expression: {
      // The wrapper around every expression in a field adds no record and no span of its own.
      const std::optional<TSNode> child = wrapped_expression(converter, node);
      return child ? convert_node(converter, *child) : nullptr;
    }
    case Node::ValueIdentifier:
      return make_text_leaf<ValueIdentifierExpression>(converter, node);
    case Node::SymbolIdentifier:
      return make_text_leaf<SymbolIdentifierExpression>(converter, node);
    case Node::Integer:
      return make_text_leaf<IntegerExpression>(converter, node);
    case Node::Float:
      return make_text_leaf<FloatExpression>(converter, node);
    case Node::Boolean:
      // Only the exact text "true" gives true; any other text of a boolean node gives false.
      return make_expression(converter, node, BooleanExpression{converter.node_text(node) == "true"});
    case Node::String:
      return convert_text(converter, node);
    case Node::InterpolatedString:
      return convert_interpolation_parts(converter, node);
    case Node::OrExpression:
    case Node::AndExpression:
    case Node::ComparisonExpression:
    case Node::AdditiveExpression:
    case Node::MultiplicativeExpression:
      return convert_binary(converter, node);
    case Node::UnaryExpression:
      return convert_unary(converter, node);
    case Node::FieldExpression:
      return convert_field_access(converter, node);
    case Node::ParenthesizedExpression:
      return convert_wrapped_value<ParenthesizedExpression>(converter, node);
    case Node::OptionalSomeExpression:
      return convert_wrapped_value<OptionalSomeExpression>(converter, node);
    case Node::OptionalNoneExpression:
      return convert_optional_none(converter, node);
    case Node::TextConversionExpression:
      return convert_wrapped_value<TextConversionExpression>(converter, node);
    case Node::DateConversionExpression:
      return convert_wrapped_value<DateConversionExpression>(converter, node);
    case Node::ListConcatExpression:
      return convert_expression_pair<ListConcatExpression>(converter, node, Field::Left, Field::Right);
    case Node::TextJoinExpression:
      return convert_expression_pair<TextJoinExpression>(converter, node, Field::Values,
                                                         Field::Separator);
    case Node::ListExpression:
      return convert_list(converter, node);
    case Node::ListComprehensionExpression:
      return convert_list_comprehension(converter, node);
    case Node::RecordExpression:
      return convert_record(converter, node);
    case Node::RecordCopyExpression:
      return convert_record_copy(converter, node);
    default:
      return report_unsupported_expression(converter, node);
  }
}

}  // namespace

// A null result means the diagnostics were pushed along the way; on success the record is moved
// out of its heap node into the optional.
std::optional<Expression> convert_expression(CstConverter &converter, TSNode node) {
  ExpressionPtr converted = convert_node(converter, node);
  if (!converted) return std::nullopt;
  return std::move(*converted);
}

std::optional<std::string> decode_text_literal(CstConverter &converter, TSNode string_node) {
  // The whole node text is decoded as one JSON string token, so it is taken with its own
  // delimiters, unlike an interpolated run, which is wrapped in quotes first.
  std::optional<std::string> decoded = decode_json_string_token(converter.node_text(string_node));
  if (!decoded) converter.push_diagnostic(Code::InvalidTextLiteral, string_node, kInvalidTextMessage);
  return decoded;
}

// The same fold as the dispatch's interpolated-string case, for callers holding that node
// directly; the result is moved out of its heap node.
std::optional<Expression> convert_interpolated_string(CstConverter &converter, TSNode node) {
  ExpressionPtr converted = convert_interpolation_parts(converter, node);
  if (!converted) return std::nullopt;
  return std::move(*converted);
}

JELVI_NOINLINE bool check_unary_operator(CstConverter &converter, TSNode operator_node) {
  // The text is trimmed of white space before the comparison, and the trimmed form is what the
  // diagnostic quotes.
  const std::string text = converter.node_text(operator_node);
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed == "not") return true;
  converter.push_formatted_diagnostic(Code::UnsupportedNode, operator_node,
                                      "unsupported unary operator `" + std::string(trimmed) + "`");
  return false;
}

JELVI_NOINLINE std::optional<BinaryOperator> parse_binary_operator(CstConverter &converter,
                                                    TSNode operator_node) {
  // The trimmed text is mapped by binary_operator_from_text; an unknown operator is reported here
  // and returned as an empty optional.
  const std::string text = converter.node_text(operator_node);
  const std::string_view trimmed = trim_white_space(text);
  const std::optional<BinaryOperator> op = binary_operator_from_text(trimmed);
  if (!op) {
    converter.push_formatted_diagnostic(
        Code::UnsupportedNode, operator_node,
        "unsupported binary operator `" + std::string(trimmed) + "`");
  }
  return op;
}

std::vector<RecordField> convert_record_fields(CstConverter &converter,
                                               const std::vector<TSNode> &children) {
  // Named children of other kinds, such as the record's type node, are skipped. A field that fails
  // is left out and the rest still convert, so the result may have fewer fields than the source.
  std::vector<RecordField> fields;
  for (const TSNode child : children) {
    if (syntax_kind(child) != Node::RecordField) continue;
    if (std::optional<RecordField> field = convert_record_field(converter, child)) {
      fields.push_back(std::move(*field));
    }
  }
  return fields;
}

std::optional<RecordField> convert_record_field(CstConverter &converter, TSNode node) {
  // Here the name is required before the value; a record copy field checks them the other way
  // round.
  const auto children = required_children<2>(converter, node, {Field::Name, Field::Value});
  if (!children) return std::nullopt;
  // Only the value is converted; the name is kept as its text, and the span is that of the whole
  // field node.
  ExpressionPtr value = convert_node(converter, (*children)[1]);
  if (!value) return std::nullopt;
  return RecordField{converter.node_text((*children)[0]), std::move(value),
                     converter.node_source_ref(node)};
}

}  // namespace jelvi

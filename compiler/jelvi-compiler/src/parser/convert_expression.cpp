// Expression nodes into Expression records, and the decoding of text literals. The conversion is
// purely structural and keeps the nesting of the tree, parentheses included.

#include <array>

#include "json/json_decode.h"
#include "parser/converters.h"
#include "parser/white_space.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;

// Reported for a plain text literal that the JSON string decoder rejects; interpolated text uses
// the shorter message below.
constexpr std::string_view kInvalidTextMessage =
    "Text requires valid JSON escapes and no raw control characters; use \\n for a newline and "
    "\\\\ for a literal backslash";
constexpr std::string_view kInvalidInterpolatedTextMessage =
    "interpolated Text requires valid JSON escapes and no raw control characters";

// The children of `node` in the fields `names`, in order; reports the first missing one (code 4)
// and returns nothing then.
template <std::size_t N>
std::optional<std::array<TSNode, N>> required_children(CstConverter &converter, TSNode node,
                                                       const std::array<std::string_view, N> &names) {
  // Fields are looked up in the order of `names`, so when several are missing only the first of
  // them is reported, and the later ones are not looked up at all.
  std::array<TSNode, N> children{};
  for (std::size_t index = 0; index < N; ++index) {
    const std::optional<TSNode> child = converter.required_child(node, names[index]);
    if (!child) return std::nullopt;
    children[index] = *child;
  }
  return children;
}

// The five precedence levels share one record kind; the operator is told apart only by the text of
// the `operator` field.
bool is_binary_kind(std::string_view kind) {
  return kind == "or_expression" || kind == "and_expression" || kind == "comparison_expression" ||
         kind == "additive_expression" || kind == "multiplicative_expression";
}

// Replaces every `from` (two characters) by its first character, scanning from the left without
// overlap.
std::string collapse_doubled(std::string_view text, std::string_view from) {
  std::string result;
  result.reserve(text.size());
  // Example with `{{`: for "a{{{b", "a" is copied, the pair at index 1 becomes "{", then the lone
  // "{" and "b" are copied, giving "a{{b".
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

// Converts the sub-expression in field `field` (already checked to exist) into a boxed result.
std::optional<ExpressionPtr> convert_boxed(CstConverter &converter, TSNode node) {
  // A failed conversion returns nothing, because the converter has already reported it; a success
  // is boxed to fill a sub-expression slot.
  std::optional<Expression> converted = convert_expression(converter, node);
  if (!converted) return std::nullopt;
  return box(std::move(*converted));
}

// The nodes with a single `value` expression: parenthesized, some(...), text(...), date(...).
template <typename Record>
std::optional<Expression> convert_wrapped_value(CstConverter &converter, TSNode node,
                                                SourceRef source_ref) {
  // A missing `value` is reported by required_child; when the value itself fails to convert, its
  // own problem was already reported, so nothing more is added here.
  const std::optional<TSNode> value_node = converter.required_child(node, "value");
  if (!value_node) return std::nullopt;
  std::optional<ExpressionPtr> value = convert_boxed(converter, *value_node);
  if (!value) return std::nullopt;
  return Expression(Record{std::move(*value)}, std::move(source_ref));
}

// Two expression fields converted in order: list concatenation and text join.
template <typename Record>
std::optional<Expression> convert_expression_pair(CstConverter &converter, TSNode node,
                                                  std::string_view first_field,
                                                  std::string_view second_field,
                                                  SourceRef source_ref) {
  // Both fields must exist before either is converted, so a missing second field is reported
  // before the first field is converted.
  const auto children = required_children<2>(converter, node, {first_field, second_field});
  if (!children) return std::nullopt;
  std::optional<ExpressionPtr> first = convert_boxed(converter, (*children)[0]);
  if (!first) return std::nullopt;
  std::optional<ExpressionPtr> second = convert_boxed(converter, (*children)[1]);
  if (!second) return std::nullopt;
  return Expression(Record{std::move(*first), std::move(*second)}, std::move(source_ref));
}

std::optional<Expression> convert_binary(CstConverter &converter, TSNode node,
                                         SourceRef source_ref) {
  // The left operand is converted before the operator is checked, so its diagnostics come first; a
  // bad operator stops the conversion before the right operand is converted.
  const auto children = required_children<3>(converter, node, {"left", "operator", "right"});
  if (!children) return std::nullopt;
  std::optional<ExpressionPtr> left = convert_boxed(converter, (*children)[0]);
  if (!left) return std::nullopt;
  const std::optional<BinaryOperator> op = parse_binary_operator(converter, (*children)[1]);
  if (!op) return std::nullopt;
  std::optional<ExpressionPtr> right = convert_boxed(converter, (*children)[2]);
  if (!right) return std::nullopt;
  return Expression(BinaryExpression{std::move(*left), *op, std::move(*right)},
                    std::move(source_ref));
}

std::optional<Expression> convert_unary(CstConverter &converter, TSNode node,
                                        SourceRef source_ref) {
  const auto children = required_children<2>(converter, node, {"operator", "operand"});
  if (!children) return std::nullopt;
  // Only `not` passes this check, and since it is the only unary operator, the record stores just
  // the operand.
  if (!check_unary_operator(converter, (*children)[0])) return std::nullopt;
  std::optional<ExpressionPtr> operand = convert_boxed(converter, (*children)[1]);
  if (!operand) return std::nullopt;
  return Expression(UnaryExpression{std::move(*operand)}, std::move(source_ref));
}

std::optional<Expression> convert_field_access(CstConverter &converter, TSNode node,
                                               SourceRef source_ref) {
  const auto children = required_children<2>(converter, node, {"target", "field"});
  if (!children) return std::nullopt;
  std::optional<ExpressionPtr> target = convert_boxed(converter, (*children)[0]);
  if (!target) return std::nullopt;
  // The field name is kept as text with its own span, not as an expression, so it cannot fail.
  SpannedText field{converter.node_text((*children)[1]), converter.node_source_ref((*children)[1])};
  return Expression(FieldAccessExpression{std::move(*target), std::move(field)},
                    std::move(source_ref));
}

std::optional<Expression> convert_optional_none(CstConverter &converter, TSNode node,
                                                SourceRef source_ref) {
  const std::optional<TSNode> type_node = converter.required_child(node, "type");
  if (!type_node) return std::nullopt;
  // No expression is converted here; the record holds only the type reference taken from the node.
  return Expression(OptionalNoneExpression{converter.convert_type_ref(*type_node)},
                    std::move(source_ref));
}

std::optional<Expression> convert_list(CstConverter &converter, TSNode node,
                                       SourceRef source_ref) {
  ListExpression list;
  // Every named child is an element, and elements are held by value; a list with no children gives
  // an empty elements vector.
  for (const TSNode child : converter.named_children(node)) {
    std::optional<Expression> element = convert_expression(converter, child);
    if (!element) return std::nullopt;  // the first failed element fails the list
    list.elements.push_back(std::move(*element));
  }
  return Expression(std::move(list), std::move(source_ref));
}

std::optional<Expression> convert_list_comprehension(CstConverter &converter, TSNode node,
                                                     SourceRef source_ref) {
  const auto children = required_children<3>(converter, node, {"element", "item", "collection"});
  if (!children) return std::nullopt;
  std::optional<ExpressionPtr> element = convert_boxed(converter, (*children)[0]);
  if (!element) return std::nullopt;
  // The bound name is taken as text; it is not an expression and cannot fail.
  std::string item = converter.node_text((*children)[1]);
  std::optional<ExpressionPtr> collection = convert_boxed(converter, (*children)[2]);
  if (!collection) return std::nullopt;
  ExpressionPtr condition;
  // The filter is optional, so it is looked up with field_child, which is not given the converter
  // and so reports nothing when it is absent; the condition slot then stays null.
  if (const std::optional<TSNode> condition_node = field_child(node, "condition")) {
    std::optional<ExpressionPtr> converted = convert_boxed(converter, *condition_node);
    if (!converted) return std::nullopt;
    condition = std::move(*converted);
  }
  return Expression(ListComprehensionExpression{std::move(*element), std::move(item),
                                                std::move(*collection), std::move(condition)},
                    std::move(source_ref));
}

std::optional<Expression> convert_record(CstConverter &converter, TSNode node,
                                         SourceRef source_ref) {
  const std::optional<TSNode> type_node = converter.required_child(node, "type");
  if (!type_node) return std::nullopt;
  // A record keeps the fields that converted: the failed ones have reported their problems.
  std::vector<RecordField> fields = convert_record_fields(converter, converter.named_children(node));
  return Expression(RecordExpression{converter.node_text(*type_node), std::move(fields)},
                    std::move(source_ref));
}

// One field of a record copy; unlike a record construction, `value` is required before `name`.
std::optional<RecordField> convert_record_copy_field(CstConverter &converter, TSNode node) {
  const auto children = required_children<2>(converter, node, {"value", "name"});
  if (!children) return std::nullopt;
  std::string name = converter.node_text((*children)[1]);
  std::optional<ExpressionPtr> value = convert_boxed(converter, (*children)[0]);
  if (!value) return std::nullopt;
  return RecordField{std::move(name), std::move(*value), converter.node_source_ref(node)};
}

std::optional<Expression> convert_record_copy(CstConverter &converter, TSNode node,
                                              SourceRef source_ref) {
  const std::optional<TSNode> base_node = converter.required_child(node, "base");
  if (!base_node) return std::nullopt;
  std::optional<ExpressionPtr> base = convert_boxed(converter, *base_node);
  if (!base) return std::nullopt;
  // Fields are appended in source order after the base is converted.
  RecordCopyExpression copy{std::move(*base), {}};
  for (const TSNode child : converter.named_children(node)) {
    if (node_kind(child) != "record_field") continue;  // the base is among the children
    std::optional<RecordField> field = convert_record_copy_field(converter, child);
    if (!field) return std::nullopt;  // the first failed field fails the copy
    copy.fields.push_back(std::move(*field));
  }
  return Expression(std::move(copy), std::move(source_ref));
}

std::optional<Expression> convert_text(CstConverter &converter, TSNode node,
                                       SourceRef source_ref) {
  // The whole node text is decoded as one quoted JSON string token.
  std::optional<std::string> value = decode_text_literal(converter, node);
  if (!value) return std::nullopt;
  return Expression(TextExpression{std::move(*value)}, std::move(source_ref));
}

}  // namespace

std::optional<Expression> convert_expression(CstConverter &converter, TSNode node) {
  const std::string_view kind = node_kind(node);
  if (kind == "expression") {
    // The wrapper around every expression in a field adds no record and no span of its own.
    const std::vector<TSNode> children = converter.named_children(node);
    // An empty wrapper is reported here, because there is no inner node to carry the problem;
    // named children after the first are ignored.
    if (children.empty()) {
      converter.push_diagnostic(Code::MissingField, node, "expression requires a named child");
      return std::nullopt;
    }
    return convert_expression(converter, children.front());
  }

  // The span is computed once and moved into whichever record below is built.
  SourceRef source_ref = converter.node_source_ref(node);
  if (kind == "value_identifier") {
    return Expression(ValueIdentifierExpression{converter.node_text(node)}, std::move(source_ref));
  }
  if (kind == "symbol_identifier") {
    return Expression(SymbolIdentifierExpression{converter.node_text(node)},
                      std::move(source_ref));
  }
  if (kind == "integer") {
    // Numeric literals keep their text as written; they are not parsed here.
    return Expression(IntegerExpression{converter.node_text(node)}, std::move(source_ref));
  }
  if (kind == "float") {
    return Expression(FloatExpression{converter.node_text(node)}, std::move(source_ref));
  }
  if (kind == "boolean") {
    // Only the exact text "true" gives true; any other text gives false.
    return Expression(BooleanExpression{converter.node_text(node) == "true"},
                      std::move(source_ref));
  }
  if (kind == "string") return convert_text(converter, node, std::move(source_ref));
  // An interpolated string builds its own spans, so the span computed above is not passed to it.
  if (kind == "interpolated_string") return convert_interpolated_string(converter, node);
  if (is_binary_kind(kind)) return convert_binary(converter, node, std::move(source_ref));
  if (kind == "unary_expression") return convert_unary(converter, node, std::move(source_ref));
  if (kind == "field_expression") {
    return convert_field_access(converter, node, std::move(source_ref));
  }
  if (kind == "parenthesized_expression") {
    return convert_wrapped_value<ParenthesizedExpression>(converter, node, std::move(source_ref));
  }
  if (kind == "optional_some_expression") {
    return convert_wrapped_value<OptionalSomeExpression>(converter, node, std::move(source_ref));
  }
  if (kind == "optional_none_expression") {
    return convert_optional_none(converter, node, std::move(source_ref));
  }
  if (kind == "text_conversion_expression") {
    return convert_wrapped_value<TextConversionExpression>(converter, node, std::move(source_ref));
  }
  if (kind == "date_conversion_expression") {
    return convert_wrapped_value<DateConversionExpression>(converter, node, std::move(source_ref));
  }
  if (kind == "list_concat_expression") {
    return convert_expression_pair<ListConcatExpression>(converter, node, "left", "right",
                                                         std::move(source_ref));
  }
  if (kind == "text_join_expression") {
    return convert_expression_pair<TextJoinExpression>(converter, node, "values", "separator",
                                                       std::move(source_ref));
  }
  if (kind == "list_expression") return convert_list(converter, node, std::move(source_ref));
  if (kind == "list_comprehension_expression") {
    return convert_list_comprehension(converter, node, std::move(source_ref));
  }
  if (kind == "record_expression") return convert_record(converter, node, std::move(source_ref));
  if (kind == "record_copy_expression") {
    return convert_record_copy(converter, node, std::move(source_ref));
  }
  // Any node kind not listed above is reported once, with its kind name in the message, and yields
  // nothing.
  converter.push_formatted_diagnostic(
      Code::UnsupportedNode, node, "unsupported expression CST node `" + std::string(kind) + "`");
  return std::nullopt;
}

std::optional<std::string> decode_text_literal(CstConverter &converter, TSNode string_node) {
  // The decoder rejects bad escapes and raw control characters; on rejection, the literal's node
  // gets the diagnostic.
  std::optional<std::string> decoded = decode_json_string_token(converter.node_text(string_node));
  if (!decoded) converter.push_diagnostic(Code::InvalidTextLiteral, string_node, kInvalidTextMessage);
  return decoded;
}

std::optional<Expression> convert_interpolated_string(CstConverter &converter, TSNode node) {
  // Folds the parts from the left onto an empty text: a left-nested chain of concatenations, each
  // spanning the part it appends.
  Expression accumulator(TextExpression{}, converter.node_source_ref(node));
  // Example: for "a{x}b", the parts are the text "a", the interpolation x and the text "b", which
  // give ((("" ++ "a") ++ x) ++ "b") as three TextConcat nodes. A string with no parts stays the
  // empty text spanning the whole node.
  for (const TSNode part : converter.named_children(node)) {
    std::optional<Expression> converted;
    if (node_kind(part) == "interpolation") {
      const std::optional<TSNode> value_node = converter.required_child(part, "value");
      // Any failure drops the chain built so far and fails the whole string.
      if (!value_node) return std::nullopt;
      converted = convert_expression(converter, *value_node);
      if (!converted) return std::nullopt;
    } else {
      // Doubled braces stand for literal braces and are collapsed before JSON decoding, so "{{x}}"
      // becomes "{x}".
      const std::string text =
          collapse_doubled(collapse_doubled(converter.node_text(part), "{{"), "}}");
      // The part's text has no quotes, so quotes are added, which lets the same decoder as for
      // plain literals be used.
      std::optional<std::string> decoded = decode_json_string_token('"' + text + '"');
      if (!decoded) {
        converter.push_diagnostic(Code::InvalidTextLiteral, part, kInvalidInterpolatedTextMessage);
        return std::nullopt;
      }
      converted.emplace(TextExpression{std::move(*decoded)}, converter.node_source_ref(part));
    }
    // The old accumulator becomes the left operand, so the chain nests to the left in source
    // order; each new node spans only the part it appends, not the whole string.
    accumulator = Expression(BinaryExpression{box(std::move(accumulator)), BinaryOperator::TextConcat,
                                              box(std::move(*converted))},
                             converter.node_source_ref(part));
  }
  return accumulator;
}

bool check_unary_operator(CstConverter &converter, TSNode operator_node) {
  const std::string text = converter.node_text(operator_node);
  // Blanks around the operator are ignored; any other text than `not` is reported with its trimmed
  // form.
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed == "not") return true;
  converter.push_formatted_diagnostic(Code::UnsupportedNode, operator_node,
                                      "unsupported unary operator `" + std::string(trimmed) + "`");
  return false;
}

std::optional<BinaryOperator> parse_binary_operator(CstConverter &converter,
                                                    TSNode operator_node) {
  const std::string text = converter.node_text(operator_node);
  const std::string_view trimmed = trim_white_space(text);
  // Trimming before the exact lookup lets an operator node with surrounding blanks still match its
  // table entry.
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
  std::vector<RecordField> fields;
  for (const TSNode child : children) {
    // Children that are not fields, such as the type name of a record, are skipped.
    if (node_kind(child) != "record_field") continue;
    // A field that fails is left out of the result, since it was already reported during its
    // conversion.
    if (std::optional<RecordField> field = convert_record_field(converter, child)) {
      fields.push_back(std::move(*field));
    }
  }
  return fields;
}

std::optional<RecordField> convert_record_field(CstConverter &converter, TSNode node) {
  // `name` is required before `value`, so for a field that has neither, only the name is reported.
  const auto children = required_children<2>(converter, node, {"name", "value"});
  if (!children) return std::nullopt;
  std::string name = converter.node_text((*children)[0]);
  std::optional<ExpressionPtr> value = convert_boxed(converter, (*children)[1]);
  if (!value) return std::nullopt;
  // The field spans the whole entry node, not just its value.
  return RecordField{std::move(name), std::move(*value), converter.node_source_ref(node)};
}

}  // namespace jelvi

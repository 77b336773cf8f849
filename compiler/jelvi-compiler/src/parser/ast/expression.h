#pragma once

// Expressions of the syntax tree: a tagged union of twenty kinds. Every expression owns its
// sub-expressions and its texts; the tree has no sharing and no cycles.
//
// Expression depth has no natural bound (nested parentheses, long operator chains), so an
// expression is destroyed and cloned without recursion.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "source/source_ref.h"
#include "parser/ast/spanned_text.h"

namespace jelvi {

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;

// The binary operators, in their fixed order; operator k corresponds to AIR operator k + 1 (the AIR
// list starts with `not`).
enum class BinaryOperator : std::uint8_t {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntegerDivide,
  Modulo,
  TextConcat,
  Equal,
  NotEqual,
  LessThan,
  GreaterThan,
  LessThanOrEqual,
  GreaterThanOrEqual,
  And,
  Or,
};
inline constexpr std::size_t kBinaryOperatorCount = 15;

// The source text of each operator, indexed by the operator's number.
inline constexpr std::array<std::string_view, kBinaryOperatorCount> kBinaryOperatorTexts = {
    "+", "-", "*", "/", "//", "%", "++", "==", "!=", "<", ">", "<=", ">=", "and", "or"};

std::string_view binary_operator_text(BinaryOperator op);
// The operator written as `text` (no surrounding blanks), or nothing.
std::optional<BinaryOperator> binary_operator_from_text(std::string_view text);

// One `name as value` entry of a record construction or copy.
struct RecordField {
  std::string name;
  ExpressionPtr value;
  SourceRef source_ref;  // the whole entry
};

struct ListComprehensionExpression {
  ExpressionPtr element;
  std::string item;  // the name bound to each element
  ExpressionPtr collection;
  ExpressionPtr condition;  // null when the comprehension has no filter
};
struct ListConcatExpression {
  ExpressionPtr left;
  ExpressionPtr right;
};
struct TextJoinExpression {
  ExpressionPtr values;
  ExpressionPtr separator;
};
struct ListExpression {
  std::vector<Expression> elements;
};
struct OptionalSomeExpression {
  ExpressionPtr value;
};
struct OptionalNoneExpression {
  SpannedText type;
};
struct RecordExpression {
  std::string type;
  std::vector<RecordField> fields;
};
struct RecordCopyExpression {
  ExpressionPtr base;
  std::vector<RecordField> fields;
};
struct SymbolIdentifierExpression {
  std::string text;
};
struct ValueIdentifierExpression {
  std::string text;
};
struct TextExpression {
  std::string value;  // decoded: escapes resolved, no quotes
};
struct IntegerExpression {
  std::string text;  // the literal as written
};
struct FloatExpression {
  std::string text;  // the literal as written
};
struct BooleanExpression {
  bool value = false;
};
struct TextConversionExpression {
  ExpressionPtr value;
};
struct DateConversionExpression {
  ExpressionPtr value;
};
struct FieldAccessExpression {
  ExpressionPtr target;
  SpannedText field;
};
// The only unary operator is `not`, so it is not stored.
struct UnaryExpression {
  ExpressionPtr operand;
};
struct BinaryExpression {
  ExpressionPtr left;
  BinaryOperator op = BinaryOperator::Add;
  ExpressionPtr right;
};
struct ParenthesizedExpression {
  ExpressionPtr value;
};

enum class ExpressionKind : std::uint8_t {
#define JELVI_EXPRESSION_KIND(Kind) Kind,
#include "parser/ast/expression_kinds.def"
};

inline constexpr std::size_t kExpressionKindCount = 0
#define JELVI_EXPRESSION_KIND(Kind) +1
#include "parser/ast/expression_kinds.def"
    ;
static_assert(kExpressionKindCount == 20);

std::string_view expression_kind_name(ExpressionKind kind);

struct Expression {
  // One alternative per kind, in the order of ExpressionKind (checked below).
  using Payload =
      std::variant<ListComprehensionExpression, ListConcatExpression, TextJoinExpression,
                   ListExpression, OptionalSomeExpression, OptionalNoneExpression,
                   RecordExpression, RecordCopyExpression, SymbolIdentifierExpression,
                   ValueIdentifierExpression, TextExpression, IntegerExpression, FloatExpression,
                   BooleanExpression, TextConversionExpression, DateConversionExpression,
                   FieldAccessExpression, UnaryExpression, BinaryExpression,
                   ParenthesizedExpression>;

  Payload payload;
  SourceRef source_ref;  // the node the expression was made from

  template <typename Record,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<Record>, Expression>>>
  Expression(Record &&record, SourceRef ref)
      : payload(std::forward<Record>(record)), source_ref(std::move(ref)) {}

  Expression(Expression &&) noexcept = default;
  Expression &operator=(Expression &&) noexcept = default;
  Expression(const Expression &) = delete;
  Expression &operator=(const Expression &) = delete;
  ~Expression();  // iterative: never recurses into the sub-expressions

  ExpressionKind kind() const { return static_cast<ExpressionKind>(payload.index()); }

  template <typename Record>
  bool is() const {
    return std::holds_alternative<Record>(payload);
  }
  template <typename Record>
  const Record &as() const {
    return std::get<Record>(payload);
  }
  template <typename Record>
  Record &as() {
    return std::get<Record>(payload);
  }
};

// The alternatives of Expression::Payload are in the order of ExpressionKind.
#define JELVI_EXPRESSION_KIND(Kind)                                                       \
  static_assert(std::is_same_v<std::variant_alternative_t<                                \
                                   static_cast<std::size_t>(ExpressionKind::Kind),        \
                                   Expression::Payload>,                                  \
                               Kind##Expression>);
#include "parser/ast/expression_kinds.def"
static_assert(std::variant_size_v<Expression::Payload> == kExpressionKindCount);

// Boxes an expression for a sub-expression field.
inline ExpressionPtr box(Expression expression) {
  return std::make_unique<Expression>(std::move(expression));
}

// A deep copy, made without recursion.
Expression clone_expression(const Expression &expression);

}  // namespace jelvi

/*
 * Tests for the AST records: the fixed numbering and names of expression, statement and
 * declaration kinds, the text of each binary operator, and the handling of very deep trees. The
 * destroy and clone checks build trees tens of thousands of levels deep and run them on a
 * one-mebibyte stack, where a destructor or clone that recursed once per level would overflow. The
 * helpers make one-byte source refs, identifier leaves, a left-nested sum and a chain through six
 * single-child kinds. The clone check then walks the original and the copy side by side.
 */
#include <gtest/gtest.h>

#include <string>

#include "parser/ast/declaration.h"
#include "parser/ast/expression.h"
#include "parser/ast/statement.h"
#include "small_stack.h"

namespace jelvi {
namespace {

using testing_support::kOneMebibyte;
using testing_support::run_with_stack;

// Each node gets a one-byte span in the same source, so its start byte records the loop step that
// built it; for example at(5) spans bytes 5 to 6.
SourceRef at(std::size_t byte) {
  return SourceSpan{.source_id = "m.jv", .start_byte = byte, .end_byte = byte + 1};
}

Expression name(std::string text, std::size_t byte = 0) {
  return Expression(ValueIdentifierExpression{std::move(text)}, at(byte));
}

// a + a + ... + a, left-nested `terms` deep.
Expression long_sum(std::size_t terms) {
  Expression sum = name("a");
  for (std::size_t index = 1; index < terms; ++index) {
    // Each step wraps the previous sum as the left operand, so depth grows by one per term while
    // the right side stays a leaf; terms of 0 or 1 both return a single identifier.
    sum = Expression(BinaryExpression{box(std::move(sum)), BinaryOperator::Add, box(name("a"))},
                     at(index));
  }
  return sum;
}

// not (not (... x)), `depth` deep, built through every single-child kind in turn.
Expression deep_chain(std::size_t depth) {
  Expression expression = name("x");
  for (std::size_t index = 0; index < depth; ++index) {
    // index % 6 cycles through Unary, Parenthesized, FieldAccess, List, Record and
    // ListComprehension; at depth 60000 the outermost step is index 59999, and 59999 % 6 = 5, so
    // the root is a ListComprehension.
    switch (index % 6) {
      case 0:
        expression = Expression(UnaryExpression{box(std::move(expression))}, at(index));
        break;
      case 1:
        expression = Expression(ParenthesizedExpression{box(std::move(expression))}, at(index));
        break;
      case 2:
        expression = Expression(
            FieldAccessExpression{box(std::move(expression)), SpannedText{"f", at(index)}},
            at(index));
        break;
      case 3: {
        ListExpression list;
        list.elements.push_back(std::move(expression));
        expression = Expression(std::move(list), at(index));
        break;
      }
      case 4: {
        RecordExpression record{"R", {}};
        record.fields.push_back(RecordField{"v", box(std::move(expression)), at(index)});
        expression = Expression(std::move(record), at(index));
        break;
      }
      default:
        // The chain continues through the collection operand; the element is a fresh leaf "e" and
        // the condition is null, both of which the clone test checks.
        expression = Expression(
            ListComprehensionExpression{box(name("e")), "i", box(std::move(expression)), nullptr},
            at(index));
        break;
    }
  }
  return expression;
}

TEST(ExpressionRecords, KindsFollowTheFixedOrder) {
  EXPECT_EQ(name("a").kind(), ExpressionKind::ValueIdentifier);
  // Pins enum values, so reordering any kind list fails here.
  EXPECT_EQ(static_cast<int>(ExpressionKind::ListComprehension), 0);
  EXPECT_EQ(static_cast<int>(ExpressionKind::Parenthesized), 19);
  EXPECT_EQ(expression_kind_name(ExpressionKind::RecordCopy), "RecordCopy");
  EXPECT_EQ(expression_kind_name(ExpressionKind::Binary), "Binary");
  EXPECT_EQ(statement_kind_name(StatementKind::HumanApproval), "HumanApproval");
  EXPECT_EQ(static_cast<int>(StatementKind::While), 10);
  EXPECT_EQ(declaration_kind_name(DeclarationKind::Trigger), "Trigger");
  EXPECT_EQ(static_cast<int>(DeclarationKind::Tool), 4);
}

TEST(ExpressionRecords, OperatorsMapToTheirTexts) {
  // Every operator index below kBinaryOperatorCount must round-trip: its text, parsed back, gives
  // the same operator.
  for (std::size_t index = 0; index < kBinaryOperatorCount; ++index) {
    const auto op = static_cast<BinaryOperator>(index);
    EXPECT_EQ(binary_operator_from_text(binary_operator_text(op)), op);
  }
  EXPECT_EQ(binary_operator_text(BinaryOperator::IntegerDivide), "//");
  EXPECT_EQ(binary_operator_text(BinaryOperator::Or), "or");
  // Text that is not exactly an operator's spelling, including padded text, maps to nullopt.
  EXPECT_EQ(binary_operator_from_text("not"), std::nullopt);
  EXPECT_EQ(binary_operator_from_text(" + "), std::nullopt);
}

TEST(ExpressionRecords, DeepTreesAreDestroyedWithoutRecursion) {
  // The inner braces destroy each tree before the next one is built, so each destructor runs on
  // its own within the small stack.
  run_with_stack(kOneMebibyte, [] {
    { Expression sum = long_sum(60'000); }
    { Expression chain = deep_chain(60'000); }
  });
}

TEST(ExpressionRecords, CloneCopiesEverythingWithoutRecursion) {
  run_with_stack(kOneMebibyte, [] {
    const Expression original = deep_chain(60'000);
    const Expression copy = clone_expression(original);
    // Walk both side by side along the chain.
    const Expression *left = &original;
    const Expression *right = &copy;
    std::size_t depth = 0;
    while (true) {
      ASSERT_EQ(left->kind(), right->kind());
      ASSERT_EQ(left->source_ref, right->source_ref);
      // The pointers must differ at every level, so the copy holds its own nodes rather than
      // sharing any with the original.
      ASSERT_NE(left, right);
      const Expression *next_left = nullptr;
      const Expression *next_right = nullptr;
      switch (left->kind()) {
        case ExpressionKind::Unary:
          next_left = left->as<UnaryExpression>().operand.get();
          next_right = right->as<UnaryExpression>().operand.get();
          break;
        case ExpressionKind::Parenthesized:
          next_left = left->as<ParenthesizedExpression>().value.get();
          next_right = right->as<ParenthesizedExpression>().value.get();
          break;
        case ExpressionKind::FieldAccess:
          ASSERT_EQ(left->as<FieldAccessExpression>().field, right->as<FieldAccessExpression>().field);
          next_left = left->as<FieldAccessExpression>().target.get();
          next_right = right->as<FieldAccessExpression>().target.get();
          break;
        case ExpressionKind::List:
          ASSERT_EQ(right->as<ListExpression>().elements.size(), 1u);
          // List elements are held by value, so the next node is addressed inside the vector
          // rather than through a box.
          next_left = &left->as<ListExpression>().elements[0];
          next_right = &right->as<ListExpression>().elements[0];
          break;
        case ExpressionKind::Record:
          ASSERT_EQ(right->as<RecordExpression>().type, "R");
          ASSERT_EQ(right->as<RecordExpression>().fields.at(0).name, "v");
          next_left = left->as<RecordExpression>().fields[0].value.get();
          next_right = right->as<RecordExpression>().fields[0].value.get();
          break;
        case ExpressionKind::ListComprehension:
          ASSERT_EQ(right->as<ListComprehensionExpression>().item, "i");
          ASSERT_EQ(right->as<ListComprehensionExpression>().condition, nullptr);
          ASSERT_EQ(right->as<ListComprehensionExpression>().element->as<ValueIdentifierExpression>().text,
                    "e");
          next_left = left->as<ListComprehensionExpression>().collection.get();
          next_right = right->as<ListComprehensionExpression>().collection.get();
          break;
        // The leaf "x" at the bottom leaves next_left null, which ends the walk.
        case ExpressionKind::ValueIdentifier:
          ASSERT_EQ(right->as<ValueIdentifierExpression>().text, "x");
          break;
        // Any other kind means the chain does not have the shape deep_chain builds.
        default:
          FAIL() << expression_kind_name(left->kind());
      }
      if (!next_left) break;
      ASSERT_NE(next_right, nullptr);
      left = next_left;
      right = next_right;
      ++depth;
    }
    // The walk takes one step per wrapping level, so it must count exactly the 60000 levels of the
    // chain.
    EXPECT_EQ(depth, 60'000u);
  });
}

TEST(ExpressionRecords, CloneKeepsLeafDataAndOperators) {
  // Mixes leaf kinds with an operator that is not the first; the OptionalNone node carries both
  // its own span at(2) and its type's span at(3), and the clone must keep each.
  Expression original(BinaryExpression{box(Expression(TextExpression{"t"}, at(1))),
                                       BinaryOperator::GreaterThanOrEqual,
                                       box(Expression(OptionalNoneExpression{SpannedText{"Int", at(3)}},
                                                      at(2)))},
                      at(0));
  const Expression copy = clone_expression(original);
  const auto &binary = copy.as<BinaryExpression>();
  EXPECT_EQ(binary.op, BinaryOperator::GreaterThanOrEqual);
  EXPECT_EQ(binary.left->as<TextExpression>().value, "t");
  EXPECT_EQ(binary.right->as<OptionalNoneExpression>().type, (SpannedText{"Int", at(3)}));
  EXPECT_EQ(binary.right->source_ref, at(2));
}

TEST(StatementRecords, DeepElseIfChainsAreDestroyedWithoutRecursion) {
  run_with_stack(kOneMebibyte, [] {
    // The shape a long match becomes: each `if` holding the next in its else part.
    std::vector<Statement> chain;
    for (std::size_t index = 0; index < 30'000; ++index) {
      // Each new `if` takes the whole previous chain as its else body, so after 30000 steps one
      // statement remains, the last one built, with source at(29999).
      IfStatement statement{IfCondition(std::in_place_type<Expression>, name("c")), {}, {}, at(index)};
      statement.then_body.push_back(Statement(StopStatement{at(index)}));
      statement.else_body = std::move(chain);
      // A moved-from vector is valid but unspecified, so it is cleared before it is reused.
      chain.clear();
      chain.push_back(Statement(std::move(statement)));
    }
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].kind(), StatementKind::If);
    EXPECT_EQ(chain[0].source_ref(), at(29'999));
  });
}

TEST(DeclarationRecords, FunctionAndToolShareARecordButNotAKind) {
  // CallableDeclaration serves both functions and tools; make<DeclarationKind::Tool> is what fixes
  // the kind.
  CallableDeclaration tool{};
  tool.name = "Fetch";
  const Declaration declaration = Declaration::make<DeclarationKind::Tool>(std::move(tool));
  EXPECT_EQ(declaration.kind(), DeclarationKind::Tool);
  EXPECT_EQ(declaration.name(), "Fetch");
  EXPECT_EQ(declaration.as<DeclarationKind::Tool>().name, "Fetch");
}

TEST(DeclarationRecords, AMovedDeclarationKeepsItsRecordAndAReleaseKeepsTheKind) {
  SkillDeclaration skill{};
  skill.name = "Answer";
  std::vector<Declaration> declarations;
  declarations.push_back(Declaration::make<DeclarationKind::Skill>(std::move(skill)));
  // Reserving past the current capacity forces a reallocation; the checks below show the record
  // and its name survive the move.
  declarations.reserve(declarations.capacity() + 1);  // moves every element
  EXPECT_EQ(declarations[0].name(), "Answer");
  EXPECT_EQ(declarations[0].as<DeclarationKind::Skill>().name, "Answer");

  // After release the declaration still reports the kind it was made with.
  declarations[0].release();
  EXPECT_EQ(declarations[0].kind(), DeclarationKind::Skill);
}

}  // namespace
}  // namespace jelvi

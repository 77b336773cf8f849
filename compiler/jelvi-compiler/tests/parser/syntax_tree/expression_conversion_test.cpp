// Expression conversion and text literals, through whole sources: each expression is the value of
// a `define`.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parse/parse_source.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::diagnostics_text;
using testing_support::expression_text;
using testing_support::parse_text;
using testing_support::span_text;

std::string define_source(std::string_view expression) {
  return "module m\ndefine X as T = " + std::string(expression) + "\n";
}

// The tree text of the define's value, or the diagnostics when there is no tree.
std::string convert(std::string_view expression) {
  // Goes through the whole parser rather than an expression entry point, so each case also depends
  // on the module and define around it parsing cleanly.
  const ParseOutcome outcome = parse_text(define_source(expression));
  // Without a tree, the diagnostics become the result, so a case that fails to parse shows them in
  // the mismatch message instead of reading an empty optional.
  if (!outcome.syntax_tree) {
    std::string text = "no tree:";
    for (const std::string &diagnostic : diagnostics_text(outcome)) text += " [" + diagnostic + "]";
    return text;
  }
  // The define is the only declaration in the source, so it sits at index 0; at() throws rather
  // than reading past an empty list.
  const Declaration &declaration = outcome.syntax_tree->declarations.at(0);
  return expression_text(declaration.as<DeclarationKind::Define>().value);
}

// Reads the tree without checking that it exists, so callers must assert that syntax_tree is set
// first, as each test below does.
const Expression &define_value(const ParseOutcome &outcome) {
  return outcome.syntax_tree->declarations.at(0).as<DeclarationKind::Define>().value;
}

// One expected conversion: source is only the text after `=`, and tree is what expression_text
// prints for the converted value.
struct ExpressionCase {
  std::string_view source;
  std::string_view tree;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const ExpressionCase &test_case, std::ostream *out) {
    *out << testing_support::printable(test_case.source);
  }
};

class ExpressionKinds : public testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionKinds, ConvertsToTheTree) {
  EXPECT_EQ(convert(GetParam().source), GetParam().tree) << GetParam().source;
}

// Names starting with a capital print with a `symbol:` prefix and lower-case ones print bare.
// Numbers keep their source digits, so `1.50` is not rewritten. The type inside none(...) keeps
// its spacing and tabs exactly, while whitespace between tokens elsewhere leaves no trace. `not a
// == b` shows `not` binding tighter than `==`.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ExpressionKinds,
    testing::Values(
        ExpressionCase{"total", "total"},
        ExpressionCase{"Order", "symbol:Order"},
        ExpressionCase{"List", "symbol:List"},
        ExpressionCase{"match", "match"},
        ExpressionCase{R"("hi")", R"("hi")"},
        ExpressionCase{"42", "int:42"},
        ExpressionCase{"0", "int:0"},
        ExpressionCase{"1.50", "float:1.50"},
        ExpressionCase{"true", "true"},
        ExpressionCase{"false", "false"},
        ExpressionCase{"a.b", "(field a b)"},
        ExpressionCase{"a.b.c", "(field (field a b) c)"},
        ExpressionCase{"a.text", "(field a text)"},
        ExpressionCase{"(a).b", "(field (paren a) b)"},
        ExpressionCase{"not a", "(not a)"},
        ExpressionCase{"not\ta", "(not a)"},
        ExpressionCase{"not not a", "(not (not a))"},
        ExpressionCase{"not a.b", "(not (field a b))"},
        ExpressionCase{"not a == b", "(== (not a) b)"},
        ExpressionCase{"(a)", "(paren a)"},
        ExpressionCase{"((a))", "(paren (paren a))"},
        ExpressionCase{"[]", "(list)"},
        ExpressionCase{"[ ]", "(list)"},
        ExpressionCase{"[1, 2,3]", "(list int:1 int:2 int:3)"},
        ExpressionCase{"[ a ]", "(list a)"},
        ExpressionCase{"[x for x in xs]", "(comprehension x x xs)"},
        ExpressionCase{"[x.a for x in xs if x.b]",
                       "(comprehension (field x a) x xs (if (field x b)))"},
        ExpressionCase{"concat(a, b)", "(concat a b)"},
        ExpressionCase{"concat (a,b)", "(concat a b)"},
        ExpressionCase{R"(join(names, ", "))", R"((join names ", "))"},
        ExpressionCase{"some(a)", "(some a)"},
        ExpressionCase{"none(Int)", "(none Int)"},
        ExpressionCase{"none(List of Text)", "(none List of Text)"},
        ExpressionCase{"none(Optional  of\tText)", "(none Optional  of\tText)"},
        ExpressionCase{"text(a)", "(text a)"},
        ExpressionCase{R"(date("2024-01-31"))", R"((date "2024-01-31"))"},
        ExpressionCase{"record Point {x as 1, y as 2}", "(record Point (x int:1) (y int:2))"},
        ExpressionCase{"record Point{ x as 1 }", "(record Point (x int:1))"},
        ExpressionCase{"record Empty {}", "(record Empty)"},
        ExpressionCase{"copy p {x as 1}", "(copy p (x int:1))"},
        ExpressionCase{"copy p { x as 1, y as a.b }", "(copy p (x int:1) (y (field a b)))"}),
    [](const testing::TestParamInfo<ExpressionCase> &info) {
      // Test names go by position in the list, so inserting a case renames every later one;
      // PrintTo supplies the readable source in the output.
      return "Case" + std::to_string(info.index);
    });

class Operators : public testing::TestWithParam<ExpressionCase> {};

TEST_P(Operators, MapToBinaryOperators) {
  EXPECT_EQ(convert(GetParam().source), GetParam().tree) << GetParam().source;
}

// The grouping cases show that `a - b - c` groups to the left, `*` binds tighter than `+`, `and`
// binds tighter than `or`, and both arithmetic sides bind tighter than `<`.
INSTANTIATE_TEST_SUITE_P(
    EveryOperator, Operators,
    testing::Values(ExpressionCase{"a + b", "(+ a b)"}, ExpressionCase{"a+b", "(+ a b)"},
                    ExpressionCase{"a\t+  b", "(+ a b)"}, ExpressionCase{"a - b", "(- a b)"},
                    ExpressionCase{"a * b", "(* a b)"}, ExpressionCase{"a / b", "(/ a b)"},
                    ExpressionCase{"a // b", "(// a b)"}, ExpressionCase{"a  //  b", "(// a b)"},
                    ExpressionCase{"a % b", "(% a b)"}, ExpressionCase{"a ++ b", "(++ a b)"},
                    ExpressionCase{"a == b", "(== a b)"}, ExpressionCase{"a != b", "(!= a b)"},
                    ExpressionCase{"a < b", "(< a b)"}, ExpressionCase{"a > b", "(> a b)"},
                    ExpressionCase{"a <= b", "(<= a b)"}, ExpressionCase{"a >= b", "(>= a b)"},
                    ExpressionCase{"a and b", "(and a b)"}, ExpressionCase{"a\tand\tb", "(and a b)"},
                    ExpressionCase{"a or b", "(or a b)"},
                    // Grouping comes from the shape of the tree.
                    ExpressionCase{"a + b * c", "(+ a (* b c))"},
                    ExpressionCase{"(a + b) * c", "(* (paren (+ a b)) c)"},
                    ExpressionCase{"a - b - c", "(- (- a b) c)"},
                    ExpressionCase{"a or b and c", "(or a (and b c))"},
                    ExpressionCase{"a and b or c", "(or (and a b) c)"},
                    ExpressionCase{"a + 1 < b * 2", "(< (+ a int:1) (* b int:2))"}),
    [](const testing::TestParamInfo<ExpressionCase> &info) {
      return "Case" + std::to_string(info.index);
    });

class TextLiterals : public testing::TestWithParam<ExpressionCase> {};

// The expected texts show that decoded control characters are printed back by expression_text as
// `\xHH` escapes, while decoded Unicode escapes appear as their UTF-8 bytes.
TEST_P(TextLiterals, DecodeAsJsonStrings) {
  EXPECT_EQ(convert(GetParam().source), GetParam().tree) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Decoding, TextLiterals,
    testing::Values(ExpressionCase{R"("caf\u00e9")", "\"caf\xC3\xA9\""},
                    ExpressionCase{R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
                    ExpressionCase{R"("a\"b\\c\/d")", R"("a\"b\\c/d")"},
                    ExpressionCase{R"("\n\t\r\b\f")", R"("\x0a\x09\x0d\x08\x0c")"},
                    ExpressionCase{"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
                    ExpressionCase{R"("")", R"("")"}),
    [](const testing::TestParamInfo<ExpressionCase> &info) {
      return "Case" + std::to_string(info.index);
    });

// Bound by reference to the shared message, so these expectations and the helpers' stay identical.
const std::string &kTextMessage = testing_support::kInvalidTextMessage;
// Interpolated text reports this message instead of the shared one, with a span on the offending
// part rather than on the whole literal.
constexpr std::string_view kInterpolatedMessage =
    "interpolated Text requires valid JSON escapes and no raw control characters";

// The diagnostics are full texts as diagnostics_text renders them, compared as an ordered list, so
// both the count and the order of reports are checked.
struct FailureCase {
  std::string_view source;
  std::vector<std::string> diagnostics;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const FailureCase &test_case, std::ostream *out) {
    *out << testing_support::printable(test_case.source);
  }
};

class ExpressionFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ExpressionFailures, ReportExactly) {
  // For interpolated text the span is one text part. In `f"ok{x}\q"`, `f` is at 16, the quote at
  // 17, `ok` at 18-20 and `{x}` at 20-23, so the failing `\q` spans 23-25. In `f"a<tab>b"` the
  // three bytes between the quotes span 18-21.
  const ParseOutcome outcome = parse_text(define_source(GetParam().source));
  // A failing case must leave no tree at all; partial output is not accepted.
  EXPECT_FALSE(outcome.syntax_tree.has_value());
  // Worked example: `"\x"` is 4 bytes, so it spans 16-20. In the record case, the 15 bytes of
  // `record P {a as ` put the first literal at 31-35, and the 7 bytes of `, b as ` put the second
  // at 42. In `copy p {a as ` there are 13 bytes, giving 29.
  EXPECT_EQ(diagnostics_text(outcome), GetParam().diagnostics) << GetParam().source;
}

// The define's value starts at column 16 of line 1.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExpressionFailures,
    testing::Values(
        FailureCase{R"("\x")", {"1 1:16-1:20 " + kTextMessage}},
        FailureCase{R"("\ud800")", {"1 1:16-1:24 " + kTextMessage}},
        FailureCase{R"("\ud800\u0041")", {"1 1:16-1:30 " + kTextMessage}},
        FailureCase{R"("\udc00")", {"1 1:16-1:24 " + kTextMessage}},
        FailureCase{"\"a\tb\"", {"1 1:16-1:21 " + kTextMessage}},
        FailureCase{"\"a\x01\"", {"1 1:16-1:20 " + kTextMessage}},
        // A record construction keeps going with its other fields: one diagnostic per field.
        FailureCase{R"(record P {a as "\x", b as "\q"})",
                    {"1 1:31-1:35 " + kTextMessage,
                     "1 1:42-1:46 " + kTextMessage}},
        // A copy and a list stop at their first failure.
        FailureCase{R"(copy p {a as "\x", b as "\q"})", {"1 1:29-1:33 " + kTextMessage}},
        FailureCase{R"(["\x", "\q"])", {"1 1:17-1:21 " + kTextMessage}},
        // A binary expression stops at its failed left side.
        FailureCase{R"("\x" ++ "\q")", {"1 1:16-1:20 " + kTextMessage}},
        FailureCase{R"(a ++ "\q")", {"1 1:21-1:25 " + kTextMessage}},
        FailureCase{"f\"a\tb\"", {"1 1:18-1:21 " + std::string(kInterpolatedMessage)}},
        FailureCase{R"(f"ok{x}\q")", {"1 1:23-1:25 " + std::string(kInterpolatedMessage)}}),
    [](const testing::TestParamInfo<FailureCase> &info) {
      return "Case" + std::to_string(info.index);
    });

// An empty interpolated literal yields a plain empty text whose span covers all three bytes of
// `f""`, columns 16 to 19.
TEST(InterpolatedText, EmptyStringIsAnEmptyTextWithTheWholeSpan) {
  const ParseOutcome outcome = parse_text(define_source(R"(f"")"));
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const Expression &value = define_value(outcome);
  EXPECT_EQ(expression_text(value), R"("")");
  EXPECT_EQ(span_text(value.source_ref), "1:16-1:19");
}

TEST(InterpolatedText, FoldsPartsLeftToRightWithTheirOwnSpans) {
  // Columns: f" at 16, "Hi " 18-21, {name} 21-27, "!" 27-28.
  const ParseOutcome outcome = parse_text(define_source(R"(f"Hi {name}!")"));
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const Expression &outer = define_value(outcome);
  // The fold starts from an empty text, and each part is appended with `++`, so the tree leans
  // left with one level per part.
  EXPECT_EQ(expression_text(outer), R"((++ (++ (++ "" "Hi ") name) "!"))");
  // Each `++` node takes the span of the part it appends, so the outermost node carries the span
  // of the last part `!`, 27-28.
  EXPECT_EQ(span_text(outer.source_ref), "1:27-1:28");
  const Expression &middle = *outer.as<BinaryExpression>().left;
  EXPECT_EQ(span_text(middle.source_ref), "1:21-1:27");
  // A placeholder's `++` spans its braces, 21-27, while the expression inside spans only `name`,
  // 22-26.
  EXPECT_EQ(span_text(middle.as<BinaryExpression>().right->source_ref), "1:22-1:26");
  const Expression &inner = *middle.as<BinaryExpression>().left;
  EXPECT_EQ(span_text(inner.source_ref), "1:18-1:21");
  const Expression &empty = *inner.as<BinaryExpression>().left;
  // The seed empty text spans the whole literal, from `f` at 16 to past the closing quote at 29.
  EXPECT_EQ(span_text(empty.source_ref), "1:16-1:29");
}

TEST(InterpolatedText, DoubledBracesAndEscapes) {
  // `{{` and `}}` become literal braces, so no placeholder is made and only one text part is
  // folded.
  EXPECT_EQ(convert(R"(f"{{name}}")"), R"((++ "" "{name}"))");
  EXPECT_EQ(convert(R"(f"a\n{x}")"), R"((++ (++ "" "a\x0a") x))");
  // A `#` inside the literal is text, not the start of a comment.
  EXPECT_EQ(convert(R"(f"x # y {x}")"), R"((++ (++ "" "x # y ") x))");
  // A placeholder may hold another interpolated literal, which folds on its own, starting from its
  // own empty text.
  EXPECT_EQ(convert(R"(f"{f"{x}"}")"), R"((++ "" (++ "" x)))");
}

TEST(ExpressionSpans, CoverTheirNodes) {
  const ParseOutcome outcome = parse_text(define_source("a.b + 1"));
  ASSERT_TRUE(outcome.syntax_tree);
  const Expression &sum = define_value(outcome);
  // The sum spans from `a` to the end of `1`, seven bytes.
  EXPECT_EQ(span_text(sum.source_ref), "1:16-1:23");
  const Expression &access = *sum.as<BinaryExpression>().left;
  EXPECT_EQ(span_text(access.source_ref), "1:16-1:19");
  // The field name has its own span, the single byte after the dot.
  EXPECT_EQ(span_text(access.as<FieldAccessExpression>().field.source_ref), "1:18-1:19");
  EXPECT_EQ(access.source_ref.source_id, "m.jv");
  // Byte offsets count from the start of the source: the 9 bytes of "module m\n" plus column 16
  // give 25, and `a.b` is 3 bytes long.
  EXPECT_EQ(access.source_ref.start_byte(), 25u);
  EXPECT_EQ(access.source_ref.end_byte(), 28u);
}

TEST(ExpressionSpans, OptionalNoneTypeHasItsOwnSpan) {
  const ParseOutcome outcome = parse_text(define_source("none(List of Text)"));
  ASSERT_TRUE(outcome.syntax_tree);
  const Expression &none = define_value(outcome);
  EXPECT_EQ(span_text(none.source_ref), "1:16-1:34");
  // The type's span leaves out the parentheses: `none(` takes 5 bytes, so the type starts at 21,
  // and `List of Text` is 12 bytes, ending at 33.
  EXPECT_EQ(span_text(none.as<OptionalNoneExpression>().type.source_ref), "1:21-1:33");
}

TEST(ExpressionSpans, RecordFieldsSpanTheirEntries) {
  const ParseOutcome outcome = parse_text(define_source("record P {x as 1}"));
  ASSERT_TRUE(outcome.syntax_tree);
  const auto &record = define_value(outcome).as<RecordExpression>();
  // A field entry spans `x as 1` only: the 10 bytes of `record P {` put it at 26, and its 6 bytes
  // end at 32.
  EXPECT_EQ(span_text(record.fields.at(0).source_ref), "1:26-1:32");
}

TEST(ExpressionSpans, ColumnsCountBytes) {
  // "é" takes two bytes, so the name after it starts one column further than its character count.
  const ParseOutcome outcome = parse_text(define_source("[\"\xC3\xA9\", b]"));
  ASSERT_TRUE(outcome.syntax_tree);
  const auto &list = define_value(outcome).as<ListExpression>();
  // Traced: `[` is at 16, the quote at 17, the two bytes at 18-19, the quote at 20, the comma at
  // 21 and the blank at 22, so `b` sits at 23.
  EXPECT_EQ(span_text(list.elements.at(1).source_ref), "1:23-1:24");
}

}  // namespace
}  // namespace jelvi

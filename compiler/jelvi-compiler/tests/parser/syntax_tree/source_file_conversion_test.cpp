// The shape of a module: one module declaration, imports, one `limits run` block, declarations.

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
using testing_support::expected_diagnostics_text;
using testing_support::kInvalidTextMessage;
using testing_support::ExpectedDiagnostic;
using testing_support::parse_text;
using testing_support::source_file_text;
using testing_support::span_of;
using testing_support::span_text;

// These message texts are compared exactly against the diagnostics the cases below expect.
constexpr std::string_view kAfterModule = "imports must appear after the module declaration";
constexpr std::string_view kBeforeDeclarations = "imports must appear before local declarations";
constexpr std::string_view kLimitsPlace =
    "a single limits run block must follow imports and precede declarations";
constexpr std::string_view kNoModule = "Jelvi source requires a module declaration";

// name is the test name, diagnostics are the expected reports in order, and tree is compared only
// when diagnostics is empty.
struct SourceFileCase {
  std::string_view name;
  std::string_view source;
  std::vector<ExpectedDiagnostic> diagnostics;
  // Left empty for cases that expect diagnostics, since those must produce no tree.
  std::string_view tree = {};  // for a clean source

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const SourceFileCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class SourceFiles : public testing::TestWithParam<SourceFileCase> {};

TEST_P(SourceFiles, ConvertOrReportExactly) {
  const SourceFileCase &test_case = GetParam();
  const ParseOutcome outcome = parse_text(test_case.source);
  // expected_diagnostics_text turns each expected entry into the same text form using the source,
  // so entries can name a snippet instead of columns.
  EXPECT_EQ(diagnostics_text(outcome),
            expected_diagnostics_text(test_case.source, test_case.diagnostics));
  // Any diagnostic at all must leave the outcome without a tree, and a clean source must produce
  // one.
  if (test_case.diagnostics.empty()) {
    ASSERT_TRUE(outcome.syntax_tree);
    EXPECT_EQ(source_file_text(*outcome.syntax_tree), test_case.tree);
  } else {
    EXPECT_FALSE(outcome.syntax_tree.has_value());
  }
}

// The module declaration is accepted after declarations and is still printed first. An import that
// is both before the module and after a declaration gets both order messages, after-module first.
// A declaration that failed to convert still counts as a declaration for import order. A misplaced
// limits block is reported over its whole text, including its clause lines and final line break.
INSTANTIATE_TEST_SUITE_P(
    OrderRules, SourceFiles,
    testing::Values(
        SourceFileCase{"OnlyAModule", "module billing.invoices\n", {}, "(module billing.invoices)"},
        SourceFileCase{"NoFinalLineEnd", "module a", {}, "(module a)"},
        SourceFileCase{"LeadingBlankAndCommentLines", "\n\n# header\nmodule a\n", {}, "(module a)"},
        SourceFileCase{
            "WholeModuleInOrder",
            "module app\nimport type Order from billing.orders\nimport tool Fetch from net\n"
            "limits run\n    max_steps as 10\n    timeout_ms as 500\ndefine A as Int = 1\n"
            "memory Notes\nenum Color\n    red\n",
            {},
            "(module app) (import type Order billing.orders) (import tool Fetch net) "
            "(limits (max_steps int:10) (timeout_ms int:500)) (Define A Int int:1) (Memory Notes) "
            "(Type Color variant:red)"},
        SourceFileCase{"ModuleAfterDeclarations", "define A as Int = 1\nmodule a\n", {},
                       "(module a) (Define A Int int:1)"},
        SourceFileCase{"SecondModule",
                       "module a\nmodule b\n",
                       {{3, "module b", "Jelvi accepts a single module declaration"}}},
        SourceFileCase{"ImportBeforeModule",
                       "import type T from x\nmodule a\n",
                       {{9, "import type T from x", std::string(kAfterModule)}}},
        SourceFileCase{"ImportAfterDeclaration",
                       "module a\ndefine A as Int = 1\nimport type T from x\n",
                       {{9, "import type T from x", std::string(kBeforeDeclarations)}}},
        SourceFileCase{"ImportAfterFailedDeclaration",
                       "module a\ndefine A as Text = \"\\x\"\nimport type T from x\n",
                       {{1, "\"\\x\"", kInvalidTextMessage},
                        {9, "import type T from x", std::string(kBeforeDeclarations)}}},
        SourceFileCase{"ImportAfterLimits",
                       "module a\nlimits run\n    max_steps as 1\nimport type T from x\n",
                       {{9, "import type T from x", std::string(kBeforeDeclarations)}}},
        SourceFileCase{"ImportBeforeModuleAndAfterDeclaration",
                       "define A as Int = 1\nimport type T from x\nmodule a\n",
                       {{9, "import type T from x", std::string(kAfterModule)},
                        {9, "import type T from x", std::string(kBeforeDeclarations)}}},
        SourceFileCase{"LimitsBeforeModule",
                       "limits run\n    max_steps as 1\nmodule a\n",
                       {{10, "limits run\n    max_steps as 1\n", std::string(kLimitsPlace)}}},
        SourceFileCase{"LimitsAfterDeclaration",
                       "module a\nmemory M\nlimits run\n    max_steps as 1\n",
                       {{10, "limits run\n    max_steps as 1\n", std::string(kLimitsPlace)}}},
        SourceFileCase{"SecondLimits",
                       "module a\nlimits run\n    max_steps as 1\nlimits run\n    timeout_ms as 2\n",
                       {{10, "limits run\n    timeout_ms as 2\n", std::string(kLimitsPlace)}}},
        // A broken run limit ends the conversion: later declarations and the module check are
        // not reached.
        SourceFileCase{"BrokenRunLimitStopsEverything",
                       "define A as Text = \"\\q\"\nlimits run\n    max_steps as \"\\x\"\n"
                       "define B as Text = \"\\y\"\n",
                       {{1, "\"\\q\"", kInvalidTextMessage},
                        {10, "limits run\n    max_steps as \"\\x\"\n", std::string(kLimitsPlace)},
                        {1, "\"\\x\"", kInvalidTextMessage}}},
        SourceFileCase{"TabAtTopLevel",
                       "module a\n\tmemory M\n",
                       {{13, "\tmemory M", "unsupported top-level CST node `indent_error`"}}}),
    [](const testing::TestParamInfo<SourceFileCase> &info) { return std::string(info.param.name); });

// With no text at all, the missing module is the only report. It points at an empty span at byte
// 0, printed as 0:0-0:0, so lines and columns here start at zero.
TEST(SourceFile, EmptyTextReportsOnlyTheMissingModuleAtByteZero) {
  const ParseOutcome outcome = parse_text("");
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  const ParseDiagnostic &diagnostic = outcome.diagnostics[0];
  EXPECT_EQ(diagnostic.code, ParseDiagnosticCode::MissingModuleDeclaration);
  EXPECT_EQ(diagnostic.message, kNoModule);
  ASSERT_TRUE(diagnostic.source_ref);
  EXPECT_EQ(diagnostic.source_ref->start_byte(), 0u);
  EXPECT_EQ(diagnostic.source_ref->end_byte(), 0u);
  EXPECT_EQ(span_text(*diagnostic.source_ref), "0:0-0:0");
  EXPECT_EQ(diagnostic.source_ref->source_id, "m.jv");
  EXPECT_FALSE(outcome.syntax_tree.has_value());
}

// Comment lines and blank lines add nothing, so this reports exactly as the empty source does.
TEST(SourceFile, CommentsOnlyReportOnlyTheMissingModule) {
  const ParseOutcome outcome = parse_text("# one\n\n# two\n");
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::MissingModuleDeclaration);
  EXPECT_EQ(outcome.diagnostics[0].message, kNoModule);
}

TEST(SourceFile, EmptyLimitsBlockCannotParse) {
  // The grammar needs one clause in a block, so "limits run requires at least one limit" cannot
  // be reached from source text; the block alone is a syntax error.
  const ParseOutcome outcome = parse_text("module a\nlimits run\n");
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  // Only the code is checked; the syntax error's message and span are not.
  EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
}

TEST(SourceFile, ModuleImportAndLimitSpans) {
  const std::string source =
      "module app\nimport skill Plan from ops.planning\nlimits run\n    max_steps as 10\n";
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const SourceFileAst &tree = *outcome.syntax_tree;
  // The module span ends before the line break, since span_of finds only the quoted text in the
  // source.
  EXPECT_EQ(span_text(tree.module.source_ref), span_of(source, "module app"));
  ASSERT_EQ(tree.imports.size(), 1u);
  // Import parts are kept as separate strings: the kind word, the imported name and the dotted
  // module path.
  EXPECT_EQ(tree.imports[0].kind, "skill");
  EXPECT_EQ(tree.imports[0].name, "Plan");
  EXPECT_EQ(tree.imports[0].from_module, "ops.planning");
  EXPECT_EQ(span_text(tree.imports[0].source_ref), span_of(source, "import skill Plan from ops.planning"));
  ASSERT_EQ(tree.run_limits.size(), 1u);
  // A run limit spans its clause alone, not the `limits run` line above it.
  EXPECT_EQ(span_text(tree.run_limits[0].source_ref), span_of(source, "max_steps as 10"));
}

}  // namespace
}  // namespace jelvi

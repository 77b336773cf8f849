// Declarations and their clauses: which clause each declaration accepts, which replace and which
// add, the responsibility and approval rules, and the records they become.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/parse/parse_source.h"
#include "syntax_tree_text.h"

namespace jelvi {
namespace {

using testing_support::declaration_text;
using testing_support::diagnostics_text;
using testing_support::expect_rejected;
using testing_support::kInvalidTextMessage;
using testing_support::ExpectedDiagnostic;
using testing_support::parse_text;
using testing_support::span_of;
using testing_support::span_text;

// "module m" and the declaration.
std::string module_with(std::string_view declaration) {
  // The trailing newline ends the declaration's last line. For example, "memory Notes" becomes
  // "module m\nmemory Notes\n".
  return "module m\n" + std::string(declaration) + "\n";
}

// ---- The clause table: one case per declaration kind and clause kind ------------------------

enum class DeclarationUnderTest { Function, Tool, Skill, Agent, Strategy, Trigger };

// A clause as written in a declaration, paired with the fragment it must produce in the
// declaration's rendered text.
struct Clause {
  std::string_view name;
  std::string_view source;  // indented by four spaces in the declaration; nested lines by eight
  std::string_view tree;    // what the declaration's text shows for it
};

constexpr Clause kTakes{"takes", "takes a as Int", "(takes (a Int))"};
constexpr Clause kGives{"gives", "gives Int", "(gives Int)"};
constexpr Clause kDescription{"description", "description \"d\"", "(description \"d\")"};
// The nested line already carries its full eight spaces, because indented() only prefixes the
// first line. So "    do\n        give" is what the declaration receives.
constexpr Clause kDoBlock{"do_block", "do\n        give", "(do (give))"};
constexpr Clause kRequires{"requires", "requires net", "(requires net)"};
constexpr Clause kSecrets{"secrets", "secrets KEY", "(secrets KEY)"};
// The access mode is rendered joined to the memory name with a colon, as in Notes:read.
constexpr Clause kToolMemory{"tool_memory_access", "uses memory Notes read",
                             "(uses_memory Notes:read)"};
constexpr Clause kApproval{"human_approval", "human.approve", "(approve)"};
constexpr Clause kUses{"uses", "uses Web", "(uses Web)"};
constexpr Clause kMemoryScope{"memory_scope", "memory Notes read", "(memory Notes:read)"};
// A clause with a nested action. The rendered form keeps the failure kind and then the nested
// step.
constexpr Clause kOnFailure{"on_failure", "on failure provider\n        stop",
                            "(on_failure provider (stop))"};
constexpr Clause kResponsibility{"responsibility", "responsibility \"r\"",
                                 "(responsibility \"r\")"};
constexpr Clause kCallableBy{"callable_by", "callable_by agent Boss", "(callable_by agent:Boss)"};
constexpr Clause kTriggerOn{"trigger_on", "on schedule \"daily\"", "(on schedule \"daily\")"};
constexpr Clause kTriggerRuns{"trigger_runs", "runs strategy S", "(runs strategy S)"};
constexpr Clause kTriggerArgument{"call_argument", "with a as 1", "(with a int:1)"};
// The limit's value renders as a typed literal, int:1, like other integer literals in these texts.
constexpr Clause kTriggerLimits{"trigger_limits", "limits\n        max_runs as 1",
                                "(limits (max_runs int:1))"};

// Every clause is tried against every declaration kind. A clause left out of this list is never
// checked for acceptance or for rejection anywhere.
constexpr Clause kAllClauses[] = {kTakes,       kGives,       kDescription,    kDoBlock,
                                  kRequires,    kSecrets,     kToolMemory,     kApproval,
                                  kUses,        kMemoryScope, kOnFailure,      kResponsibility,
                                  kCallableBy,  kTriggerOn,   kTriggerRuns,    kTriggerArgument,
                                  kTriggerLimits};

// One declaration kind's expected grammar: its header line, the clause names it must accept (every
// other clause of kAllClauses must be refused) and the clauses it needs beside the one under test.
struct DeclarationShape {
  DeclarationUnderTest kind;
  std::string_view header;
  std::vector<std::string_view> accepted;  // clause names the declaration takes
  // Clauses the declaration needs to convert cleanly, unless the clause under test is one of them.
  std::vector<Clause> required;
};

// Function, skill and strategy need a do block and the agent needs a responsibility, matching the
// failure cases below. Tool and trigger need nothing, so a lone clause is enough for them.
const DeclarationShape kShapes[] = {
    {DeclarationUnderTest::Function, "function F", {"takes", "gives", "description", "do_block"},
     {kDoBlock}},
    {DeclarationUnderTest::Tool,
     "tool T",
     {"takes", "gives", "description", "requires", "secrets", "tool_memory_access",
      "human_approval"},
     {}},
    {DeclarationUnderTest::Skill,
     "skill S",
     {"takes", "gives", "description", "uses", "memory_scope", "do_block", "on_failure"},
     {kDoBlock}},
    {DeclarationUnderTest::Agent,
     "agent A",
     {"takes", "gives", "description", "responsibility", "uses", "memory_scope", "callable_by"},
     {kResponsibility}},
    {DeclarationUnderTest::Strategy,
     "strategy G",
     {"takes", "gives", "description", "uses", "memory_scope", "do_block"},
     {kDoBlock}},
    {DeclarationUnderTest::Trigger,
     "trigger R",
     {"trigger_on", "trigger_runs", "call_argument", "trigger_limits"},
     {}},
};

// Only the first line gets four spaces. Nested lines must carry their own eight.
std::string indented(std::string_view clause) { return "    " + std::string(clause); }

// Six shapes times seventeen clauses gives 102 parses. Each is either a clean conversion showing
// the clause, or a single syntax error.
TEST(ClauseTable, EveryDeclarationAcceptsExactlyItsClauses) {
  for (const DeclarationShape &shape : kShapes) {
    for (const Clause &clause : kAllClauses) {
      std::string declaration(shape.header);
      // The required clause is skipped when it is the clause under test, so it is written once. A
      // function tested with do_block gets one do block, not two.
      for (const Clause &required : shape.required) {
        if (required.name != clause.name) declaration += "\n" + indented(required.source);
      }
      declaration += "\n" + indented(clause.source);
      const ParseOutcome outcome = parse_text(module_with(declaration));
      // Acceptance is decided by name alone, so a name in the accepted list must match a Clause's
      // name exactly.
      const bool accepted = std::find(shape.accepted.begin(), shape.accepted.end(), clause.name) !=
                            shape.accepted.end();
      // Failure messages then name the header and clause pair, since one test covers all 102
      // combinations.
      SCOPED_TRACE(std::string(shape.header) + " with " + std::string(clause.name));
      if (accepted) {
        ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
        // A substring match is used because the rendered text also holds the required clauses and
        // the declaration's name around the fragment under test.
        const std::string text = declaration_text(outcome.syntax_tree->declarations.at(0));
        EXPECT_NE(text.find(clause.tree), std::string::npos) << text;
      } else {
        // The grammar has no place for the clause there.
        ASSERT_EQ(outcome.diagnostics.size(), 1u) << testing::PrintToString(diagnostics_text(outcome));
        EXPECT_EQ(outcome.diagnostics[0].code, ParseDiagnosticCode::SyntaxError);
      }
    }
  }
}

// ---- Whole declarations -----------------------------------------------------------------------

struct DeclarationCase {
  std::string_view name;
  std::string_view declaration;
  // The whole rendered text of the one declaration, compared exactly.
  std::string_view tree;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const DeclarationCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class Declarations : public testing::TestWithParam<DeclarationCase> {};

TEST_P(Declarations, ConvertToTheRecord) {
  const ParseOutcome outcome = parse_text(module_with(GetParam().declaration));
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  // Each case writes exactly one declaration after the module line, so exactly one record must
  // come out.
  ASSERT_EQ(outcome.syntax_tree->declarations.size(), 1u);
  EXPECT_EQ(declaration_text(outcome.syntax_tree->declarations[0]), GetParam().tree);
}

// These expected texts pin down several rules. Takes, requires, secrets, uses, callable_by, with
// and limits entries add up in order. A second description, gives, do, on failure or trigger on
// replaces the first. Descriptions and responsibilities are trimmed, and a blank description
// vanishes. Field constraints stay as written strings. A type's spacing is kept, as in "List   of
// Text".
INSTANTIATE_TEST_SUITE_P(
    Records, Declarations,
    testing::Values(
        DeclarationCase{"Define", "define Max as Int = 10", "(Define Max Int int:10)"},
        DeclarationCase{"DefineListType", "define Names as List of Text = [\"a\"]",
                        "(Define Names List of Text (list \"a\"))"},
        DeclarationCase{"Memory", "memory Notes", "(Memory Notes)"},
        DeclarationCase{"RecordType", "type Point\n    x is Int\n    y are Int",
                        "(Type Point (field x Int) (field y Int))"},
        DeclarationCase{"Enum", "enum Color\n    red\n    blue",
                        "(Type Color variant:red variant:blue)"},
        DeclarationCase{"FieldConstraintsAsWritten",
                        "type T\n    amount is Float min 0 max 9.5\n    code is Text format "
                        "\"digits\" length 5\n    name is Text length 1..64\n    tags are List   "
                        "of Text default []",
                        "(Type T (field amount Float (min \"0\") (max \"9.5\")) (field code Text "
                        "(format \"digits\") (length \"5\")) (field name Text (length \"1\" \"64\")) "
                        "(field tags List   of Text (default (list))))"},
        DeclarationCase{"FormatKeepsBlanks", "type T\n    code is Text format \" a \"",
                        "(Type T (field code Text (format \" a \")))"},
        DeclarationCase{"FunctionParametersAccumulate",
                        "function F\n    takes a as Int, b as Text\n    takes c as Float\n    gives "
                        "Int\n    description \"  adds things \\n\"\n    do\n        give a",
                        "(Function F (takes (a Int) (b Text) (c Float)) (gives Int) (description "
                        "\"adds things\") (do (give a)))"},
        DeclarationCase{"BlankDescriptionIsAbsent", "function F\n    description \"   \"\n    do\n        give",
                        "(Function F (do (give)))"},
        DeclarationCase{"SecondDescriptionReplaces",
                        "function F\n    description \"one\"\n    description \"two\"\n    do\n        give",
                        "(Function F (description \"two\") (do (give)))"},
        DeclarationCase{"SecondGivesReplaces",
                        "function F\n    gives Int\n    gives Text\n    do\n        give",
                        "(Function F (gives Text) (do (give)))"},
        DeclarationCase{"Tool",
                        "tool T\n    takes a as Int\n    requires network, memory_read\n    requires "
                        "clock\n    secrets API_KEY,TOKEN\n    uses memory Notes read\n    "
                        "human.approve\n        with context as a",
                        "(Tool T (takes (a Int)) (requires network memory_read clock) (secrets "
                        "API_KEY TOKEN) (uses_memory Notes:read) (approve (with context a)))"},
        DeclarationCase{"ToolWithoutDoBlock", "tool T\n    gives Int", "(Tool T (gives Int))"},
        DeclarationCase{"Skill",
                        "skill S\n    uses Web\n    uses Web\n    memory Notes write\n    on "
                        "failure provider\n        fallback Other\n        stop\n    do\n        stop",
                        "(Skill S (uses Web Web) (memory Notes:write) (on_failure provider "
                        "(fallback Other) (stop)) (do (stop)))"},
        DeclarationCase{"SkillSecondDoBlockReplaces",
                        "skill S\n    do\n        stop\n    do\n        give",
                        "(Skill S (do (give)))"},
        DeclarationCase{"SkillSecondOnFailureReplaces",
                        "skill S\n    on failure provider\n        stop\n    on failure business\n"
                        "        fallback B\n    do\n        stop",
                        "(Skill S (on_failure business (fallback B)) (do (stop)))"},
        DeclarationCase{"Agent",
                        "agent A\n    responsibility \"  plans work  \"\n    uses Planner\n    "
                        "callable_by agent ops.Planner\n    callable_by strategy Main\n    memory "
                        "Notes read",
                        "(Agent A (responsibility \"plans work\") (uses Planner) (callable_by "
                        "agent:ops.Planner strategy:Main) (memory Notes:read))"},
        DeclarationCase{"Strategy",
                        "strategy G\n    takes o as Order\n    gives Receipt\n    uses Pay\n    "
                        "memory Notes read\n    do\n        stop",
                        "(Strategy G (takes (o Order)) (gives Receipt) (uses Pay) (memory "
                        "Notes:read) (do (stop)))"},
        DeclarationCase{"Trigger",
                        "trigger R\n    on request post \"/orders\"\n    runs strategy Main\n    "
                        "with order as payload\n    with order as other\n    limits\n        "
                        "max_runs_per_day as 10\n        max_runs_per_day as 5",
                        "(Trigger R (on request detail:post \"/orders\") (runs strategy Main) "
                        "(with order payload) (with order other) (limits (max_runs_per_day int:10) "
                        "(max_runs_per_day int:5)))"},
        DeclarationCase{"TriggerSecondOnReplaces",
                        "trigger R\n    on schedule \"daily\"\n    on schedule \"hourly\"",
                        "(Trigger R (on schedule \"hourly\"))"},
        DeclarationCase{"TriggerWithoutClausesOfItsOwn", "trigger R\n    with a as 1",
                        "(Trigger R (with a int:1))"}),
    [](const testing::TestParamInfo<DeclarationCase> &info) { return std::string(info.param.name); });

// ---- Diagnostics ------------------------------------------------------------------------------

struct DeclarationFailureCase {
  std::string_view name;
  std::string_view declaration;
  // Every diagnostic the declaration must produce, in order. A case with two or three entries
  // expects exactly that many, no fewer.
  std::vector<ExpectedDiagnostic> diagnostics;

  // Tests are listed by this text rather than by the bytes of the case.
  friend void PrintTo(const DeclarationFailureCase &test_case, std::ostream *out) { *out << test_case.name; }
};

class DeclarationFailures : public testing::TestWithParam<DeclarationFailureCase> {};

// The whole module text is checked, so the module line itself must add no diagnostic.
TEST_P(DeclarationFailures, ReportExactly) {
  expect_rejected(module_with(GetParam().declaration), GetParam().diagnostics);
}

// Missing do blocks and missing responsibilities are reported over the whole declaration. The last
// two of three responsibilities each get their own diagnostic, while the first is kept. Each
// undecodable string is reported on its own literal, so two bad literals give two diagnostics and
// field c gives none. A misindented clause is named by the converter of its own kind: callable,
// skill, agent, strategy, trigger or failure.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeclarationFailures,
    testing::Values(
        DeclarationFailureCase{"FunctionWithoutDoBlock",
                               "function Add\n    gives Int",
                               {{5, "function Add\n    gives Int\n",
                                 "function `Add` requires an explicit `do` block in executable Jelvi"}}},
        DeclarationFailureCase{"SkillWithoutDoBlock",
                               "skill Pay\n    uses Web",
                               {{5, "skill Pay\n    uses Web\n",
                                 "skill `Pay` requires an explicit `do` block in executable Jelvi"}}},
        DeclarationFailureCase{"StrategyWithoutDoBlock",
                               "strategy Main\n    uses Web",
                               {{5, "strategy Main\n    uses Web\n",
                                 "strategy `Main` requires an explicit `do` block in executable "
                                 "Jelvi"}}},
        DeclarationFailureCase{"AgentWithoutResponsibility",
                               "agent Helper\n    uses Web",
                               {{6, "agent Helper\n    uses Web\n",
                                 "agent `Helper` must declare a non-empty responsibility"}}},
        DeclarationFailureCase{"BlankResponsibility",
                               "agent Helper\n    responsibility \"   \"",
                               {{8, "responsibility \"   \"",
                                 "agent `Helper` responsibility must not be empty"}}},
        DeclarationFailureCase{"ResponsibilityThatDoesNotDecode",
                               "agent Helper\n    responsibility \"\\x\"",
                               {{1, "\"\\x\"", kInvalidTextMessage}}},
        DeclarationFailureCase{"ThreeResponsibilities",
                               "agent Helper\n    responsibility \"a\"\n    responsibility \"b\"\n    "
                               "responsibility \"c\"",
                               {{7, "responsibility \"b\"",
                                 "agent `Helper` must declare responsibility exactly once"},
                                {7, "responsibility \"c\"",
                                 "agent `Helper` must declare responsibility exactly once"}}},
        DeclarationFailureCase{"SecondApprovalRequirement",
                               "tool Pay\n    human.approve\n    human.review",
                               {{13, "human.review", "a tool has one human.approve requirement"}}},
        DeclarationFailureCase{"DescriptionThatDoesNotDecode",
                               "tool Pay\n    description \"\\x\"",
                               {{1, "\"\\x\"", kInvalidTextMessage}}},
        DeclarationFailureCase{"FieldFormatThatDoesNotDecode",
                               "type T\n    a is Text format \"\\x\"\n    b is Int default \"\\q\"\n    c is Int",
                               {{1, "\"\\x\"", kInvalidTextMessage},
                                {1, "\"\\q\"", kInvalidTextMessage}}},
        DeclarationFailureCase{"BadlyIndentedFunctionClause",
                               "function F\n    gives Int\n      takes a as Int\n    do\n        give",
                               {{13, "takes a as Int", "unsupported callable CST node `indent_error`"}}},
        DeclarationFailureCase{"BadlyIndentedToolClause",
                               "tool T\n    gives Int\n  takes a as Int",
                               {{13, "takes a as Int", "unsupported callable CST node `indent_error`"}}},
        DeclarationFailureCase{"BadlyIndentedSkillClause",
                               "skill S\n    uses Web\n      uses Web\n    do\n        stop",
                               {{13, "uses Web", "unsupported skill CST node `indent_error`", 1}}},
        DeclarationFailureCase{"BadlyIndentedAgentClause",
                               "agent A\n    responsibility \"r\"\n      uses Web",
                               {{13, "uses Web", "unsupported agent CST node `indent_error`"}}},
        DeclarationFailureCase{"BadlyIndentedStrategyClause",
                               "strategy G\n    uses Web\n      uses Web\n    do\n        stop",
                               {{13, "uses Web", "unsupported strategy CST node `indent_error`", 1}}},
        DeclarationFailureCase{"BadlyIndentedTriggerClause",
                               "trigger R\n    runs strategy S\n      with a as 1",
                               {{13, "with a as 1", "unsupported trigger CST node `indent_error`"}}},
        // A limit written with a bad indentation is reported rather than dropped silently.
        DeclarationFailureCase{"BadlyIndentedTriggerLimit",
                               "trigger R\n    limits\n        max_runs as 1\n          timeout_ms as 5",
                               {{13, "timeout_ms as 5", "unsupported trigger CST node `indent_error`"}}},
        DeclarationFailureCase{"BadlyIndentedFailureHandler",
                               "skill S\n    on failure handler\n        stop\n          fallback B\n    do\n        stop",
                               {{13, "fallback B", "unsupported failure CST node `indent_error`"}}},
        DeclarationFailureCase{"FailedTriggerParts",
                               "trigger R\n    on schedule \"\\x\"\n    with a as \"\\q\"\n    limits\n"
                               "        max_runs as \"\\y\"",
                               {{1, "\"\\x\"", kInvalidTextMessage},
                                {1, "\"\\q\"", kInvalidTextMessage},
                                {1, "\"\\y\"", kInvalidTextMessage}}}),
    [](const testing::TestParamInfo<DeclarationFailureCase> &info) {
      // The case name becomes the test's name, so each name must be a valid identifier for the
      // test framework and unique within the suite.
      return std::string(info.param.name);
    });

// ---- Spans ------------------------------------------------------------------------------------

TEST(DeclarationSpans, UsesSpansTheClauseAndRequiresTheIdentifier) {
  const std::string source = module_with(
      "tool T\n    requires network, clock\n    secrets KEY\n    uses memory Notes read");
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const auto &tool = outcome.syntax_tree->declarations.at(0).as<DeclarationKind::Tool>();
  // A capability's span covers only its own name. Index 1 is clock, the second entry of the one
  // requires clause.
  EXPECT_EQ(span_text(tool.requires_capabilities.at(1).source_ref), span_of(source, "clock"));
  EXPECT_EQ(span_text(tool.secrets.at(0).source_ref), span_of(source, "KEY"));
  // Unlike capabilities and secrets, a memory access spans its whole clause, keywords included.
  EXPECT_EQ(span_text(tool.memory_accesses.at(0).source_ref), span_of(source, "uses memory Notes read"));
  // A tool accepts no do block, and none was written, so its body stays empty.
  EXPECT_FALSE(tool.body.has_value());

  const std::string skill_source =
      module_with("skill S\n    takes a as List of Text\n    uses Web\n    do\n        stop");
  const ParseOutcome skill_outcome = parse_text(skill_source);
  ASSERT_TRUE(skill_outcome.syntax_tree);
  const auto &skill = skill_outcome.syntax_tree->declarations.at(0).as<DeclarationKind::Skill>();
  EXPECT_EQ(span_text(skill.uses.at(0).source_ref), span_of(skill_source, "uses Web"));
  // A parameter's span runs from its name through its type, while the type's own span covers only
  // "List of Text".
  EXPECT_EQ(span_text(skill.parameters.at(0).source_ref), span_of(skill_source, "a as List of Text"));
  EXPECT_EQ(span_text(skill.parameters.at(0).type.source_ref), span_of(skill_source, "List of Text"));
  // Rows and columns count from zero. Row 4 is the do line (module, skill, takes and uses take
  // rows 0 to 3), and column 4 is just past its four spaces, so the body starts at the do keyword.
  EXPECT_EQ(span_text(skill.body->source_ref).substr(0, 4), "4:4-");
}

TEST(DeclarationSpans, DeclarationSpansStartAtTheKeyword) {
  const std::string source = module_with("define A as Int = 1");
  const ParseOutcome outcome = parse_text(source);
  ASSERT_TRUE(outcome.syntax_tree);
  const Declaration &define = outcome.syntax_tree->declarations.at(0);
  EXPECT_EQ(define.name(), "A");
  // The span starts at the define keyword and runs to the end of the value, without the trailing
  // newline.
  EXPECT_EQ(span_text(define.source_ref()), span_of(source, "define A as Int = 1"));
  EXPECT_EQ(span_text(define.as<DeclarationKind::Define>().type.source_ref), span_of(source, "Int"));
}

TEST(DeclarationRecords, TypeKindsAndTriggerDetailAsWritten) {
  const ParseOutcome outcome = parse_text(module_with(
      "enum Color\n    red\ntype P\n    x is Int\ntrigger R\n    on request post \"/a\\u00e9\""));
  ASSERT_TRUE(outcome.syntax_tree) << testing::PrintToString(diagnostics_text(outcome));
  const auto &declarations = outcome.syntax_tree->declarations;
  // Both enum and type become Type records. Only the flag tells variants from fields apart.
  EXPECT_TRUE(declarations.at(0).as<DeclarationKind::Type>().is_enum());
  EXPECT_FALSE(declarations.at(1).as<DeclarationKind::Type>().is_enum());
  const auto &trigger = declarations.at(2).as<DeclarationKind::Trigger>();
  // The request method is kept as the word written, while the path goes into the separate value
  // expression.
  EXPECT_EQ(trigger.on->detail, "post");
  EXPECT_EQ(trigger.on->value->as<TextExpression>().value, "/a\xC3\xA9");
}

}  // namespace
}  // namespace jelvi

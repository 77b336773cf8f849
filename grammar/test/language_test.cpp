// The language record that tree_sitter_jelvi exports: what the runtime and the syntax-tree
// conversion rely on besides the tree shapes of the corpus.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "parse.h"
#include "tree_sitter/tree-sitter-jelvi.h"

namespace jelvi::grammar_test {
namespace {

// Besides the ABI number, name and 0.1.0 metadata, the test checks that a parser accepts the
// language; ts_parser_set_language returns false for an ABI version the linked runtime does not
// support.
TEST(JelviLanguage, IsAnAbi15LanguageNamedJelviVersion010) {
  const TSLanguage *language = tree_sitter_jelvi();
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(ts_language_abi_version(language), 15u);
  EXPECT_STREQ(ts_language_name(language), "jelvi");
  const TSLanguageMetadata *metadata = ts_language_metadata(language);
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(metadata->major_version, 0);
  EXPECT_EQ(metadata->minor_version, 1);
  EXPECT_EQ(metadata->patch_version, 0);

  TSParser *parser = ts_parser_new();
  EXPECT_TRUE(ts_parser_set_language(parser, language));
  ts_parser_delete(parser);
}

// Both counts change whenever the grammar gains or loses a symbol or field, so a grammar edit must
// update these numbers together with the lists below.
TEST(JelviLanguage, HasTheSymbolAndFieldCounts) {
  const TSLanguage *language = tree_sitter_jelvi();
  EXPECT_EQ(ts_language_symbol_count(language), 221u);
  EXPECT_EQ(ts_language_field_count(language), 29u);
}

TEST(JelviLanguage, FieldNamesAreTheContractOfTheConversion) {
  // The names are in alphabetical order, the same order as the ids they are compared with, so a
  // new field must be inserted at its sorted place.
  const std::vector<std::string> expected = {
      "access",     "base",      "binding",     "caller",   "caller_kind", "collection",
      "condition",  "default",   "detail",      "element",  "family",      "field",
      "from_module", "item",     "kind",        "left",     "memory",      "name",
      "operand",    "operator",  "right",       "separator", "target",     "target_kind",
      "type",       "upper",     "value",       "values",   "variant"};
  const TSLanguage *language = tree_sitter_jelvi();
  std::vector<std::string> actual;
  // Id 0 means "no field", so valid ids run from 1 to the field count inclusive.
  for (TSFieldId id = 1; id <= ts_language_field_count(language); id++) {
    actual.emplace_back(ts_language_field_name_for_id(language, id));
  }
  EXPECT_EQ(actual, expected);
}

TEST(JelviLanguage, EveryVisibleNodeKindExists) {
  const char *const named_kinds[] = {
      // rules
      "source_file", "module_declaration", "import_declaration", "run_limits_declaration",
      "run_limit_clause", "define_declaration", "memory_declaration", "type_declaration",
      "field_declaration", "field_constraint", "enum_declaration", "enum_variant",
      "function_declaration", "tool_declaration", "skill_declaration", "agent_declaration",
      "strategy_declaration", "trigger_declaration", "trigger_on_clause", "trigger_runs_clause",
      "trigger_limits_block", "trigger_limit_clause", "takes_clause", "parameter",
      "gives_clause", "description_clause", "responsibility_clause", "requires_clause",
      "secrets_clause", "uses_clause", "tool_memory_access_clause", "memory_scope_clause",
      "callable_by_clause", "do_block", "on_failure_clause", "parallel_statement",
      "parallel_each_clause", "parallel_limit_clause", "call_statement",
      "human_approval_statement", "approval_expired_clause", "approval_rejected_clause",
      "user_interaction_statement", "call_argument_clause", "call_result_binding_clause",
      "bind_statement", "give_statement", "fallback_statement", "if_statement",
      "present_condition", "match_statement", "match_case", "for_statement", "while_statement",
      "block", "expression", "or_expression", "and_expression", "comparison_expression",
      "additive_expression", "multiplicative_expression", "unary_expression",
      "field_expression", "parenthesized_expression", "list_expression",
      "list_comprehension_expression", "list_concat_expression", "text_join_expression",
      "record_copy_expression", "text_conversion_expression", "date_conversion_expression",
      "optional_some_expression", "optional_none_expression", "record_expression",
      "record_field", "type_ref", "module_name", "interpolated_string", "interpolation",
      "boolean",
      // named tokens
      "value_identifier", "failure_family", "human_approval_target", "user_interaction_target",
      "stop_statement", "qualified_symbol_identifier", "symbol_identifier", "secret_identifier",
      "trigger_event_detail", "string", "interpolated_text", "integer", "float", "or_operator",
      "and_operator", "comparison_operator", "additive_operator", "multiplicative_operator",
      "not_operator", "comment", "indent_error"};
  // Pins the list at 80 rules plus 21 named tokens, so an entry added or dropped by mistake fails
  // to compile instead of silently shrinking the check.
  static_assert(sizeof named_kinds / sizeof named_kinds[0] == 80 + 21);
  const TSLanguage *language = tree_sitter_jelvi();
  for (const char *kind : named_kinds) {
    // Passing true asks for a named symbol, and 0 means no such name exists. A regular symbol type
    // is what makes the node visible in trees.
    TSSymbol symbol = ts_language_symbol_for_name(language, kind,
                                                  static_cast<uint32_t>(std::strlen(kind)), true);
    ASSERT_NE(symbol, 0) << kind;
    EXPECT_EQ(ts_language_symbol_type(language, symbol), TSSymbolTypeRegular) << kind;
  }
}

TEST(JelviLanguage, HiddenRulesAndLayoutTokensNeverShow) {
  const char *const hidden[] = {"_statement", "_or_expression", "_and_expression",
                                "_comparison_expression", "_additive_expression",
                                "_multiplicative_expression", "_unary_expression",
                                "_field_expression", "_primary_expression", "_sp", "_newline",
                                "_indent", "_dedent"};
  const TSLanguage *language = tree_sitter_jelvi();
  for (const char *name : hidden) {
    bool found = false;
    // The scan goes over all symbols because one name can belong to several symbols. Each match
    // must be hidden or auxiliary, and at least one must exist, so a renamed rule is caught too.
    for (TSSymbol s = 0; s < ts_language_symbol_count(language); s++) {
      if (std::strcmp(ts_language_symbol_name(language, s), name) != 0) continue;
      found = true;
      EXPECT_NE(ts_language_symbol_type(language, s), TSSymbolTypeRegular) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

// Passing false looks up anonymous symbols. true and false are keywords here even though boolean
// is a named rule, and punctuation such as "{" is checked in the same way.
TEST(JelviLanguage, KeywordsAreAnonymousNodeKinds) {
  const TSLanguage *language = tree_sitter_jelvi();
  for (const char *word : {"module", "min", "max", "length", "format", "max_concurrency",
                           "max_items", "true", "false", "List", "Optional", "{"}) {
    TSSymbol symbol = ts_language_symbol_for_name(language, word,
                                                  static_cast<uint32_t>(std::strlen(word)), false);
    ASSERT_NE(symbol, 0) << word;
    EXPECT_EQ(ts_language_symbol_type(language, symbol), TSSymbolTypeAnonymous) << word;
  }
}

}  // namespace
}  // namespace jelvi::grammar_test

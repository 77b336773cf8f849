// Invariants of the generated parse tables that the tree-sitter runtime relies on, checked on the
// compiled Jelvi language record itself (so the rendering of parser.c is covered too).

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "tree_sitter/parser.h"
#include "tree_sitter/tree-sitter-jelvi.h"

namespace {

// A read-only view over a language record's parse tables; it holds a reference, so the record must
// outlive it.
class Tables {
 public:
  explicit Tables(const TSLanguage *language) : l_(*language) {}

  const TSLanguage &language() const { return l_; }

  // States below large_state_count are dense rows indexed by state*symbol_count+symbol. Later
  // states are packed as a group count, then for each group a value, a symbol count and that many
  // symbols. For data [2, 7, 1, 5, 9, 2, 3, 4], symbol 4 skips group one (value 7, symbol 5) and
  // is found in group two, returning 9. An unlisted symbol gives 0, which these tests treat as no
  // entry. For terminals the value is an action-list index; for non-terminals it is a goto state.
  uint16_t lookup(uint32_t state, TSSymbol symbol) const {
    if (state < l_.large_state_count) return l_.parse_table[state * l_.symbol_count + symbol];
    const uint16_t *data = &l_.small_parse_table[l_.small_parse_table_map[state - l_.large_state_count]];
    uint16_t groups = *data++;
    for (uint16_t g = 0; g < groups; g++) {
      uint16_t value = *data++;
      uint16_t count = *data++;
      for (uint16_t k = 0; k < count; k++) {
        if (*data++ == symbol) return value;
      }
    }
    return 0;
  }

  // The actions at an index of the action list.
  std::vector<TSParseAction> actions(uint16_t index) const {
    // The entry at index is a header whose count gives how many actions follow it directly.
    const TSParseActionEntry &header = l_.parse_actions[index];
    std::vector<TSParseAction> out;
    for (uint8_t k = 0; k < header.entry.count; k++) out.push_back(l_.parse_actions[index + 1 + k].action);
    return out;
  }

  TSSymbol symbol_named(const char *name, bool named) const {
    return ts_language_symbol_for_name(&l_, name, static_cast<uint32_t>(std::string(name).size()), named);
  }

 private:
  const TSLanguage &l_;
};

const Tables &jelvi_tables() {
  // Built once on first use and shared by every test; the language record it refers to is static.
  static const Tables tables(tree_sitter_jelvi());
  return tables;
}

std::string where(uint32_t state, TSSymbol symbol) {
  return "state " + std::to_string(state) + ", symbol " +
         ts_language_symbol_name(&jelvi_tables().language(), symbol);
}

// A comment may appear between any two tokens, so every state must answer it with exactly one
// shift marked extra; a missing or reducing entry would make a comment a syntax error in that
// state.
TEST(TsgenTables, EveryStateAcceptsACommentBetweenTokens) {
  const Tables &t = jelvi_tables();
  TSSymbol comment = t.symbol_named("comment", true);
  ASSERT_NE(comment, 0);
  for (uint32_t s = 0; s < t.language().state_count; s++) {
    std::vector<TSParseAction> actions = t.actions(t.lookup(s, comment));
    ASSERT_EQ(actions.size(), 1u) << where(s, comment);
    EXPECT_EQ(actions[0].type, TSParseActionTypeShift) << where(s, comment);
    EXPECT_TRUE(actions[0].shift.extra) << where(s, comment);
  }
}

// Checks every terminal entry of every state. Shift targets and reduce fields must lie within the
// table sizes. When a token has several actions, the last must be a real shift preceded only by
// reduces. Before a repetition shift, only hidden, unnamed auxiliary rules may be reduced. Any
// other list is a declared conflict, allowed only on _newline after one of three statement rules.
TEST(TsgenTables, ActionListsEndWithTheShiftAndRepetitionsReduceAuxiliaryRules) {
  const Tables &t = jelvi_tables();
  const TSLanguage &l = t.language();
  int declared_conflict_entries = 0;
  for (uint32_t s = 0; s < l.state_count; s++) {
    for (TSSymbol sym = 0; sym < l.token_count; sym++) {
      uint16_t index = t.lookup(s, sym);
      // Index 0 means the state has no action for this token.
      if (index == 0) continue;
      std::vector<TSParseAction> actions = t.actions(index);
      ASSERT_FALSE(actions.empty()) << where(s, sym);
      for (const TSParseAction &a : actions) {
        if (a.type == TSParseActionTypeShift && !a.shift.extra) {
          EXPECT_LT(a.shift.state, l.state_count) << where(s, sym);
        }
        if (a.type == TSParseActionTypeReduce) {
          EXPECT_GE(a.reduce.symbol, l.token_count) << where(s, sym);
          EXPECT_LT(a.reduce.symbol, l.symbol_count) << where(s, sym);
          EXPECT_LT(a.reduce.production_id, l.production_id_count) << where(s, sym);
          EXPECT_LE(a.reduce.child_count, l.max_alias_sequence_length) << where(s, sym);
        }
      }
      // A single action has no ordering to check.
      if (actions.size() == 1) continue;
      const TSParseAction &last = actions.back();
      ASSERT_EQ(last.type, TSParseActionTypeShift) << where(s, sym);
      ASSERT_FALSE(last.shift.extra) << where(s, sym);
      for (size_t k = 0; k + 1 < actions.size(); k++) {
        ASSERT_EQ(actions[k].type, TSParseActionTypeReduce) << where(s, sym);
        TSSymbolMetadata reduced = l.symbol_metadata[actions[k].reduce.symbol];
        if (last.shift.repetition) {
          EXPECT_FALSE(reduced.visible || reduced.named) << where(s, sym);
        }
      }
      if (!last.shift.repetition) {
        declared_conflict_entries++;
        EXPECT_STREQ(ts_language_symbol_name(&l, sym), "_newline") << where(s, sym);
        std::string rule = ts_language_symbol_name(&l, actions[0].reduce.symbol);
        EXPECT_TRUE(rule == "call_statement" || rule == "human_approval_statement" ||
                    rule == "user_interaction_statement")
            << where(s, sym) << " reduces " << rule;
      }
    }
  }
  // At least one declared conflict must be seen, or the branch above went unchecked.
  EXPECT_GT(declared_conflict_entries, 0);
}

TEST(TsgenTables, TheErrorStateRecoversOnEveryTokenItCanLexAlone) {
  const Tables &t = jelvi_tables();
  // These tokens extend the text of tokens they never share a parse state with (a name
  // before a dot, a word, a quote), so while recovering they would swallow what those
  // tokens start; the error state leaves them out.
  const std::set<std::string> left_out = {"qualified_symbol_identifier", "trigger_event_detail", "string",
                                          "interpolated_text"};
  for (TSSymbol sym = 0; sym < t.language().token_count; sym++) {
    std::string name = ts_language_symbol_name(&t.language(), sym);
    std::vector<TSParseAction> actions = t.actions(t.lookup(0, sym));
    if (left_out.count(name)) {
      EXPECT_TRUE(actions.empty()) << where(0, sym);
      continue;
    }
    // Every other token must have exactly one action: comment keeps its extra shift, and all the
    // rest must be recover.
    ASSERT_EQ(actions.size(), 1u) << where(0, sym);
    if (name == "comment") continue;
    EXPECT_EQ(actions[0].type, TSParseActionTypeRecover) << where(0, sym);
  }
  // The scanner is called with every external token valid during error recovery.
  const TSLanguage &l = t.language();
  // The error state's lex mode picks a row of per-token flags in the external scanner's state
  // table; row 0 is the one the runtime uses for no external tokens, so it must not be chosen
  // here.
  uint16_t row = l.lex_modes[0].external_lex_state;
  ASSERT_NE(row, 0);
  for (uint32_t e = 0; e < l.external_token_count; e++) {
    EXPECT_TRUE(l.external_scanner.states[row * l.external_token_count + e]);
  }
}

TEST(TsgenTables, GotoTargetsAndSmallTableOffsetsAreInRange) {
  const Tables &t = jelvi_tables();
  const TSLanguage &l = t.language();
  ASSERT_GE(l.large_state_count, 2u);
  // Walks each packed state the same way lookup does. Symbols must be in range and listed once.
  // Non-terminal values must be goto states, and terminal values must point at a non-empty action
  // list.
  for (uint32_t s = l.large_state_count; s < l.state_count; s++) {
    uint32_t offset = l.small_parse_table_map[s - l.large_state_count];
    const uint16_t *data = &l.small_parse_table[offset];
    uint16_t groups = *data++;
    ASSERT_GT(groups, 0) << "state " << s;
    std::set<TSSymbol> seen;
    for (uint16_t g = 0; g < groups; g++) {
      uint16_t value = *data++;
      uint16_t count = *data++;
      ASSERT_GT(count, 0) << "state " << s;
      for (uint16_t k = 0; k < count; k++) {
        TSSymbol sym = *data++;
        ASSERT_LT(sym, l.symbol_count) << "state " << s;
        EXPECT_TRUE(seen.insert(sym).second) << where(s, sym) << " listed twice";
        if (sym >= l.token_count) {
          EXPECT_LT(value, l.state_count) << where(s, sym);
        } else {
          EXPECT_GT(l.parse_actions[value].entry.count, 0) << where(s, sym);
        }
      }
    }
    // The walk must end exactly where the next state's groups begin, so the offset map and the
    // packed data agree.
    if (s + 1 < l.state_count) {
      EXPECT_EQ(static_cast<uint32_t>(data - l.small_parse_table),
                l.small_parse_table_map[s + 1 - l.large_state_count])
          << "state " << s << " overruns the next state's groups";
    }
  }
  // In dense rows every non-terminal cell is a goto state, where 0 also stands for no entry.
  for (uint32_t s = 0; s < l.large_state_count; s++) {
    for (TSSymbol sym = l.token_count; sym < l.symbol_count; sym++) {
      EXPECT_LT(t.lookup(s, sym), l.state_count) << where(s, sym);
    }
  }
}

TEST(TsgenTables, FieldMapsAreSortedAndPointAtChildren) {
  const TSLanguage &l = jelvi_tables().language();
  // Production 0 is skipped. Each slice gives a start and length in field_map_entries, and each
  // entry must name a real field, point inside the longest production, be direct rather than
  // inherited, and keep field ids in ascending order.
  for (uint32_t p = 1; p < l.production_id_count; p++) {
    TSMapSlice slice = l.field_map_slices[p];
    for (uint16_t k = 0; k < slice.length; k++) {
      const TSFieldMapEntry &e = l.field_map_entries[slice.index + k];
      EXPECT_GE(e.field_id, 1) << "production " << p;
      EXPECT_LE(e.field_id, l.field_count) << "production " << p;
      EXPECT_LT(e.child_index, l.max_alias_sequence_length) << "production " << p;
      EXPECT_FALSE(e.inherited) << "production " << p;
      if (k > 0) {
        EXPECT_LE(l.field_map_entries[slice.index + k - 1].field_id, e.field_id) << "production " << p;
      }
    }
  }
  // Field names must be strictly ascending from id 1 upward, so ids follow name order and no name
  // repeats.
  for (TSFieldId f = 2; f <= l.field_count; f++) {
    EXPECT_LT(std::string(l.field_names[f - 1]), std::string(l.field_names[f]));
  }
}

TEST(TsgenTables, PublicSymbolsAndTheWordToken) {
  const Tables &t = jelvi_tables();
  const TSLanguage &l = t.language();
  // public_symbol_map folds symbols that print the same onto one public symbol. Mapping twice must
  // change nothing, and the public symbol must keep the same name.
  for (TSSymbol sym = 0; sym < l.symbol_count; sym++) {
    TSSymbol pub = l.public_symbol_map[sym];
    EXPECT_EQ(l.public_symbol_map[pub], pub) << sym;
    EXPECT_STREQ(ts_language_symbol_name(&l, sym), ts_language_symbol_name(&l, pub)) << sym;
  }
  // The word token used for keyword capture must be value_identifier and must be symbol 1.
  EXPECT_EQ(l.keyword_capture_token, t.symbol_named("value_identifier", true));
  EXPECT_EQ(l.keyword_capture_token, 1);
  // The interpolation opener shows as the record brace.
  int braces = 0;
  // Starts at 1, skipping symbol 0. Exactly two tokens print as "{", and both must map to the
  // anonymous "{" symbol so the tree shows one kind of brace.
  for (TSSymbol sym = 1; sym < l.token_count; sym++) {
    if (std::string(ts_language_symbol_name(&l, sym)) == "{") {
      braces++;
      EXPECT_EQ(l.public_symbol_map[sym], t.symbol_named("{", false));
    }
  }
  EXPECT_EQ(braces, 2);
  // Auxiliary repetition rules are neither visible nor named, so the runtime can rebalance them.
  for (TSSymbol sym = l.token_count; sym < l.symbol_count; sym++) {
    std::string name = ts_language_symbol_name(&l, sym);
    if (name.find("_repeat") != std::string::npos) {
      EXPECT_FALSE(l.symbol_metadata[sym].visible) << name;
      EXPECT_FALSE(l.symbol_metadata[sym].named) << name;
    }
  }
}

}  // namespace

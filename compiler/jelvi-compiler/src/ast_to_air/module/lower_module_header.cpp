// The module frame around the declarations: imports and run limits.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

// The kind word of the imported definition's key, for an import kind word written in the source.
std::optional<std::string_view> imported_definition_kind(std::string_view import_kind) {
  // Every word maps to itself except `define`, which becomes `constant`. Matching is exact, so
  // `Type` or any other word yields nullopt.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kKinds = {{
      {"type", "type"},
      {"tool", "tool"},
      {"skill", "skill"},
      {"agent", "agent"},
      {"define", "constant"},
      {"memory", "memory"},
      {"function", "function"},
      {"strategy", "strategy"},
  }};
  for (const auto &[word, kind] : kKinds) {
    if (word == import_kind) return kind;
  }
  return std::nullopt;
}

// Only these exact clause names are supported run limits.
constexpr std::array<std::string_view, 5> kRunLimitKinds = {
    "max_steps", "max_run_ms", "max_tool_calls", "max_provider_calls", "max_agent_invocations"};

// Because the check at each digit keeps `number` at or below this bound before the next multiply,
// `number * 10 + 9` stays under 2^57 and never overflows 64 bits.
constexpr std::uint64_t kMaxRunLimit = 9007199254740991;  // 2^53 - 1

// The value of a run limit: an Int literal written as an optional "+" and digits, 1 to 2^53 - 1.
std::optional<std::uint64_t> run_limit_value(const Expression &value) {
  if (!value.is<IntegerExpression>()) return std::nullopt;
  std::string_view text = value.as<IntegerExpression>().text;
  // At most one leading `+` is removed. `+` alone becomes empty and is rejected, while `++1` and
  // `-5` fail the digit check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Past the largest accepted value, more digits only make it larger: stop before overflow.
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Leading zeros are accepted: `007` gives 7. `9007199254740992` exceeds the bound at its last
    // digit and is rejected.
    if (number > kMaxRunLimit) return std::nullopt;
  }
  // Rejects `0` and `000`, so zero is never a limit.
  if (number < 1) return std::nullopt;
  return number;
}

}  // namespace

// Each import must have a supported kind, must not reuse a local declaration's name, and must not
// repeat an earlier accepted import's name. Each failure gets one diagnostic and the import is
// skipped. Accepted imports are appended in source order with target ref `<kind>:<module>/<name>`,
// so `define X` from `m` gives `constant:m/X`.
void lower_imports(ModuleLowering &lowering, const std::vector<ImportDeclaration> &imports) {
  std::set<std::string, std::less<>> accepted_names;
  for (const ImportDeclaration &import : imports) {
    std::optional<std::string_view> kind = imported_definition_kind(import.kind);
    if (!kind) {
      lowering.report(DiagnosticCode::ImportKindUnsupported,
                      "import kind `" + import.kind +
                          "` is outside the supported import kinds; expected `type`, `define`, "
                          "`function`, `tool`, `skill`, `agent`, `strategy` or `memory`",
                      import.source_ref);
      continue;
    }
    std::string target_ref(*kind);
    target_ref += ':';
    target_ref += import.from_module;
    target_ref += '/';
    target_ref += import.name;

    auto entry = lowering.table.symbols.find(import.name);
    // An entry marked imported is not a collision, since the table already holds the project's
    // imported names.
    if (entry != lowering.table.symbols.end() && !entry->second.imported) {
      lowering.report(
          DiagnosticCode::ImportNameCollision,
          "import `" + import.name + "` collides with a local declaration of the same name",
          import.source_ref);
      continue;
    }
    // Only imports that passed the kind and collision checks reserve a name. A rejected first
    // import does not make a later one a duplicate.
    if (!accepted_names.insert(import.name).second) {
      lowering.report(DiagnosticCode::DuplicateImport,
                      "duplicate import name `" + import.name + "`", import.source_ref);
      continue;
    }
    // The AIR import keeps the source kind word, such as `define`, while `target_ref` uses the
    // mapped kind, such as `constant`.
    lowering.document.imports.push_back(AirImport{.kind = import.kind,
                                                  .name = import.name,
                                                  .from_module = import.from_module,
                                                  .target_ref = std::move(target_ref),
                                                  .source_ref = import.source_ref});
  }
}

// A clause is accepted only if it has a supported name, is the first clause of that name, and has
// a valid value. Each other clause gets one InvalidRunLimits diagnostic and is dropped.
void lower_run_limits(ModuleLowering &lowering, const std::vector<RunLimitClause> &clauses) {
  std::set<std::string_view> seen_kinds;
  AirBudgets budgets;
  for (const RunLimitClause &clause : clauses) {
    bool known = std::find(kRunLimitKinds.begin(), kRunLimitKinds.end(), clause.name) !=
                 kRunLimitKinds.end();
    // Only a supported kind is remembered, whatever its value: a second clause of it is a repeat.
    bool repeat = known && !seen_kinds.insert(clause.name).second;
    std::optional<std::uint64_t> value = run_limit_value(clause.value);
    if (!known || repeat || !value) {
      lowering.report(DiagnosticCode::InvalidRunLimits,
                      "run limit `" + clause.name +
                          "` must be a unique supported kind with an Int literal in "
                          "1..=9007199254740991",
                      clause.source_ref);
      continue;
    }
    // Repeats are filtered out above, so each name is emplaced at most once and none is silently
    // dropped.
    budgets.run.emplace(clause.name, AirRunLimit{.value = *value, .source_ref = clause.source_ref});
  }
  // With no accepted clause, the document's budgets are left unset rather than set to an empty
  // map.
  if (!budgets.run.empty()) lowering.document.budgets = std::move(budgets);
}

}  // namespace jelvi

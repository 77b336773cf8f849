#pragma once

// Top-level declarations of the syntax tree and the records their clauses become. Every record owns
// copies of its texts; lists keep source order and keep duplicates (lowering judges them).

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
#include "parser/ast/expression.h"
#include "parser/ast/spanned_text.h"
#include "parser/ast/statement.h"

namespace jelvi {

// `<name> as <type>` inside a `takes` clause.
struct Parameter {
  std::string name;
  SpannedText type;
  SourceRef source_ref;  // name to end of type
};

// A tool's `uses memory <Memory> <access>`, or the `memory <Memory> <access>` scope of a skill,
// agent or strategy.
struct MemoryAccessClause {
  std::string memory;
  std::string access;  // as written; lowering checks it
  SourceRef source_ref;
};

// `callable_by <caller_kind> <Caller>`.
struct CallableByClause {
  std::string caller_kind;
  std::string caller;  // dots kept when qualified by a module path
  SourceRef source_ref;
};

// `fallback <Name>` in an `on failure` block.
struct FallbackHandler {
  std::string target;
  SourceRef source_ref;
};
// `stop` in an `on failure` block.
struct StopHandler {
  SourceRef source_ref;
};
using FailureHandler = std::variant<FallbackHandler, StopHandler>;

// `on failure <family>` and its handlers.
struct OnFailureClause {
  std::string family;  // authority, business, handler or provider
  std::vector<FailureHandler> handlers;
  SourceRef source_ref;
};

// One constraint of a field: `min 0`, `max 9.5`, `format "…"`, `length 8`, `length 1..64`.
struct FieldConstraint {
  std::string kind;                  // min, max, format or length
  std::string value;                 // the decoded string, or the number exactly as written
  std::optional<std::string> upper;  // the second bound of `length a..b`
  SourceRef source_ref;
};

struct FieldDeclaration {
  std::string name;
  SpannedText type;
  std::vector<FieldConstraint> constraints;
  ExpressionPtr default_value;  // the `default` clause; null without one (most fields)
  SourceRef source_ref;
};

struct EnumVariant {
  std::string name;
  SourceRef source_ref;
};

// A record type (fields, no variants) or an enum (variants, no fields).
struct TypeDeclaration {
  std::string name;
  std::vector<FieldDeclaration> fields;
  std::vector<EnumVariant> variants;
  SourceRef source_ref;

  bool is_enum() const { return !variants.empty(); }
};

// `define <Name> as <type> = <value>`.
struct DefineDeclaration {
  std::string name;
  SpannedText type;
  Expression value;
  SourceRef source_ref;
};

struct MemoryDeclaration {
  std::string name;
  SourceRef source_ref;
};

// A function or a tool; the declaration's kind tells them apart.
struct CallableDeclaration {
  std::string name;
  std::vector<Parameter> parameters;
  std::optional<SpannedText> output;
  std::optional<std::string> description;  // trimmed; absent when blank
  std::vector<SpannedText> requires_capabilities;  // each spans its identifier
  std::vector<SpannedText> secrets;                // each spans its identifier
  std::vector<MemoryAccessClause> memory_accesses;
  std::unique_ptr<HumanApprovalStatement> approval;  // null without one (most callables)
  std::optional<Block> body;  // always present in a function, absent in a tool
  SourceRef source_ref;
};

struct SkillDeclaration {
  std::string name;
  std::vector<Parameter> parameters;
  std::optional<SpannedText> output;
  std::optional<std::string> description;
  std::vector<SpannedText> uses;  // each spans its whole `uses` clause
  std::vector<MemoryAccessClause> memory_scopes;
  std::optional<OnFailureClause> on_failure;  // the last one written
  std::optional<Block> body;
  SourceRef source_ref;
};

struct AgentDeclaration {
  std::string name;
  std::vector<Parameter> parameters;
  std::optional<SpannedText> output;
  std::optional<std::string> description;
  std::string responsibility;  // trimmed; never empty in a clean tree
  std::vector<SpannedText> uses;
  std::vector<CallableByClause> callable_by;
  std::vector<MemoryAccessClause> memory_scopes;
  SourceRef source_ref;
};

struct StrategyDeclaration {
  std::string name;
  std::vector<Parameter> parameters;
  std::optional<SpannedText> output;
  std::optional<std::string> description;
  std::vector<SpannedText> uses;
  std::vector<MemoryAccessClause> memory_scopes;
  std::optional<Block> body;
  SourceRef source_ref;
};

// `on <kind> [<detail>] "<value>"`.
struct TriggerOnClause {
  std::string kind;
  std::optional<std::string> detail;  // exactly as written
  std::optional<Expression> value;    // a Text expression
  SourceRef source_ref;
};

// `runs <target_kind> <Name>`.
struct TriggerRunsClause {
  std::string target_kind;
  std::string target;
  SourceRef source_ref;
};

struct TriggerLimitClause {
  std::string name;
  Expression value;
  SourceRef source_ref;
};

struct TriggerLimitsBlock {
  std::vector<TriggerLimitClause> clauses;
  SourceRef source_ref;
};

struct TriggerDeclaration {
  std::string name;
  std::optional<TriggerOnClause> on;
  std::optional<TriggerRunsClause> runs;
  std::vector<CallArgument> arguments;  // duplicates kept
  std::optional<TriggerLimitsBlock> limits;
  SourceRef source_ref;
};

enum class DeclarationKind : std::uint8_t {
#define JELVI_DECLARATION_KIND(Kind, Record) Kind,
#include "parser/ast/declaration_kinds.def"
};

inline constexpr std::size_t kDeclarationKindCount = 0
#define JELVI_DECLARATION_KIND(Kind, Record) +1
#include "parser/ast/declaration_kinds.def"
    ;
static_assert(kDeclarationKindCount == 9);

std::string_view declaration_kind_name(DeclarationKind kind);

// A top-level declaration. Function and Tool share one record, so the alternative's index (the
// kind) is what tells them apart. Each record is boxed: a module's declarations are mostly small
// ones, and the largest kind is several times their size.
struct Declaration {
  template <typename Record>
  using Box = std::unique_ptr<Record>;
  using Payload = std::variant<Box<DefineDeclaration>, Box<MemoryDeclaration>, Box<TypeDeclaration>,
                               Box<CallableDeclaration>, Box<CallableDeclaration>,
                               Box<SkillDeclaration>, Box<AgentDeclaration>,
                               Box<StrategyDeclaration>, Box<TriggerDeclaration>>;

  Payload payload;

  template <DeclarationKind Kind, typename Record>
  static Declaration make(Record &&record) {
    using Held = std::decay_t<Record>;
    return Declaration{Payload(std::in_place_index<static_cast<std::size_t>(Kind)>,
                               std::make_unique<Held>(std::forward<Record>(record)))};
  }

  DeclarationKind kind() const { return static_cast<DeclarationKind>(payload.index()); }
  const std::string &name() const;
  const SourceRef &source_ref() const;

  template <DeclarationKind Kind>
  const auto &as() const {
    return *std::get<static_cast<std::size_t>(Kind)>(payload);
  }
  template <DeclarationKind Kind>
  auto &as() {
    return *std::get<static_cast<std::size_t>(Kind)>(payload);
  }

  // Calls `visitor` with the record, whatever its kind.
  template <typename Visitor>
  decltype(auto) visit(Visitor &&visitor) const {
    return std::visit([&](const auto &box) -> decltype(auto) { return visitor(*box); }, payload);
  }

  // Frees the record once nothing reads it again; the declaration keeps its kind.
  void release() noexcept {
    std::visit([](auto &box) { box.reset(); }, payload);
  }
};

// The alternatives of Declaration::Payload are in the order of DeclarationKind.
#define JELVI_DECLARATION_KIND(Kind, Record)                                                     \
  static_assert(                                                                                \
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(DeclarationKind::Kind), \
                                                Declaration::Payload>,                          \
                     std::unique_ptr<Record>>);
#include "parser/ast/declaration_kinds.def"
static_assert(std::variant_size_v<Declaration::Payload> == kDeclarationKindCount);

}  // namespace jelvi

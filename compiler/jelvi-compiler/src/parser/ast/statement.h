#pragma once

// Statements of the syntax tree: a tagged union of eleven kinds, and the `Block` of a `do` block.
// Nested blocks (then and else parts, loop bodies, match cases, approval branches) are plain lists
// of statements without a span of their own. Statements are destroyed without recursion, so that
// long chains built by later stages (an else-if chain per match case) cannot exhaust the stack.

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

namespace jelvi {

struct Statement;

// One `with <name> as <value>` clause.
struct CallArgument {
  std::string name;
  Expression value;
  SourceRef source_ref;  // the whole clause
};

struct BindStatement {
  std::string name;
  SpannedText type;
  Expression value;
  SourceRef source_ref;
};

struct CallStatement {
  std::string target;
  std::vector<CallArgument> arguments;  // source order; a repeated name is kept
  std::optional<SpannedText> into;      // spans the whole `into` clause
  SourceRef source_ref;
};

struct ParallelStatement {
  std::string target;
  std::vector<CallArgument> arguments;
  std::string item;  // the name bound to each element
  Expression collection;
  std::uint64_t max_concurrency = 0;  // 1 to 2^53 - 1, at most max_items
  std::uint64_t max_items = 0;        // 1 to 2^53 - 1
  SpannedText into;
  SourceRef source_ref;
};

enum class ApprovalMode : std::uint8_t { Approve, Review };
enum class InteractionMode : std::uint8_t { Show, Ask };

// A human approval statement; also a tool's approval requirement.
struct HumanApprovalStatement {
  std::string target;  // "human.approve" or "human.review"
  ApprovalMode mode = ApprovalMode::Approve;
  std::vector<CallArgument> arguments;
  std::optional<SpannedText> into;
  std::optional<std::vector<Statement>> on_expired;   // absent without an `on expired` branch
  std::optional<std::vector<Statement>> on_rejected;  // absent without an `on rejected` branch
  SourceRef source_ref;
};

struct UserInteractionStatement {
  std::string target;  // "show" or "ask"
  InteractionMode mode = InteractionMode::Show;
  std::vector<CallArgument> arguments;
  std::optional<SpannedText> into;
  SourceRef source_ref;
};

struct GiveStatement {
  std::optional<Expression> value;  // absent for a bare `give`
  SourceRef source_ref;
};

struct StopStatement {
  SourceRef source_ref;
};

// The condition of `if present <value> as <binding>`.
struct PresentCondition {
  Expression value;
  SpannedText binding;  // spans the binding name alone
};

// Either a plain condition or the present form.
using IfCondition = std::variant<Expression, PresentCondition>;

struct IfStatement {
  IfCondition condition;
  std::vector<Statement> then_body;
  // Empty without `else`; the statements of an else block; or exactly one `If` statement for an
  // `else if`.
  std::vector<Statement> else_body;
  SourceRef source_ref;
};

struct MatchCase {
  std::string type;     // the enum type name before the dot
  std::string variant;  // the member name after it
  std::vector<Statement> body;
  SourceRef source_ref;
};

struct MatchStatement {
  Expression value;
  std::vector<MatchCase> cases;
  SourceRef source_ref;
};

struct ForStatement {
  std::string item;
  Expression collection;
  std::vector<Statement> body;
  SourceRef source_ref;
};

struct WhileStatement {
  Expression condition;
  std::vector<Statement> body;
  SourceRef source_ref;
};

enum class StatementKind : std::uint8_t {
#define JELVI_STATEMENT_KIND(Kind) Kind,
#include "parser/ast/statement_kinds.def"
};

inline constexpr std::size_t kStatementKindCount = 0
#define JELVI_STATEMENT_KIND(Kind) +1
#include "parser/ast/statement_kinds.def"
    ;
static_assert(kStatementKindCount == 11);

std::string_view statement_kind_name(StatementKind kind);

struct Statement {
  // One alternative per kind, in the order of StatementKind (checked below). Each record is
  // boxed, so a block's list holds pointers and each statement only its own kind's size.
  template <typename Record>
  using Box = std::unique_ptr<Record>;
  using Payload = std::variant<Box<BindStatement>, Box<CallStatement>, Box<ParallelStatement>,
                               Box<HumanApprovalStatement>, Box<UserInteractionStatement>,
                               Box<GiveStatement>, Box<StopStatement>, Box<IfStatement>,
                               Box<MatchStatement>, Box<ForStatement>, Box<WhileStatement>>;

  Payload payload;

  template <typename Record,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<Record>, Statement>>>
  Statement(Record &&record)
      : payload(std::make_unique<std::decay_t<Record>>(std::forward<Record>(record))) {}

  Statement(Statement &&) noexcept = default;
  Statement &operator=(Statement &&) noexcept = default;
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  ~Statement();  // iterative: never recurses into nested statement lists

  StatementKind kind() const { return static_cast<StatementKind>(payload.index()); }
  const SourceRef &source_ref() const;

  template <typename Record>
  bool is() const {
    return std::holds_alternative<Box<Record>>(payload);
  }
  template <typename Record>
  const Record &as() const {
    return *std::get<Box<Record>>(payload);
  }
  template <typename Record>
  Record &as() {
    return *std::get<Box<Record>>(payload);
  }

  // Calls `visitor` with the record, whatever its kind.
  template <typename Visitor>
  decltype(auto) visit(Visitor &&visitor) const {
    return std::visit([&](const auto &box) -> decltype(auto) { return visitor(*box); }, payload);
  }
};

// The alternatives of Statement::Payload are in the order of StatementKind.
#define JELVI_STATEMENT_KIND(Kind)                                                              \
  static_assert(                                                                               \
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(StatementKind::Kind), \
                                                Statement::Payload>,                           \
                     std::unique_ptr<Kind##Statement>>);
#include "parser/ast/statement_kinds.def"
static_assert(std::variant_size_v<Statement::Payload> == kStatementKindCount);

// The executable body of a declaration: its `do` block.
struct Block {
  std::vector<Statement> statements;
  SourceRef source_ref;  // the `do` block
};

}  // namespace jelvi

/*
 * Names statement kinds, reads a statement's span, and destroys statements without recursing
 * through nested blocks. The destructor keeps an explicit stack. Before a popped statement is
 * destroyed, its nested lists are moved onto that stack, so its own destructor finds nothing
 * nested. Expressions inside statements are left to Expression's destructor.
 */
#include "parser/ast/statement.h"

#include <array>

namespace jelvi {

namespace {

constexpr std::array<std::string_view, kStatementKindCount> kStatementKindNames = {
#define JELVI_STATEMENT_KIND(Kind) #Kind,
#include "parser/ast/statement_kinds.def"
};

void move_into(std::vector<Statement> &list, std::vector<Statement> &pending) {
  for (auto &statement : list) pending.push_back(std::move(statement));
  list.clear();
}

// Moves every statement nested in `statement` onto `pending`, leaving its lists empty.
void detach_nested_statements(Statement &statement, std::vector<Statement> &pending) {
  std::visit(
      [&](auto &box) {
        // A moved-from statement holds a null box and has nothing nested to move.
        if (!box) return;  // moved from
        auto &record = *box;
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, IfStatement>) {
          move_into(record.then_body, pending);
          move_into(record.else_body, pending);
        } else if constexpr (std::is_same_v<Record, MatchStatement>) {
          for (auto &match_case : record.cases) move_into(match_case.body, pending);
        } else if constexpr (std::is_same_v<Record, ForStatement> ||
                             std::is_same_v<Record, WhileStatement>) {
          move_into(record.body, pending);
        } else if constexpr (std::is_same_v<Record, HumanApprovalStatement>) {
          // An absent branch is skipped; a present but empty branch moves nothing.
          if (record.on_expired) move_into(*record.on_expired, pending);
          if (record.on_rejected) move_into(*record.on_rejected, pending);
        }
      },
      statement.payload);
}

}  // namespace

std::string_view statement_kind_name(StatementKind kind) {
  return kStatementKindNames[static_cast<std::size_t>(kind)];
}

const SourceRef &Statement::source_ref() const {
  // Every record kind has a source_ref member, so the generic lambda compiles for each
  // alternative; the box is dereferenced, so the statement must not be moved-from.
  return visit([](const auto &record) -> const SourceRef & { return record.source_ref; });
}

Statement::~Statement() {
  std::vector<Statement> pending;
  detach_nested_statements(*this, pending);
  while (!pending.empty()) {
    // Long else-if chains, with one nested If per else_body, are unwound here one level per
    // iteration.
    Statement current = std::move(pending.back());
    pending.pop_back();
    detach_nested_statements(current, pending);
  }  // `current` holds no nested statement when it is destroyed
}

}  // namespace jelvi

// Statement nodes into Statement records. A failed statement is left out of its list; the clause
// blocks of calls, approvals and interactions report repeats and go on.

#include <algorithm>
#include <charconv>
#include <set>

#include "parser/syntax_tree/converters.h"
#include "parser/syntax_tree/noinline.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;
using Node = SyntaxKind;
using Field = SyntaxField;

// The largest integer that a double holds exactly; parallel bounds stay within it.
constexpr std::uint64_t kMaxSafeInteger = 9007199254740991ULL;

// Joins the three parts in order, so with_name("call argument `", "x", "` is provided more than
// once") gives "call argument `x` is provided more than once"; the prefixes and suffixes carry
// their own backticks.
std::string with_name(std::string_view before, std::string_view name, std::string_view after) {
  std::string message(before);
  message += name;
  message += after;
  return message;
}

// The words that make the clause-block messages of one statement kind.
struct ClauseBlockMessages {
  std::string_view duplicate_argument_prefix;  // followed by the name and "` is provided more than once"
  // Pushed unchanged, with no name inserted, when a second `into` clause converts.
  std::string_view duplicate_into;
  std::string_view unsupported_prefix;  // followed by the kind and "`"
};

// The call, interaction and approval sets differ only in the statement name that starts each
// message.
constexpr ClauseBlockMessages kCallMessages{
    "call argument `", "call statement accepts at most one `into` binding",
    "unsupported call CST node `"};
constexpr ClauseBlockMessages kUserInteractionMessages{
    "user interaction argument `", "user interaction accepts at most one `into` binding",
    "unsupported user interaction CST node `"};
constexpr ClauseBlockMessages kHumanApprovalMessages{
    "human approval argument `", "human approval accepts at most one `into` binding",
    "unsupported human approval CST node `"};

// The `with` and `into` clauses of a call, approval or interaction. Children of the kinds in
// `passed_over` are skipped; any other kind is reported and skipped.
struct ClauseBlock {
  // Every argument that converted, in source order; a repeated name is reported but its argument
  // is still kept here.
  std::vector<CallArgument> arguments;
  // The first `into` clause that converted; later ones are reported and dropped.
  std::optional<SpannedText> into;
};

// Never fails as a whole: a clause that does not convert is left out and the walk goes on with the
// next child.
ClauseBlock convert_clause_block(CstConverter &converter, const std::vector<TSNode> &children,
                                 const ClauseBlockMessages &messages,
                                 std::initializer_list<SyntaxKind> passed_over) {
  ClauseBlock block;
  // Holds only the names of arguments that converted, so an argument that failed does not make a
  // later one of the same name a repeat; std::less<> allows lookup without building a new string.
  std::set<std::string, std::less<>> names;
  for (const TSNode child : children) {
    const SyntaxKind kind = syntax_kind(child);
    if (kind == Node::CallArgumentClause) {
      std::optional<CallArgument> argument = convert_call_argument(converter, child);
      if (!argument) continue;
      // insert reports false for a name already present, so `with a` twice reports once, at the
      // second clause.
      if (!names.insert(argument->name).second) {
        converter.push_formatted_diagnostic(
            Code::DuplicateArgument, child,
            with_name(messages.duplicate_argument_prefix, argument->name,
                      "` is provided more than once"));
      }
      // Appended even when repeated, so both values of a repeated name reach the statement.
      block.arguments.push_back(std::move(*argument));
    } else if (kind == Node::CallResultBindingClause) {
      std::optional<SpannedText> into = convert_into_clause(converter, child);
      if (!into) continue;
      if (block.into) {
        converter.push_diagnostic(Code::DuplicateResultBinding, child, messages.duplicate_into);
      } else {
        block.into = std::move(into);
      }
    } else if (std::find(passed_over.begin(), passed_over.end(), kind) == passed_over.end()) {
      converter.push_formatted_diagnostic(
          Code::UnsupportedNode, child, with_name(messages.unsupported_prefix, node_kind(child), "`"));
    }
  }
  return block;
}

// The whole binding must convert; convert_typed_binding has already reported whatever part failed.
JELVI_NOINLINE std::optional<Statement> convert_bind(CstConverter &converter, TSNode node) {
  std::optional<TypedBinding> binding = convert_typed_binding(converter, node);
  if (!binding) return std::nullopt;
  return BindStatement{std::move(binding->name), std::move(binding->type),
                       std::move(binding->value), converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_call(CstConverter &converter, TSNode node) {
  std::optional<std::string> target = converter.required_field_text(node, Field::Target);
  if (!target) return std::nullopt;
  // The target identifier is itself a named child, so its kind is passed over rather than reported
  // as unsupported.
  ClauseBlock block = convert_clause_block(converter, converter.named_children(node),
                                           kCallMessages, {Node::SymbolIdentifier});
  return CallStatement{std::move(*target), std::move(block.arguments), std::move(block.into),
                       converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_user_interaction(CstConverter &converter, TSNode node) {
  std::optional<std::string> target = converter.required_field_text(node, Field::Target);
  if (!target) return std::nullopt;
  // Only the targets `show` and `ask` give a mode; the target text is kept as well as the mode.
  InteractionMode mode;
  if (*target == "show") {
    mode = InteractionMode::Show;
  } else if (*target == "ask") {
    mode = InteractionMode::Ask;
  } else {
    // The statement is dropped before its clauses are looked at, so no clause diagnostics follow
    // this one.
    converter.push_formatted_diagnostic(
        Code::UnsupportedNode, node, with_name("unsupported user interaction target `", *target, "`"));
    return std::nullopt;
  }
  ClauseBlock block = convert_clause_block(converter, converter.named_children(node),
                                           kUserInteractionMessages, {Node::UserInteractionTarget});
  return UserInteractionStatement{std::move(*target), mode, std::move(block.arguments),
                                  std::move(block.into), converter.node_source_ref(node)};
}

// The statements of the first branch of `kind`; reports `repeated_message` once when there are
// more. Later branches are not converted at all.
std::optional<std::vector<Statement>> convert_approval_branch(
    CstConverter &converter, TSNode statement, const std::vector<TSNode> &children,
    SyntaxKind kind, std::string_view repeated_message) {
  // Empty when no child is of `kind`; the caller then gets nullopt, which tells an absent branch
  // from a present branch with no statements.
  std::optional<TSNode> first;
  bool repeated = false;
  for (const TSNode child : children) {
    if (syntax_kind(child) != kind) continue;
    if (first) {
      repeated = true;
      // One repeat is enough for the single diagnostic, so the rest of the children are not
      // scanned.
      break;
    }
    first = child;
  }
  // Attached to the statement node, not to the repeated clause.
  if (repeated) converter.push_diagnostic(Code::UnsupportedNode, statement, repeated_message);
  if (!first) return std::nullopt;
  return convert_block_statements(converter, converter.named_children(*first));
}

JELVI_NOINLINE std::optional<Statement> convert_parallel(CstConverter &converter, TSNode node) {
  // Unlike convert_clause_block, a failed clause here drops the whole parallel statement, and
  // repeats of every clause kind are tracked in `keys`.
  std::vector<CallArgument> arguments;
  std::set<std::string, std::less<>> keys;
  std::optional<std::pair<std::string, Expression>> each;
  std::optional<SpannedText> into;
  std::optional<std::uint64_t> max_concurrency;
  std::optional<std::uint64_t> max_items;

  for (const TSNode child : converter.named_children(node)) {
    const SyntaxKind kind = syntax_kind(child);
    // The key under which this clause counts for repeats: "each", "into", the limit name, or
    // "with:" followed by the argument name.
    std::string key;
    if (kind == Node::SymbolIdentifier) {
      continue;  // the target
    } else if (kind == Node::ParallelEachClause) {
      const std::optional<TSNode> collection_node = converter.required_child(child, Field::Collection);
      if (!collection_node) return std::nullopt;
      std::optional<std::string> item = converter.required_field_text(child, Field::Item);
      if (!item) return std::nullopt;
      std::optional<Expression> collection = convert_expression(converter, *collection_node);
      if (!collection) return std::nullopt;
      // A second `each` clause replaces the first, and its key reports the repeat.
      each.emplace(std::move(*item), std::move(*collection));
      key = "each";
    } else if (kind == Node::CallResultBindingClause) {
      into = convert_into_clause(converter, child);  // even a failed one replaces the binding
      key = "into";
    } else if (kind == Node::ParallelLimitClause) {
      std::optional<std::string> name = converter.required_field_text(child, Field::Name);
      if (!name) return std::nullopt;
      std::optional<std::string> value_text = converter.required_field_text(child, Field::Value);
      if (!value_text) return std::nullopt;
      std::uint64_t value = 0;
      const char *const first = value_text->data();
      const char *const last = first + value_text->size();
      // Parses base-10 digits only; the later checks require every character consumed, so "12x"
      // (end stops at 'x') and "0" (below 1) are both refused.
      const auto [end, error] = std::from_chars(first, last, value);
      std::optional<std::uint64_t> bound;
      // from_chars refuses a number beyond 64 bits instead of wrapping it.
      if (error == std::errc() && end == last && !value_text->empty() && value >= 1 &&
          value <= kMaxSafeInteger) {
        // On a refused value `bound` stays empty and clears the limit, so the requirement check
        // below also fails; "max_items 0" reports the bound error, then the missing-clause error,
        // and the statement is dropped.
        bound = value;
      } else {
        converter.push_diagnostic(Code::UnsupportedNode, child,
                                  "parallel bounds must be positive safe integers");
      }
      (*name == "max_concurrency" ? max_concurrency : max_items) = bound;
      key = std::move(*name);
    } else if (kind == Node::CallArgumentClause) {
      std::optional<CallArgument> argument = convert_call_argument(converter, child);
      if (!argument) return std::nullopt;
      // The "with:" prefix keeps an argument named `each` or `into` apart from the clauses of
      // those names.
      key = "with:" + argument->name;
      arguments.push_back(std::move(*argument));
    } else {
      converter.push_diagnostic(Code::UnsupportedNode, child, "unsupported parallel clause");
      continue;
    }
    // Repeats are reported but not dropped; for each, into and the limits the last clause wins.
    if (!keys.insert(std::move(key)).second) {
      converter.push_diagnostic(Code::DuplicateArgument, child, "duplicate parallel clause");
    }
  }

  // An `into` clause that failed to convert counts as missing here, as does a limit whose value
  // was refused.
  if (!each || !max_concurrency || !max_items || !into) {
    converter.push_diagnostic(Code::UnsupportedNode, node,
                              "parallel requires each, max_concurrency, max_items and into");
    return std::nullopt;
  }
  // Reported only: with max_concurrency 8 and max_items 4 the statement is still built with both
  // values.
  if (*max_concurrency > *max_items) {
    converter.push_diagnostic(Code::UnsupportedNode, node,
                              "max_concurrency cannot exceed max_items");
  }
  // Read after the clauses, so clause diagnostics are already pushed when a missing target drops
  // the statement.
  std::optional<std::string> target = converter.required_field_text(node, Field::Target);
  if (!target) return std::nullopt;
  return ParallelStatement{std::move(*target),
                           std::move(arguments),
                           std::move(each->first),
                           std::move(each->second),
                           *max_concurrency,
                           *max_items,
                           std::move(*into),
                           converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_give(CstConverter &converter, TSNode node) {
  // The value starts empty, so `give` with no expression child yields a statement with no value.
  GiveStatement give{std::nullopt, converter.node_source_ref(node)};
  if (const std::optional<TSNode> value_node =
          find_expression_child(converter.named_children(node))) {
    // A value that fails has reported its problem; the statement itself still stands.
    give.value = convert_expression(converter, *value_node);
  }
  return give;
}

JELVI_NOINLINE std::optional<Statement> convert_match(CstConverter &converter, TSNode node) {
  // The subject is only checked here; it is converted after the cases, so case diagnostics come
  // before its own.
  const std::optional<TSNode> value_node = converter.required_child(node, Field::Value);
  if (!value_node) return std::nullopt;
  std::vector<MatchCase> cases;
  for (const TSNode child : converter.named_children(node)) {
    if (syntax_kind(child) != Node::MatchCase) continue;  // the subject is among the children
    const std::vector<TSNode> case_children = converter.named_children(child);
    const std::optional<TSNode> block = find_block_child(case_children);
    std::optional<std::string> type = converter.required_field_text(child, Field::Type);
    // A case missing its type or variant drops the whole match, including cases already converted.
    if (!type) return std::nullopt;
    std::optional<std::string> variant = converter.required_field_text(child, Field::Variant);
    if (!variant) return std::nullopt;
    // The grammar gives every case its block; a case without one simply has no statements.
    std::vector<Statement> body;
    if (block) body = convert_block(converter, *block);
    cases.push_back(MatchCase{std::move(*type), std::move(*variant), std::move(body),
                              converter.node_source_ref(child)});
  }
  // Converted last; a failing subject drops the statement after every case body has been converted
  // and reported on.
  std::optional<Expression> value = convert_expression(converter, *value_node);
  if (!value) return std::nullopt;
  return MatchStatement{std::move(*value), std::move(cases), converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_for(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> collection_node = converter.required_child(node, Field::Collection);
  if (!collection_node) return std::nullopt;
  // The collection is converted before the body, and the item name is read only after it, so a
  // missing item name drops the loop after body diagnostics were pushed.
  std::optional<Expression> collection = convert_expression(converter, *collection_node);
  if (!collection) return std::nullopt;
  std::vector<Statement> body;
  if (const std::optional<TSNode> block = find_block_child(converter.named_children(node))) {
    body = convert_block(converter, *block);
  }
  std::optional<std::string> item = converter.required_field_text(node, Field::Item);
  if (!item) return std::nullopt;
  return ForStatement{std::move(*item), std::move(*collection), std::move(body),
                      converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_while(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> condition_node = converter.required_child(node, Field::Condition);
  if (!condition_node) return std::nullopt;
  std::optional<Expression> condition = convert_expression(converter, *condition_node);
  if (!condition) return std::nullopt;
  std::vector<Statement> body;
  // A while without a block child gets an empty body rather than failing.
  if (const std::optional<TSNode> block = find_block_child(converter.named_children(node))) {
    body = convert_block(converter, *block);
  }
  return WhileStatement{std::move(*condition), std::move(body), converter.node_source_ref(node)};
}

JELVI_NOINLINE std::optional<Statement> convert_approval_statement(CstConverter &converter,
                                                                  TSNode node) {
  std::optional<HumanApprovalStatement> approval = convert_human_approval(converter, node);
  if (!approval) return std::nullopt;
  // Only wraps the approval into a Statement; convert_human_approval is also reachable directly
  // for callers that need the approval type itself.
  return Statement(std::move(*approval));
}


// Kept as its own function so the switch in convert_statement stays a plain dispatch.
JELVI_NOINLINE std::optional<Statement> report_unsupported_statement(CstConverter &converter,
                                                                    TSNode node) {
  converter.push_formatted_diagnostic(
      Code::UnsupportedNode, node,
      with_name("unsupported statement CST node `", node_kind(node), "`"));
  return std::nullopt;
}

// The condition of one `if`: a plain expression or the present form.
std::optional<IfCondition> convert_if_condition(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> condition_node = converter.required_child(node, Field::Condition);
  if (!condition_node) return std::nullopt;
  // Any condition kind other than the present form is taken as an expression.
  if (syntax_kind(*condition_node) != Node::PresentCondition) {
    std::optional<Expression> value = convert_expression(converter, *condition_node);
    if (!value) return std::nullopt;
    return IfCondition(std::in_place_type<Expression>, std::move(*value));
  }
  const std::optional<TSNode> value_node = converter.required_child(*condition_node, Field::Value);
  if (!value_node) return std::nullopt;
  // The binding text and its span both come from the binding node, not from the condition.
  const std::optional<TSNode> binding_node = converter.required_child(*condition_node, Field::Binding);
  if (!binding_node) return std::nullopt;
  std::optional<Expression> value = convert_expression(converter, *value_node);
  if (!value) return std::nullopt;
  return IfCondition(std::in_place_type<PresentCondition>,
                     PresentCondition{std::move(*value),
                                      SpannedText{converter.node_text(*binding_node),
                                                  converter.node_source_ref(*binding_node)}});
}

// Returns the first node of `kind` in the given order, or nullopt when none matches or the list is
// empty.
std::optional<TSNode> find_child_of_kind(const std::vector<TSNode> &nodes, SyntaxKind kind) {
  for (const TSNode node : nodes) {
    if (syntax_kind(node) == kind) return node;
  }
  return std::nullopt;
}

// The blocks and the else-if of one `if` whose condition has converted.
struct IfParts {
  std::optional<TSNode> then_block;
  // Cleared whenever an else-if exists, so a link has either a nested if or an else block, never
  // both.
  std::optional<TSNode> else_block;  // only without an else-if
  std::optional<TSNode> else_if;
};

// Converts the condition of one `if` of a chain and appends the `if`, bodies still empty.
JELVI_NOINLINE std::optional<IfParts> start_if_link(CstConverter &converter, TSNode node,
                                                    std::vector<IfStatement> &chain) {
  std::optional<IfCondition> condition = convert_if_condition(converter, node);
  if (!condition) return std::nullopt;
  // Pushed before the blocks are found so the caller fills the bodies through chain.back().
  chain.push_back(IfStatement{std::move(*condition), {}, {}, converter.node_source_ref(node)});
  const std::vector<TSNode> children = converter.named_children(node);
  IfParts parts;
  for (const TSNode child : children) {
    if (syntax_kind(child) != Node::Block) continue;
    // The first Block child is the then body and the second the else body; any further blocks are
    // ignored.
    if (!parts.then_block) {
      parts.then_block = child;
    } else if (!parts.else_block) {
      parts.else_block = child;
    }
  }
  parts.else_if = find_child_of_kind(children, Node::IfStatement);
  if (parts.else_if) parts.else_block.reset();
  return parts;
}

// Every `if` of an else-if chain, in source order, bodies converted. The blocks are converted
// here, in a small frame, since they recurse; the chain itself is walked in a loop, since it is as
// long as the source makes it.
JELVI_NOINLINE std::optional<std::vector<IfStatement>> convert_if_chain(CstConverter &converter,
                                                                        TSNode node) {
  // For `if a {} else if b {} else {}` the loop runs twice: the first link is `a` with `b` as its
  // else-if, the second is `b` with its else block, giving [a, b].
  std::vector<IfStatement> chain;
  std::optional<TSNode> current = node;
  while (current) {
    const std::optional<IfParts> parts = start_if_link(converter, *current, chain);
    // Earlier links already had their bodies converted, so their diagnostics stay even though the
    // chain is discarded.
    if (!parts) return std::nullopt;  // a failed else-if fails the whole chain
    if (parts->then_block) chain.back().then_body = convert_block(converter, *parts->then_block);
    if (parts->else_block) chain.back().else_body = convert_block(converter, *parts->else_block);
    current = parts->else_if;
  }
  return chain;
}

// Nests a chain from its innermost `if` out: each one becomes the else part of the one before.
JELVI_NOINLINE IfStatement nest_if_chain(std::vector<IfStatement> chain) {
  // With [a, b, c], c goes into b's else body, then b into a's, and a is returned; the chain is
  // never empty here because every successful start_if_link appended one link.
  while (chain.size() > 1) {
    IfStatement inner = std::move(chain.back());
    chain.pop_back();
    // The else body of a link with an else-if was left empty, so the nested if becomes its only
    // statement.
    chain.back().else_body.push_back(Statement(std::move(inner)));
  }
  return std::move(chain.front());
}

JELVI_NOINLINE std::optional<Statement> make_if_statement(std::vector<IfStatement> chain) {
  return Statement(nest_if_chain(std::move(chain)));
}

// Same chain as convert_if_statement, but wrapped into a Statement for statement lists.
JELVI_NOINLINE std::optional<Statement> convert_if(CstConverter &converter, TSNode node) {
  std::optional<std::vector<IfStatement>> chain = convert_if_chain(converter, node);
  if (!chain) return std::nullopt;
  return make_if_statement(std::move(*chain));
}

}  // namespace

// All three fields are checked before anything converts, so a missing one reports without
// converting the value.
std::optional<TypedBinding> convert_typed_binding(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> type_node = converter.required_child(node, Field::Type);
  if (!type_node) return std::nullopt;
  const std::optional<TSNode> value_node = converter.required_child(node, Field::Value);
  if (!value_node) return std::nullopt;
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  // The type reference always yields a SpannedText; only the value can still fail after this
  // point.
  SpannedText type = converter.convert_type_ref(*type_node);
  std::optional<Expression> value = convert_expression(converter, *value_node);
  if (!value) return std::nullopt;
  return TypedBinding{std::move(*name), std::move(type), std::move(*value)};
}

std::optional<Statement> convert_statement(CstConverter &converter, TSNode node) {
  switch (syntax_kind(node)) {
    case Node::BindStatement:
      return convert_bind(converter, node);
    case Node::CallStatement:
      return convert_call(converter, node);
    case Node::ParallelStatement:
      return convert_parallel(converter, node);
    case Node::HumanApprovalStatement:
      return convert_approval_statement(converter, node);
    case Node::UserInteractionStatement:
      return convert_user_interaction(converter, node);
    case Node::GiveStatement:
      return convert_give(converter, node);
    case Node::StopStatement:
      // A stop carries nothing but its source span, so it never fails.
      return StopStatement{converter.node_source_ref(node)};
    case Node::IfStatement:
      return convert_if(converter, node);
    case Node::MatchStatement:
      return convert_match(converter, node);
    case Node::ForStatement:
      return convert_for(converter, node);
    case Node::WhileStatement:
      return convert_while(converter, node);
    default:
      // Any other kind is reported and gives nullopt, so it is left out of its list like a failed
      // statement.
      return report_unsupported_statement(converter, node);
  }
}

// The result can be shorter than `nodes`: each statement that fails is skipped, and the rest keep
// their source order.
std::vector<Statement> convert_block_statements(CstConverter &converter,
                                                const std::vector<TSNode> &nodes) {
  std::vector<Statement> statements;
  statements.reserve(nodes.size());  // nearly every node is a statement: no regrowth of the list
  for (const TSNode node : nodes) {
    if (std::optional<Statement> statement = convert_statement(converter, node)) {
      statements.push_back(std::move(*statement));
    }
  }
  return statements;
}

// Converts the named children of a block node; unlike convert_do_block it keeps no span for the
// block.
std::vector<Statement> convert_block(CstConverter &converter, TSNode block_node) {
  return convert_block_statements(converter, converter.named_children(block_node));
}

Block convert_do_block(CstConverter &converter, TSNode do_block_node) {
  // The span of the whole do block is kept with its statements.
  return Block{convert_block_statements(converter, converter.named_children(do_block_node)),
               converter.node_source_ref(do_block_node)};
}

// Gives the outer if of the nested chain directly, for callers that need the IfStatement type
// rather than a Statement.
std::optional<IfStatement> convert_if_statement(CstConverter &converter, TSNode node) {
  std::optional<std::vector<IfStatement>> chain = convert_if_chain(converter, node);
  if (!chain) return std::nullopt;
  return nest_if_chain(std::move(*chain));
}

JELVI_NOINLINE std::optional<HumanApprovalStatement> convert_human_approval(CstConverter &converter,
                                                             TSNode node) {
  std::optional<std::string> target = converter.required_field_text(node, Field::Target);
  if (!target) return std::nullopt;
  ApprovalMode mode;
  // Only these two targets give a mode; any other target drops the statement before its clauses
  // are read.
  if (*target == "human.approve") {
    mode = ApprovalMode::Approve;
  } else if (*target == "human.review") {
    mode = ApprovalMode::Review;
  } else {
    converter.push_formatted_diagnostic(
        Code::UnsupportedNode, node, with_name("unsupported human approval target `", *target, "`"));
    return std::nullopt;
  }
  const std::vector<TSNode> children = converter.named_children(node);
  // The branch clauses are passed over here so they are not reported as unsupported; they are
  // converted separately below.
  ClauseBlock block = convert_clause_block(
      converter, children, kHumanApprovalMessages,
      {Node::HumanApprovalTarget, Node::ApprovalExpiredClause, Node::ApprovalRejectedClause});
  // Branch diagnostics come after those of the arguments, whatever the order in the source.
  std::optional<std::vector<Statement>> on_expired =
      convert_approval_branch(converter, node, children, Node::ApprovalExpiredClause,
                              "human approval accepts at most one on expired branch");
  // Each branch is nullopt when its clause is absent and a list, possibly empty, when it is
  // present.
  std::optional<std::vector<Statement>> on_rejected =
      convert_approval_branch(converter, node, children, Node::ApprovalRejectedClause,
                              "human approval accepts at most one on rejected branch");
  return HumanApprovalStatement{std::move(*target),     mode,
                                std::move(block.arguments), std::move(block.into),
                                std::move(on_expired),  std::move(on_rejected),
                                converter.node_source_ref(node)};
}

std::optional<CallArgument> convert_call_argument(CstConverter &converter, TSNode node) {
  // The value child is checked before the name, and the expression converts only once both are
  // present.
  const std::optional<TSNode> value_node = converter.required_child(node, Field::Value);
  if (!value_node) return std::nullopt;
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  std::optional<Expression> value = convert_expression(converter, *value_node);
  if (!value) return std::nullopt;
  return CallArgument{std::move(*name), std::move(*value), converter.node_source_ref(node)};
}

std::optional<SpannedText> convert_into_clause(CstConverter &converter, TSNode node) {
  std::optional<std::string> binding = converter.required_field_text(node, Field::Binding);
  if (!binding) return std::nullopt;
  // The span is that of the whole `into` clause, not of the binding name alone.
  return SpannedText{std::move(*binding), converter.node_source_ref(node)};
}

// The first Block child in order, or nullopt when there is none.
std::optional<TSNode> find_block_child(const std::vector<TSNode> &nodes) {
  return find_child_of_kind(nodes, Node::Block);
}

// The first child of expression kind, or nullopt; convert_give relies on this to allow a bare
// `give`.
std::optional<TSNode> find_expression_child(const std::vector<TSNode> &nodes) {
  return find_child_of_kind(nodes, Node::Expression);
}

}  // namespace jelvi

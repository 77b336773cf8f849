// Top-level declaration nodes into declaration records. Block declarations walk their clauses once:
// list clauses add to their list, single clauses replace the field (the last one wins), and only a
// tool's second approval requirement and an agent's second responsibility are reported.

#include "parser/syntax_tree/converters.h"
#include "parser/syntax_tree/white_space.h"

namespace jelvi {

namespace {

using Code = ParseDiagnosticCode;
using Node = SyntaxKind;
using Field = SyntaxField;

// The message names the declaration word and the node's kind; for example, word "agent" gives
// "unsupported agent CST node `…`".
void report_unsupported_clause(CstConverter &converter, TSNode child, std::string_view word) {
  converter.push_formatted_diagnostic(
      Code::UnsupportedNode, child,
      "unsupported " + std::string(word) + " CST node `" + std::string(node_kind(child)) + "`");
}

// ---- Clauses ------------------------------------------------------------------------------

std::optional<Parameter> convert_parameter(CstConverter &converter, TSNode node) {
  // The type child is looked up before the name. If either is absent, the parameter is dropped.
  const std::optional<TSNode> type_node = converter.required_child(node, Field::Type);
  if (!type_node) return std::nullopt;
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  return Parameter{std::move(*name), converter.convert_type_ref(*type_node),
                   converter.node_source_ref(node)};
}

// Non-parameter children are skipped, and each parameter that fails to convert is dropped on its
// own while the rest are kept.
std::vector<Parameter> convert_takes_clause(CstConverter &converter, TSNode clause) {
  std::vector<Parameter> parameters;
  for (const TSNode child : converter.named_children(clause)) {
    if (syntax_kind(child) != Node::Parameter) continue;
    if (std::optional<Parameter> parameter = convert_parameter(converter, child)) {
      parameters.push_back(std::move(*parameter));
    }
  }
  return parameters;
}

// The clause yields its converted type reference, or nothing when it has no type child.
std::optional<SpannedText> convert_gives_clause(CstConverter &converter, TSNode clause) {
  const std::optional<TSNode> type_node = converter.required_child(clause, Field::Type);
  if (!type_node) return std::nullopt;
  return converter.convert_type_ref(*type_node);
}

// The decoded string of the clause's `value` field, trimmed of white space; nothing when the field
// is missing (code 4) or the literal does not decode (code 1).
std::optional<std::string> trimmed_string_value(CstConverter &converter, TSNode clause) {
  const std::optional<TSNode> value_node = converter.required_child(clause, Field::Value);
  if (!value_node) return std::nullopt;
  std::optional<std::string> decoded = decode_text_literal(converter, *value_node);
  if (!decoded) return std::nullopt;
  // The result is copied into a fresh string, so the value does not depend on `decoded`, which
  // ends here.
  return std::string(trim_white_space(*decoded));
}

// A blank description counts as absent, without a diagnostic.
std::optional<std::string> convert_description_clause(CstConverter &converter, TSNode clause) {
  std::optional<std::string> description = trimmed_string_value(converter, clause);
  // For example, a description of "   " decodes and trims to "", which gives nothing.
  if (description && description->empty()) return std::nullopt;
  return description;
}

std::optional<SpannedText> convert_uses_clause(CstConverter &converter, TSNode clause) {
  std::optional<std::string> target = converter.required_field_text(clause, Field::Target);
  if (!target) return std::nullopt;
  // The span covers the whole clause, not just the target's text.
  return SpannedText{std::move(*target), converter.node_source_ref(clause)};
}

std::optional<MemoryAccessClause> convert_memory_access_clause(CstConverter &converter,
                                                               TSNode clause) {
  // The memory and the access are both required; the clause is dropped if either is missing.
  std::optional<std::string> memory = converter.required_field_text(clause, Field::Memory);
  if (!memory) return std::nullopt;
  std::optional<std::string> access = converter.required_field_text(clause, Field::Access);
  if (!access) return std::nullopt;
  return MemoryAccessClause{std::move(*memory), std::move(*access),
                            converter.node_source_ref(clause)};
}

// One entry per child of `kind` (requires and secrets clauses), each spanning its identifier.
std::vector<SpannedText> convert_identifiers_of_kind(CstConverter &converter, TSNode clause,
                                                     SyntaxKind kind) {
  // Children of any other kind are ignored. Each entry's span is that of its own identifier, not
  // the clause's.
  std::vector<SpannedText> identifiers;
  for (const TSNode child : converter.named_children(clause)) {
    if (syntax_kind(child) == kind) {
      identifiers.push_back(SpannedText{converter.node_text(child), converter.node_source_ref(child)});
    }
  }
  return identifiers;
}

std::vector<SpannedText> convert_identifier_list(CstConverter &converter, TSNode clause) {
  return convert_identifiers_of_kind(converter, clause, Node::ValueIdentifier);
}

std::vector<SpannedText> convert_secret_list(CstConverter &converter, TSNode clause) {
  return convert_identifiers_of_kind(converter, clause, Node::SecretIdentifier);
}

std::optional<CallableByClause> convert_callable_by_clause(CstConverter &converter, TSNode clause) {
  // The caller kind is read before the caller; the clause is dropped if either is missing.
  std::optional<std::string> caller_kind = converter.required_field_text(clause, Field::CallerKind);
  if (!caller_kind) return std::nullopt;
  std::optional<std::string> caller = converter.required_field_text(clause, Field::Caller);
  if (!caller) return std::nullopt;
  return CallableByClause{std::move(*caller_kind), std::move(*caller),
                          converter.node_source_ref(clause)};
}

// Each named child of an on-failure clause comes here, including the family word that
// convert_on_failure_clause also reads as a field.
std::optional<FailureHandler> convert_failure_handler(CstConverter &converter, TSNode node) {
  switch (syntax_kind(node)) {
    case Node::FallbackStatement: {
      std::optional<std::string> target = converter.required_field_text(node, Field::Target);
      if (!target) return std::nullopt;
      return FallbackHandler{std::move(*target), converter.node_source_ref(node)};
    }
    case Node::StopStatement:
      return StopHandler{converter.node_source_ref(node)};
    case Node::FailureFamily:
      return std::nullopt;  // the clause's own family word
    default:
      // Any other kind is reported and left out of the handler list.
      converter.push_formatted_diagnostic(
          Code::UnsupportedNode, node,
          "unsupported failure CST node `" + std::string(node_kind(node)) + "`");
      return std::nullopt;
  }
}

std::vector<FailureHandler> convert_failure_handlers(CstConverter &converter,
                                                     const std::vector<TSNode> &children) {
  // Handlers keep the order of the clause's children.
  std::vector<FailureHandler> handlers;
  for (const TSNode child : children) {
    if (std::optional<FailureHandler> handler = convert_failure_handler(converter, child)) {
      handlers.push_back(std::move(*handler));
    }
  }
  return handlers;
}

std::optional<OnFailureClause> convert_on_failure_clause(CstConverter &converter, TSNode clause) {
  std::optional<std::string> family = converter.required_field_text(clause, Field::Family);
  if (!family) return std::nullopt;
  // The family field child is one of the named children passed in, and the FailureFamily case
  // filters it out silently.
  return OnFailureClause{std::move(*family),
                         convert_failure_handlers(converter, converter.named_children(clause)),
                         converter.node_source_ref(clause)};
}

std::optional<TriggerOnClause> convert_trigger_on_clause(CstConverter &converter, TSNode clause) {
  std::optional<Expression> value;
  // The value is optional. It is converted before the kind is checked, so whatever its conversion
  // reports stays recorded even when the clause is dropped.
  if (const std::optional<TSNode> value_node = field_child(clause, Field::Value)) {
    value = convert_expression(converter, *value_node);
  }
  std::optional<std::string> kind = converter.required_field_text(clause, Field::Kind);
  if (!kind) return std::nullopt;  // the converted value is dropped with the clause
  std::optional<std::string> detail;
  if (const std::optional<TSNode> detail_node = field_child(clause, Field::Detail)) {
    // The detail is kept as raw source text, not decoded.
    detail = converter.node_text(*detail_node);
  }
  return TriggerOnClause{std::move(*kind), std::move(detail), std::move(value),
                         converter.node_source_ref(clause)};
}

std::optional<TriggerRunsClause> convert_trigger_runs_clause(CstConverter &converter,
                                                             TSNode clause) {
  std::optional<std::string> target_kind = converter.required_field_text(clause, Field::TargetKind);
  if (!target_kind) return std::nullopt;
  std::optional<std::string> target = converter.required_field_text(clause, Field::Target);
  if (!target) return std::nullopt;
  return TriggerRunsClause{std::move(*target_kind), std::move(*target),
                           converter.node_source_ref(clause)};
}

std::optional<TriggerLimitClause> convert_trigger_limit_clause(CstConverter &converter,
                                                               TSNode clause) {
  // The value child must exist before the name is read. The value is converted last, and a failed
  // conversion drops the clause.
  const std::optional<TSNode> value_node = converter.required_child(clause, Field::Value);
  if (!value_node) return std::nullopt;
  std::optional<std::string> name = converter.required_field_text(clause, Field::Name);
  if (!name) return std::nullopt;
  std::optional<Expression> value = convert_expression(converter, *value_node);
  if (!value) return std::nullopt;
  return TriggerLimitClause{std::move(*name), std::move(*value), converter.node_source_ref(clause)};
}

// A badly indented line inside the block is reported like in every other list, so that a limit the
// author wrote cannot vanish silently; other kinds are passed over.
TriggerLimitsBlock convert_trigger_limits_block(CstConverter &converter, TSNode block) {
  // Clauses keep source order, and one that fails to convert is left out.
  TriggerLimitsBlock limits{{}, converter.node_source_ref(block)};
  for (const TSNode child : converter.named_children(block)) {
    const SyntaxKind kind = syntax_kind(child);
    if (kind == Node::TriggerLimitClause) {
      if (std::optional<TriggerLimitClause> clause = convert_trigger_limit_clause(converter, child)) {
        limits.clauses.push_back(std::move(*clause));
      }
    } else if (kind == Node::IndentError) {
      report_unsupported_clause(converter, child, "trigger");
    }
  }
  return limits;
}

// ---- Block declarations -----------------------------------------------------------------------

// The signature clauses shared by functions, tools, skills, agents and strategies. Returns false
// when `child` is none of them.
template <typename Record>
bool apply_signature_clause(CstConverter &converter, TSNode child, SyntaxKind kind,
                            Record &record) {
  // Takes clauses append, so several of them accumulate parameters.
  if (kind == Node::TakesClause) {
    for (Parameter &parameter : convert_takes_clause(converter, child)) {
      record.parameters.push_back(std::move(parameter));
    }
  } else if (kind == Node::GivesClause) {
    // Output and description are replaced on each clause, so a later clause wins even when it
    // converts to nothing. For example, description "a" followed by description "  " leaves no
    // description.
    record.output = convert_gives_clause(converter, child);
  } else if (kind == Node::DescriptionClause) {
    record.description = convert_description_clause(converter, child);
  } else {
    return false;
  }
  return true;
}

// The uses and memory-scope clauses of skills, agents and strategies. Returns false when `child`
// is neither.
template <typename Record>
bool apply_capability_clause(CstConverter &converter, TSNode child, SyntaxKind kind,
                             Record &record) {
  // Both kinds append, and a clause that fails to convert is dropped without clearing earlier
  // ones.
  if (kind == Node::UsesClause) {
    if (std::optional<SpannedText> uses = convert_uses_clause(converter, child)) {
      record.uses.push_back(std::move(*uses));
    }
  } else if (kind == Node::MemoryScopeClause) {
    if (std::optional<MemoryAccessClause> scope = convert_memory_access_clause(converter, child)) {
      record.memory_scopes.push_back(std::move(*scope));
    }
  } else {
    return false;
  }
  return true;
}

// Only a diagnostic is added here; the declaration is still returned without a body.
void require_do_block(CstConverter &converter, TSNode node, const std::optional<Block> &body,
                      std::string_view word, std::string_view name) {
  if (body) return;
  converter.push_formatted_diagnostic(Code::MissingDoBlock, node,
                                      std::string(word) + " `" + std::string(name) +
                                          "` requires an explicit `do` block in executable Jelvi");
}

// Runs `apply(child, kind)` on every clause of a block declaration, the name passed over, and
// reports the clauses it does not take.
template <typename Apply>
void for_each_clause(CstConverter &converter, TSNode node, std::string_view word, Apply &&apply) {
  // The declaration's name identifier is skipped. Every other child is offered to `apply`, and any
  // child it rejects is reported.
  for (const TSNode child : converter.named_children(node)) {
    const SyntaxKind kind = syntax_kind(child);
    if (kind == Node::SymbolIdentifier) continue;
    if (!apply(child, kind)) report_unsupported_clause(converter, child, word);
  }
}

std::optional<SkillDeclaration> convert_skill(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  SkillDeclaration skill{};
  skill.name = std::move(*name);
  // Signature clauses are tried first, then capability clauses, then the skill's own clauses. A
  // later do block or on-failure clause replaces an earlier one.
  for_each_clause(converter, node, "skill", [&](TSNode child, SyntaxKind kind) {
    if (apply_signature_clause(converter, child, kind, skill)) return true;
    if (apply_capability_clause(converter, child, kind, skill)) return true;
    if (kind == Node::DoBlock) {
      skill.body = convert_do_block(converter, child);
    } else if (kind == Node::OnFailureClause) {
      skill.on_failure = convert_on_failure_clause(converter, child);
    } else {
      return false;
    }
    return true;
  });
  // The body is checked after the loop because the do block may appear among the clauses in any
  // position.
  require_do_block(converter, node, skill.body, "skill", skill.name);
  skill.source_ref = converter.node_source_ref(node);
  return skill;
}

std::optional<StrategyDeclaration> convert_strategy(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  StrategyDeclaration strategy{};
  strategy.name = std::move(*name);
  for_each_clause(converter, node, "strategy", [&](TSNode child, SyntaxKind kind) {
    if (apply_signature_clause(converter, child, kind, strategy)) return true;
    if (apply_capability_clause(converter, child, kind, strategy)) return true;
    // Unlike a skill, a strategy takes no on-failure clause, so such a child is reported as
    // unsupported.
    if (kind != Node::DoBlock) return false;
    strategy.body = convert_do_block(converter, child);
    return true;
  });
  require_do_block(converter, node, strategy.body, "strategy", strategy.name);
  strategy.source_ref = converter.node_source_ref(node);
  return strategy;
}

std::optional<AgentDeclaration> convert_agent(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  AgentDeclaration agent{};
  agent.name = std::move(*name);
  // The flag is set by the first responsibility clause even when its text fails to decode or trims
  // to empty, so no missing-responsibility diagnostic follows in those cases.
  bool responsibility_seen = false;
  for_each_clause(converter, node, "agent", [&](TSNode child, SyntaxKind kind) {
    if (apply_signature_clause(converter, child, kind, agent)) return true;
    if (apply_capability_clause(converter, child, kind, agent)) return true;
    if (kind == Node::CallableByClause) {
      if (std::optional<CallableByClause> rule = convert_callable_by_clause(converter, child)) {
        agent.callable_by.push_back(std::move(*rule));
      }
    } else if (kind == Node::ResponsibilityClause) {
      // A later clause is reported and not converted, so the first clause's value stands. For
      // example, "  " followed by "x" reports an empty responsibility and then a duplicate, and
      // leaves the responsibility unset.
      if (responsibility_seen) {
        converter.push_formatted_diagnostic(
            Code::DuplicateResponsibility, child,
            "agent `" + agent.name + "` must declare responsibility exactly once");
        return true;
      }
      responsibility_seen = true;
      std::optional<std::string> text = trimmed_string_value(converter, child);
      if (text && text->empty()) {
        converter.push_formatted_diagnostic(
            Code::EmptyResponsibility, child,
            "agent `" + agent.name + "` responsibility must not be empty");
      } else if (text) {
        agent.responsibility = std::move(*text);
      }
    } else {
      return false;
    }
    return true;
  });
  // This is reported on the agent node, and the agent is still returned.
  if (!responsibility_seen) {
    converter.push_formatted_diagnostic(
        Code::MissingResponsibility, node,
        "agent `" + agent.name + "` must declare a non-empty responsibility");
  }
  agent.source_ref = converter.node_source_ref(node);
  return agent;
}

std::optional<TriggerDeclaration> convert_trigger(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  TriggerDeclaration trigger{};
  trigger.name = std::move(*name);
  // Triggers take no signature or capability clauses. On, runs and limits are replaced by later
  // clauses, while call arguments accumulate.
  for_each_clause(converter, node, "trigger", [&](TSNode child, SyntaxKind kind) {
    if (kind == Node::TriggerOnClause) {
      trigger.on = convert_trigger_on_clause(converter, child);
    } else if (kind == Node::TriggerRunsClause) {
      trigger.runs = convert_trigger_runs_clause(converter, child);
    } else if (kind == Node::CallArgumentClause) {
      if (std::optional<CallArgument> argument = convert_call_argument(converter, child)) {
        trigger.arguments.push_back(std::move(*argument));
      }
    } else if (kind == Node::TriggerLimitsBlock) {
      trigger.limits = convert_trigger_limits_block(converter, child);
    } else {
      return false;
    }
    return true;
  });
  // No clause is required here: a trigger without on or runs is still returned.
  trigger.source_ref = converter.node_source_ref(node);
  return trigger;
}

// ---- Other declarations -----------------------------------------------------------------------

std::optional<DefineDeclaration> convert_define(CstConverter &converter, TSNode node) {
  // The binding supplies the name, type and value that the record keeps.
  std::optional<TypedBinding> binding = convert_typed_binding(converter, node);
  if (!binding) return std::nullopt;
  return DefineDeclaration{std::move(binding->name), std::move(binding->type),
                           std::move(binding->value), converter.node_source_ref(node)};
}

std::optional<MemoryDeclaration> convert_memory(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  return MemoryDeclaration{std::move(*name), converter.node_source_ref(node)};
}

std::optional<FieldConstraint> convert_field_constraint(CstConverter &converter, TSNode node) {
  // The value child must exist before the kind is read; the constraint is dropped if either is
  // missing.
  const std::optional<TSNode> value_node = converter.required_child(node, Field::Value);
  if (!value_node) return std::nullopt;
  std::optional<std::string> kind = converter.required_field_text(node, Field::Kind);
  if (!kind) return std::nullopt;
  std::optional<std::string> value;
  // String values are decoded, and all other values keep their raw source text, as the upper bound
  // does.
  if (syntax_kind(*value_node) == Node::String) {
    value = decode_text_literal(converter, *value_node);  // not trimmed
    if (!value) return std::nullopt;
  } else {
    value = converter.node_text(*value_node);
  }
  std::optional<std::string> upper;
  if (const std::optional<TSNode> upper_node = field_child(node, Field::Upper)) {
    upper = converter.node_text(*upper_node);
  }
  return FieldConstraint{std::move(*kind), std::move(*value), std::move(upper),
                         converter.node_source_ref(node)};
}

std::optional<FieldDeclaration> convert_field_declaration(CstConverter &converter, TSNode node) {
  const std::optional<TSNode> type_node = converter.required_child(node, Field::Type);
  if (!type_node) return std::nullopt;
  // Unlike clause lists elsewhere, one constraint that fails to convert drops the whole field.
  std::vector<FieldConstraint> constraints;
  for (const TSNode child : converter.named_children(node)) {
    if (syntax_kind(child) != Node::FieldConstraint) continue;
    std::optional<FieldConstraint> constraint = convert_field_constraint(converter, child);
    if (!constraint) return std::nullopt;
    constraints.push_back(std::move(*constraint));
  }
  ExpressionPtr default_value;
  // An optional default is converted before the name is read, and a failed conversion drops the
  // field.
  if (const std::optional<TSNode> default_node = field_child(node, Field::Default)) {
    std::optional<Expression> value = convert_expression(converter, *default_node);
    if (!value) return std::nullopt;
    default_value = box(std::move(*value));
  }
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  return FieldDeclaration{std::move(*name), converter.convert_type_ref(*type_node),
                          std::move(constraints), std::move(default_value),
                          converter.node_source_ref(node)};
}

std::optional<TypeDeclaration> convert_type(CstConverter &converter, TSNode node) {
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  TypeDeclaration type{};
  type.name = std::move(*name);
  // Both type and enum declarations pass through this loop. Children other than fields and
  // variants are ignored without a diagnostic, and a field or variant that fails to convert is
  // left out.
  for (const TSNode child : converter.named_children(node)) {
    const SyntaxKind kind = syntax_kind(child);
    if (kind == Node::FieldDeclaration) {
      if (std::optional<FieldDeclaration> field = convert_field_declaration(converter, child)) {
        type.fields.push_back(std::move(*field));
      }
    } else if (kind == Node::EnumVariant) {
      if (std::optional<std::string> variant = converter.required_field_text(child, Field::Name)) {
        type.variants.push_back(EnumVariant{std::move(*variant), converter.node_source_ref(child)});
      }
    }
  }
  type.source_ref = converter.node_source_ref(node);
  return type;
}

template <DeclarationKind Kind, typename Record>
std::optional<Declaration> wrap(std::optional<Record> record) {
  if (!record) return std::nullopt;
  return Declaration::make<Kind>(std::move(*record));
}

}  // namespace

std::optional<CallableDeclaration> convert_callable_declaration(CstConverter &converter,
                                                                TSNode node,
                                                                std::string_view word,
                                                                bool do_block_required) {
  // Functions and tools share this path. Only the `do_block_required` flag, true for functions and
  // false for tools, decides whether a missing body is reported.
  std::optional<std::string> name = converter.required_field_text(node, Field::Name);
  if (!name) return std::nullopt;
  CallableDeclaration callable{};
  callable.name = std::move(*name);
  for_each_clause(converter, node, "callable", [&](TSNode child, SyntaxKind kind) {
    if (apply_signature_clause(converter, child, kind, callable)) return true;
    if (kind == Node::DoBlock) {
      callable.body = convert_do_block(converter, child);
    } else if (kind == Node::RequiresClause) {
      for (SpannedText &capability : convert_identifier_list(converter, child)) {
        callable.requires_capabilities.push_back(std::move(capability));
      }
    } else if (kind == Node::SecretsClause) {
      for (SpannedText &secret : convert_secret_list(converter, child)) {
        callable.secrets.push_back(std::move(secret));
      }
    } else if (kind == Node::ToolMemoryAccessClause) {
      if (std::optional<MemoryAccessClause> access = convert_memory_access_clause(converter, child)) {
        callable.memory_accesses.push_back(std::move(*access));
      }
    } else if (kind == Node::HumanApprovalStatement) {
      // A second approval requirement is reported and not converted, so the first one is kept.
      if (callable.approval) {
        converter.push_diagnostic(Code::UnsupportedNode, child,
                                  "a tool has one human.approve requirement");
      } else if (std::optional<HumanApprovalStatement> approval = convert_human_approval(converter, child)) {
        callable.approval = std::make_unique<HumanApprovalStatement>(std::move(*approval));
      }
    } else {
      return false;
    }
    return true;
  });
  if (do_block_required) require_do_block(converter, node, callable.body, word, callable.name);
  callable.source_ref = converter.node_source_ref(node);
  return callable;
}

std::optional<Declaration> convert_declaration(CstConverter &converter, TSNode node) {
  using Kind = DeclarationKind;
  // Kinds outside the switch give nothing and report nothing; a declaration whose conversion fails
  // also gives nothing.
  switch (syntax_kind(node)) {
    case Node::DefineDeclaration:
      return wrap<Kind::Define>(convert_define(converter, node));
    case Node::MemoryDeclaration:
      return wrap<Kind::Memory>(convert_memory(converter, node));
    case Node::TypeDeclaration:
    case Node::EnumDeclaration:
      return wrap<Kind::Type>(convert_type(converter, node));
    case Node::FunctionDeclaration:
      return wrap<Kind::Function>(convert_callable_declaration(converter, node, "function", true));
    case Node::ToolDeclaration:
      return wrap<Kind::Tool>(convert_callable_declaration(converter, node, "tool", false));
    case Node::SkillDeclaration:
      return wrap<Kind::Skill>(convert_skill(converter, node));
    case Node::AgentDeclaration:
      return wrap<Kind::Agent>(convert_agent(converter, node));
    case Node::StrategyDeclaration:
      return wrap<Kind::Strategy>(convert_strategy(converter, node));
    case Node::TriggerDeclaration:
      return wrap<Kind::Trigger>(convert_trigger(converter, node));
    default:
      return std::nullopt;
  }
}

bool is_declaration_kind(SyntaxKind kind) {
  // Lists the same ten kinds that convert_declaration switches on, so a kind reported true here
  // has a converter there.
  switch (kind) {
    case Node::DefineDeclaration:
    case Node::MemoryDeclaration:
    case Node::TypeDeclaration:
    case Node::EnumDeclaration:
    case Node::FunctionDeclaration:
    case Node::ToolDeclaration:
    case Node::SkillDeclaration:
    case Node::AgentDeclaration:
    case Node::StrategyDeclaration:
    case Node::TriggerDeclaration:
      return true;
    default:
      return false;
  }
}

}  // namespace jelvi

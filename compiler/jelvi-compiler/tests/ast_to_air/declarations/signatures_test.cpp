// Signatures of functions, tools and skills (an output is required) and of agents and strategies
// (the signature is optional).

#include "ast_to_air/declarations/signatures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::parse_module;
using testing_support::spanned_text;

using Lines = std::vector<std::string>;

// "(<name>: <type> [<spanned parameter>], ...) -> <type or null>", or "none".
std::string signature_text(std::string_view source, const std::optional<AirSignature> &signature) {
  if (!signature) {
    return "none";
  }
  std::string text = "(";
  for (std::size_t index = 0; index < signature->inputs.size(); ++index) {
    const AirParameter &input = signature->inputs[index];
    text += (index > 0 ? ", " : "") + input.name + ": " + input.type_ref + " [" +
            std::string(spanned_text(source, input.source_ref)) + "]";
  }
  // An absent output type prints as "null", as with a strategy that has no `gives`.
  return text + ") -> " + signature->output_type.value_or("null");
}

struct SignatureCase {
  std::string declaration;  // the whole declaration
  std::string signature;
  Lines diagnostics;
};

// Lowers the signature of the module's only declaration the way module lowering does.
std::optional<AirSignature> lower_declaration_signature(DeclarationTable &table,
                                                        const Declaration &declaration) {
  // Function, tool and skill declarations share the member names used here, so one generic lambda
  // serves all three. The word is used in the message, e.g. "function `F` requires an explicit
  // `gives` type for AIR".
  const auto required = [&](std::string_view word, const auto &callable) {
    return lower_required_signature(table, word, callable.name, callable.parameters,
                                    callable.output, callable.source_ref);
  };
  switch (declaration.kind()) {
    case DeclarationKind::Function:
      return required("function", declaration.as<DeclarationKind::Function>());
    case DeclarationKind::Tool:
      return required("tool", declaration.as<DeclarationKind::Tool>());
    case DeclarationKind::Skill:
      return required("skill", declaration.as<DeclarationKind::Skill>());
    // Agents and strategies go through lower_signature, which needs no output. An agent without
    // `takes` or `gives` yields no signature at all ("none"), while a strategy with inputs but no
    // `gives` yields a null output.
    case DeclarationKind::Agent: {
      const AgentDeclaration &agent = declaration.as<DeclarationKind::Agent>();
      return lower_signature(table, agent.parameters, agent.output);
    }
    case DeclarationKind::Strategy: {
      const StrategyDeclaration &strategy = declaration.as<DeclarationKind::Strategy>();
      return lower_signature(table, strategy.parameters, strategy.output);
    }
    // Any other declaration kind fails the test rather than silently yielding "none".
    default:
      ADD_FAILURE() << "no signature for this declaration";
      return std::nullopt;
  }
}

// When a required output is missing, no signature is produced and MissingSignatureOutput spans the
// whole declaration. The Gone/Lost rows show a difference in diagnostic order. The required path
// (function) reports the output type before the parameter, while lower_signature (strategy)
// reports the parameter first.
TEST(Signatures, DeclarationTable) {
  const std::vector<SignatureCase> cases = {
      {"tool Fetch\n    takes url as Missing\n",
       "none",
       {"MissingSignatureOutput [tool Fetch\n    takes url as Missing\n] tool `Fetch` requires an "
        "explicit `gives` type for AIR"}},
      {"function F\n    do\n        stop\n",
       "none",
       {"MissingSignatureOutput [function F\n    do\n        stop\n] function `F` requires an "
        "explicit `gives` type for AIR"}},
      {"skill S\n    do\n        stop\n",
       "none",
       {"MissingSignatureOutput [skill S\n    do\n        stop\n] skill `S` requires an explicit "
        "`gives` type for AIR"}},
      {"tool Fetch\n    gives Text\n", "() -> builtin:Text", {}},
      {"tool Fetch\n    takes url as Text, order as Order\n    gives List of Order\n",
       "(url: builtin:Text [url as Text], order: type:m/Order [order as Order]) -> "
       "list:type:m/Order",
       {}},
      {"agent A\n    responsibility \"r\"\n", "none", {}},
      {"agent A\n    gives Text\n    responsibility \"r\"\n", "() -> builtin:Text", {}},
      {"strategy S\n    takes n as Int\n    do\n        stop\n",
       "(n: builtin:Int [n as Int]) -> null",
       {}},
      {"function F\n    takes a as Gone\n    gives Lost\n    do\n        stop\n",
       "(a: unresolved:type:Gone [a as Gone]) -> unresolved:type:Lost",
       {"UnknownTypeReference [Lost] unknown Jelvi type reference `Lost`",
        "UnknownTypeReference [Gone] unknown Jelvi type reference `Gone`"}},
      {"strategy S\n    takes a as Gone\n    gives Lost\n    do\n        stop\n",
       "(a: unresolved:type:Gone [a as Gone]) -> unresolved:type:Lost",
       {"UnknownTypeReference [Gone] unknown Jelvi type reference `Gone`",
        "UnknownTypeReference [Lost] unknown Jelvi type reference `Lost`"}},
      {"skill S\n    takes a as List of Gone\n    gives Text\n    do\n        stop\n",
       "(a: list:unresolved:type:Gone [a as List of Gone]) -> builtin:Text",
       {"UnknownTypeReference [List of Gone] unknown Jelvi type reference `Gone`"}},
  };
  for (const SignatureCase &c : cases) {
    SCOPED_TRACE(c.declaration);
    // The prelude type Order makes declaration index 1 the one under test and lets `Order` resolve
    // to "type:m/Order".
    const std::string source = "module m\ntype Order\n    id is Text\n" + c.declaration;
    const SourceFileAst syntax_tree = parse_module(source);
    DeclarationTable table = build_declaration_table(syntax_tree);
    // A clean table means every compared diagnostic comes from lowering the signature.
    ASSERT_TRUE(table.diagnostics.empty());
    ASSERT_EQ(syntax_tree.declarations.size(), 2u);
    const std::optional<AirSignature> signature =
        lower_declaration_signature(table, syntax_tree.declarations[1]);
    EXPECT_EQ(signature_text(source, signature), c.signature);
    EXPECT_EQ(diagnostic_lines(source, table.diagnostics), c.diagnostics);
  }
}

// A builtin parameter type resolves without diagnostics, and the parameter's span is passed
// through unchanged.
TEST(Signatures, Parameter) {
  const std::string source = "module m\ntool T\n    takes when as Date\n    gives Text\n";
  const SourceFileAst syntax_tree = parse_module(source);
  DeclarationTable table = build_declaration_table(syntax_tree);
  const Parameter &parameter =
      syntax_tree.declarations[0].as<DeclarationKind::Tool>().parameters[0];
  const AirParameter lowered = lower_parameter(table, parameter);
  EXPECT_EQ(lowered.name, "when");
  EXPECT_EQ(lowered.type_ref, "builtin:Date");
  EXPECT_EQ(lowered.source_ref, parameter.source_ref);
  EXPECT_TRUE(table.diagnostics.empty());
}

}  // namespace
}  // namespace jelvi

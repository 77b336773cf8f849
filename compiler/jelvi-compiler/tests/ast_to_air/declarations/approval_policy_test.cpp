// Approval policies read from the static arguments of a tool's `human.approve` requirement.

#include "ast_to_air/declarations/approval_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_source.h"

namespace jelvi {
namespace {

using testing_support::diagnostic_lines;
using testing_support::parse_module;

using Lines = std::vector<std::string>;

// Checks read_approval_policy on the `with` arguments of a tool's human.approve requirement, one
// table row per list of arguments. Each row is placed in a small module source and parsed with
// parse_module, and the policy is read from the tool's approval arguments. policy_text prints the
// policy and diagnostic_lines prints the diagnostics against the source; both must match the row.
// The rows fix the accepted ranges and text rules, and show that a rejected argument is reported
// and left out while the valid ones around it are kept.
struct PolicyCase {
  std::string name;
  Lines arguments;     // `with` lines of the requirement
  std::string policy;  // "role=… timeout_ms=… distinct_from=… exclude_signers=…", or "absent"
  Lines diagnostics;
};

// Prints the set members in a fixed order (role, timeout_ms, distinct_from, exclude_signers),
// separated by single spaces. A present policy with no members set prints as an empty string, not
// "absent".
std::string policy_text(const std::optional<AirApprovalPolicy> &policy) {
  if (!policy) {
    return "absent";
  }
  std::string text;
  const auto add = [&text](std::string_view name, const std::string &value) {
    text += (text.empty() ? "" : " ") + std::string(name) + "=" + value;
  };
  if (policy->role) add("role", *policy->role);
  if (policy->timeout_ms) add("timeout_ms", std::to_string(*policy->timeout_ms));
  if (policy->distinct_from) add("distinct_from", *policy->distinct_from);
  if (policy->exclude_signers) add("exclude_signers", *policy->exclude_signers);
  return text;
}

// The shared end of every rejection message, naming the rejected argument.
std::string message(std::string_view name) {
  return "human approval " + std::string(name) + " requires a valid static literal";
}

// timeout_ms is accepted from 1 to 2592000000. Zero, larger values, values beyond 64 bits, text
// and floats are rejected. Text is limited to 128 bytes, not characters, so 43 three-byte
// characters fail. Text is also rejected when empty, when it starts or ends with a blank or
// no-break space, or when it holds a control character; inner spaces and no-break spaces are
// allowed. distinct_from is case-sensitive, only a plain string literal counts, and unknown names
// and context are ignored.
TEST(ApprovalPolicy, ArgumentTable) {
  const std::string long_ascii(128, 'r');
  std::string three_byte;  // 43 characters of 3 bytes: 129 bytes
  for (int index = 0; index < 43; ++index) {
    three_byte += "\xE2\x82\xAC";
  }
  const std::vector<PolicyCase> cases = {
      {"role and timeout",
       {"role as \"finance\"", "timeout_ms as 1"},
       "role=finance timeout_ms=1",
       {}},
      {"all four",
       {"role as \"ops\"", "timeout_ms as 2592000000",
        "distinct_from as \"initiator_and_previous\"", "exclude_signers as \"bots\""},
       "role=ops timeout_ms=2592000000 distinct_from=initiator_and_previous exclude_signers=bots",
       {}},
      {"timeout above thirty days",
       {"timeout_ms as 2592000001"},
       "absent",
       {"InvalidHumanApprovalPolicy [with timeout_ms as 2592000001] " + message("timeout_ms")}},
      {"timeout zero",
       {"timeout_ms as 0"},
       "absent",
       {"InvalidHumanApprovalPolicy [with timeout_ms as 0] " + message("timeout_ms")}},
      {"timeout beyond 64 bits",
       {"timeout_ms as 99999999999999999999999"},
       "absent",
       {"InvalidHumanApprovalPolicy [with timeout_ms as 99999999999999999999999] " +
        message("timeout_ms")}},
      {"timeout as text",
       {"timeout_ms as \"5\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with timeout_ms as \"5\"] " + message("timeout_ms")}},
      {"timeout as float",
       {"timeout_ms as 5.0"},
       "absent",
       {"InvalidHumanApprovalPolicy [with timeout_ms as 5.0] " + message("timeout_ms")}},
      {"role of 128 bytes", {"role as \"" + long_ascii + "\""}, "role=" + long_ascii, {}},
      {"role of 129 bytes",
       {"role as \"" + long_ascii + "r\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"" + long_ascii + "r\"] " + message("role")}},
      {"role of 129 bytes in 43 characters",
       {"role as \"" + three_byte + "\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"" + three_byte + "\"] " + message("role")}},
      {"leading blank",
       {"role as \" ops\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \" ops\"] " + message("role")}},
      {"trailing blank",
       {"role as \"ops \""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"ops \"] " + message("role")}},
      {"trailing no-break space",
       {"role as \"ops\\u00a0\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"ops\\u00a0\"] " + message("role")}},
      {"empty role",
       {"role as \"\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"\"] " + message("role")}},
      {"inner blank", {"role as \"finance team\""}, "role=finance team", {}},
      {"tab inside",
       {"role as \"a\\tb\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"a\\tb\"] " + message("role")}},
      {"next line control inside",
       {"exclude_signers as \"a\\u0085b\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with exclude_signers as \"a\\u0085b\"] " +
        message("exclude_signers")}},
      {"delete inside",
       {"role as \"a\\u007fb\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as \"a\\u007fb\"] " + message("role")}},
      {"no-break space inside is printable",
       {"role as \"a\\u00a0b\""},
       "role=a\xC2\xA0"
       "b",
       {}},
      {"distinct_from is case-sensitive",
       {"distinct_from as \"Previous\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with distinct_from as \"Previous\"] " +
        message("distinct_from")}},
      {"distinct_from previous", {"distinct_from as \"previous\""}, "distinct_from=previous", {}},
      {"distinct_from initiator",
       {"distinct_from as \"initiator\""},
       "distinct_from=initiator",
       {}},
      {"interpolated role",
       {"role as f\"ops{x}\""},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as f\"ops{x}\"] " + message("role")}},
      {"parenthesised role",
       {"role as (\"ops\")"},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as (\"ops\")] " + message("role")}},
      {"constant role",
       {"role as Role"},
       "absent",
       {"InvalidHumanApprovalPolicy [with role as Role] " + message("role")}},
      {"only context", {"context as \"why\""}, "absent", {}},
      {"no argument", {}, "absent", {}},
      {"unrelated name", {"reason as 5", "role as \"ops\""}, "role=ops", {}},
      {"rejected role beside accepted timeout",
       {"role as \"\"", "timeout_ms as 60000"},
       "timeout_ms=60000",
       {"InvalidHumanApprovalPolicy [with role as \"\"] " + message("role")}},
  };
  for (const PolicyCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Each argument goes on its own indented `with` line under human.approve. The parse must give
    // exactly one tool declaration with an approval requirement before the reader runs.
    std::string source = "module m\ntool T\n    gives Text\n    human.approve\n";
    for (const std::string &argument : c.arguments) {
      source += "        with " + argument + "\n";
    }
    const SourceFileAst syntax_tree = parse_module(source);
    ASSERT_EQ(syntax_tree.declarations.size(), 1u);
    const auto &tool = syntax_tree.declarations.front().as<DeclarationKind::Tool>();
    ASSERT_NE(tool.approval, nullptr);
    std::vector<Diagnostic> diagnostics;
    // The reader appends rejections to the diagnostics vector and still returns a policy when at
    // least one argument was accepted.
    const std::optional<AirApprovalPolicy> policy =
        read_approval_policy(tool.approval->arguments, diagnostics);
    EXPECT_EQ(policy_text(policy), c.policy);
    EXPECT_EQ(diagnostic_lines(source, diagnostics), c.diagnostics);
  }
}

}  // namespace
}  // namespace jelvi

// Tools: signature, capabilities, secrets, memory accesses and the static approval policy.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ast_to_air/declarations/approval_policy.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/signatures.h"
#include "ast_to_air/module/module_lowering.h"
#include "field_contracts/builtin_types.h"

namespace jelvi {

namespace {

// At most ten distinct capabilities are ever accepted, so a list search stays cheap.
bool contains(const std::vector<std::string> &list, std::string_view text) {
  // A linear search over the accepted list, with the first-seen order kept.
  return std::find(list.begin(), list.end(), text) != list.end();
}

// A tool's approval may only constrain who approves and when; its context is the operation itself,
// and there is no flow to continue in, so no result binding and no branches.
bool is_static_approval(const HumanApprovalStatement &approval) {
  // The only argument names a static approval may carry.
  static constexpr std::array<std::string_view, 4> kPolicyArguments = {
      "role", "timeout_ms", "distinct_from", "exclude_signers"};
  // Both the target and the mode must match: an approval with any other mode is not static.
  if (approval.target != "human.approve" || approval.mode != ApprovalMode::Approve) return false;
  if (approval.into || approval.on_expired || approval.on_rejected) return false;
  // An approval with no arguments at all passes, since `all_of` is true on an empty list.
  return std::all_of(
      approval.arguments.begin(), approval.arguments.end(), [](const CallArgument &argument) {
        return std::find(kPolicyArguments.begin(), kPolicyArguments.end(), argument.name) !=
               kPolicyArguments.end();
      });
}

}  // namespace

// Lowers one tool into an AirTool. Unlike functions and skills, no body is required. Only a failed
// signature stops the tool from being added. Every other problem is reported and the tool is still
// pushed, and lower_module then drops the document because of those diagnostics.
void lower_tool(ModuleLowering &lowering, const CallableDeclaration &declaration) {
  std::optional<AirSignature> signature =
      lower_required_signature(lowering.table, "tool", declaration.name, declaration.parameters,
                               declaration.output, declaration.source_ref);
  if (!signature) return;

  AirTool tool{.id = lowering.local_key("tool", declaration.name),
               .name = declaration.name,
               .description = declaration.description,
               .signature = std::move(*signature),
               .source_ref = declaration.source_ref};

  // Each capability is checked in order: unknown ones are reported and dropped, and a repeat of an
  // accepted one is reported and dropped. For `X, X` with X known, one is kept and one diagnostic
  // is added.
  for (const SpannedText &capability : declaration.requires_capabilities) {
    if (!is_known_capability(capability.text)) {
      lowering.report(DiagnosticCode::UnknownToolCapability,
                      "unknown Jelvi tool capability `" + capability.text + "`",
                      capability.source_ref);
    } else if (contains(tool.required_capabilities, capability.text)) {
      lowering.report(DiagnosticCode::DuplicateToolCapability,
                      "tool capability `" + capability.text + "` is required more than once",
                      capability.source_ref);
    } else {
      tool.required_capabilities.push_back(capability.text);
    }
  }
  // Secrets are only checked for repeats: the first of each name is kept, in source order.
  std::unordered_set<std::string_view> secrets_seen;
  for (const SpannedText &secret : declaration.secrets) {
    if (!secrets_seen.insert(secret.text).second) {
      lowering.report(DiagnosticCode::DuplicateToolSecret,
                      "tool secret `" + secret.text + "` is required more than once",
                      secret.source_ref);
    } else {
      tool.required_secrets.push_back(secret.text);
    }
  }
  // The check looks only at accepted capabilities. `declaration.secrets` is non-empty here, so the
  // diagnostic points at the first secret written.
  if (!tool.required_secrets.empty() && !contains(tool.required_capabilities, "secret_read")) {
    lowering.report(DiagnosticCode::MissingToolSecretReadCapability,
                    "`secrets` requires explicit `requires secret_read` on the tool",
                    declaration.secrets.front().source_ref);
  }

  // Memory accesses are looked up in the table by the tool's key computed above, and are copied in
  // when present.
  auto accesses = lowering.table.tool_memory_accesses.find(tool.id);
  if (accesses != lowering.table.tool_memory_accesses.end()) {
    tool.memory_accesses = accesses->second;
  }

  // A non-static approval is reported, but the tool still gets whatever policy its arguments give.
  // Diagnostics from reading those arguments go into the table.
  if (declaration.approval) {
    const HumanApprovalStatement &approval = *declaration.approval;
    if (!is_static_approval(approval)) {
      lowering.report(DiagnosticCode::InvalidHumanApprovalPolicy,
                      "tool human.approve accepts only static approval constraints; its context "
                      "is the exact operation",
                      approval.source_ref);
    }
    // A requirement without any constraint still needs approval: an empty policy says so.
    tool.approval_policy = read_approval_policy(approval.arguments, lowering.table.diagnostics)
                               .value_or(AirApprovalPolicy{});
  }
  lowering.document.definitions.tools.push_back(std::move(tool));
}

}  // namespace jelvi

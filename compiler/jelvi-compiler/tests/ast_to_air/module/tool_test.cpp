// Tools: capabilities, secrets, memory accesses and the static approval policy.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lowering_fixture.h"

namespace jelvi {
namespace {

using namespace module_testing;

// Checks that every clause of a tool declaration reaches its AirTool record. The input and output
// types resolve to `builtin:` ids. The memory name is qualified with the module, as
// `memory:net/Cache`. Capabilities and secrets keep their written order.
TEST(Tools, FullToolRecord) {
  constexpr std::string_view kSource =
      "module net\n"
      "memory Cache\n"
      "tool Fetch\n"
      "    takes url as Text\n"
      "    gives Text\n"
      "    description \"fetches a page\"\n"
      "    requires network, secret_read, memory_read\n"
      "    secrets API_KEY, TOKEN\n"
      "    uses memory Cache read\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  // ASSERT rather than EXPECT, so the indexing of tools[0] below never runs on an empty vector.
  ASSERT_EQ(document.definitions.tools.size(), 1u);
  // Each input's span covers only its `url as Text` part, and the memory access span covers its
  // whole `uses memory Cache read` clause. The record's own source_ref runs from `tool Fetch`
  // through the newline that ends the last clause.
  const AirTool expected{
      .id = "tool:net/Fetch",
      .name = "Fetch",
      .description = "fetches a page",
      .signature = {.inputs = {{"url", "builtin:Text", span_of(kSource, "url as Text")}},
                    .output_type = "builtin:Text"},
      .required_capabilities = {"network", "secret_read", "memory_read"},
      .required_secrets = {"API_KEY", "TOKEN"},
      .memory_accesses = {{"memory:net/Cache", "read", span_of(kSource, "uses memory Cache read")}},
      .source_ref = span_of(kSource,
                            "tool Fetch\n    takes url as Text\n    gives Text\n"
                            "    description \"fetches a page\"\n"
                            "    requires network, secret_read, memory_read\n"
                            "    secrets API_KEY, TOKEN\n    uses memory Cache read\n"),
  };
  EXPECT_EQ(document.definitions.tools[0], expected);
  // Capabilities, secrets and memory accesses alone add nothing to required_features; only an
  // approval clause does, as the next test shows.
  EXPECT_TRUE(document.required_features.empty());
}

// Three tools cover the three policy shapes: arguments given, a bare `human.approve`, and no
// approval clause at all. Two tools carry a policy, yet the feature name must be listed a single
// time.
TEST(Tools, ApprovalPolicyMakesTheModuleRequireTheFeatureOnce) {
  constexpr std::string_view kSource =
      "module pay\n"
      "tool Refund\n"
      "    gives Text\n"
      "    human.approve\n"
      "        with role as \"finance\"\n"
      "        with timeout_ms as 60000\n"
      "tool Void\n"
      "    gives Text\n"
      "    human.approve\n"
      "tool Read\n"
      "    gives Text\n";
  const auto run = lower_source(kSource);
  const AirDocument &document = document_of(run);
  ASSERT_EQ(document.definitions.tools.size(), 3u);
  // The role string and the 60000 timeout are copied into the policy as written.
  EXPECT_EQ(document.definitions.tools[0].approval_policy,
            (AirApprovalPolicy{.role = "finance", .timeout_ms = 60000}));
  // A bare `human.approve` still yields a present policy with every field at its default, which
  // differs from the std::nullopt of a tool with no approval clause.
  EXPECT_EQ(document.definitions.tools[1].approval_policy, AirApprovalPolicy{});
  EXPECT_EQ(document.definitions.tools[2].approval_policy, std::nullopt);
  // Comparing against a one-element vector proves that the feature is not added once per approving
  // tool.
  EXPECT_EQ(document.required_features, std::vector<std::string>{"tool_operation_approval"});
}

// Shared message for approval clauses that use parts other than static constraints, such as `with
// context`, `into` or an `on` branch. It is reported on the span of the whole approval clause.
const std::string kStatic =
    "tool human.approve accepts only static approval constraints; its context is the exact "
    "operation";

// Each case gives a module source and the diagnostics it must produce, in order. A trailing number
// picks which occurrence of the snippet, counting from zero, the span covers: `network`, 1 points
// at the second `network`. CapabilityCase shows that capability names are matched
// case-sensitively. WithoutGivesOnlyThat shows that a missing `gives` suppresses every other tool
// check. SecretTwiceWithoutSecretRead reports the duplicate before the missing capability.
// StaticCheckThenPolicyArguments reports the static-constraint error first and then still rejects
// a role with a leading blank.
INSTANTIATE_TEST_SUITE_P(
    Tools, RejectedModule,
    testing::Values(
        RejectedCase{"CapabilityTwice",
                     "module m\ntool T\n    gives Text\n    requires network, network\n",
                     {{DiagnosticCode::DuplicateToolCapability,
                       "tool capability `network` is required more than once", "network", 1}}},
        RejectedCase{"CapabilityCase",
                     "module m\ntool T\n    gives Text\n    requires netWork\n",
                     {{DiagnosticCode::UnknownToolCapability,
                       "unknown Jelvi tool capability `netWork`", "netWork"}}},
        RejectedCase{"SecretsWithoutSecretRead",
                     "module m\ntool T\n    gives Text\n    secrets KEY, OTHER\n",
                     {{DiagnosticCode::MissingToolSecretReadCapability,
                       "`secrets` requires explicit `requires secret_read` on the tool", "KEY"}}},
        RejectedCase{"SecretTwiceWithoutSecretRead",
                     "module m\ntool T\n    gives Text\n    secrets KEY, KEY\n",
                     {{DiagnosticCode::DuplicateToolSecret,
                       "tool secret `KEY` is required more than once", "KEY", 1},
                      {DiagnosticCode::MissingToolSecretReadCapability,
                       "`secrets` requires explicit `requires secret_read` on the tool", "KEY"}}},
        RejectedCase{"WithoutGivesOnlyThat",
                     "module m\ntool T\n    requires nope, nope\n    secrets K, K\n"
                     "    human.review\n",
                     {{DiagnosticCode::MissingSignatureOutput,
                       "tool `T` requires an explicit `gives` type for AIR",
                       "tool T\n    requires nope, nope\n    secrets K, K\n    human.review\n"}}},
        RejectedCase{"ReviewIntoExpiredContext",
                     "module m\ntool T\n    gives Text\n    human.review\n"
                     "        with context as \"x\"\n        into decision\n"
                     "        on expired\n            stop\n",
                     {{DiagnosticCode::InvalidHumanApprovalPolicy, kStatic,
                       "human.review\n        with context as \"x\"\n        into decision\n"
                       "        on expired\n            stop\n"}}},
        RejectedCase{"RejectedBranch",
                     "module m\ntool T\n    gives Text\n    human.approve\n"
                     "        on rejected\n            stop\n",
                     {{DiagnosticCode::InvalidHumanApprovalPolicy, kStatic,
                       "human.approve\n        on rejected\n            stop\n"}}},
        RejectedCase{
            "StaticCheckThenPolicyArguments",
            "module m\ntool T\n    gives Text\n    human.approve\n"
            "        with context as \"x\"\n        with role as \" padded\"\n",
            {{DiagnosticCode::InvalidHumanApprovalPolicy, kStatic,
              "human.approve\n        with context as \"x\"\n"
              "        with role as \" padded\"\n"},
             {DiagnosticCode::InvalidHumanApprovalPolicy,
              "human approval role requires a valid static literal", "with role as \" padded\""}}}),
    rejected_case_name);

// Counterpart to SecretsWithoutSecretRead: once the tool has `requires secret_read`, the same
// `secrets` clause lowers without error.
TEST(Tools, SecretReadMakesSecretsAcceptable) {
  const auto run =
      lower_source("module m\ntool T\n    gives Text\n    requires secret_read\n    secrets KEY\n");
  ASSERT_EQ(document_of(run).definitions.tools.size(), 1u);
  EXPECT_EQ(document_of(run).definitions.tools[0].required_secrets,
            std::vector<std::string>{"KEY"});
}

// Only the zero timeout is reported. The `distinct_from` argument beside it draws no diagnostic,
// since the expected list holds exactly one entry.
TEST(Tools, RejectedArgumentLeavesThePolicyToTheOthers) {
  constexpr std::string_view kSource =
      "module m\ntool T\n    gives Text\n    human.approve\n"
      "        with timeout_ms as 0\n        with distinct_from as \"initiator\"\n";
  const auto run = lower_source(kSource);
  // The whole diagnostic list is compared, so any extra report on `distinct_from` would fail the
  // test.
  EXPECT_EQ(run.result.diagnostics,
            expected_diagnostics(kSource, {{DiagnosticCode::InvalidHumanApprovalPolicy,
                                            "human approval timeout_ms requires a valid static "
                                            "literal",
                                            "with timeout_ms as 0"}}));
}

}  // namespace
}  // namespace jelvi

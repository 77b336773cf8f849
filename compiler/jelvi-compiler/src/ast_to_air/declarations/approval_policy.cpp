/*
 * Turns the static arguments of a human approval into an AirApprovalPolicy. role and
 * exclude_signers must be short printable text literals, timeout_ms an integer literal from 1 up
 * to the limit, and distinct_from one of three fixed words. read_approval_policy sends each
 * recognised argument through its checker, stores accepted values and reports each rejected one.
 * It returns nothing when no member was filled, even if diagnostics were added.
 */
#include "ast_to_air/declarations/approval_policy.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "air/white_space.h"
#include "field_contracts/number_reading.h"

namespace jelvi {

namespace {

constexpr std::size_t kMaxPolicyTextBytes = 128;
constexpr std::uint64_t kMaxTimeoutMs = 2592000000;  // thirty days

// A C0 control, DEL, or a C1 control (U+0080 to U+009F, encoded C2 80 to C2 9F).
bool has_control_character(std::string_view text) {
  // Bytes are checked one at a time; a C1 control is caught at its lead byte 0xC2 by looking one
  // byte ahead.
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte < 0x20 || byte == 0x7F) {
      return true;
    }
    // The bound check keeps a trailing lone 0xC2 from reading past the end.
    if (byte == 0xC2 && index + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[index + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        return true;
      }
    }
  }
  return false;
}

const std::string *text_literal(const Expression &value) {
  // Only a text literal qualifies; any other expression, including one that would compute a text,
  // gives null.
  return value.is<TextExpression>() ? &value.as<TextExpression>().value : nullptr;
}

// role and exclude_signers: a plain, short, printable text without surrounding white space.
std::optional<std::string> policy_text(const Expression &value) {
  const std::string *text = text_literal(value);
  // Text with leading or trailing Unicode white space fails, because trimming it changes its size;
  // for example " ops" is 4 bytes but trims to 3.
  if (text == nullptr || text->empty() || text->size() > kMaxPolicyTextBytes ||
      trim_unicode_white_space(*text).size() != text->size() || has_control_character(*text)) {
    return std::nullopt;
  }
  return *text;
}

std::optional<std::uint64_t> policy_timeout(const Expression &value) {
  if (!value.is<IntegerExpression>()) {
    return std::nullopt;
  }
  // read_unsigned_integer gives nothing for text it cannot read as an unsigned number, and that
  // case is rejected with the rest.
  const std::optional<std::uint64_t> timeout =
      read_unsigned_integer(value.as<IntegerExpression>().text);
  // Zero is rejected, as is anything above the thirty-day limit.
  if (!timeout || *timeout < 1 || *timeout > kMaxTimeoutMs) {
    return std::nullopt;
  }
  return timeout;
}

std::optional<std::string> policy_distinct_from(const Expression &value) {
  const std::string *text = text_literal(value);
  // The match is exact and case-sensitive against the three accepted words.
  if (text == nullptr ||
      (*text != "previous" && *text != "initiator" && *text != "initiator_and_previous")) {
    return std::nullopt;
  }
  return *text;
}

// Stores an accepted value into its member and tells whether it was accepted.
template <typename Value>
bool accept(std::optional<Value> value, std::optional<Value> &member) {
  if (!value) {
    return false;
  }
  // A rejected value returns early, so an earlier accepted value for the same member is kept.
  member = std::move(value);
  return true;
}

}  // namespace

std::optional<AirApprovalPolicy> read_approval_policy(std::span<const CallArgument> arguments,
                                                      std::vector<Diagnostic> &diagnostics) {
  AirApprovalPolicy policy;
  for (const CallArgument &argument : arguments) {
    // When an argument name repeats, a later accepted value overwrites an earlier one, and each
    // rejected occurrence is reported on its own.
    bool accepted = false;
    if (argument.name == "role") {
      accepted = accept(policy_text(argument.value), policy.role);
    } else if (argument.name == "timeout_ms") {
      accepted = accept(policy_timeout(argument.value), policy.timeout_ms);
    } else if (argument.name == "distinct_from") {
      accepted = accept(policy_distinct_from(argument.value), policy.distinct_from);
    } else if (argument.name == "exclude_signers") {
      accepted = accept(policy_text(argument.value), policy.exclude_signers);
    } else {
      continue;  // context and any other argument are not part of the policy
    }
    if (!accepted) {
      diagnostics.push_back(
          new_diagnostic(DiagnosticCode::InvalidHumanApprovalPolicy,
                         "human approval " + argument.name + " requires a valid static literal",
                         argument.source_ref));
    }
  }
  // The policy exists only if at least one member was accepted.
  if (!policy.role && !policy.timeout_ms && !policy.distinct_from && !policy.exclude_signers) {
    return std::nullopt;
  }
  return policy;
}

}  // namespace jelvi

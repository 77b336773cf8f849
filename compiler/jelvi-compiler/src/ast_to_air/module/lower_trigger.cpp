/*
 * Lowers one trigger declaration into an AirTrigger, or into nothing plus diagnostics in the
 * table. TriggerLowering checks the event, then the target, then the limits, and stops at the
 * first of these that fails, so later parts are not reported then. After that, arguments are
 * lowered either against the target strategy's known parameters or, for a strategy whose inputs
 * are unknown, in source order. Static values become trigger arguments, while payload references
 * gather into a map that becomes the payload contract. Argument problems are only reported: the
 * trigger is still returned, and the table's diagnostics decide whether the module's document
 * survives.
 */
#include "ast_to_air/module/lower_trigger.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "air/diagnostic.h"
#include "air/white_space.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "ast_to_air/declarations/numeric_literals.h"
#include "ast_to_air/declarations/trigger_arguments.h"
#include "ast_to_air/module/module_lowering.h"

namespace jelvi {

namespace {

// Compared against the method after it is trimmed and upper-cased.
constexpr std::array<std::string_view, 5> kRequestMethods = {"GET", "PUT", "POST", "PATCH",
                                                             "DELETE"};

// Only the ASCII letters a–z are changed, and every other byte is kept, so `post` gives `POST`.
std::string upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char &c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A limit clause as far as it was understood: present, and its value when that was valid.
struct LimitValue {
  // `present` without a value means the clause was written but its value was rejected and already
  // reported.
  bool present = false;
  std::optional<std::uint64_t> value;
};

// Builds `trigger_` step by step. `lower` moves it out at the end, so each instance serves a
// single call.
class TriggerLowering {
 public:
  TriggerLowering(DeclarationTable &table, const TriggerDeclaration &declaration)
      : table_(table), declaration_(declaration) {}

  std::optional<AirTrigger> lower() {
    std::optional<AirTriggerEvent> event = lower_event();
    if (!event) return std::nullopt;
    const DeclarationEntry *target = find_target();
    if (target == nullptr) return std::nullopt;
    std::optional<AirTriggerLimits> limits = lower_limits();
    if (!limits) return std::nullopt;

    trigger_.id = definition_key("trigger", table_.module_name, declaration_.name);
    trigger_.name = declaration_.name;
    trigger_.event = std::move(*event);
    trigger_.target_ref = target->id;
    // Fixed, because `find_target` accepts only strategy entries.
    trigger_.target_kind = "strategy";
    // Resolved targets have their parameters checked here. Otherwise arguments pass unchecked for
    // project assembly.
    if (target->interface_resolved) {
      lower_arguments_by_parameters(*target);
    } else {
      lower_arguments_in_source_order();
    }
    trigger_.payload = build_payload_contract(std::move(payload_map_), payload_span_);
    trigger_.limits = std::move(*limits);
    trigger_.source_ref = declaration_.source_ref;
    return std::move(trigger_);
  }

 private:
  void report(DiagnosticCode code, std::string message, const SourceRef &at) {
    table_.diagnostics.push_back(new_diagnostic(code, message, at));
  }

  // The kind must be exactly `schedule` or `request`, matched case by case. An unsupported kind is
  // reported here and leaves `value` empty.
  std::optional<AirTriggerEvent> lower_event() {
    if (!declaration_.on) {
      report(DiagnosticCode::MissingTriggerEvent,
             "trigger `" + declaration_.name +
                 "` requires an `on schedule <Text>` or `on request <METHOD> <Path>` clause",
             declaration_.source_ref);
      return std::nullopt;
    }
    const TriggerOnClause &on = *declaration_.on;
    std::optional<std::string> value;
    if (on.kind == "schedule") {
      value = schedule_value(on);
    } else if (on.kind == "request") {
      value = request_value(on);
    } else {
      report(
          DiagnosticCode::UnsupportedTriggerEventKind,
          "trigger event family `" + on.kind + "` is outside V1; expected `schedule` or `request`",
          on.source_ref);
    }
    if (!value) return std::nullopt;
    return AirTriggerEvent{
        .kind = on.kind, .value = std::move(*value), .source_ref = on.source_ref};
  }

  void report_event_value(std::string_view message, const SourceRef &at) {
    report(DiagnosticCode::InvalidTriggerEventValue, std::string(message), at);
  }

  // The schedule text exactly as written; it only must not be blank.
  std::optional<std::string> schedule_value(const TriggerOnClause &on) {
    if (on.detail) {
      report_event_value("`on schedule` accepts exactly one Text literal value", on.source_ref);
      return std::nullopt;
    }
    constexpr std::string_view kNonEmpty = "`on schedule` requires a non-empty Text literal";
    if (!on.value || !on.value->is<TextExpression>()) {
      report_event_value(kNonEmpty, on.source_ref);
      return std::nullopt;
    }
    const std::string &text = on.value->as<TextExpression>().value;
    if (is_blank_text(text)) {
      report_event_value(kNonEmpty, on.value->source_ref);
      return std::nullopt;
    }
    return text;
  }

  // The upper-cased method, one blank and the trimmed path.
  std::optional<std::string> request_value(const TriggerOnClause &on) {
    if (!on.detail) {
      report_event_value("`on request` requires an HTTP method before the path", on.source_ref);
      return std::nullopt;
    }
    std::string method = upper_ascii(trim_unicode_white_space(*on.detail));
    if (std::find(kRequestMethods.begin(), kRequestMethods.end(), method) ==
        kRequestMethods.end()) {
      report_event_value("`on request` supports GET, POST, PUT, PATCH and DELETE", on.source_ref);
      return std::nullopt;
    }
    if (!on.value || !on.value->is<TextExpression>()) {
      report_event_value("`on request` requires a non-empty path literal", on.source_ref);
      return std::nullopt;
    }
    std::string_view path = trim_unicode_white_space(on.value->as<TextExpression>().value);
    if (path.empty() || path.front() != '/' || contains_unicode_white_space(path)) {
      report_event_value("`on request` path must start with `/` and contain no whitespace",
                         on.value->source_ref);
      return std::nullopt;
    }
    return method + " " + std::string(path);
  }

  // The name must resolve to a strategy entry. A declaration of another kind with that name is
  // reported as an undeclared strategy.
  const DeclarationEntry *find_target() {
    if (!declaration_.runs) {
      report(DiagnosticCode::MissingTriggerTarget,
             "trigger `" + declaration_.name + "` requires `runs strategy <Name>`",
             declaration_.source_ref);
      return nullptr;
    }
    const TriggerRunsClause &runs = *declaration_.runs;
    if (runs.target_kind != "strategy") {
      report(DiagnosticCode::UnsupportedTriggerTargetKind,
             "trigger target kind `" + runs.target_kind + "` is unsupported; expected `strategy`",
             runs.source_ref);
      return nullptr;
    }
    auto entry = table_.symbols.find(runs.target);
    if (entry == table_.symbols.end() || entry->second.kind != DeclarationKind::Strategy) {
      report(DiagnosticCode::UnknownTriggerTarget,
             "trigger target strategy `" + runs.target + "` is not declared", runs.source_ref);
      return nullptr;
    }
    return &entry->second;
  }

  // The value of one limit clause: a positive Int literal in the Int domain.
  std::optional<std::uint64_t> limit_value(const TriggerLimitClause &clause) {
    const Expression &value = clause.value;
    if (!value.is<IntegerExpression>()) {
      report(DiagnosticCode::InvalidTriggerLimit,
             "trigger limit `" + clause.name + "` requires an Int literal", value.source_ref);
      return std::nullopt;
    }
    std::optional<std::int64_t> parsed =
        parse_int_literal(table_, value.as<IntegerExpression>().text, value.source_ref);
    if (!parsed) return std::nullopt;
    if (*parsed < 1) {
      report(DiagnosticCode::InvalidTriggerLimit,
             "trigger limit `" + clause.name + "` must be strictly positive", value.source_ref);
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(*parsed);
  }

  // The first clause of each name counts. A later one is reported and skipped before its value is
  // read. Missing clauses are reported at the block, and a present but invalid value is not
  // reported again. The result exists only when both limits have valid values.
  std::optional<AirTriggerLimits> lower_limits() {
    if (!declaration_.limits) {
      report(DiagnosticCode::MissingTriggerLimits,
             "trigger `" + declaration_.name +
                 "` requires a `limits` block with `max_runs_per_day` and `timeout_ms`",
             declaration_.source_ref);
      return std::nullopt;
    }
    const TriggerLimitsBlock &block = *declaration_.limits;
    std::unordered_set<std::string_view> seen;
    LimitValue max_runs_per_day;
    LimitValue timeout_ms;
    for (const TriggerLimitClause &clause : block.clauses) {
      if (!seen.insert(clause.name).second) {
        report(DiagnosticCode::DuplicateTriggerLimit,
               "trigger limit `" + clause.name + "` is declared more than once", clause.source_ref);
        continue;
      }
      // The value is read before the name is checked. `retries 0` therefore gets both a
      // not-positive and an unsupported diagnostic.
      std::optional<std::uint64_t> value = limit_value(clause);
      if (clause.name == "max_runs_per_day") {
        max_runs_per_day = LimitValue{true, value};
      } else if (clause.name == "timeout_ms") {
        timeout_ms = LimitValue{true, value};
      } else {
        report(DiagnosticCode::InvalidTriggerLimit,
               "trigger limit `" + clause.name +
                   "` is not supported; expected `max_runs_per_day` or `timeout_ms`",
               clause.source_ref);
      }
    }
    if (!max_runs_per_day.present) {
      report(DiagnosticCode::MissingTriggerLimit, "trigger limits require `max_runs_per_day`",
             block.source_ref);
    }
    if (!timeout_ms.present) {
      report(DiagnosticCode::MissingTriggerLimit, "trigger limits require `timeout_ms`",
             block.source_ref);
    }
    if (!max_runs_per_day.value || !timeout_ms.value) return std::nullopt;
    return AirTriggerLimits{.max_runs_per_day = *max_runs_per_day.value,
                            .timeout_ms = *timeout_ms.value,
                            .source_ref = block.source_ref};
  }

  // The target's inputs are known: every argument must name one, and every input must be given.
  void lower_arguments_by_parameters(const DeclarationEntry &target) {
    std::unordered_set<std::string_view> parameter_names;
    for (const auto &parameter : target.parameters) parameter_names.insert(parameter.first);
    std::unordered_map<std::string_view, const CallArgument *> given;
    for (const CallArgument &argument : declaration_.arguments) {
      if (parameter_names.count(argument.name) == 0) {
        report(DiagnosticCode::UnknownTriggerArgument,
               "trigger argument `" + argument.name + "` does not match target strategy `" +
                   target.id + "`",
               argument.source_ref);
        continue;
      }
      auto [slot, fresh] = given.try_emplace(argument.name, &argument);
      if (!fresh) {
        report_duplicate_argument(argument);
        slot->second = &argument;  // the later one counts
      }
    }
    for (const auto &[name, type] : target.parameters) {
      auto argument = given.find(name);
      if (argument == given.end()) {
        report(DiagnosticCode::MissingTriggerArgument,
               "trigger `" + declaration_.name + "` must provide strategy argument `" + name + "`",
               declaration_.source_ref);
        continue;
      }
      add_argument(*argument->second, &type);
    }
  }

  // The target is an imported strategy whose inputs are not known here; project assembly checks
  // them against the strategy.
  void lower_arguments_in_source_order() {
    std::unordered_set<std::string_view> given;
    for (const CallArgument &argument : declaration_.arguments) {
      // Here the first of a repeated name is kept, while lowering by parameters keeps the later
      // one.
      if (!given.insert(argument.name).second) {
        report_duplicate_argument(argument);
        continue;
      }
      add_argument(argument, nullptr);
    }
  }

  void report_duplicate_argument(const CallArgument &argument) {
    report(DiagnosticCode::DuplicateTriggerArgument,
           "trigger argument `" + argument.name + "` is provided more than once",
           argument.source_ref);
  }

  // `parameter_type` is null when the input's type is not to be checked here.
  void add_argument(const CallArgument &argument,
                    const std::optional<std::string> *parameter_type) {
    // `declaration_.on` is set here, since `lower` reaches argument lowering only after
    // `lower_event` succeeded. The event kind decides what the argument may refer to.
    TriggerArgumentValue lowered = lower_trigger_argument(table_, argument, declaration_.on->kind);
    // Payload references are never type-checked and are not trigger arguments. The span of the
    // first one becomes the contract's source ref.
    if (auto *payload = std::get_if<TriggerPayloadArgument>(&lowered)) {
      payload_map_[argument.name] = std::move(payload->path);
      if (!payload_span_) payload_span_ = argument.source_ref;
      return;
    }
    auto *value = std::get_if<TriggerStaticArgument>(&lowered);
    if (value == nullptr) return;  // rejected, and already reported
    // Checked only when the parameter's type is known and given, and the value's type is known.
    // Int into Float is accepted, and a mismatch is reported but the argument is still added.
    if (parameter_type != nullptr && *parameter_type && value->type_ref) {
      const std::string &expected = **parameter_type;
      const std::string &found = *value->type_ref;
      if (!accepts_value_type(expected, found)) {
        report(DiagnosticCode::IncompatibleExpressionType,
               "trigger argument `" + argument.name + "` expects `" + expected + "`, got `" +
                   found + "`",
               argument.source_ref);
      }
    }
    trigger_.arguments.push_back(AirTriggerArgument{.input = argument.name,
                                                    .value_ref = std::move(value->value_ref),
                                                    .source_ref = argument.source_ref});
  }

  DeclarationTable &table_;
  const TriggerDeclaration &declaration_;
  AirTrigger trigger_;
  // Keyed by input name, so the contract lists inputs in name order.
  std::map<std::string, std::string> payload_map_;
  std::optional<SourceRef> payload_span_;
};

}  // namespace

std::optional<AirTrigger> lower_trigger(DeclarationTable &table,
                                        const TriggerDeclaration &declaration) {
  return TriggerLowering(table, declaration).lower();
}

}  // namespace jelvi

/*
 * Checks one trigger against the strategy it names, after resolve_definition has pulled that
 * target into the project. The strategy's input names and the first argument given for each name
 * are gathered first. Every argument name and payload key is then checked for repeats and for
 * names that are not inputs. Each input is checked for being provided and, when its argument is a
 * literal, for a fitting type. Findings are appended to the assembly's diagnostics.
 */
#include "project_air/trigger_checks.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project_air/backticked.h"
#include "project_air/dependency_closure.h"

namespace jelvi {
namespace {

// The type of a literal value reference; other references (constants, ...) are not typed here.
std::optional<std::string_view> literal_type(std::string_view value_ref) {
  if (value_ref.starts_with("literal:string:")) return "builtin:Text";
  if (value_ref.starts_with("literal:int:")) return "builtin:Int";
  if (value_ref.starts_with("literal:bool:")) return "builtin:Boolean";
  if (value_ref.starts_with("literal:float:")) return "builtin:Float";
  return std::nullopt;
}

// An Int literal widens to a Float input but not the reverse: `literal:int:3` fits a
// `builtin:Float` input, while a float literal given for a `builtin:Int` input does not.
bool literal_fits(std::string_view literal, std::string_view expected) {
  return literal == expected || (literal == "builtin:Int" && expected == "builtin:Float");
}

}  // namespace

void check_trigger(ProjectAssembly &state, const AirTrigger &trigger) {
  resolve_definition(state, trigger.target_ref, trigger.source_ref);
  const auto strategy = find_strategy_in_modules(state.index, trigger.target_ref);
  if (!strategy) return;

  // A strategy without a signature has no inputs, so every given name is then reported as unknown;
  // the static empty list lets the reference bind in either case.
  static const std::vector<AirParameter> kNoInputs;
  const std::vector<AirParameter> &inputs =
      strategy->record->signature ? strategy->record->signature->inputs : kNoInputs;
  auto report = [&](DiagnosticCode code, const std::string &message, const SourceRef &span) {
    state.diagnostics.push_back(new_diagnostic(code, message, span));
  };
  TextSet input_names;
  for (const AirParameter &input : inputs) input_names.insert(input.name);
  // The first argument given for each input name.
  std::unordered_map<std::string_view, const AirTriggerArgument *> first_argument;
  // try_emplace keeps the first argument for each name, so a repeated argument is reported as a
  // duplicate below, but only its first value is type-checked.
  for (const AirTriggerArgument &argument : trigger.arguments) first_argument.try_emplace(argument.input, &argument);

  if (trigger.payload && trigger.event.kind != "request") {
    report(DiagnosticCode::InvalidTriggerArgument, "trigger payload mappings are only valid for request triggers",
           trigger.payload->source_ref);
  }

  // One set covers both arguments and payload keys, so an input named by an argument and also by
  // the payload mapping is reported as provided more than once.
  TextSet seen;
  auto check_provided_name = [&](std::string_view name, const SourceRef &span) {
    if (!seen.emplace(name).second) {
      report(DiagnosticCode::DuplicateTriggerArgument,
             "trigger argument " + backticked(name) + " is provided more than once", span);
    }
    if (!input_names.contains(name)) {
      report(DiagnosticCode::UnknownTriggerArgument,
             "trigger argument " + backticked(name) + " does not match target strategy " + backticked(trigger.target_ref),
             span);
    }
  };
  for (const AirTriggerArgument &argument : trigger.arguments) check_provided_name(argument.input, argument.source_ref);
  if (trigger.payload) {
    for (const auto &[input, path] : trigger.payload->map) check_provided_name(input, trigger.payload->source_ref);
  }

  for (const AirParameter &input : inputs) {
    // An input the payload maps counts as provided, and its type is not checked here.
    if (trigger.payload && trigger.payload->map.contains(input.name)) continue;
    auto given_at = first_argument.find(input.name);
    if (given_at == first_argument.end()) {
      report(DiagnosticCode::MissingTriggerArgument,
             "trigger " + backticked(trigger.name) + " must provide strategy argument " + backticked(input.name),
             trigger.source_ref);
      continue;
    }
    const AirTriggerArgument *given = given_at->second;
    const std::optional<std::string_view> type = literal_type(given->value_ref);
    if (type && !literal_fits(*type, input.type_ref)) {
      report(DiagnosticCode::InvalidTriggerArgument,
             "trigger argument " + backticked(input.name) + " has type " + backticked(*type) +
                 " but target strategy expects " + backticked(input.type_ref),
             given->source_ref);
    }
  }
}

}  // namespace jelvi

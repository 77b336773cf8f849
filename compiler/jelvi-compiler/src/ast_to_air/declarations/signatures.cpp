/*
 * Lowers parameter lists and `gives` types into AIR signatures, resolving each type text with its
 * own span through resolve_type_ref so unknown types are reported there. lower_signature is for
 * declarations whose signature may be absent; lower_required_signature is for kinds whose AIR
 * needs an explicit output type and reports its absence instead.
 */
#include "ast_to_air/declarations/signatures.h"

#include <string>

#include "ast_to_air/declarations/type_refs.h"

namespace jelvi {

namespace {

std::vector<AirParameter> lower_parameters(DeclarationTable &table,
                                           const std::vector<Parameter> &parameters) {
  std::vector<AirParameter> inputs;
  inputs.reserve(parameters.size());
  // One AirParameter per parameter, in declaration order.
  for (const Parameter &parameter : parameters) {
    inputs.push_back(lower_parameter(table, parameter));
  }
  return inputs;
}

}  // namespace

AirParameter lower_parameter(DeclarationTable &table, const Parameter &parameter) {
  return AirParameter{
      .name = parameter.name,
      .type_ref = resolve_type_ref(table, parameter.type.text, parameter.type.source_ref),
      .source_ref = parameter.source_ref};
}

std::optional<AirSignature> lower_signature(DeclarationTable &table,
                                            const std::vector<Parameter> &parameters,
                                            const std::optional<SpannedText> &output) {
  // A declaration with neither parameters nor `gives` gets no signature at all; one with
  // parameters only gets a signature without an output type.
  if (parameters.empty() && !output) {
    return std::nullopt;
  }
  AirSignature signature;
  // Here inputs resolve before the output, so parameter type errors are reported ahead of an
  // output type error.
  signature.inputs = lower_parameters(table, parameters);
  if (output) {
    signature.output_type = resolve_type_ref(table, output->text, output->source_ref);
  }
  return signature;
}

std::optional<AirSignature> lower_required_signature(DeclarationTable &table,
                                                     std::string_view kind_word,
                                                     std::string_view declaration_name,
                                                     const std::vector<Parameter> &parameters,
                                                     const std::optional<SpannedText> &output,
                                                     const SourceRef &declaration_span) {
  // Without `gives` the parameters are not lowered either, so their unknown types go unreported on
  // this path.
  if (!output) {
    table.diagnostics.push_back(new_diagnostic(DiagnosticCode::MissingSignatureOutput,
                                               std::string(kind_word) + " `" +
                                                   std::string(declaration_name) +
                                                   "` requires an explicit `gives` type for AIR",
                                               declaration_span));
    return std::nullopt;
  }
  AirSignature signature;
  // Here the output resolves before the inputs, the reverse of lower_signature, which changes the
  // order of diagnostics.
  signature.output_type = resolve_type_ref(table, output->text, output->source_ref);
  signature.inputs = lower_parameters(table, parameters);
  return signature;
}

}  // namespace jelvi

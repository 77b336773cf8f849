#pragma once

// The AirSignature of a callable declaration from its `takes` parameters and `gives` type.

#include <optional>
#include <string_view>
#include <vector>

#include "air/air_document.h"
#include "source/source_ref.h"
#include "ast_to_air/declarations/declaration_table.h"
#include "parser/ast/declaration.h"
#include "parser/ast/spanned_text.h"

namespace jelvi {

// Name, resolved type (reported at the type's span when unknown), span of the whole parameter.
AirParameter lower_parameter(DeclarationTable &table, const Parameter &parameter);

// Agents and strategies: nothing without parameters and without `gives`; otherwise the inputs in
// order, then the output type when declared.
std::optional<AirSignature> lower_signature(DeclarationTable &table,
                                            const std::vector<Parameter> &parameters,
                                            const std::optional<SpannedText> &output);

// Functions, tools and skills (`kind_word` "function", "tool" or "skill"): without `gives`, reports
// MissingSignatureOutput at `declaration_span` and gives nothing, resolving no parameter type;
// otherwise the output type first, then the inputs in order.
std::optional<AirSignature> lower_required_signature(DeclarationTable &table,
                                                     std::string_view kind_word,
                                                     std::string_view declaration_name,
                                                     const std::vector<Parameter> &parameters,
                                                     const std::optional<SpannedText> &output,
                                                     const SourceRef &declaration_span);

}  // namespace jelvi

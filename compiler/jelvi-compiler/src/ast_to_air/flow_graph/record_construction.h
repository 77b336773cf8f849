#pragma once

// `record T with ...` and `copy base with ...`: one construct_record or copy_record expression that
// lists every field receiving a value, sorted by field name.

#include <string>
#include <vector>

#include "source/source_ref.h"
#include "ast_to_air/flow_graph/flow_graph_builder.h"
#include "ast_to_air/flow_graph/lowered_value.h"
#include "parser/ast/expression.h"

namespace jelvi {

// The word that stands for the record type of a copy in messages and unresolved references.
inline constexpr std::string_view kCopyTypeName = "copy";

// `base` is null for a construction; for a copy `type_name` is "copy".
LoweredValue lower_record_construction(FlowGraphBuilder& builder, const std::string& type_name,
                                       const std::vector<RecordField>& fields,
                                       const Expression* base, const SourceRef& source_ref);

}  // namespace jelvi

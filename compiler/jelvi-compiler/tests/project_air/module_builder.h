#pragma once

// Hand-built lowered module documents for the assembly tests: every record gets the key and graph
// ids that module lowering gives it, and a span of its own so that tests can tell where a finding
// was reported.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "air/air_document.h"
#include "air/compile_outcome.h"
#include "air/diagnostic.h"

namespace jelvi::testing {

// "kind:module/name".
std::string key(const std::string &kind, const std::string &module, const std::string &name);

// The ids of `records`, in order.
template <typename Record>
std::vector<std::string> ids(const std::vector<Record> &records) {
  std::vector<std::string> out;
  for (const Record &record : records) out.emplace_back(record.id);
  return out;
}

// A node of a flow graph; the builder gives it an id and a span.
struct NodeFields {
  AirFlowNodeKind kind = AirFlowNodeKind::Bind;
  std::optional<std::string> target_ref{};
  std::vector<std::string> arguments{};
  std::optional<std::string> collection_ref{};
  std::optional<std::string> condition_ref{};
};

// An expression of a flow graph; the builder gives it an id and a span.
struct ExpressionFields {
  std::optional<std::string> value_ref{};
  std::optional<std::string> type_ref{};
  std::vector<std::string> operands{};
  std::vector<std::string> record_field_values{};
};

struct GraphBody {
  std::vector<NodeFields> nodes{};
  std::vector<ExpressionFields> expressions{};
};

class ModuleBuilder {
 public:
  explicit ModuleBuilder(std::string name);

  const std::string &name() const { return document_.module.name; }
  AirDocument &document() { return document_; }
  const AirDocument &document() const { return document_; }
  std::string key(const std::string &kind, const std::string &name) const;

  // A span of this module not used before.
  SourceRef fresh_span();

  AirType &type(const std::string &name, const std::vector<std::pair<std::string, std::string>> &fields = {});
  AirMemory &memory(const std::string &name);
  AirConstant &constant(const std::string &name, const std::string &type_ref);
  AirTool &tool(const std::string &name, const std::vector<std::pair<std::string, std::string>> &inputs = {},
                std::optional<std::string> output = std::nullopt);
  AirFunction &function(const std::string &name, const GraphBody &body = {},
                        const std::vector<std::pair<std::string, std::string>> &inputs = {},
                        std::optional<std::string> output = std::nullopt);
  AirSkill &skill(const std::string &name, const GraphBody &body = {});
  AirStrategy &strategy(const std::string &name, const GraphBody &body = {},
                        std::optional<std::vector<std::pair<std::string, std::string>>> inputs = std::nullopt);
  AirAgent &agent(const std::string &name);
  AirTrigger &trigger(const std::string &name, const std::string &target_ref, const std::string &event_kind = "request");
  AirImport &import(const std::string &kind, const std::string &name, const std::string &from_module,
                    const std::string &target_ref);
  // An import of a definition of `from_module` under the key that lowering gives it.
  AirImport &import_of(const std::string &import_kind, const std::string &key_kind, const std::string &name,
                       const std::string &from_module);
  void run_limit(const std::string &kind, std::uint64_t value);

  // The graph of a function, skill or strategy of this module, by its owner's key.
  AirFlowGraph &graph(const std::string &owner_key);

 private:
  AirFlowGraph &add_graph(const std::string &owner_key, const GraphBody &body);

  AirDocument document_;
  std::size_t next_line_ = 0;
};

// A parameter with a span of its own.
AirParameter parameter(ModuleBuilder &module, const std::string &name, const std::string &type_ref);

// The documents of the builders, in order.
std::vector<AirDocument> documents(const std::vector<const ModuleBuilder *> &modules);

// `assemble_project` over the builders' documents.
CompileOutcome assemble(const std::string &entry_module, const std::vector<const ModuleBuilder *> &modules);

// The diagnostics as "Code: message" lines, for readable failures.
std::vector<std::string> diagnostic_lines(const std::vector<Diagnostic> &diagnostics);

}  // namespace jelvi::testing

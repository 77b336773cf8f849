#pragma once

// Lookups over the lowered documents of a project, built once so that every search for a
// definition, graph, trace point or memory scope is a hash lookup instead of a scan of every
// module. Each lookup answers exactly what the scan in module-name order would: the first record
// met wins. The index refers into the documents, which must outlive it unchanged.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "air/air_document.h"
#include "project_air/definition_lists.h"
#include "project_air/flat_key_table.h"

namespace jelvi {

// The lowered documents by module name, borrowed.
using ModuleDocuments = std::map<std::string, const AirDocument *, std::less<>>;

// A definition found in some module: the owning module's name and the record.
template <typename Record>
struct LocatedDefinition {
  std::string_view module_name;
  const Record *record = nullptr;
};

class ModuleIndex {
 public:
  explicit ModuleIndex(const ModuleDocuments &modules);
  ModuleIndex(const ModuleIndex &) = delete;
  ModuleIndex &operator=(const ModuleIndex &) = delete;

  // The definition of this kind whose id is `key`, in whichever module holds it.
  template <typename Record>
  std::optional<LocatedDefinition<Record>> find(std::string_view key) const {
    const LocatedDefinition<Record> *found = std::get<DefinitionMap<Record>>(definitions_).find(key);
    if (found == nullptr) return std::nullopt;
    return *found;
  }

  // True when some module holds a definition with this id in the list that the key kind word
  // names (one of the eight importable kinds; any other word matches nothing).
  bool holds_definition(std::string_view key_kind, std::string_view id) const;

  // True when the module's list of the import kind (`type`, `define`, ...) holds this id.
  bool module_holds(std::string_view module_name, std::string_view import_kind,
                    std::string_view id) const;

  // True when any importable list of the module holds a definition with this name.
  bool module_declares_name(std::string_view module_name, std::string_view name) const;

  // The first graph of the module's `execution_graphs` with this id.
  const AirFlowGraph *module_graph(std::string_view module_name, std::string_view graph_id) const;

  // The trace points of every module whose `owner_ref` is the graph id, modules in name order and
  // each module's points in list order.
  const std::vector<const AirTracePoint *> &trace_points_of(std::string_view graph_id) const;

  // The memory scopes of the skill, agent or strategy with this id; null when there is none.
  const std::vector<AirMemoryScope> *memory_scopes_of(std::string_view owner_id) const;

  // The imports of every module whose `target_ref` is this key: module name and import position.
  struct ImportSite {
    std::string_view module_name;
    std::size_t position = 0;
  };
  const std::vector<ImportSite> &imports_of(std::string_view target_ref) const;

  // How many records of each list all modules hold together: the most a project assembled from
  // them can take in, so that its tables can be sized once.
  struct Totals {
    std::size_t definitions = 0;  // of the importable kinds
    std::size_t graphs = 0;
    std::size_t trace_points = 0;
    std::size_t imports = 0;
  };
  const Totals &totals() const { return totals_; }

 private:
  template <typename Record>
  using DefinitionMap = FlatKeyTable<std::string_view, LocatedDefinition<Record>>;

  // A text of one module: a graph id. One table of these for all modules, rather than tables per
  // module: a project of many small modules would otherwise carry mostly empty tables for each.
  // The module name's hash rides along: a module puts all its graph ids into the table, and its
  // name is hashed once for them rather than once for each.
  struct ModuleText {
    std::string_view module;
    std::size_t module_hash = 0;  // std::hash of `module`
    std::string_view text;
    friend bool operator==(const ModuleText &, const ModuleText &) = default;
  };
  static ModuleText module_text(std::string_view module, std::string_view text) {
    return ModuleText{module, std::hash<std::string_view>{}(module), text};
  }
  struct ModuleTextHash {
    std::size_t operator()(const ModuleText &key) const noexcept {
      const std::size_t module = key.module_hash;
      const std::size_t text = std::hash<std::string_view>{}(key.text);
      return module ^ (text + 0x9e3779b97f4a7c15ull + (module << 6) + (module >> 2));
    }
  };

  // The ids of each importable kind and the definition names of one module. Only an import that
  // the tables above do not settle asks for them (a broken project, or ids that two modules
  // share), so they are gathered on the first such question about the module, not up front.
  struct ModuleDeclarations {
    std::array<std::unordered_set<std::string_view>, std::tuple_size_v<ImportableRecords>> ids{};
    std::unordered_set<std::string_view> names{};
  };
  const ModuleDeclarations *declarations_of(std::string_view module_name) const;

  void reserve_for(const ModuleDocuments &modules);

  std::tuple<DefinitionMap<AirType>, DefinitionMap<AirMemory>, DefinitionMap<AirConstant>,
             DefinitionMap<AirFunction>, DefinitionMap<AirTool>, DefinitionMap<AirSkill>,
             DefinitionMap<AirAgent>, DefinitionMap<AirStrategy>>
      definitions_{};
  // Filled by the constructor alone: a value's address lasts as long as the index.
  FlatKeyTable<ModuleText, const AirFlowGraph *, ModuleTextHash> module_graphs_{};
  FlatKeyTable<std::string_view, std::vector<const AirTracePoint *>> trace_points_{};
  FlatKeyTable<std::string_view, const std::vector<AirMemoryScope> *> memory_scopes_{};
  FlatKeyTable<std::string_view, std::vector<ImportSite>> imports_{};
  Totals totals_{};
  // By module name: the modules' own entry, whose name outlives the index.
  FlatKeyTable<std::string_view, const ModuleDocuments::value_type *> documents_{};
  mutable std::unordered_map<std::string_view, ModuleDeclarations> declarations_{};  // gathered on demand
};

// The position of an import kind word among the eight importable lists, if it is one.
std::optional<std::size_t> import_kind_position(std::string_view import_kind);

// The position of a key kind word among the eight importable lists, if it is one.
std::optional<std::size_t> key_kind_position(std::string_view key_kind);

}  // namespace jelvi

namespace jelvi {

// A tool, agent or strategy of any module by its key.
std::optional<LocatedDefinition<AirTool>> find_tool_in_modules(const ModuleIndex &index,
                                                               std::string_view key);
std::optional<LocatedDefinition<AirAgent>> find_agent_in_modules(const ModuleIndex &index,
                                                                 std::string_view key);
std::optional<LocatedDefinition<AirStrategy>> find_strategy_in_modules(const ModuleIndex &index,
                                                                       std::string_view key);

}  // namespace jelvi

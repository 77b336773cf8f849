/*
 * Builds every table of the index in one pass over the modules in name order, after reserve_for
 * has sized each table from counts over all documents. Definitions, graphs and memory scopes keep
 * the first record met for a key, while trace points and imports gather a list per key. Each query
 * is then a single lookup. The one exception is module_holds: when an id's first holder is another
 * module, it falls back to the module's own id and name sets, which declarations_of gathers on
 * demand and caches. Kind words map to positions in the order for_each_importable_kind visits the
 * lists, and that order also lays out the definition tuple and ModuleDeclarations::ids.
 */
#include "project_air/module_index.h"

namespace jelvi {
namespace {

// Counts every kind in visiting order and keeps the position of the first kind whose word matches,
// so the result can index anything laid out in that same order; an unknown word yields nullopt.
template <typename Word>
std::optional<std::size_t> kind_position(std::string_view kind, Word word) {
  std::optional<std::size_t> found;
  std::size_t position = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    if (!found && word(DefinitionList<Record>{}) == kind) found = position;
    ++position;
  });
  return found;
}

}  // namespace

std::optional<std::size_t> import_kind_position(std::string_view import_kind) {
  return kind_position(import_kind, [](auto list) { return decltype(list)::import_kind; });
}

std::optional<std::size_t> key_kind_position(std::string_view key_kind) {
  return kind_position(key_kind, [](auto list) { return decltype(list)::key_kind; });
}

ModuleIndex::ModuleIndex(const ModuleDocuments &modules) {
  // Each table is sized for all it may hold before it is filled: on a project of tens of thousands
  // of modules, growing them step by step walks every entry again at each step.
  reserve_for(modules);
  // Modules in name order, lists in document order: inserting without replacing keeps the first
  // record met, as a scan in that order would find it.
  // Named references rather than a structured binding: the lambda below captures them, which
  // Clang before 16 refuses for structured bindings.
  for (const auto &module : modules) {
    const auto &name = module.first;
    const auto &document = module.second;
    const std::size_t name_hash = std::hash<std::string_view>{}(name);
    documents_.try_emplace(name, &module);
    for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
      // try_emplace keeps the earliest module's record for an id; a later module's record with the
      // same id is not in this map and is reached only through declarations_of.
      for (const Record &record : DefinitionList<Record>::of(document->definitions)) {
        std::get<DefinitionMap<Record>>(definitions_).try_emplace(record.id, LocatedDefinition<Record>{name, &record});
      }
    });
    for (const AirFlowGraph &graph : document->execution_graphs) {
      // The key pairs the module with the graph id, so the same id in two modules gives two
      // entries; within one module the first graph with that id wins.
      module_graphs_.try_emplace(ModuleText{name, name_hash, graph.id.text()}, &graph);
    }
    // A graph's trace points lie side by side, so a run of points of one owner is looked up once
    // and its list grown once.
    const std::vector<AirTracePoint> &points = document->trace_points;
    // Owners A, A, B, A give runs [0,2), [2,3) and [3,4): A's list gets points 0 and 1, B's gets
    // 2, then A's list is looked up again and gets 3, so every point stays in list order under its
    // owner.
    for (std::size_t run = 0, end = 0; run < points.size(); run = end) {
      const SharedText &owner = points[run].owner_ref;  // one graph's points share it
      for (end = run + 1; end < points.size() && points[end].owner_ref == owner;) ++end;
      std::vector<const AirTracePoint *> &owner_points = trace_points_[owner.text()];
      owner_points.reserve(owner_points.size() + (end - run));
      for (std::size_t at = run; at < end; ++at) owner_points.push_back(&points[at]);
    }
    // Skills go in first, then agents, then strategies; an id already present keeps its earlier
    // scopes.
    for (const AirSkill &skill : document->definitions.skills) memory_scopes_.try_emplace(skill.id, &skill.memory_scopes);
    for (const AirAgent &agent : document->definitions.agents) memory_scopes_.try_emplace(agent.id, &agent.memory_scopes);
    for (const AirStrategy &strategy : document->definitions.strategies) {
      memory_scopes_.try_emplace(strategy.id, &strategy.memory_scopes);
    }
    for (std::size_t i = 0; i < document->imports.size(); ++i) {
      // No import is dropped: each is kept under the id it imports, together with its module and
      // its position in that module's list.
      imports_[document->imports[i].target_ref].push_back(ImportSite{name, i});
    }
  }
}

void ModuleIndex::reserve_for(const ModuleDocuments &modules) {
  std::array<std::size_t, std::tuple_size_v<ImportableRecords>> definitions{};
  std::size_t trace_points = 0;
  std::size_t graphs = 0;
  std::size_t scope_owners = 0;
  std::size_t imports = 0;
  for (const auto &module : modules) {
    const AirDocument &document = *module.second;
    std::size_t position = 0;
    for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
      definitions[position++] += DefinitionList<Record>::of(document.definitions).size();
    });
    trace_points += document.trace_points.size();
    graphs += document.execution_graphs.size();
    scope_owners += document.definitions.skills.size() + document.definitions.agents.size() +
                    document.definitions.strategies.size();
    imports += document.imports.size();
  }
  std::size_t all_definitions = 0;
  std::size_t position = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    all_definitions += definitions[position];
    std::get<DefinitionMap<Record>>(definitions_).reserve(definitions[position++]);
  });
  documents_.reserve(modules.size());
  // These counts include records that the tables later skip as repeated keys, so they are upper
  // bounds.
  totals_ = Totals{.definitions = all_definitions, .graphs = graphs, .trace_points = trace_points, .imports = imports};
  module_graphs_.reserve(graphs);
  trace_points_.reserve(graphs);  // keyed by owner: a graph's points share one entry
  memory_scopes_.reserve(scope_owners);
  imports_.reserve(imports);
}

bool ModuleIndex::holds_definition(std::string_view key_kind, std::string_view id) const {
  const std::optional<std::size_t> wanted = key_kind_position(key_kind);
  // An unknown kind word answers false without touching any map.
  if (!wanted) return false;
  bool held = false;
  std::size_t position = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    // Only the map at the wanted position is asked; the walk turns the runtime position into the
    // Record type.
    if (position++ == *wanted) held = std::get<DefinitionMap<Record>>(definitions_).contains(id);
  });
  return held;
}

bool ModuleIndex::module_holds(std::string_view module_name, std::string_view import_kind,
                               std::string_view id) const {
  const std::optional<std::size_t> wanted = import_kind_position(import_kind);
  if (!wanted) return false;
  // The first module that holds the id answers for itself; no module holding it answers for all.
  bool settled = false;
  bool held = false;
  std::size_t position = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    if (position++ != *wanted) return;
    // find gives the first holder in name order. If there is none, the answer is false. If this
    // module is the first holder, the answer is true. If another module holds the id first, this
    // module may still hold it as well, so the module's own id set decides.
    const auto located = find<Record>(id);
    settled = !located || located->module_name == module_name;
    held = located.has_value();
  });
  if (settled) return held;
  const ModuleDeclarations *declarations = declarations_of(module_name);
  // ids follows the kind order, so the import kind's position selects the matching set.
  return declarations != nullptr && declarations->ids[*wanted].contains(id);
}

bool ModuleIndex::module_declares_name(std::string_view module_name, std::string_view name) const {
  const ModuleDeclarations *declarations = declarations_of(module_name);
  return declarations != nullptr && declarations->names.contains(name);
}

const ModuleIndex::ModuleDeclarations *ModuleIndex::declarations_of(std::string_view module_name) const {
  // The first question about a module builds its sets and later questions reuse them;
  // declarations_ is mutable so a const query can fill it.
  if (auto gathered = declarations_.find(module_name); gathered != declarations_.end()) return &gathered->second;
  const ModuleDocuments::value_type *const *module = documents_.find(module_name);
  if (module == nullptr) return nullptr;
  const std::string &name = (*module)->first;
  const AirDocument *document = (*module)->second;
  ModuleDeclarations &declarations = declarations_[name];
  std::size_t position = 0;
  for_each_importable_kind([&]<typename Record>(std::type_identity<Record>) {
    for (const Record &record : DefinitionList<Record>::of(document->definitions)) {
      declarations.ids[position].insert(record.id);
      // The names of every kind share one set, so module_declares_name cannot tell which kind
      // declared a name.
      declarations.names.insert(record.name);
    }
    ++position;
  });
  return &declarations;
}

const AirFlowGraph *ModuleIndex::module_graph(std::string_view module_name,
                                              std::string_view graph_id) const {
  const AirFlowGraph *const *graph = module_graphs_.find(module_text(module_name, graph_id));
  return graph == nullptr ? nullptr : *graph;
}

const std::vector<const AirTracePoint *> &ModuleIndex::trace_points_of(std::string_view graph_id) const {
  // Returning a static empty list lets callers take a reference whether or not the graph has
  // points.
  static const std::vector<const AirTracePoint *> kNone;
  const std::vector<const AirTracePoint *> *found = trace_points_.find(graph_id);
  return found == nullptr ? kNone : *found;
}

const std::vector<AirMemoryScope> *ModuleIndex::memory_scopes_of(std::string_view owner_id) const {
  const std::vector<AirMemoryScope> *const *found = memory_scopes_.find(owner_id);
  // A null result means no owner has this id, which is different from an owner whose scope list is
  // empty.
  return found == nullptr ? nullptr : *found;
}

const std::vector<ModuleIndex::ImportSite> &ModuleIndex::imports_of(std::string_view target_ref) const {
  static const std::vector<ImportSite> kNone;
  const std::vector<ImportSite> *found = imports_.find(target_ref);
  return found == nullptr ? kNone : *found;
}

std::optional<LocatedDefinition<AirTool>> find_tool_in_modules(const ModuleIndex &index,
                                                               std::string_view key) {
  return index.find<AirTool>(key);
}

std::optional<LocatedDefinition<AirAgent>> find_agent_in_modules(const ModuleIndex &index,
                                                                 std::string_view key) {
  return index.find<AirAgent>(key);
}

std::optional<LocatedDefinition<AirStrategy>> find_strategy_in_modules(const ModuleIndex &index,
                                                                       std::string_view key) {
  return index.find<AirStrategy>(key);
}

}  // namespace jelvi

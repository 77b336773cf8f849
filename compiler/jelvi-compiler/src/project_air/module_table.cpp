/*
 * Registers the lowered documents by module name and checks imports across modules.
 * build_module_table fills the table and builds a ModuleIndex over it. resolve_module_imports then
 * walks depth first from one module and checks each import with check_module_import, which appends
 * to the table's diagnostics and returns the source module to enter next. The ModuleImportWalk is
 * carried across calls, so a module entered by an earlier walk is not entered again.
 * contributing_modules picks, by key ownership, which candidate modules feed the project.
 */
#include "project_air/module_table.h"

#include <unordered_set>

#include "project_air/backticked.h"
#include "project_air/definition_key.h"

namespace jelvi {
namespace {

// Checks one import of a module being walked. Returns the module to walk next, if any.
const AirDocument *check_module_import(ModuleTable &table, const AirImport &import,
                                       const std::unordered_set<std::string_view> &on_path) {
  auto report = [&](DiagnosticCode code, const std::string &message) {
    table.diagnostics.push_back(new_diagnostic(code, message, import.source_ref));
  };
  // The first three checks stop the walk at this import: an unknown kind word, a missing source
  // module, or a source already on the path.
  if (!import_kind_position(import.kind)) {
    report(DiagnosticCode::ImportKindUnsupported,
           "project AIR assembly for import kind " + backticked(import.kind) +
               " is outside supported project imports");
    return nullptr;
  }
  auto source = table.modules.find(import.from_module);
  if (source == table.modules.end()) {
    report(DiagnosticCode::ImportModuleNotFound,
           "import " + backticked(import.name) + " references missing module " + backticked(import.from_module) +
               ". If it belongs to a package copied into packages/, validate and register it with "
               "jelvi package add <organization.name>; copying alone does not activate imports.");
    return nullptr;
  }
  const AirDocument &source_document = *source->second;
  // If E imports A and A imports E, then E is still on the path while A's imports are walked, so
  // A's import is reported as a cycle and E is not entered again.
  if (on_path.contains(source_document.module.name)) {
    report(DiagnosticCode::ImportCycleDetected,
           "import " + backticked(import.name) + " creates an unsupported IM-1 module cycle through " +
               backticked(source_document.module.name));
    return nullptr;
  }
  // The id (target_ref) is looked up in the requested kind's list; if that fails, the import's
  // name is matched against the names of every kind, which separates a wrong kind from a missing
  // declaration.
  if (!table.index->module_holds(source->first, import.kind, import.target_ref)) {
    if (table.index->module_declares_name(source->first, import.name)) {
      report(DiagnosticCode::ImportKindMismatch,
             "import " + backticked(import.name) + " from " + backticked(import.from_module) + " requests kind " +
                 backticked(import.kind) + " but the source declaration has a different kind");
    } else {
      report(DiagnosticCode::ImportDeclarationNotFound,
             "import " + backticked(import.name) + " references no " + backticked(import.kind) +
                 " declaration in module " + backticked(import.from_module));
    }
  }
  // Found or not, the source module's own imports are checked too.
  return &source_document;
}

}  // namespace

ModuleTable build_module_table(std::string_view entry_module, const std::vector<AirDocument> &documents) {
  ModuleTable table;
  table.entry_module = entry_module;
  for (const AirDocument &document : documents) {
    auto [slot, inserted] = table.modules.try_emplace(document.module.name, &document);
    if (!inserted) {
      // The slot now points at the later document, so the index built below sees only the last
      // document of each name.
      slot->second = &document;
      table.diagnostics.push_back(new_diagnostic(
          DiagnosticCode::DuplicateProjectModule,
          "duplicate AIR module " + backticked(document.module.name) + " in explicit project input",
          document.module.source_ref));
    }
  }
  table.index = std::make_unique<const ModuleIndex>(table.modules);
  return table;
}

void resolve_module_imports(ModuleTable &table, const AirDocument &document, ModuleImportWalk &walk) {
  // Depth first over an explicit stack, so a long chain of modules cannot exhaust the call stack.
  struct Frame {
    const AirDocument *document;
    std::size_t next_import = 0;
  };
  std::vector<Frame> frames;
  std::unordered_set<std::string_view> on_path;
  // Seeded from the walk's path, so modules above this starting point still count as cycles.
  for (const std::string &name : walk.path) on_path.insert(name);

  auto enter = [&](const AirDocument &entered) {
    const std::string &name = entered.module.name;
    if (on_path.contains(name) || walk.visited.contains(name)) return;
    walk.visited.insert(name);
    walk.path.push_back(name);
    on_path.insert(entered.module.name);
    frames.push_back(Frame{&entered});
  };

  enter(document);
  while (!frames.empty()) {
    Frame &frame = frames.back();
    // Once all its imports are checked, the module leaves the path; a later import of it elsewhere
    // finds it visited rather than a cycle.
    if (frame.next_import == frame.document->imports.size()) {
      on_path.erase(frame.document->module.name);
      walk.path.pop_back();
      frames.pop_back();
      continue;
    }
    // The counter moves on before enter pushes a frame, because that push can reallocate `frames`
    // and leave `frame` dangling.
    const AirImport &import = frame.document->imports[frame.next_import++];
    if (const AirDocument *next = check_module_import(table, import, on_path)) enter(*next);
  }
}

std::vector<std::string> contributing_modules(const std::set<std::string, std::less<>> &candidates,
                                              std::string_view entry_module,
                                              const std::set<std::string, std::less<>> &keys) {
  std::unordered_set<std::string_view> owners;
  for (const std::string &key : keys) {
    if (auto module = definition_key_module(key)) owners.insert(*module);
  }
  std::vector<std::string> contributing;
  for (const std::string &name : candidates) {
    // candidates is an ordered set, so the result comes out sorted; the entry module is included
    // even when it owns no key.
    if (name == entry_module || owners.contains(name)) contributing.push_back(name);
  }
  return contributing;
}

bool module_is_contributing(std::string_view name, std::string_view entry_module,
                            const std::set<std::string, std::less<>> &keys) {
  // With a one-name candidate set, the result is non-empty exactly when the name is the entry
  // module or owns a key.
  return !contributing_modules({std::string(name)}, entry_module, keys).empty();
}

}  // namespace jelvi

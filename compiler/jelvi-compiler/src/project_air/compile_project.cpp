/*
 * Parses every source, checks that module names are unique and that the entry path is among the
 * inputs, lowers the parsed modules and hands them to `assemble_compiled_project`. The const
 * overload copies the sources into the by-value overload with `parse_project_source` as parser;
 * the two air entry points differ only in `return_project`. Diagnostics gate each stage: every
 * input is parsed first, and any finding at all stops the run before lowering, as any lowering
 * finding stops it before assembly.
 */
#include "project_air/compile_project.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "parser/parse/parse_source.h"
#include "project_air/convert_parse_diagnostics.h"
#include "project_air/lower_project_modules.h"

namespace jelvi {

CompileOutcome compile_project(const std::string &entry_path, const std::vector<SourceFile> &sources,
                               bool return_project) {
  return compile_project(entry_path, sources, return_project, [](const SourceFile &source) {
    return parse_project_source(source.path, source.text);
  });
}

CompileOutcome compile_project(const std::string &entry_path, std::vector<SourceFile> sources,
                               bool return_project, const ProjectSourceParser &parse) {
  CompileOutcome outcome;
  std::set<std::string, std::less<>> seen_module_names;
  std::optional<std::string> entry_module_name;
  std::vector<SourceFileAst> parsed_modules;
  parsed_modules.reserve(sources.size());

  // Every input is parsed, whatever an earlier one reported.
  for (SourceFile &source : sources) {
    ParseOutcome parsed = parse(source);
    // This source's text is dropped as soon as it is parsed; only the syntax tree is kept.
    source.text = SharedText();
    convert_parse_diagnostics(std::move(parsed.diagnostics), outcome.diagnostics);
    if (!parsed.syntax_tree) continue;
    const ModuleDeclaration &module = parsed.syntax_tree->module;
    // The entry is matched by exact path text; if two inputs share the entry path, the last one
    // that parses names the entry module.
    if (source.path == entry_path) entry_module_name = module.name;
    // A duplicate is still added to `parsed_modules`, but its diagnostic makes the check below
    // return before lowering.
    if (!seen_module_names.insert(module.name).second) {
      outcome.diagnostics.push_back(new_diagnostic(DiagnosticCode::DuplicateProjectModule,
                                                   "duplicate source module `" + module.name + "`",
                                                   module.source_ref));
    }
    parsed_modules.push_back(std::move(*parsed.syntax_tree));
  }
  if (!outcome.diagnostics.empty()) return outcome;

  // Reached when no parsed source has a path equal to `entry_path`.
  if (!entry_module_name) {
    outcome.diagnostics.push_back(Diagnostic{"entry source is absent from explicit project inputs",
                                             std::nullopt,
                                             DiagnosticCode::ProjectEntryModuleNotFound});
    return outcome;
  }

  std::vector<AirDocument> lowered = lower_project_modules(std::move(parsed_modules), outcome.diagnostics);
  if (!outcome.diagnostics.empty()) return outcome;
  return assemble_compiled_project(*entry_module_name, std::move(lowered), return_project);
}

CompileOutcome compile_project_air(const std::string &entry_path,
                                   const std::vector<SourceFile> &sources) {
  return compile_project(entry_path, sources, true);
}

CompileOutcome compile_entry_module_air(const std::string &entry_path,
                                        const std::vector<SourceFile> &sources) {
  return compile_project(entry_path, sources, false);
}

}  // namespace jelvi

#pragma once

// The syntax tree of one module. A SourceFileAst exists only for a source whose conversion reported
// nothing: its module declaration is present and the order of module, imports and run limits holds.

#include <string>
#include <vector>

#include "source/source_ref.h"
#include "parser/ast/declaration.h"
#include "parser/ast/expression.h"

namespace jelvi {

// `module <dotted.name>`.
struct ModuleDeclaration {
  std::string name;  // the dotted module path as written
  SourceRef source_ref;
};

// `import <kind> <Name> from <module>`.
struct ImportDeclaration {
  std::string kind;  // the kind word as written; lowering checks it
  std::string name;
  std::string from_module;  // dotted path as written
  SourceRef source_ref;

  friend bool operator==(const ImportDeclaration &, const ImportDeclaration &) = default;
};

// One `<name> as <value>` clause of the `limits run` block.
struct RunLimitClause {
  std::string name;
  Expression value;
  SourceRef source_ref;
};

struct SourceFileAst {
  ModuleDeclaration module;
  std::vector<ImportDeclaration> imports;
  std::vector<RunLimitClause> run_limits;
  std::vector<Declaration> declarations;  // source order, all kinds mixed
};

}  // namespace jelvi

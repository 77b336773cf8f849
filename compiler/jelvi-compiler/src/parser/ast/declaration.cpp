/*
 * Turns a declaration kind into its spelled name, and reads the name and source reference of
 * whichever record a Declaration holds.
 */
#include "parser/ast/declaration.h"

#include <array>

namespace jelvi {

namespace {

// Built from the same kind list as the enum, so entry i spells kind i.
constexpr std::array<std::string_view, kDeclarationKindCount> kDeclarationKindNames = {
#define JELVI_DECLARATION_KIND(Kind, Record) #Kind,
#include "parser/ast/declaration_kinds.def"
};

}  // namespace

std::string_view declaration_kind_name(DeclarationKind kind) {
  return kDeclarationKindNames[static_cast<std::size_t>(kind)];
}

const std::string &Declaration::name() const {
  // Compiles only because every record kind has a `name` string member.
  return visit([](const auto &record) -> const std::string & { return record.name; });
}

const SourceRef &Declaration::source_ref() const {
  return visit([](const auto &record) -> const SourceRef & { return record.source_ref; });
}

}  // namespace jelvi

#pragma once

// The definition lists of an AIR document, by record type: the list member, the kind word of the
// keys it holds and the import kind word that names it.

#include <string_view>
#include <tuple>
#include <vector>

#include "air/air_document.h"

namespace jelvi {

template <typename Record>
struct DefinitionList;

#define JELVI_DEFINITION_LIST(Record, member, key_word, import_word)          \
  template <>                                                                \
  struct DefinitionList<Record> {                                            \
    static constexpr std::string_view key_kind = key_word;                   \
    static constexpr std::string_view import_kind = import_word;             \
    static const std::vector<Record> &of(const AirDefinitions &definitions) { \
      return definitions.member;                                             \
    }                                                                        \
    static std::vector<Record> &of(AirDefinitions &definitions) {            \
      return definitions.member;                                             \
    }                                                                        \
  };

JELVI_DEFINITION_LIST(AirType, types, "type", "type")
JELVI_DEFINITION_LIST(AirMemory, memories, "memory", "memory")
JELVI_DEFINITION_LIST(AirConstant, constants, "constant", "define")
JELVI_DEFINITION_LIST(AirFunction, functions, "function", "function")
JELVI_DEFINITION_LIST(AirTool, tools, "tool", "tool")
JELVI_DEFINITION_LIST(AirSkill, skills, "skill", "skill")
JELVI_DEFINITION_LIST(AirAgent, agents, "agent", "agent")
JELVI_DEFINITION_LIST(AirStrategy, strategies, "strategy", "strategy")
JELVI_DEFINITION_LIST(AirTrigger, triggers, "trigger", "trigger")

#undef JELVI_DEFINITION_LIST

// The eight kinds that can be imported and pulled into a project document, in the order of the
// lists of `AirDefinitions`; triggers are neither.
using ImportableRecords = std::tuple<AirType, AirMemory, AirConstant, AirFunction, AirTool, AirSkill,
                                     AirAgent, AirStrategy>;

// One list of record addresses per importable kind, in the order of `ImportableRecords`.
template <typename Records>
struct RecordPointerLists;
template <typename... Records>
struct RecordPointerLists<std::tuple<Records...>> {
  using type = std::tuple<std::vector<const Records *>...>;
};
using DefinitionPointers = RecordPointerLists<ImportableRecords>::type;

// Calls `visit(std::type_identity<Record>{})` for each of the eight importable record types.
template <typename Visit>
void for_each_importable_kind(Visit &&visit) {
  [&]<typename... Records>(std::type_identity<std::tuple<Records...>>) {
    (visit(std::type_identity<Records>{}), ...);
  }(std::type_identity<ImportableRecords>{});
}

}  // namespace jelvi

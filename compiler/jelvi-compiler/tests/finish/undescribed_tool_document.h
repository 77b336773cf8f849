#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "air/air_document.h"

namespace jelvi::testing {

// A module whose agent uses an undescribed tool, so the description check warns once, at the
// agent's span (line 3, column 1 counted from 0). The tool lies in `tool_source`, the rest in
// `source`.
inline AirDocument undescribed_tool_document(const std::string &source, const std::string &tool_source) {
  const auto at = [](std::string source_id, std::size_t line, std::size_t column) {
    return SourceSpan{std::move(source_id), 5, 9, line, column, line, column + 4};
  };
  AirDocument document;
  document.module = AirModule{"module:main", "main", at(source, 0, 0)};
  AirTool tool;
  tool.id = "tool:main/Lookup";
  tool.name = "Lookup";
  tool.source_ref = at(tool_source, 1, 0);
  document.definitions.tools.push_back(tool);
  AirAgent agent;
  agent.id = "agent:main/Helper";
  agent.name = "Helper";
  agent.responsibility = "Helper";
  agent.uses = {"tool:main/Lookup"};
  agent.source_ref = at(source, 3, 1);
  document.definitions.agents.push_back(agent);
  return document;
}

inline AirDocument undescribed_tool_document(const std::string &source) {
  return undescribed_tool_document(source, source);
}

}  // namespace jelvi::testing

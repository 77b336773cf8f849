/*
 * Caches parses by path, reusing one only when its stored text equals the source's. header()
 * parses on a miss or on a text mismatch and stores the result in place of the old entry; take()
 * hands out the stored parse and erases it, or parses afresh without storing anything.
 */
#include "parse_memo.h"

#include "parser/parse/parse_source.h"

namespace jelvi::driver {

std::optional<ParsedModuleHeader> ParseMemo::header(const SourceFile &source) {
  auto found = parses_.find(source.path);
  if (found == parses_.end() || found->second.text != source.text) {
    Entry entry{source.text, parse_project_source(source.path, source.text)};
    found = parses_.insert_or_assign(source.path, std::move(entry)).first;
  }
  const ParseOutcome &outcome = found->second.outcome;
  // A parse without a syntax tree yields no header.
  if (!outcome.syntax_tree) return std::nullopt;
  return ParsedModuleHeader{outcome.syntax_tree->module.name, outcome.syntax_tree->imports};
}

ParseOutcome ParseMemo::take(const SourceFile &source) {
  auto found = parses_.find(source.path);
  if (found == parses_.end() || found->second.text != source.text) {
    return parse_project_source(source.path, source.text);
  }
  ParseOutcome outcome = std::move(found->second.outcome);
  parses_.erase(found);
  return outcome;
}

}  // namespace jelvi::driver

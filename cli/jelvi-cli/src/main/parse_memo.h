#pragma once

#include <map>
#include <optional>
#include <string>

#include "parser/parse/module_header.h"
#include "parser/parse/parse_outcome.h"
#include "source/source_file.h"

namespace jelvi::driver {

// Each source's parse, kept from import discovery (which needs only the module header) until the
// project compile takes it, so that a source is parsed once per run. A parse is found again only
// for the same path and the same text.
class ParseMemo {
 public:
  // The header of the source's parse (made now when there is none yet), or nothing when the parse
  // reported anything.
  std::optional<ParsedModuleHeader> header(const SourceFile &source);

  // The source's parse, handed over (or made now); the memo keeps no copy.
  ParseOutcome take(const SourceFile &source);

  void clear() { parses_.clear(); }

 private:
  struct Entry {
    SharedText text;  // shared with the source: the same text is known again by its copy
    ParseOutcome outcome;
  };
  std::map<std::string, Entry, std::less<>> parses_;
};

}  // namespace jelvi::driver

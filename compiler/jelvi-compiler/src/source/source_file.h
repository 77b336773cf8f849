#pragma once

#include <string>

#include "source/shared_text.h"

namespace jelvi {

// One loaded source: the path text it was read from (its source identity) and its whole text,
// which is valid UTF-8. The text is held as one counted copy, so whoever keeps it beside a parse
// (to know the parse again) shares it and tells it apart from another text without reading it.
struct SourceFile {
  std::string path;
  SharedText text;

  friend bool operator==(const SourceFile &, const SourceFile &) = default;
};

}  // namespace jelvi

#pragma once

#include <string>

namespace jelvi {

// One loaded source: the path text it was read from (its source identity) and its whole text,
// which is valid UTF-8.
struct SourceFile {
  std::string path;
  std::string text;

  friend bool operator==(const SourceFile &, const SourceFile &) = default;
};

}  // namespace jelvi

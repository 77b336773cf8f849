#pragma once

// The Jelvi texts of the repository, for tests that hold the parser to a property on every one.

#include <string>
#include <vector>

namespace jelvi::testing_support {

struct NamedSource {
  std::string name;
  std::string text;
};

// Every .jv file of the repository and every text of the grammar's corpus.
std::vector<NamedSource> repository_sources();

}  // namespace jelvi::testing_support

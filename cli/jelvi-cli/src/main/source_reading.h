#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <variant>

namespace jelvi::driver {

// Either the whole text (valid UTF-8) or the description of why it could not be read.
struct ReadFailure {
  std::string description;
};
using ReadResult = std::variant<std::string, ReadFailure>;

// Source offsets in the parser are 32-bit: a text of 4 GiB or more is refused while reading.
inline constexpr unsigned long long kMaxSourceBytes = 0xFFFFFFFFull;

ReadResult read_text_file(const std::filesystem::path &path);
ReadResult read_text_stream(std::istream &in);

}  // namespace jelvi::driver

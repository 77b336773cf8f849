#pragma once

#include <cstddef>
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

// Told how many bytes of source are coming, as each file is opened and as standard input is read,
// before anything parses them: the executable chooses its allocator by how much there is to
// compile. It answers whether it wants to hear of more; once it says no, it is dropped, and files
// are no longer asked their size. None by default.
using SourceSizeObserver = bool (*)(std::size_t bytes);
void set_source_size_observer(SourceSizeObserver observer);

}  // namespace jelvi::driver

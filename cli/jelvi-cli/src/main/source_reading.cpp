/*
 * Reads a source from a file or from a stream, refuses text longer than kMaxSourceBytes, checks
 * that it is valid UTF-8, and returns the text or a ReadFailure holding a printable reason.
 */
#include "source_reading.h"

#include "platform/platform.h"
#include "source/utf8.h"

namespace jelvi::driver {
namespace {

const char *const kInvalidUtf8 = "stream did not contain valid UTF-8";
const char *const kTooLarge = "source is 4 GiB or larger";

ReadResult finish(std::string text) {
  if (text.size() > kMaxSourceBytes) return ReadFailure{kTooLarge};
  if (!is_valid_utf8(text)) return ReadFailure{kInvalidUtf8};
  return text;
}

}  // namespace

ReadResult read_text_file(const std::filesystem::path &path) {
  auto bytes = platform::read_file(path, kMaxSourceBytes);
  if (auto *failure = std::get_if<platform::Failure>(&bytes)) return ReadFailure{failure->description};
  return finish(std::get<std::string>(std::move(bytes)));
}

ReadResult read_text_stream(std::istream &in) {
  std::string text;
  char buffer[1 << 16];
  // gcount covers the last partial read: with 70000 bytes, the first pass appends 65536, then read
  // fails with gcount 4464, which is appended before the break.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto n = static_cast<size_t>(in.gcount());
    if (text.size() + n > kMaxSourceBytes) return ReadFailure{kTooLarge};
    text.append(buffer, n);
    if (!in) break;
  }
  if (in.bad()) return ReadFailure{"standard input could not be read"};
  return finish(std::move(text));
}

}  // namespace jelvi::driver

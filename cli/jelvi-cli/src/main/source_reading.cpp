#include "source_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "source/utf8.h"

namespace jelvi::driver {
namespace {

const char *const kInvalidUtf8 = "stream did not contain valid UTF-8";
const char *const kTooLarge = "source is 4 GiB or larger";

ReadResult finish(std::string text) {
  if (!is_valid_utf8(text)) return ReadFailure{kInvalidUtf8};
  return text;
}

}  // namespace

ReadResult read_text_file(const std::filesystem::path &path) {
  // Plain POSIX reads: a stream opened on a directory reads as empty text instead of failing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ReadFailure{std::strerror(errno)};
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return ReadFailure{std::strerror(error)};
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxSourceBytes) {
      ::close(fd);
      return ReadFailure{kTooLarge};
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return finish(std::move(text));
}

ReadResult read_text_stream(std::istream &in) {
  std::string text;
  char buffer[1 << 16];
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

// The POSIX body of the platform unit.
#ifndef _WIN32

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "platform/platform.h"
#include "source/utf8.h"

namespace jelvi::platform {
namespace {

Failure failure_of(int error) { return Failure{std::strerror(error)}; }

struct ThreadCall {
  const std::function<int()> *body;
  int result = 0;
};

extern "C" void *run_thread_call(void *argument) {
  auto *call = static_cast<ThreadCall *>(argument);
  call->result = (*call->body)();
  return nullptr;
}

}  // namespace

std::vector<std::string> command_line_arguments(int argc, char **argv) {
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

void prepare_standard_streams() {
  // A closed pipe must show up as a failed write, not end the process silently.
  std::signal(SIGPIPE, SIG_IGN);
}

std::string write_failure_description(int error) { return std::strerror(error); }

int run_on_deep_stack(std::size_t stack_bytes, const std::function<int()> &body) {
  // std::thread cannot choose its stack size; POSIX threads can.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return body();
  ThreadCall call{&body};
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run_thread_call, &call) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return body();
  pthread_join(thread, nullptr);
  return call.result;
}

// A path is a string of bytes here: its text is those bytes, made valid.
fs::path path_from_utf8(std::string_view text) { return fs::path(std::string(text)); }

std::string path_to_utf8(const fs::path &path) { return utf8_lossy(path.native()); }

std::optional<std::string> path_to_exact_utf8(const fs::path &path) {
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return path.native();
}

std::variant<fs::path, Failure> absolute_path(const fs::path &path) {
  if (path.is_absolute()) return path;
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  if (error) return failure_of(error.value());
  return cwd / path;
}

std::variant<fs::path, Failure> canonical_path(const fs::path &path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (error) return failure_of(error.value());
  return canonical;
}

std::variant<fs::path, Failure> CanonicalPaths::of(const fs::path &path) {
  // Resolving a path costs a system call per component; sibling files share all but the last.
  struct stat status;
  const fs::path directory = path.parent_path();
  if (directory.empty() || ::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return canonical_path(path);
  }
  auto found = directories_.find(directory.native());
  if (found == directories_.end()) {
    auto resolved = canonical_path(directory);
    if (std::holds_alternative<Failure>(resolved)) return canonical_path(path);
    found = directories_.emplace(directory.native(), std::get<fs::path>(std::move(resolved))).first;
  }
  return found->second / path.filename();
}

bool is_regular_file(const fs::path &path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::variant<std::string, Failure> read_file(const fs::path &path, unsigned long long max_bytes) {
  // Plain reads: a stream opened on a directory reads as empty text instead of failing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure_of(errno);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const size_t room = static_cast<size_t>(std::min<unsigned long long>(sizeof buffer, max_bytes + 1 - bytes.size()));
    const ssize_t n = ::read(fd, buffer, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return failure_of(error);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > max_bytes) break;  // one byte past the limit is enough to know
  }
  ::close(fd);
  return bytes;
}

}  // namespace jelvi::platform

#endif  // !_WIN32

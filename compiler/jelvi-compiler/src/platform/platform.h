#pragma once

// Everything the compiler needs of the operating system, in one place: the process's arguments
// and standard streams, a thread with a large stack, paths as UTF-8 text, and reading files. One
// body serves POSIX systems, the other Windows; nothing outside this unit knows which one runs.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jelvi::platform {

namespace fs = std::filesystem;

// --- The process -------------------------------------------------------------------------------

// The arguments after the program's name, as UTF-8 text. On Windows they are taken from the
// system's UTF-16 command line, whatever the code page; elsewhere they are argv's bytes.
std::vector<std::string> command_line_arguments(int argc, char **argv);

// Puts the standard streams into the state the driver expects: bytes pass unchanged in both
// directions (no line-end or end-of-file translation), and a write to a closed pipe fails as a
// write instead of ending the process. On Windows, std::cout and std::cerr write to a console
// window as UTF-16 text, so that it shows the characters and not the UTF-8 bytes in its code
// page; a pipe or a file still gets the bytes. Call it after std::ios::sync_with_stdio, which
// replaces the streams' buffers.
void prepare_standard_streams();

// The description of a failed write to a standard stream, from the errno that the C library left:
// a closed pipe and a full disk read "Broken pipe" and "No space left on device" on every platform.
std::string write_failure_description(int error);

// Runs `body` on a new thread whose stack holds `stack_bytes` and returns its result once the
// thread has ended. When no such thread can be started, runs it on the calling thread instead.
int run_on_deep_stack(std::size_t stack_bytes, const std::function<int()> &body);

// --- Paths as text -----------------------------------------------------------------------------

// The path that a UTF-8 text names. Never goes through the system's narrow code page.
fs::path path_from_utf8(std::string_view text);

// A path's text: UTF-8, with every part that is not valid Unicode replaced by U+FFFD.
std::string path_to_utf8(const fs::path &path);

// A path's text when the path is valid Unicode throughout, else nothing.
std::optional<std::string> path_to_exact_utf8(const fs::path &path);

// --- The file system ---------------------------------------------------------------------------

// The system's description of a failure, in the same words on every platform for the common
// causes (a missing file, a directory, a full disk, a closed pipe).
struct Failure {
  std::string description;
};

// `path` made absolute: joined to the current directory when it is relative. On Windows, paths in
// the "\\?\", "\\.\" and UNC forms are absolute already.
std::variant<fs::path, Failure> absolute_path(const fs::path &path);

// The canonical form of an existing path: absolute, links resolved, "." and ".." removed, and on
// Windows the plain drive (or UNC) form in the case the file system stores, so that two spellings
// of one file give one path.
std::variant<fs::path, Failure> canonical_path(const fs::path &path);

// Canonical forms of many files that share a few directories. Where the system resolves a path
// one component at a time, each directory is resolved once and a file in it that is no link is
// its directory's form joined with its name; elsewhere each path is made canonical on its own.
// Either way the result is canonical_path's.
class CanonicalPaths {
 public:
  std::variant<fs::path, Failure> of(const fs::path &path);

 private:
  std::map<fs::path::string_type, fs::path> directories_;
};

// Whether `path` names a regular file (links followed).
bool is_regular_file(const fs::path &path);

// A file's content as bytes. Reading stops after the first byte past `max_bytes`: a caller sees a
// file over its limit as longer than the limit without it being read whole.
std::variant<std::string, Failure> read_file(const fs::path &path, unsigned long long max_bytes);

}  // namespace jelvi::platform

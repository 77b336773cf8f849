// The Windows body of the platform unit. Paths are UTF-16 there: every conversion between a path
// and text goes through the two converters below, never through the narrow code page.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <streambuf>
#include <vector>

#include "platform/platform.h"
#include "source/utf8.h"

namespace jelvi::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to UTF-8. An unpaired surrogate is not Unicode: it becomes U+FFFD, or, when `exact`,
// makes the conversion fail.
std::optional<std::string> utf16_to_utf8(std::wstring_view text, bool exact) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (exact) return std::nullopt;
      append_utf8(out, kReplacement);
      continue;
    }
    append_utf8(out, unit);
  }
  return out;
}

std::string utf16_to_utf8_lossy(std::wstring_view text) { return *utf16_to_utf8(text, false); }

// UTF-8 to UTF-16; ill-formed input is made valid first, each bad part one U+FFFD.
std::wstring utf8_to_utf16(std::string_view bytes) {
  const std::string valid = is_valid_utf8(bytes) ? std::string(bytes) : utf8_lossy(bytes);
  std::wstring out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    const auto lead = static_cast<unsigned char>(valid[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

// The common causes in the words the POSIX build prints, so that a message reads the same on
// every platform; anything else in the system's own words.
Failure failure_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
      return Failure{"No such file or directory"};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Failure{"Permission denied"};
    case ERROR_DIRECTORY:
      return Failure{"Not a directory"};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return Failure{"Invalid argument"};
    case ERROR_FILENAME_EXCED_RANGE:
      return Failure{"File name too long"};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Failure{"No space left on device"};
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return Failure{"Broken pipe"};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return Failure{"Cannot allocate memory"};
    default:
      break;
  }
  wchar_t *message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(message, length) : std::wstring();
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return Failure{"system error " + std::to_string(error)};
  return Failure{utf16_to_utf8_lossy(text)};
}

Failure last_failure() { return failure_of(GetLastError()); }

// Closes a handle when it goes out of scope.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// What a device (NUL, CON, AUX, a serial port...) is refused with wherever a file is wanted.
const char *const kNotAFile = "Not a regular file";

// The longest path the system takes is 32,767 characters; a buffer never needs to grow past this.
constexpr size_t kMaxSystemPath = 1 << 16;

// The full form of a path, as the system itself would make it before a file call: joined to the
// current directory, "." and ".." resolved, "/" read as "\". A reserved device name (NUL, CON,
// COM1..., on older systems with an extension too) comes back as "\\.\NUL".
std::optional<std::wstring> full_path_name(const std::wstring &path) {
  std::wstring full(MAX_PATH, L'\0');
  while (full.size() <= kMaxSystemPath) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);  // the size it needs
  }
  return std::nullopt;
}

// The form in which a path goes to the system. Outside the "\\?\" form most file calls refuse
// a path of 260 characters or more; in it the system takes the text as it stands, so the path is
// made full first, as the system would have. A path already in the "\\?\" or "\\.\" form is
// the user's choice and passes unchanged.
struct SystemPath {
  std::wstring text;
  bool reserved_device = false;  // a plain path that names a device, not a file
};

SystemPath system_path(const fs::path &path) {
  const std::wstring &given = path.native();
  if (starts_with(given, L"\\\\?\\") || starts_with(given, L"\\\\.\\")) return {given};
  std::optional<std::wstring> full = full_path_name(given);
  if (!full) return {given};  // the call itself then fails as the system sees fit
  if (starts_with(*full, L"\\\\.\\")) {
    // "//./C:/x" asks for the device namespace in so many words; C:\x\nul reaches a device by
    // a reserved name.
    const bool asked = given.size() >= 2 && is_separator(given[0]) && is_separator(given[1]);
    return {*full, !asked};
  }
  if (starts_with(*full, L"\\\\?\\")) return {*full};
  if (starts_with(*full, L"\\\\")) return {L"\\\\?\\UNC\\" + full->substr(2)};
  if (full->size() >= 3 && (*full)[1] == L':' && (*full)[2] == L'\\') return {L"\\\\?\\" + *full};
  return {*full};
}

// Opens what exists at `path` with `access` (none to ask about it only). A reserved device name
// is refused without being opened: opening a port can wait for the device.
std::variant<OwnedHandle, Failure> open_existing(const SystemPath &target, DWORD access, DWORD flags) {
  if (target.reserved_device) return Failure{kNotAFile};
  HANDLE handle = CreateFileW(target.text.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_failure();
  return OwnedHandle(handle);
}

// A file or directory of a disk, not a device, pipe or console (whatever its name).
bool on_disk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// The "\\?\" name of what `handle` is open on, by way of the drive in the path it was opened by
// (`opened`, in the "\\?\" or "\\.\" form) and the name the file has on that drive, in the case
// the file system stores. Nothing for a path without a drive.
std::optional<std::wstring> name_on_drive(HANDLE handle, const std::wstring &opened) {
  if (opened.size() < 7 || opened[5] != L':' || opened[6] != L'\\') return std::nullopt;
  std::vector<char> buffer(sizeof(FILE_NAME_INFO) + kMaxSystemPath * sizeof(wchar_t));
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) {
    return std::nullopt;
  }
  const auto *info = reinterpret_cast<const FILE_NAME_INFO *>(buffer.data());
  return std::wstring(L"\\\\?\\") + opened[4] + L':' +
         std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

// The length of the longest start of `bytes` that does not end inside a UTF-8 sequence that the
// next bytes may still complete.
size_t without_unfinished_sequence(std::string_view bytes) {
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

// A standard stream that is a console window. Bytes written to a console are read in its code
// page (UTF-8 "\xC3\xA9" shows as two signs, not as an e with an acute accent); the console's own
// call takes UTF-16 and shows every character as itself. A sequence cut by a full buffer waits
// for its rest; a flush writes everything.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (!write_out(false)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return write_out(true) ? 0 : -1; }

 private:
  bool write_out(bool everything) {
    const std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
    const size_t ready = everything ? held.size() : without_unfinished_sequence(held);
    const std::wstring text = utf8_to_utf16(held.substr(0, ready));
    const size_t kept = held.size() - ready;
    std::memmove(buffer_, held.data() + ready, kept);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(kept));
    for (size_t done = 0; done < text.size();) {
      const auto count = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 13));
      DWORD written = 0;
      if (!WriteConsoleW(console_, text.data() + done, count, &written, nullptr) || written == 0) {
        errno = EIO;
        return false;
      }
      done += written;
    }
    return true;
  }

  HANDLE console_;
  char buffer_[1 << 12];
};

// Points `stream` at the console when the standard handle `which` is one.
void write_console_as_utf16(DWORD which, std::ostream &stream) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
  stream.flush();
  // Never freed: the runtime flushes the standard streams after every static object has gone.
  stream.rdbuf(new ConsoleBuffer(handle));
}

struct ThreadCall {
  const std::function<int()> *body;
  int result = 0;
};

unsigned __stdcall run_thread_call(void *argument) {
  auto *call = static_cast<ThreadCall *>(argument);
  call->result = (*call->body)();
  return 0;
}

}  // namespace

std::vector<std::string> command_line_arguments(int, char **) {
  // argv holds the arguments in the ANSI code page, which cannot hold most names; the system keeps
  // the command line in UTF-16.
  int count = 0;
  wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (arguments == nullptr) return result;
  for (int i = 1; i < count; ++i) result.push_back(utf16_to_utf8_lossy(arguments[i]));
  LocalFree(arguments);
  return result;
}

void prepare_standard_streams() {
  // Text mode would write CR LF for LF, and on input drop CRs and stop at a 0x1A byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  write_console_as_utf16(STD_OUTPUT_HANDLE, std::cout);
  write_console_as_utf16(STD_ERROR_HANDLE, std::cerr);
}

std::string write_failure_description(int error) {
  // The C library reports a write to a closed pipe as EINVAL; the system's own code, still set by
  // the write that failed, says what happened.
  switch (const DWORD system_error = GetLastError()) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return failure_of(system_error).description;
    default:
      return std::strerror(error);
  }
}

int run_on_deep_stack(std::size_t stack_bytes, const std::function<int()> &body) {
  // The main thread's stack is 1 MiB. A reservation costs address space only: pages are committed
  // as the stack grows into them.
  if (stack_bytes > std::numeric_limits<unsigned>::max()) return body();
  ThreadCall call{&body};
  const uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_thread_call, &call,
                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return body();
  const auto handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  return call.result;
}

fs::path path_from_utf8(std::string_view text) { return fs::path(utf8_to_utf16(text)); }

std::string path_to_utf8(const fs::path &path) { return utf16_to_utf8_lossy(path.native()); }

std::optional<std::string> path_to_exact_utf8(const fs::path &path) { return utf16_to_utf8(path.native(), true); }

std::variant<fs::path, Failure> absolute_path(const fs::path &given) {
  // A "\\?\" path is taken literally by the system, "/" included; in every other form "/" is a
  // separator like "\", and written as one, so that a path shows in one form in messages.
  fs::path path = given;
  if (!starts_with(path.native(), L"\\\\?\\")) path.make_preferred();
  const std::wstring &text = path.native();
  // "\\?\...", "\\.\..." and "\\server\share\...": absolute as they stand. A drive path with its
  // root ("C:\...") too.
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) return path;
  if (path.is_absolute()) return path;
  if (path.has_root_name() || path.has_root_directory()) {
    // "C:name" (relative to that drive's current directory) and "\name" (the current drive's root):
    // the system knows both.
    const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return last_failure();
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return last_failure();
    full.resize(written);
    return fs::path(full);
  }
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return last_failure();
  std::wstring cwd(needed, L'\0');
  const DWORD written = GetCurrentDirectoryW(needed, cwd.data());
  if (written == 0 || written >= needed) return last_failure();
  cwd.resize(written);
  return fs::path(cwd) / path;
}

std::variant<fs::path, Failure> canonical_path(const fs::path &path) {
  // Backup semantics lets the handle name a directory; no access right is needed to ask its name.
  const SystemPath target = system_path(path);
  auto opened = open_existing(target, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (auto *failure = std::get_if<Failure>(&opened)) return std::move(*failure);
  const OwnedHandle handle = std::get<OwnedHandle>(std::move(opened));
  if (!on_disk(handle.get())) return Failure{kNotAFile};
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle.get(), name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length != 0 && length < name.size()) {
      name.resize(length);
      break;
    }
    // Too small: the answer is the size needed, or no size but ERROR_MORE_DATA.
    const bool more_data = length == 0 && GetLastError() == ERROR_MORE_DATA;
    if (length == 0 && !more_data) return last_failure();
    if (name.size() > kMaxSystemPath) {
      // Wine answers ERROR_MORE_DATA for every name of 260 characters or more, whatever the room.
      auto on_drive = name_on_drive(handle.get(), target.text);
      if (!on_drive) return last_failure();
      name = std::move(*on_drive);
      break;
    }
    name.resize(more_data ? name.size() * 2 : length + 1);
  }
  // The system answers in the "\\?\" form; the plain form is the one users see and write.
  if (starts_with(name, L"\\\\?\\UNC\\")) {
    name = L"\\\\" + name.substr(8);
  } else if (starts_with(name, L"\\\\?\\") && name.size() >= 6 && name[5] == L':') {
    name = name.substr(4);
  }
  return fs::path(name);
}

// One call asks the system for the whole path's final name (and its stored case), whatever the
// number of components: nothing is gained by resolving directories apart.
std::variant<fs::path, Failure> CanonicalPaths::of(const fs::path &path) { return canonical_path(path); }

bool is_regular_file(const fs::path &path) {
  // The attributes do not tell a device: NUL or COM1 look like any file. The handle's type does;
  // opening with no access right reads nothing, and (without backup semantics) fails on a
  // directory.
  auto opened = open_existing(system_path(path), 0, 0);
  const auto *handle = std::get_if<OwnedHandle>(&opened);
  return handle != nullptr && on_disk(handle->get());
}

std::variant<std::string, Failure> read_file(const fs::path &path, unsigned long long max_bytes) {
  const SystemPath target = system_path(path);
  auto opened = open_existing(target, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  if (auto *failure = std::get_if<Failure>(&opened)) {
    const DWORD attributes = GetFileAttributesW(target.text.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Failure{"Is a directory"};
    }
    return std::move(*failure);
  }
  const OwnedHandle handle = std::get<OwnedHandle>(std::move(opened));
  // A console waits for typing, a port for its device: neither is read.
  if (!on_disk(handle.get())) return Failure{kNotAFile};
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const auto room = static_cast<DWORD>(std::min<unsigned long long>(sizeof buffer, max_bytes + 1 - bytes.size()));
    DWORD n = 0;
    if (!ReadFile(handle.get(), buffer, room, &n, nullptr)) return last_failure();
    if (n == 0) break;
    bytes.append(buffer, n);
    if (bytes.size() > max_bytes) break;  // one byte past the limit is enough to know
  }
  return bytes;
}

}  // namespace jelvi::platform

#endif  // _WIN32

#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "module_header_reader.h"
#include "source/source_file.h"

namespace jelvi::driver {

// Everything the compile road needs, built from the command line.
struct CompileRequest {
  std::string entry_path;
  std::vector<SourceFile> sources;
  std::filesystem::path source_root;
  bool json_report = false;
  bool module_only = false;
};

struct RequestError {
  std::string text;
};

inline constexpr const char *kUsage =
    "usage: jelvi-compile [--json] [--stdin] [--source-root <directory>] "
    "[--module-source <file.jv>] <source.jv>";

// The process's arguments after the program name become a request, or the one error text that
// stopped it. `stdin_stream` is read only with --stdin.
std::variant<CompileRequest, RequestError> build_compile_request(
    const std::vector<std::string> &args, std::istream &stdin_stream,
    const ModuleHeaderReader &read_header = read_module_header);

// An absolute path (joined to the current directory when relative), canonical when the file
// system can make it so.
std::variant<std::filesystem::path, RequestError> resolve_input_path(const std::string &arg);

// The file of a module under a source root: billing.rules is billing/rules.jv, with the platform's
// separator.
std::filesystem::path module_file_path(std::string_view module);

// Each source root joined with the module file path, kept when it names a regular file.
std::vector<std::filesystem::path> find_module_candidates(
    const std::vector<std::filesystem::path> &source_roots, const std::filesystem::path &relative);

}  // namespace jelvi::driver

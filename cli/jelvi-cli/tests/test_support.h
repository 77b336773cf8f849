#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "compile_command.h"
#include "module_header_reader.h"
#include "temp_dir.h"

namespace jelvi::driver::testing {

namespace fs = std::filesystem;

using TempDir = testing_support::TempDir;

// Runs a block with another current directory, restoring it afterwards.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const fs::path &dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCurrentDir() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// A stand-in for the grammar: "module NAME" and "import KIND NAME from MODULE" lines; a source
// holding "BROKEN" does not parse.
inline std::optional<ParsedModuleHeader> line_header_reader(const SourceFile &source) {
  if (source.text.text().find("BROKEN") != std::string::npos) return std::nullopt;
  ParsedModuleHeader header;
  std::istringstream lines(source.text.str());
  std::string word;
  while (lines >> word) {
    if (word == "module") {
      lines >> header.module_name;
    } else if (word == "import") {
      std::string kind, name, from, module;
      lines >> kind >> name >> from >> module;
      header.imports.push_back(ImportDeclaration{kind, name, module, SourceRef{}});
    }
  }
  return header;
}

// A stream buffer that refuses every write, like standard output on a full disk.
class FailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

struct RunResult {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the driver in-process with the line reader for discovery and `compile` as the project
// compile; `out` replaces standard output when given.
inline RunResult run_driver(const std::vector<std::string> &args, ProjectCompiler compile,
                            std::ostream *out = nullptr) {
  std::istringstream in;
  std::ostringstream captured_out, err;
  DriverServices services;
  services.read_header = line_header_reader;
  services.compile = std::move(compile);
  const int code = run_compile_command(args, DriverStreams{in, out ? *out : captured_out, err}, services);
  return {code, captured_out.str(), err.str()};
}

// A project compile that returns `outcome` whatever it is given.
inline ProjectCompiler returning(CompileOutcome outcome) {
  return [outcome = std::move(outcome)](const std::string &, const std::vector<SourceFile> &, bool) {
    return outcome;
  };
}

}  // namespace jelvi::driver::testing

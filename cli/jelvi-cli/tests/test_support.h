#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "module_header.h"

namespace jelvi::driver::testing {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "jelvi-driver-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path &path() const { return path_; }

  fs::path write(const std::string &relative, const std::string &text) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  fs::path path_;
};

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
inline std::optional<ModuleHeader> line_header_reader(const SourceFile &source) {
  if (source.text.find("BROKEN") != std::string::npos) return std::nullopt;
  ModuleHeader header;
  std::istringstream lines(source.text);
  std::string word;
  while (lines >> word) {
    if (word == "module") {
      lines >> header.module_name;
    } else if (word == "import") {
      std::string kind, name, from, module;
      lines >> kind >> name >> from >> module;
      header.imports.push_back(module);
    }
  }
  return header;
}

}  // namespace jelvi::driver::testing

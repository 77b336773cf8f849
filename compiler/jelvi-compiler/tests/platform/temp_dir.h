#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace jelvi::testing_support {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end of the test. Its
// path is canonical, so paths built under it compare equal to those the compiler works out.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = fs::temp_directory_path() / ("jelvi-test-" + std::to_string(random()));
      std::error_code error;
      if (!fs::create_directory(candidate, error)) continue;
      auto canonical = platform::canonical_path(candidate);
      path_ = std::holds_alternative<fs::path>(canonical) ? std::get<fs::path>(canonical) : candidate;
      return;
    }
    throw std::runtime_error("cannot make a temporary directory");
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const fs::path &path() const { return path_; }

  // Writes `bytes` unchanged to the file at `relative` (UTF-8, "/" between folders), making its
  // folders; returns the file's path.
  fs::path write(const std::string &relative, const std::string &bytes) const {
    // With the platform's separator throughout, as the compiler writes paths.
    const fs::path file = (path_ / platform::path_from_utf8(relative)).make_preferred();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  fs::path path_;
};

}  // namespace jelvi::testing_support

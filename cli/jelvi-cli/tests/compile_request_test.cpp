/*
 * Tests build_compile_request: option parsing and its errors, reading the entry from a file or
 * from standard input, deriving the source root, and discovering imported modules through
 * line_header_reader. Sources are written into a temporary directory, and the helpers split the
 * result into its error text or its request. module_file_path's mapping from a dotted name to a
 * relative path is checked at the end.
 */
#include "compile_request.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/paths.h"
#include "platform/platform.h"
#include "source_reading.h"
#include "test_support.h"

namespace jelvi::driver {
namespace {

using testing::line_header_reader;
using testing::ScopedCurrentDir;
using testing::TempDir;

// stdin_text is what the request sees as standard input; it defaults to empty.
std::variant<CompileRequest, RequestError> build(const std::vector<std::string> &args,
                                                 const std::string &stdin_text = "") {
  std::istringstream in(stdin_text);
  return build_compile_request(args, in, line_header_reader);
}

// "<no error>" turns an unexpected success into an EXPECT_EQ mismatch instead of a crash.
std::string error_of(const std::variant<CompileRequest, RequestError> &result) {
  if (const auto *error = std::get_if<RequestError>(&result)) return error->text;
  return "<no error>";
}

// Throwing fails the test with the error text when a request was expected.
CompileRequest request_of(const std::variant<CompileRequest, RequestError> &result) {
  if (const auto *error = std::get_if<RequestError>(&result)) {
    throw std::runtime_error("unexpected request error: " + error->text);
  }
  return std::get<CompileRequest>(result);
}

std::vector<std::string> paths_of(const CompileRequest &request) {
  std::vector<std::string> paths;
  for (const auto &source : request.sources) paths.push_back(source.path);
  return paths;
}

// Each case gives the first error met left to right: with "--bogus", a and b, the unknown option
// wins over the second entry. "--module-source" takes "--json" as its path, leaving no entry and
// so the usage error; "-" is refused as an option.
TEST(BuildCompileRequest, OptionErrorsComeInArgumentOrder) {
  TempDir dir;
  const std::string a = dir.write("a.jv", "module a\n").string();
  const std::string b = dir.write("b.jv", "module b\n").string();
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, kUsage},
      {{"--json"}, kUsage},
      {{"--json=true", a}, "unknown compiler option --json=true"},
      {{"--JSON", a}, "unknown compiler option --JSON"},
      {{"-", a}, "unknown compiler option -"},
      {{"-x"}, "unknown compiler option -x"},
      {{a, b}, "only one entry source is allowed; use --module-source for dependencies"},
      {{"--bogus", a, b}, "unknown compiler option --bogus"},
      {{a, "--source-root"}, "--source-root requires a path"},
      {{a, "--module-source"}, "--module-source requires a path"},
      {{"--module-source", "--json"}, kUsage},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(error_of(build(c.args)), c.error) << ::testing::PrintToString(c.args);
  }
}

TEST(BuildCompileRequest, UsageLineIsExact) {
  EXPECT_EQ(std::string(kUsage),
            "usage: jelvi-compile [--json] [--stdin] [--source-root <directory>] "
            "[--module-source <file.jv>] <source.jv>");
}

// Repeated flags are accepted and stay set; only the entry is loaded.
TEST(BuildCompileRequest, FlagsAndRepeatedFlags) {
  TempDir dir;
  const std::string a = dir.write("a.jv", "module a\n").string();
  const auto &request = request_of(build({"--json", "--module", a, "--json", "--module"}));
  EXPECT_TRUE(request.json_report);
  EXPECT_TRUE(request.module_only);
  EXPECT_EQ(request.entry_path, a);
  ASSERT_EQ(request.sources.size(), 1u);
  EXPECT_EQ(request.sources[0].text, "module a\n");
}

// "--source-root" takes the next argument as its value even when it looks like an option, so
// json_report stays false; the relative "x.jv" resolves against the current directory.
TEST(BuildCompileRequest, ValueAfterSourceRootIsNeverAnOption) {
  TempDir dir;
  dir.write("x.jv", "module x\n");
  ScopedCurrentDir cwd(dir.path());
  const auto result = build({"--source-root", "--json", "x.jv"});
  const auto &request = request_of(result);
  EXPECT_FALSE(request.json_report);
  EXPECT_EQ(request.entry_path, (dir.path() / "x.jv").string());
}

// An empty argument resolves to the current directory, which then fails to read as a file.
TEST(BuildCompileRequest, EmptyArgumentIsTheCurrentDirectory) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  EXPECT_EQ(error_of(build({""})), "cannot read " + dir.path().string() + ": Is a directory");
}

// Each read failure is "cannot read ", the path and the reader's reason, for the entry and module
// sources alike; a directory fails even when named .jv.
TEST(BuildCompileRequest, ReadFailuresNameThePath) {
  TempDir dir;
  const std::string missing = (dir.path() / "missing.jv").string();
  const std::string bad = dir.write("bad.jv", "module a\n\xff\n").string();
  const std::string good = dir.write("good.jv", "module good\n").string();
  fs::create_directories(dir.path() / "folder.jv");
  EXPECT_EQ(error_of(build({missing})), "cannot read " + missing + ": No such file or directory");
  EXPECT_EQ(error_of(build({bad})), "cannot read " + bad + ": stream did not contain valid UTF-8");
  EXPECT_EQ(error_of(build({(dir.path() / "folder.jv").string()})),
            "cannot read " + (dir.path() / "folder.jv").string() + ": Is a directory");
  EXPECT_EQ(error_of(build({good, "--module-source", missing})),
            "cannot read " + missing + ": No such file or directory");
  EXPECT_EQ(error_of(build({good, "--module-source", bad})),
            "cannot read " + bad + ": stream did not contain valid UTF-8");
}

// Both byte strings are refused as invalid UTF-8 with no path in the message. The entry's folder
// need not exist: its path is kept as the source's path, and the root is the parent of its "src"
// folder.
TEST(BuildCompileRequest, StdinIsStrictUtf8AndKeepsTheEntryPath) {
  TempDir dir;
  const std::string entry = (dir.path() / "src" / "nowhere" / "main.jv").string();
  EXPECT_EQ(error_of(build({"--stdin", entry}, "module a\n\xc0\xaf")), "stream did not contain valid UTF-8");
  EXPECT_EQ(error_of(build({"--stdin", entry}, "\xed\xa0\x80")), "stream did not contain valid UTF-8");
  const auto &request = request_of(build({"--stdin", entry}, "module a\n"));
  EXPECT_EQ(request.entry_path, entry);
  ASSERT_EQ(request.sources.size(), 1u);
  EXPECT_EQ(request.sources[0].path, entry);
  EXPECT_EQ(request.sources[0].text, "module a\n");
  EXPECT_EQ(request.source_root, dir.path());
}

// The root is the parent of the nearest ancestor folder named exactly "src", else the entry's own
// folder: p/src/q/src/main.jv gives p/src/q, while "SRC" and "src2" do not match and are their own
// roots.
TEST(BuildCompileRequest, SourceRootDerivations) {
  TempDir dir;
  const struct {
    std::string entry;
    std::string root;  // relative to the temporary directory
  } cases[] = {
      {"p/src/app/main.jv", "p"},
      {"p/src/main.jv", "p"},
      // A folder of its own: on a file system that ignores case, p/SRC would be p/src.
      {"q/SRC/main.jv", "q/SRC"},
      {"p/src2/main.jv", "p/src2"},
      {"p/src/q/src/main.jv", "p/src/q"},
      {"work/main.jv", "work"},
  };
  for (const auto &c : cases) {
    const std::string entry = dir.write(c.entry, "module m\n").string();
    const auto &request = request_of(build({entry}));
    EXPECT_EQ(request.source_root, dir.path() / c.root) << c.entry;
  }
  // An entry named "src" is its own source root; the project root is its parent.
  const std::string entry = dir.write("p2/src", "module m\n").string();
  EXPECT_EQ(request_of(build({entry})).source_root, dir.path() / "p2");
}

// billing.rules is found at p/src/billing/rules.jv, under the entry's src folder, although the
// reported source_root is p.
TEST(BuildCompileRequest, ImportsAreFoundUnderTheDerivedRoot) {
  TempDir dir;
  const std::string entry = dir.write("p/src/app/main.jv", "module app.main\nimport tool T from billing.rules\n").string();
  const std::string rules = dir.write("p/src/billing/rules.jv", "module billing.rules\n").string();
  const auto &request = request_of(build({entry}));
  EXPECT_EQ(paths_of(request), (std::vector<std::string>{entry, rules}));
  EXPECT_EQ(request.sources[1].text, "module billing.rules\n");
}

// With lib as a "--source-root", both lib/m.jv and p/src/m.jv declare m and both load, lib's
// first, once each despite two imports; source_root becomes the common ancestor, the temporary
// directory.
TEST(BuildCompileRequest, EveryRootsCandidateLoadsInRootOrder) {
  TempDir dir;
  const std::string lib = dir.write("lib/m.jv", "module m\n").string();
  const std::string local = dir.write("p/src/m.jv", "module m\n").string();
  const std::string entry = dir.write("p/src/a.jv", "module a\nimport tool T from m\nimport skill S from m\n").string();
  const auto &request = request_of(build({"--source-root", (dir.path() / "lib").string(), entry}));
  EXPECT_EQ(paths_of(request), (std::vector<std::string>{entry, lib, local}));
  EXPECT_EQ(request.source_root, dir.path());
}

// An entry also given as a module source is not loaded twice, and because elsewhere/m2.jv declares
// m, src/m.jv is never searched.
TEST(BuildCompileRequest, ModuleSourcesAreLoadedOnceAndNameModules) {
  TempDir dir;
  const std::string entry = dir.write("src/a.jv", "module a\nimport tool T from m\n").string();
  const std::string other = dir.write("elsewhere/m2.jv", "module m\n").string();
  dir.write("src/m.jv", "module m\n");  // not searched: the module source already declares m
  const auto &request = request_of(build({entry, "--module-source", entry, "--module-source", other}));
  EXPECT_EQ(paths_of(request), (std::vector<std::string>{entry, other}));
}

// b's header does not parse, so b stays a source but its import of c is never followed.
TEST(BuildCompileRequest, UnparsedDiscoveredSourceIsKeptButNotFollowed) {
  TempDir dir;
  const std::string entry = dir.write("src/a.jv", "module a\nimport tool T from b\n").string();
  const std::string b = dir.write("src/b.jv", "module b\nimport tool U from c\nBROKEN\n").string();
  dir.write("src/c.jv", "module c\n");
  const auto &request = request_of(build({entry}));
  EXPECT_EQ(paths_of(request), (std::vector<std::string>{entry, b}));
}

// Breadth-first: a's imports b and c come first, then b's d.e; b's import of a and c's of b are
// known names and add nothing.
TEST(BuildCompileRequest, DiscoveryIsBreadthFirstAndStopsOnKnownNames) {
  TempDir dir;
  const std::string a = dir.write("src/a.jv", "module a\nimport tool T from b\nimport tool U from c\n").string();
  const std::string b = dir.write("src/b.jv", "module b\nimport tool V from d.e\nimport tool W from a\n").string();
  const std::string c = dir.write("src/c.jv", "module c\nimport tool X from b\n").string();
  const std::string e = dir.write("src/d/e.jv", "module d.e\n").string();
  const auto &request = request_of(build({a}));
  EXPECT_EQ(paths_of(request), (std::vector<std::string>{a, b, c, e}));
}

// The entry under a missing folder and the module under the temporary directory share only the
// filesystem root, which becomes source_root.
TEST(BuildCompileRequest, CommonRootNarrowsToTheFilesystemRoot) {
  TempDir dir;
  const std::string module = dir.write("q/b.jv", "module b\n").string();
  const fs::path root = dir.path().root_path();  // "/", or the drive's root on Windows
  const std::string entry = path_text(root / "jelvi-no-such-dir" / "src" / "a.jv");
  const auto &request = request_of(build({"--stdin", entry, "--module-source", module}, "module a\n"));
  EXPECT_EQ(request.source_root, root);
#ifdef _WIN32
  // Two drives have no common root.
  const std::string other_drive = root.root_name() == "Q:" ? "R:\\src\\a.jv" : "Q:\\src\\a.jv";
  // The other drive is Q: or R:, whichever the temporary directory is not on, so the request fails
  // instead of finding a root.
  EXPECT_EQ(error_of(build({"--stdin", other_drive, "--module-source", module}, "module a\n")),
            "source files must share a filesystem root");
#endif
}

// From standard input "/" is refused for lacking a parent; as a file it fails as a directory,
// named in its resolved form, which on Windows carries the drive.
TEST(BuildCompileRequest, EntryWithoutParent) {
  // "/" is the file system's root: on Windows, that of the current drive.
  const std::string root = path_text(std::get<fs::path>(resolve_input_path("/")));
  EXPECT_EQ(error_of(build({"--stdin", "/"}, "module a\n")), "source has no parent directory");
  EXPECT_EQ(error_of(build({"/"})), "cannot read " + root + ": Is a directory");
}

// Each dotted part but the last is a folder and the last gets ".jv"; the UTF-8 case goes through
// path_from_utf8 so non-ASCII names reach native paths intact.
TEST(ModuleFilePath, OneFolderPerDottedPartWithThePlatformsSeparator) {
  EXPECT_EQ(module_file_path("billing.rules").native(), (fs::path("billing") / "rules.jv").native());
  EXPECT_EQ(module_file_path("main").native(), fs::path("main.jv").native());
  EXPECT_EQ(path_text(module_file_path("caf\xC3\xA9.\xE6\x97\xA5")),
            path_text(platform::path_from_utf8("caf\xC3\xA9") / platform::path_from_utf8("\xE6\x97\xA5.jv")));
}

}  // namespace
}  // namespace jelvi::driver

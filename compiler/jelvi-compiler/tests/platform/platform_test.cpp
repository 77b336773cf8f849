/*
 * Exercises the platform layer the compiler reads sources through: conversion between paths and
 * UTF-8 text, bounded file reads, regular-file checks, canonical and absolute paths, a
 * canonicalizer that reuses directories, and running work on a thread with a large stack. Each
 * file test builds its inputs in a TempDir, whose canonical root lets expected paths be compared
 * directly with results. Platform calls return a variant of a value or a Failure; the two helpers
 * below turn that into a value that throws when the call failed, or into a description that tests
 * compare as text. Tests under _WIN32 cover drive, long, device, UNC and case-folded forms.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <thread>

#include "temp_dir.h"

namespace jelvi::platform {
namespace {

using testing_support::TempDir;

// Unwraps a successful result. Throwing instead of asserting lets it sit inside EXPECT_EQ: an
// unexpected failure ends the test with its description in the message.
template <typename T>
const T &value_of(const std::variant<T, Failure> &result) {
  if (const auto *failure = std::get_if<Failure>(&result)) {
    throw std::runtime_error("unexpected failure: " + failure->description);
  }
  return std::get<T>(result);
}

// Gives the failure's description, or the fixed text "<no failure>" on success, so a test that
// expects a failure shows a readable mismatch instead of throwing.
template <typename T>
std::string failure_of(const std::variant<T, Failure> &result) {
  if (const auto *failure = std::get_if<Failure>(&result)) return failure->description;
  return "<no failure>";
}

TEST(PathText, UnicodeNamesRoundTripThroughTheirText) {
  // Each text must come back identical from both the lossy and the exact conversion; "plain"
  // checks that ordinary text passes unchanged too.
  for (const std::string text : {"caf\xC3\xA9/src/main.jv", "\xE6\x97\xA5\xE6\x9C\xAC/src/main.jv",
                                 "\xF0\x9F\x98\x80.jv", "plain"}) {
    const fs::path path = path_from_utf8(text);
    EXPECT_EQ(path_to_utf8(path), text);
    EXPECT_EQ(path_to_exact_utf8(path), text);
  }
  // The text names the folders, not one name that holds separators.
  const fs::path path = path_from_utf8("caf\xC3\xA9/src/main.jv");
  // The first element of the path is only the first folder and there are three elements, so each
  // "/" in the text became a separator.
  EXPECT_EQ(path_to_utf8(*path.begin()), "caf\xC3\xA9");
  EXPECT_EQ(std::distance(path.begin(), path.end()), 3);
}

TEST(PathText, NamesThatAreNotUnicodeGetReplacementCharactersOrNoExactText) {
#ifdef _WIN32
  const fs::path path(std::wstring(L"a") + wchar_t(0xD800) + L"b");  // an unpaired surrogate
#else
  const fs::path path("a\xFF" "b");  // a byte that is not UTF-8
#endif
  // The lossy conversion puts the replacement character's three bytes where the bad unit was,
  // while the exact conversion refuses with nullopt instead of substituting.
  EXPECT_EQ(path_to_utf8(path), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(path_to_exact_utf8(path), std::nullopt);
}

TEST(ReadFile, BytesArriveUnchanged) {
  TempDir dir;
  // The explicit length 17 keeps the embedded NUL and the "end" after it, which a C string would
  // cut off; the carriage returns and the 0x1A byte must also arrive with no line-ending or other
  // translation.
  const std::string bytes = std::string("module a\r\n\x1A\r\n\0end", 17);
  EXPECT_EQ(value_of(read_file(dir.write("a.jv", bytes), 100)), bytes);
  EXPECT_EQ(value_of(read_file(dir.write("empty.jv", ""), 100)), "");
  const std::string unicode_name = "caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.jv";
  EXPECT_EQ(value_of(read_file(dir.write(unicode_name, "module b\n"), 100)), "module b\n");
}

TEST(ReadFile, StopsJustPastTheLimit) {
  TempDir dir;
  // The limit is 4 yet five bytes come back: reading stops one byte past the limit, which marks
  // the file as larger than allowed, while a file of exactly 4 bytes comes back whole.
  EXPECT_EQ(value_of(read_file(dir.write("a.jv", "0123456789"), 4)), "01234");
  EXPECT_EQ(value_of(read_file(dir.write("b.jv", "0123"), 4)), "0123");
}

TEST(ReadFile, FailuresAreDescribedInOneWording) {
  TempDir dir;
  fs::create_directories(dir.path() / "folder.jv");
  // Failures carry the same wording whether the file itself or a folder above it is missing; a
  // directory read as a file gets its own wording.
  EXPECT_EQ(failure_of(read_file(dir.path() / "missing.jv", 100)), "No such file or directory");
  EXPECT_EQ(failure_of(read_file(dir.path() / "no" / "such" / "folder.jv", 100)), "No such file or directory");
  EXPECT_EQ(failure_of(read_file(dir.path() / "folder.jv", 100)), "Is a directory");
}

TEST(IsRegularFile, OnlyFilesCount) {
  TempDir dir;
  EXPECT_TRUE(platform::is_regular_file(dir.write("a.jv", "x")));
  fs::create_directories(dir.path() / "folder.jv");
  EXPECT_FALSE(platform::is_regular_file(dir.path() / "folder.jv"));
  // A missing path is answered with false, not with a failure.
  EXPECT_FALSE(platform::is_regular_file(dir.path() / "missing.jv"));
}

TEST(CanonicalPath, RemovesDotsAndKeepsWhatExists) {
  TempDir dir;
  const fs::path file = dir.write("src/billing/rules.jv", "module billing.rules\n");
  // The dotted path resolves to the very path write returned, so both "." and ".." segments are
  // dropped; a directory canonicalizes to itself, while a missing file fails.
  EXPECT_EQ(value_of(canonical_path(dir.path() / "src" / "." / "billing" / ".." / "billing" / "rules.jv")), file);
  EXPECT_EQ(value_of(canonical_path(dir.path() / "src")), dir.path() / "src");
  EXPECT_EQ(failure_of(canonical_path(dir.path() / "src" / "missing.jv")), "No such file or directory");
}

// The form of each path, or its failure's description, so that both roads compare as one value.
std::string canonical_text(const std::variant<fs::path, Failure> &result) {
  // The "failure: " prefix keeps a failure's text from ever equaling a path's text.
  if (const auto *failure = std::get_if<Failure>(&result)) return "failure: " + failure->description;
  return path_to_utf8(std::get<fs::path>(result));
}

TEST(CanonicalPaths, GiveWhatCanonicalPathGivesWhileReusingDirectories) {
  TempDir dir;
  const fs::path rules = dir.write("src/billing/rules.jv", "module billing.rules\n");
  const fs::path tax = dir.write("src/billing/tax.jv", "module billing.tax\n");
  const fs::path src = dir.path() / "src";
  struct Case {
    fs::path path;
    std::optional<fs::path> file;  // the canonical form, where a file is found
  };
  // The cases run in order against one CanonicalPaths, so later entries hit directories remembered
  // from earlier ones; where file is nullopt, only agreement with canonical_path is checked.
  std::vector<Case> cases = {
      {src / "billing" / "rules.jv", rules},
      {src / "billing" / "tax.jv", tax},  // its directory is known by now
      {src / "." / "billing" / ".." / "billing" / "rules.jv", rules},
      {src / "billing" / "missing.jv", std::nullopt},
      {src / "absent" / "rules.jv", std::nullopt},
      {src / "billing", std::nullopt},
      {src / "billing" / "..", std::nullopt},
  };
#ifndef _WIN32
  // Links: a directory reached through one, a file that is one, and one that leads nowhere.
  const fs::path real = dir.write("elsewhere/real.jv", "module billing.real\n");
  // alias points at the billing folder by a relative target, linked.jv climbs two levels from
  // billing to elsewhere, and dangling.jv names a file that is never written.
  fs::create_directory_symlink("billing", src / "alias");
  fs::create_symlink("../../elsewhere/real.jv", src / "billing" / "linked.jv");
  fs::create_symlink("nothing.jv", src / "billing" / "dangling.jv");
  cases.insert(cases.end(), {{src / "alias" / "tax.jv", tax},
                             {src / "billing" / "linked.jv", real},
                             {src / "alias" / "linked.jv", real},
                             {src / "billing" / "dangling.jv", std::nullopt}});
#else
  // Other spellings of known files: the case the file system stores wins.
  cases.insert(cases.end(), {{src / "BILLING" / "TAX.JV", tax}, {src / "billing" / "Rules.jv", rules}});
#endif
  CanonicalPaths canonical_paths;
  for (const Case &item : cases) {
    SCOPED_TRACE(path_to_utf8(item.path));
    const auto result = canonical_paths.of(item.path);
    // Each result must match the uncached canonical_path for the same path, path or failure alike,
    // so reusing directories changes no outcome.
    EXPECT_EQ(canonical_text(result), canonical_text(canonical_path(item.path)));
    if (item.file) {
      EXPECT_EQ(canonical_text(result), path_to_utf8(*item.file));
    }
  }
}

TEST(AbsolutePath, RelativePathsJoinTheCurrentDirectory) {
  const fs::path cwd = fs::current_path();
  // The relative text is joined to the process's current directory, while an already absolute path
  // comes back unchanged.
  EXPECT_EQ(value_of(absolute_path(path_from_utf8("src/main.jv"))), cwd / "src" / "main.jv");
  EXPECT_EQ(value_of(absolute_path(cwd / "x.jv")), cwd / "x.jv");
}

#ifdef _WIN32
TEST(WindowsPaths, TwoSpellingsOfOneFileAreOneCanonicalPath) {
  TempDir dir;
  const fs::path file = dir.write("Src/Billing.jv", "module billing\n");
  // Both spellings resolve to the path write created, so the case stored on disk, Src and
  // Billing.jv, wins over the case asked for.
  EXPECT_EQ(value_of(canonical_path(dir.path() / "SRC" / "billing.JV")), file);
  EXPECT_EQ(value_of(canonical_path(dir.path() / "src" / "BILLING.jv")), file);
}

TEST(WindowsPaths, CanonicalPathsAreInThePlainDriveForm) {
  TempDir dir;
  const fs::path file = dir.write("a.jv", "module a\n");
  const std::wstring &text = file.native();
  // These checks show that the written path is in drive-letter form with a backslash;
  // canonical_path must turn both the long-path prefix and a forward slash back into that same
  // form.
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text[1], L':');
  EXPECT_EQ(text[2], L'\\');
  EXPECT_EQ(value_of(canonical_path(fs::path(L"\\\\?\\" + text))), file);
  EXPECT_EQ(value_of(canonical_path(fs::path(std::wstring(text).replace(text.find(L'\\'), 1, L"/")))), file);
}

TEST(WindowsPaths, LongAndDevicePathsAreAbsoluteAndRead) {
  TempDir dir;
  const fs::path file = dir.write("a.jv", "module a\n");
  for (const std::wstring prefix : {L"\\\\?\\", L"\\\\.\\"}) {
    const fs::path path(prefix + file.native());
    // Long-path and device-prefixed paths count as absolute, come back unchanged, and can still be
    // read.
    EXPECT_EQ(value_of(absolute_path(path)), path);
    EXPECT_EQ(value_of(read_file(path, 100)), "module a\n");
  }
  const fs::path unc(L"\\\\host\\share\\src\\main.jv");
  // A UNC path is absolute as written and takes nothing from the current directory.
  EXPECT_EQ(value_of(absolute_path(unc)), unc);
}

TEST(WindowsPaths, PathsPastTheShortLimitWorkInEveryFileCall) {
  TempDir dir;
  std::string folders;  // four names of 100 characters: the file's path is over 400
  // Each name is 100 letters plus a separator, so the four folders alone add 404 characters under
  // the temporary root.
  for (const char letter : {'a', 'b', 'c', 'd'}) folders.append(100, letter).append("/");
  const fs::path file = dir.write(folders + "Module.jv", "module m\n");
  ASSERT_GT(file.native().size(), 400u);
  EXPECT_TRUE(platform::is_regular_file(file));
  EXPECT_EQ(value_of(read_file(file, 100)), "module m\n");
  // The plain form, in the case the file system stores, whatever the spelling.
  EXPECT_EQ(value_of(canonical_path(file.parent_path() / "MODULE.JV")), file);
  EXPECT_EQ(value_of(canonical_path(fs::path(L"\\\\?\\" + file.native()))), file);
  // The long parent folder canonicalizes to itself.
  EXPECT_EQ(value_of(canonical_path(file.parent_path())), file.parent_path());
}

TEST(WindowsPaths, DeviceNamesAreNoFiles) {
  TempDir dir;
  // Each reserved name under an ordinary folder must be refused by all three calls with the same
  // "Not a regular file" wording.
  for (const char *name : {"nul", "con", "aux", "prn", "com1", "lpt9"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / name;
    EXPECT_FALSE(platform::is_regular_file(path));
    EXPECT_EQ(failure_of(read_file(path, 100)), "Not a regular file");
    EXPECT_EQ(failure_of(canonical_path(path)), "Not a regular file");
  }
  // With an extension a name is a device on older systems only; on none is it a file to read.
  for (const char *name : {"nul.jv", "aux.jv", "com1.jv"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform::is_regular_file(dir.path() / name));
    // Only some failure is required here, because whether the name is treated as a device differs
    // between systems.
    EXPECT_TRUE(std::holds_alternative<Failure>(read_file(dir.path() / name, 100)));
  }
  // The device namespace asked for in so many words: opened, and seen to be no file of a disk.
  const fs::path null_device(L"\\\\.\\nul");
  EXPECT_FALSE(platform::is_regular_file(null_device));
  EXPECT_EQ(failure_of(read_file(null_device, 100)), "Not a regular file");
}

TEST(WindowsPaths, DrivePathsAreAbsoluteAndRootPathsTakeTheCurrentDrive) {
  const fs::path cwd = fs::current_path();
  // One separator throughout, whichever was written.
  EXPECT_EQ(value_of(absolute_path(path_from_utf8("src/main.jv"))).native(), (cwd / "src" / "main.jv").native());
  EXPECT_EQ(value_of(absolute_path(fs::path(L"Q:\\src\\main.jv"))), fs::path(L"Q:\\src\\main.jv"));
  // A path with a root directory but no drive takes the drive of the current directory.
  EXPECT_EQ(value_of(absolute_path(fs::path(L"\\src\\main.jv"))), cwd.root_name() / L"\\src\\main.jv");
}
#endif

// Uses about `levels` KiB of stack; the volatile buffer and the use after the call keep every frame.
int recurse(int levels) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(levels);
  if (levels == 0) return 0;
  // Each level adds 1 only when its own byte is still intact after the deeper call returns, so a
  // complete run returns exactly `levels`.
  return recurse(levels - 1) + (frame[0] == static_cast<char>(levels) ? 1 : 0);
}

TEST(DeepStack, RunsTheBodyOnItsOwnThreadAndReturnsItsResult) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id runner;
  // 1 MiB is small enough to map, so the body must run on a new thread, and its return value must
  // be passed back to the caller.
  const int result = run_on_deep_stack(std::size_t{1} << 20, [&] {
    runner = std::this_thread::get_id();
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_NE(runner, caller);
}

TEST(DeepStack, TheStackHoldsMoreThanTheDefaultThreadStack) {
  // 32 MiB of frames: four times the usual process and thread stack, 32 times a Windows main thread's.
  constexpr int kLevels = 32 * 1024;
  // The stack asked for is 256 MiB, eight times the 32 MiB the recursion needs.
  EXPECT_EQ(run_on_deep_stack(std::size_t{256} << 20, [] { return recurse(kLevels); }), kLevels);
}

TEST(DeepStack, AStackTooLargeToMapRunsOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id runner;
  // Half the address range cannot be mapped; instead of failing, the call runs the body on the
  // caller's own thread and still returns its result.
  const int result = run_on_deep_stack(~std::size_t{0} / 2, [&] {
    runner = std::this_thread::get_id();
    return 7;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(runner, caller);
}

}  // namespace
}  // namespace jelvi::platform

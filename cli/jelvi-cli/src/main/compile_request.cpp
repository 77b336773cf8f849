/*
 * Turns the command line into a CompileRequest or the first RequestError met. parse_options reads
 * the flags and resolves the entry and --source-root paths. build_compile_request then adds a
 * source root from the entry's location and reads the entry, from its file or from standard input.
 * It loads each --module-source file, then runs SourceLoader's import discovery, which loads files
 * from the roots for imported modules whose names no loaded source has declared yet. Last, it
 * walks the project root upward until it contains every loaded source.
 */
#include "compile_request.h"

#include <optional>
#include <set>
#include <system_error>

#include "platform/paths.h"
#include "platform/platform.h"
#include "source/utf8.h"
#include "source_reading.h"

namespace jelvi::driver {
namespace {

// The options of one command line, before anything is loaded.
struct Options {
  bool json_report = false;
  bool module_only = false;
  bool read_stdin = false;
  // Unset until a positional argument arrives; a second positional argument is refused.
  std::optional<fs::path> entry;
  std::vector<fs::path> source_roots;
  // Kept as raw text here; each is resolved only when build_compile_request loads it.
  std::vector<std::string> module_sources;
};

// One pass over the arguments, returning at the first error: ["--json", "a.jv", "b.jv"] fails at
// "b.jv" with the one-entry message.
std::variant<Options, RequestError> parse_options(const std::vector<std::string> &args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--json") {
      options.json_report = true;
    } else if (arg == "--stdin") {
      options.read_stdin = true;
    } else if (arg == "--module") {
      options.module_only = true;
    } else if (arg == "--source-root" || arg == "--module-source") {
      // The value is taken whatever it holds, even when it looks like an option.
      if (i + 1 == args.size()) return RequestError{arg + " requires a path"};
      // Pre-increment consumes the value, so the loop does not see it again as an argument.
      const std::string &value = args[++i];
      if (arg == "--module-source") {
        options.module_sources.push_back(value);
        continue;
      }
      auto root = resolve_input_path(value);
      if (auto *error = std::get_if<RequestError>(&root)) return *error;
      options.source_roots.push_back(std::get<fs::path>(std::move(root)));
    } else if (!arg.empty() && arg[0] == '-') {
      return RequestError{"unknown compiler option " + utf8_lossy(arg)};
    } else {
      if (options.entry) {
        return RequestError{"only one entry source is allowed; use --module-source for dependencies"};
      }
      auto entry = resolve_input_path(arg);
      if (auto *error = std::get_if<RequestError>(&entry)) return *error;
      options.entry = std::get<fs::path>(std::move(entry));
    }
  }
  return options;
}

RequestError cannot_read(const fs::path &path, const ReadFailure &failure) {
  return RequestError{"cannot read " + path_text(path) + ": " + failure.description};
}

// The state of loading: the sources so far and what discovery has learned of them.
class SourceLoader {
 public:
  // read_header is held by reference, so the reader passed in must outlive the loader.
  SourceLoader(std::vector<fs::path> roots, const ModuleHeaderReader &read_header)
      : roots_(std::move(roots)), read_header_(read_header) {}

  bool is_loaded(const std::string &path) const { return loaded_paths_.count(path) != 0; }

  // No duplicate check here: callers test is_loaded first.
  void add(SourceFile source) {
    loaded_paths_.insert(source.path);
    sources_.push_back(std::move(source));
  }

  // A source whose header does not parse contributes no name.
  void learn_name(const SourceFile &source) {
    if (auto header = read_header_(source)) known_module_names_.insert(std::move(header->module_name));
  }

  // Indexes rather than iterators because load_candidates appends to sources_ during the loop; the
  // new sources are visited as well, so discovery follows imports transitively. It ends because
  // each path is loaded at most once.
  std::optional<RequestError> discover_imports() {
    for (size_t index = 0; index < sources_.size(); ++index) {
      // The header is held by value, so appending to sources_ does not leave it dangling.
      const auto header = read_header_(sources_[index]);
      if (!header) continue;
      for (const ImportDeclaration &import : header->imports) {
        // A module already declared by some loaded source is not searched for in the roots.
        if (known_module_names_.count(import.from_module)) continue;
        if (auto error = load_candidates(import.from_module)) return error;
      }
    }
    return std::nullopt;
  }

  std::vector<SourceFile> take_sources() { return std::move(sources_); }
  const std::vector<SourceFile> &sources() const { return sources_; }

 private:
  // Every root holding the module file contributes one, so a module present under two roots loads
  // both files; canonical paths make the same file reached through two roots load once.
  std::optional<RequestError> load_candidates(const std::string &module) {
    for (const fs::path &candidate : find_module_candidates(roots_, module_file_path(module))) {
      auto made_canonical = canonical_paths_.of(candidate);
      if (auto *failure = std::get_if<platform::Failure>(&made_canonical)) return RequestError{failure->description};
      const fs::path &canonical = std::get<fs::path>(made_canonical);
      std::string text_path = path_text(canonical);
      if (is_loaded(text_path)) continue;
      // Marked before reading; a failed read returns an error and ends the whole request anyway.
      loaded_paths_.insert(text_path);
      auto text = read_text_file(canonical);
      if (auto *failure = std::get_if<ReadFailure>(&text)) return cannot_read(canonical, *failure);
      SourceFile source{std::move(text_path), std::get<std::string>(std::move(text))};
      // Learned at once, so a later import of the same module is not searched again.
      learn_name(source);
      sources_.push_back(std::move(source));
    }
    return std::nullopt;
  }

  std::vector<fs::path> roots_;
  const ModuleHeaderReader &read_header_;
  std::vector<SourceFile> sources_;
  std::set<std::string> loaded_paths_;
  std::set<std::string> known_module_names_;
  platform::CanonicalPaths canonical_paths_;  // module files share a few directories
};

}  // namespace

// A failed canonicalization is not an error: the absolute path is used, and any problem shows
// later when the file is read.
std::variant<fs::path, RequestError> resolve_input_path(const std::string &arg) {
  auto absolute = platform::absolute_path(platform::path_from_utf8(arg));
  if (auto *failure = std::get_if<platform::Failure>(&absolute)) return RequestError{failure->description};
  auto canonical = platform::canonical_path(std::get<fs::path>(absolute));
  if (std::holds_alternative<platform::Failure>(canonical)) return std::get<fs::path>(std::move(absolute));
  return std::get<fs::path>(std::move(canonical));
}

// "billing.rules" gives part "billing" at dot 7, then the last part "rules" becomes "rules.jv", so
// billing/rules.jv; a name with no dot such as "main" gives main.jv.
fs::path module_file_path(std::string_view module) {
  // One directory per dotted part, with the platform's separator.
  fs::path relative;
  for (size_t begin = 0;;) {
    const size_t dot = module.find('.', begin);
    const std::string_view part = module.substr(begin, dot == std::string_view::npos ? module.size() - begin : dot - begin);
    if (dot == std::string_view::npos) {
      relative /= platform::path_from_utf8(std::string(part) + ".jv");
      return relative;
    }
    relative /= platform::path_from_utf8(part);
    begin = dot + 1;
  }
}

// Candidates keep the order of the roots: --source-root values first, then the directory
// build_compile_request appends.
std::vector<fs::path> find_module_candidates(const std::vector<fs::path> &source_roots,
                                             const fs::path &relative) {
  std::vector<fs::path> candidates;
  for (const fs::path &root : source_roots) {
    fs::path candidate = root / relative;
    if (platform::is_regular_file(candidate)) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::variant<CompileRequest, RequestError> build_compile_request(
    const std::vector<std::string> &args, std::istream &stdin_stream,
    const ModuleHeaderReader &read_header) {
  auto parsed = parse_options(args);
  if (auto *error = std::get_if<RequestError>(&parsed)) return *error;
  Options options = std::get<Options>(std::move(parsed));
  // Without an entry the usage text is the error.
  if (!options.entry) return RequestError{kUsage};
  const fs::path entry = *options.entry;

  // With a src directory above the entry it becomes a root and its parent the project root;
  // otherwise the entry's own directory serves for both.
  const std::optional<fs::path> src_dir = nearest_src_directory(entry);
  if (src_dir) {
    options.source_roots.push_back(*src_dir);
  } else if (auto parent = parent_of(entry)) {
    options.source_roots.push_back(*parent);
  }

  // With --stdin the entry path still names the source and places the roots; only its text comes
  // from the stream.
  auto entry_text = options.read_stdin ? read_text_stream(stdin_stream) : read_text_file(entry);
  if (auto *failure = std::get_if<ReadFailure>(&entry_text)) {
    // A stream failure has no path to name, so only its description is given.
    if (options.read_stdin) return RequestError{failure->description};
    return cannot_read(entry, *failure);
  }

  std::optional<fs::path> project_root = src_dir ? parent_of(*src_dir) : std::nullopt;
  if (!project_root) project_root = parent_of(entry);
  if (!project_root) return RequestError{"source has no parent directory"};

  CompileRequest request;
  request.entry_path = path_text(entry);
  request.json_report = options.json_report;
  request.module_only = options.module_only;

  SourceLoader loader(std::move(options.source_roots), read_header);
  // The entry is added first, so it stays the first of the request's sources.
  loader.add(SourceFile{request.entry_path, std::get<std::string>(std::move(entry_text))});

  // A path whose text is already loaded, the entry's included, is skipped.
  for (const std::string &value : options.module_sources) {
    auto resolved = resolve_input_path(value);
    if (auto *error = std::get_if<RequestError>(&resolved)) return *error;
    const fs::path &path = std::get<fs::path>(resolved);
    std::string text_path = path_text(path);
    if (loader.is_loaded(text_path)) continue;
    auto text = read_text_file(path);
    if (auto *failure = std::get_if<ReadFailure>(&text)) return cannot_read(path, *failure);
    loader.add(SourceFile{std::move(text_path), std::get<std::string>(std::move(text))});
  }

  // Names of the entry and explicit sources are learned before discovery, so imports of them are
  // not looked for in the roots.
  for (const SourceFile &source : loader.sources()) loader.learn_name(source);
  if (auto error = loader.discover_imports()) return *error;

  // The root only ever moves up, so sources already checked stay under it: project root /p with a
  // source /lib/x.jv climbs to /. Running out of parents is the error.
  fs::path root = *project_root;
  for (const SourceFile &source : loader.sources()) {
    const fs::path path = platform::path_from_utf8(source.path);
    while (!starts_with_components(path, root)) {
      auto parent = parent_of(root);
      if (!parent) return RequestError{"source files must share a filesystem root"};
      root = std::move(*parent);
    }
  }
  request.source_root = std::move(root);
  // Taken last, since the loops above read the sources by reference.
  request.sources = loader.take_sources();
  return request;
}

}  // namespace jelvi::driver

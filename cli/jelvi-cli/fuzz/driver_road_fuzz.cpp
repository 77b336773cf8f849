// A project through the whole driver road, as `jelvi-compile --json` and `jelvi-compile` run it:
// the modules of the input (project_input.h) are written to a folder of this process, and the entry
// is given by path, or on standard input when the input is one plain text. The report must decode,
// its document must read back as AIR, and the text mode must print byte for byte what the report
// holds: the document as the text writer writes it, the warnings and diagnostics as their lines,
// the same error line when the request is refused; --json writes nothing on standard error. The
// parse in pieces, forced to a piece per declaration line, must give the whole parse's outcome. Any
// difference aborts, so the fuzzer keeps the input.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "air/air_writer.h"
#include "air/diagnostic_lines.h"
#include "air_reader/air_reader.h"
#include "compile_command.h"
#include "json/json_decode.h"
#include "parser/parse/parse_in_pieces.h"
#include "parser/parse/parse_source.h"
#include "project_input.h"
#include "syntax_node_listing.h"

namespace {

using namespace jelvi;
using namespace jelvi::driver;
namespace fs = std::filesystem;

struct Run {
  int exit_code;
  std::string out;
  std::string err;
};

Run run_driver(std::vector<std::string> args, const std::string &stdin_text) {
  std::istringstream in(stdin_text);
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = run_compile_command(args, DriverStreams{in, out, err}, default_driver_services());
  return Run{exit_code, out.str(), err.str()};
}

[[noreturn]] void fail(const char *what, const Run &run, const std::string &expected = {}) {
  std::fprintf(stderr, "driver road fuzz: %s (exit %d)\nstdout:\n%s\nstderr:\n%s\nexpected:\n%s\n", what,
               run.exit_code, run.out.c_str(), run.err.c_str(), expected.c_str());
  std::abort();
}

[[noreturn]] void fail_pieces(const char *what) {
  std::fprintf(stderr, "driver road fuzz: %s\n", what);
  std::abort();
}

// The project folder of this process, emptied for each input; the files of an input are written
// there, so that discovery finds, misses and loads them as it would on a real disk.
const fs::path &project_folder() {
  static const fs::path folder = fs::temp_directory_path() / ("jelvi-driver-road-fuzz-" + std::to_string(getpid()));
  return folder;
}

struct WrittenProject {
  fs::path entry;
  std::string entry_text;
  std::size_t modules = 0;
};

WrittenProject write_project(const std::vector<fuzz::ProjectModule> &modules) {
  const fs::path &folder = project_folder();
  fs::remove_all(folder);
  fs::create_directories(folder / "src");
  WrittenProject project;
  std::set<std::string> written;
  for (const fuzz::ProjectModule &module : modules) {
    if (written.size() == fuzz::kMaxProjectModules) break;
    const std::string path = fuzz::usable_module_path(module.path);
    if (!written.insert(path).second) continue;  // the first module of a path is its file
    const fs::path file = folder / path;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::binary) << module.text;
    if (written.size() == 1) {
      project.entry = file;
      project.entry_text = module.text;
    }
  }
  project.modules = written.size();
  return project;
}

// A diagnostic of the report turned back into the record it was written from.
Diagnostic diagnostic_from_value(const JsonValue &value, const Run &run) {
  if (!value.is_object() || !value.at("message").is_string() || !value.at("code").is_string()) {
    fail("a report diagnostic of another shape", run);
  }
  const std::optional<DiagnosticCode> code = diagnostic_code_from_name(value.at("code").get<std::string>());
  if (!code) fail("a report diagnostic with an unknown code", run);
  Diagnostic diagnostic{value.at("message").get<std::string>(), std::nullopt, *code};
  const JsonValue &span = value.at("source_ref");
  if (!span.is_null()) {
    diagnostic.source_ref = SourceRef(SourceSpan{
        SourceId(span.at("source_id").get<std::string>()), span.at("start_byte").get<std::size_t>(),
        span.at("end_byte").get<std::size_t>(), span.at("start_line").get<std::size_t>(),
        span.at("start_column").get<std::size_t>(), span.at("end_line").get<std::size_t>(),
        span.at("end_column").get<std::size_t>()});
  }
  return diagnostic;
}

// The standard error of the text mode, made from the report: the warnings' lines, the diagnostics'
// lines, and the one error line when there is neither a document nor a diagnostic.
std::string expected_text_errors(const JsonValue &report, const std::string &entry_path, const Run &run) {
  std::string lines;
  for (const JsonValue &warning : report.at("warnings")) append_warning_line(lines, diagnostic_from_value(warning, run));
  for (const JsonValue &diagnostic : report.at("diagnostics")) {
    append_diagnostic_line(lines, diagnostic_from_value(diagnostic, run), entry_path);
  }
  if (report.at("air").is_null() && report.at("diagnostics").empty()) lines += "error: compilation produced no document\n";
  return lines;
}

// How far the inputs got, told when the fuzzer ends: the share past the parser shows how well the
// source mutator keeps its inputs in shape, and the shares of the projects of several modules how
// often discovery and the assembly across modules are reached.
struct PassCounts {
  unsigned long inputs = 0;
  unsigned long past_parser = 0;
  unsigned long projects = 0;
  unsigned long projects_past_imports = 0;
  unsigned long projects_with_document = 0;
};
PassCounts pass_counts;

void tell_pass_counts() {
  std::fprintf(stderr, "driver road fuzz: %lu of %lu inputs got past the parser\n", pass_counts.past_parser,
               pass_counts.inputs);
  std::fprintf(stderr,
               "driver road fuzz: %lu of %lu inputs of two or more modules (an entry that imports) got past "
               "import resolution, %lu of them to a document\n",
               pass_counts.projects_past_imports, pass_counts.projects, pass_counts.projects_with_document);
}

void finish_fuzzing() {
  tell_pass_counts();
  std::error_code error;
  fs::remove_all(project_folder(), error);
}

void count_input() {
  if (pass_counts.inputs++ == 0) std::atexit(finish_fuzzing);
}

void count_parser_pass(const ParseOutcome &outcome) {
  const bool syntax_error =
      std::any_of(outcome.diagnostics.begin(), outcome.diagnostics.end(),
                  [](const ParseDiagnostic &diagnostic) {
                    return diagnostic.code == ParseDiagnosticCode::SyntaxError;
                  });
  if (!syntax_error) ++pass_counts.past_parser;
}

// A project got past import resolution when every module parsed and no import failed to resolve:
// the report has none of the syntax and import diagnostics.
bool stopped_before_assembly(DiagnosticCode code) {
  switch (code) {
    case DiagnosticCode::AstError:
    case DiagnosticCode::ImportKindUnsupported:
    case DiagnosticCode::DuplicateImport:
    case DiagnosticCode::ImportNameCollision:
    case DiagnosticCode::DuplicateProjectModule:
    case DiagnosticCode::ProjectEntryModuleNotFound:
    case DiagnosticCode::ImportModuleNotFound:
    case DiagnosticCode::ImportDeclarationNotFound:
    case DiagnosticCode::ImportKindMismatch:
    case DiagnosticCode::ImportCycleDetected:
      return true;
    default:
      return false;
  }
}

// Counted among the projects: two or more module files and an entry that imports; the modules
// nothing imports are never loaded.
void count_project(const WrittenProject &project, const Run &report_run, const JsonValue *report) {
  const bool imports = project.entry_text.starts_with("import ") || project.entry_text.find("\nimport ") != std::string::npos;
  if (project.modules < 2 || !imports) return;
  ++pass_counts.projects;
  if (report == nullptr) return;
  for (const JsonValue &diagnostic : report->at("diagnostics")) {
    const auto code = diagnostic_code_from_name(diagnostic.at("code").get<std::string>());
    if (!code || stopped_before_assembly(*code)) return;
  }
  ++pass_counts.projects_past_imports;
  if (report_run.exit_code == 0) ++pass_counts.projects_with_document;
}

// The whole parse, and the parse in pieces of a declaration each. When the pieces are clean, the
// parse of the text in pieces stands for the whole parse, so the whole parse must be clean too; when
// they are not, the whole parse is what the text gets either way.
void check_pieces(const std::string &source) {
  const ParseOutcome whole =
      parse_source("m.jv", source, PieceSettings{std::numeric_limits<std::size_t>::max(), 0});
  count_parser_pass(whole);
  const bool pieces_clean = parse_in_pieces("m.jv", source, 1).has_value();
  if (pieces_clean && (!whole.diagnostics.empty() || !whole.syntax_tree)) {
    fail_pieces("clean pieces of a text with diagnostics");
  }
  // A clean text is clean in every piece: the result of the pieces is used, not the fallback.
  const bool several_pieces = choose_piece_starts(declaration_line_starts(source), 1).size() > 1;
  if (whole.syntax_tree && several_pieces && !pieces_clean) {
    fail_pieces("unclean pieces of a clean text");
  }
  if (pieces_clean && list_top_level_nodes_in_pieces(source, 1) != list_top_level_nodes(source)) {
    fail_pieces("the pieces' nodes differ from the whole tree's");
  }
}

int check_input(const std::string &input) {
  count_input();
  const std::vector<fuzz::ProjectModule> modules = fuzz::split_project(input);
  check_pieces(modules.front().text);
  const WrittenProject project = write_project(modules);
  // A plain text comes on standard input, as an editor sends a buffer; a project's entry is a file.
  const bool plain = !input.starts_with(fuzz::kModuleMarker) && modules.size() == 1;
  std::vector<std::string> args = {"--source-root", (project_folder() / "lib").string()};
  if (plain) args.push_back("--stdin");
  args.push_back(project.entry.string());
  std::vector<std::string> json_args = args;
  json_args.insert(json_args.begin(), "--json");
  const std::string stdin_text = plain ? project.entry_text : std::string();
  const Run report_run = run_driver(json_args, stdin_text);
  const Run text_run = run_driver(args, stdin_text);

  if (text_run.exit_code != report_run.exit_code) fail("text mode ends otherwise than --json", text_run);
  if (report_run.exit_code == 2) {  // a refused request: the same one error line, nothing else
    count_project(project, report_run, nullptr);
    if (!report_run.out.empty() || !text_run.out.empty()) fail("a refused request printed output", report_run);
    if (text_run.err != report_run.err) fail("the two modes refuse otherwise", text_run, report_run.err);
    if (!report_run.err.starts_with("error: ") || report_run.err.find('\n') + 1 != report_run.err.size()) {
      fail("a refusal is not one error line", report_run);
    }
    return 0;
  }
  if (report_run.exit_code != 0 && report_run.exit_code != 1) fail("unexpected exit code", report_run);
  if (!report_run.err.empty()) fail("--json wrote on standard error", report_run);

  const std::optional<JsonValue> report = decode_json_text(report_run.out);
  if (!report || !report->is_object()) fail("the report is not a JSON object", report_run);
  count_project(project, report_run, &*report);
  const JsonValue &air = report->at("air");
  if (report->at("ok") != (report_run.exit_code == 0)) fail("`ok` disagrees with the exit code", report_run);
  const std::string entry_path = fs::weakly_canonical(project.entry).string();
  const std::string expected_errors = expected_text_errors(*report, entry_path, report_run);
  if (text_run.err != expected_errors) fail("text mode's lines differ from the report's", text_run, expected_errors);
  if (air.is_null()) {
    if (report_run.exit_code == 0) fail("a successful report without a document", report_run);
    if (!text_run.out.empty()) fail("text mode printed a document the report lacks", text_run);
    return 0;
  }
  auto document = read_air_document(air);
  if (!document) fail("the report's document does not read back", report_run);
  const std::string expected_document = write_air_document_text(document.value()) + "\n";
  if (text_run.out != expected_document) fail("text mode printed another document", text_run, expected_document);
  return 0;
}

}  // namespace

// Runs on the fuzzers' deep main stack, as the executable runs a compile on its deep stack
// (deep_stack_main.cpp).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return check_input(std::string(reinterpret_cast<const char *>(data), size));
}

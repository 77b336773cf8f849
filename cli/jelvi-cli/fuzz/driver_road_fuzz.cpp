// A source text through the whole driver road, as `jelvi-compile --json --stdin` runs it: the
// report must decode, its document must read back as AIR, and the text mode must end the same
// way and print the same document. The parse in pieces, forced to a piece per declaration line,
// must give the whole parse's outcome. Any difference aborts, so the fuzzer keeps the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "air_reader/air_reader.h"
#include "compile_command.h"
#include "json/json_decode.h"
#include "parser/parse/parse_in_pieces.h"
#include "parser/parse/parse_source.h"
#include "syntax_node_listing.h"

namespace {

using namespace jelvi;
using namespace jelvi::driver;

// Under a directory that does not exist, so imports are looked for and never found.
constexpr const char *kEntryPath = "/nonexistent-jelvi-fuzz/src/main.jv";

struct Run {
  int exit_code;
  std::string out;
  std::string err;
};

Run run_driver(std::vector<std::string> args, const std::string &source) {
  std::istringstream in(source);
  std::ostringstream out;
  std::ostringstream err;
  const int exit_code = run_compile_command(args, DriverStreams{in, out, err}, default_driver_services());
  return Run{exit_code, out.str(), err.str()};
}

[[noreturn]] void fail(const char *what, const Run &run) {
  std::fprintf(stderr, "driver road fuzz: %s (exit %d)\nstdout:\n%s\nstderr:\n%s\n", what,
               run.exit_code, run.out.c_str(), run.err.c_str());
  std::abort();
}

[[noreturn]] void fail_pieces(const char *what) {
  std::fprintf(stderr, "driver road fuzz: %s\n", what);
  std::abort();
}

// How many inputs got past the parser (no syntax error), told when the fuzzer ends: the share shows
// how well the source mutator keeps its inputs in shape.
struct ParserPassCount {
  unsigned long inputs = 0;
  unsigned long past_parser = 0;
};
ParserPassCount parser_pass_count;

void tell_parser_pass_count() {
  std::fprintf(stderr, "driver road fuzz: %lu of %lu inputs got past the parser\n",
               parser_pass_count.past_parser, parser_pass_count.inputs);
}

void count_parser_pass(const ParseOutcome &outcome) {
  if (parser_pass_count.inputs++ == 0) std::atexit(tell_parser_pass_count);
  const bool syntax_error =
      std::any_of(outcome.diagnostics.begin(), outcome.diagnostics.end(),
                  [](const ParseDiagnostic &diagnostic) {
                    return diagnostic.code == ParseDiagnosticCode::SyntaxError;
                  });
  if (!syntax_error) ++parser_pass_count.past_parser;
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

int check_source(const std::string &source) {
  check_pieces(source);
  const Run report_run = run_driver({"--json", "--stdin", kEntryPath}, source);
  const Run text_run = run_driver({"--stdin", kEntryPath}, source);
  if (text_run.exit_code != report_run.exit_code) fail("text mode ends otherwise than --json", text_run);
  if (report_run.exit_code == 2) return 0;  // refused input: no report
  if (report_run.exit_code != 0 && report_run.exit_code != 1) fail("unexpected exit code", report_run);

  const std::optional<JsonValue> report = decode_json_text(report_run.out);
  if (!report || !report->is_object()) fail("the report is not a JSON object", report_run);
  const JsonValue &air = report->at("air");
  if (report->at("ok") != (report_run.exit_code == 0)) fail("`ok` disagrees with the exit code", report_run);
  if (air.is_null()) {
    if (report_run.exit_code == 0) fail("a successful report without a document", report_run);
    if (!text_run.out.empty()) fail("text mode printed a document the report lacks", text_run);
    return 0;
  }
  if (!read_air_document(air)) fail("the report's document does not read back", report_run);
  const std::optional<JsonValue> printed = decode_json_text(text_run.out);
  if (!printed || *printed != air) fail("text mode printed another document", text_run);
  return 0;
}

}  // namespace

// Runs on the compile's own deep stack, as the executable runs a compile (deep_stack_main.cpp).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return check_source(std::string(reinterpret_cast<const char *>(data), size));
}

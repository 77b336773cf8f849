#include "compile_command.h"

#include <csignal>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "air/agent_capability_description_check.h"
#include "air/air_writer.h"
#include "air/diagnostic_lines.h"
#include "air_reader/air_reader.h"
#include "compile_request.h"
#include "deep_stack_thread.h"
#include "json/json_text_writer.h"
#include "relativize_source_ids.h"
#include "source/utf8.h"

namespace jelvi::driver {
namespace {

constexpr int kExitDocument = 0;
constexpr int kExitNoDocument = 1;
constexpr int kExitRequestError = 2;
constexpr int kExitInternalFailure = 101;

// The compiled document after its round trip through JSON with root-relative source identities,
// and the warnings computed on it.
struct FinishedDocument {
  AirDocument document;
  std::vector<Diagnostic> warnings;
};

FinishedDocument finish_document(const AirDocument &compiled, const std::filesystem::path &root) {
  JsonValue value = write_air_document_value(compiled);
  relativize_source_ids(value, root);
  FinishedDocument finished{read_back_document(std::move(value)), {}};
  finished.warnings = check_agent_capability_descriptions(finished.document);
  return finished;
}

// Writes all of `text` and flushes; a full disk or a closed pipe shows as a failed stream. The
// description is the system's when one is known.
std::optional<std::string> write_fully(std::ostream &out, const std::string &text) {
  errno = 0;
  out << text << '\n';
  out.flush();
  if (out) return std::nullopt;
  return errno != 0 ? std::string(std::strerror(errno)) : std::string("write failed");
}

int write_report(const CompileRequest &request, const CompileOutcome &outcome,
                 const std::optional<FinishedDocument> &finished, std::ostream &out) {
  JsonValue diagnostics = JsonValue::array();
  for (const Diagnostic &diagnostic : outcome.diagnostics) diagnostics.push_back(write_diagnostic_value(diagnostic));
  JsonValue warnings = JsonValue::array();
  if (finished) {
    for (const Diagnostic &warning : finished->warnings) warnings.push_back(write_diagnostic_value(warning));
  }
  JsonValue report = JsonValue::object();
  report["air"] = finished ? air_document_to_value(finished->document) : JsonValue(nullptr);
  report["diagnostics"] = std::move(diagnostics);
  report["ok"] = finished.has_value();
  report["source_root"] = request.source_root.native();
  report["warnings"] = std::move(warnings);
  if (auto failure = write_fully(out, print_json_text(report))) {
    throw InternalFailure("the JSON report can be written: " + *failure);
  }
  return finished ? kExitDocument : kExitNoDocument;
}

int write_text_output(const CompileRequest &request, const CompileOutcome &outcome,
                      const std::optional<FinishedDocument> &finished, DriverStreams streams) {
  std::string lines;
  if (finished) {
    for (const Diagnostic &warning : finished->warnings) append_warning_line(lines, warning);
  }
  for (const Diagnostic &diagnostic : outcome.diagnostics) {
    append_diagnostic_line(lines, diagnostic, request.entry_path);
  }
  if (!finished) {
    if (outcome.diagnostics.empty()) lines += "error: compilation produced no document\n";
    streams.err << lines << std::flush;
    return kExitNoDocument;
  }
  streams.err << lines << std::flush;
  if (auto failure = write_fully(streams.out, write_air_document_text(finished->document))) {
    streams.err << "error: AIR serialization failed: " << *failure << '\n' << std::flush;
    return kExitNoDocument;
  }
  return kExitDocument;
}

}  // namespace

AirDocument read_back_document(JsonValue value) {
  auto read_back = read_air_document(std::move(value));
  if (!read_back) {
    throw InternalFailure("source identities preserve AIR shape: " + read_back.error().message);
  }
  return std::move(read_back).value();
}

int run_compile_command(const std::vector<std::string> &args, DriverStreams streams,
                        const DriverServices &services) {
  auto built = build_compile_request(args, streams.in, services.read_header);
  if (auto *error = std::get_if<RequestError>(&built)) {
    streams.err << "error: " << error->text << '\n' << std::flush;
    return kExitRequestError;
  }
  const CompileRequest &request = std::get<CompileRequest>(built);
  // The report carries the root as a JSON string, which must be UTF-8; a root whose file names
  // are not is refused like any other unusable input.
  if (request.json_report && !is_valid_utf8(request.source_root.native())) {
    streams.err << "error: path contains invalid UTF-8 characters\n" << std::flush;
    return kExitRequestError;
  }

  const CompileOutcome outcome = services.compile(request.entry_path, request.sources, request.module_only);
  std::optional<FinishedDocument> finished;
  if (outcome.document) finished = finish_document(*outcome.document, request.source_root);

  if (request.json_report) return write_report(request, outcome, finished, streams.out);
  return write_text_output(request, outcome, finished, streams);
}

int native_main(int argc, char **argv) {
  // A closed pipe must show up as a failed write, not end the process silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // Exceptions do not cross threads: they are caught on the compile thread itself.
  return run_on_deep_stack(kCompileStackBytes, [&]() -> int {
    try {
      std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
      return run_compile_command(args, DriverStreams{std::cin, std::cout, std::cerr}, default_driver_services());
    } catch (const InternalFailure &failure) {
      std::cerr << "jelvi-compile: internal error: " << failure.what() << std::endl;
    } catch (const std::exception &exception) {
      std::cerr << "jelvi-compile: internal error: " << exception.what() << std::endl;
    } catch (...) {
      std::cerr << "jelvi-compile: internal error: unknown exception" << std::endl;
    }
    return kExitInternalFailure;
  });
}

}  // namespace jelvi::driver

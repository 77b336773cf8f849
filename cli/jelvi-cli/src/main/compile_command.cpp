#include "compile_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>

#include "air/air_writer.h"
#include "air/diagnostic_lines.h"
#include "compile_request.h"
#include "platform/deep_stack_thread.h"
#include "finish/finish_air_document.h"
#include "json/json_text_writer.h"
#include "platform/platform.h"

namespace jelvi::driver {
namespace {

constexpr int kExitDocument = 0;
constexpr int kExitNoDocument = 1;
constexpr int kExitRequestError = 2;
constexpr int kExitInternalFailure = 101;

// Streams a JSON text into `out` as it is written, then a final newline, and flushes; a full disk
// or a closed pipe shows as a failed stream. The description is the system's when one is known.
class StreamedText {
 public:
  explicit StreamedText(std::ostream &out) : out_(out) {
    writer_.drain_into([this](std::string_view chunk) { put(chunk); });
  }

  JsonTextWriter &writer() { return writer_; }

  std::optional<std::string> finish() {
    std::string rest = writer_.take_text();
    rest += '\n';
    put(rest);
    if (!failure_) {
      errno = 0;
      out_.flush();
      note_failure();
    }
    return failure_;
  }

 private:
  void put(std::string_view chunk) {
    if (failure_) return;
    errno = 0;
    out_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    note_failure();
  }

  // The first failure of the stream is the one reported.
  void note_failure() {
    if (!out_) failure_ = errno != 0 ? platform::write_failure_description(errno) : std::string("write failed");
  }

  std::ostream &out_;
  JsonTextWriter writer_;
  std::optional<std::string> failure_;
};

int write_report(const CompileRequest &request, const CompileOutcome &outcome,
                 const std::optional<FinishedDocument> &finished, std::ostream &out) {
  // The report's members in key order, each written as it is reached.
  StreamedText text(out);
  JsonTextWriter &writer = text.writer();
  writer.begin_object();
  writer.key("air");
  if (finished) {
    write_air_document_value_text(finished->document, writer);
  } else {
    writer.null_value();
  }
  writer.key("diagnostics");
  writer.begin_array();
  for (const Diagnostic &diagnostic : outcome.diagnostics) writer.json_value(write_diagnostic_value(diagnostic));
  writer.end_array();
  writer.key("ok");
  writer.bool_value(finished.has_value());
  writer.key("source_root");
  writer.string_value(*platform::path_to_exact_utf8(request.source_root));
  writer.key("warnings");
  writer.begin_array();
  if (finished) {
    for (const Diagnostic &warning : finished->warnings) writer.json_value(write_diagnostic_value(warning));
  }
  writer.end_array();
  writer.end_object();
  if (auto failure = text.finish()) {
    throw InternalFailure("the JSON report could not be written: " + *failure);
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
  StreamedText text(streams.out);
  write_air_document_text(finished->document, text.writer());
  if (auto failure = text.finish()) {
    streams.err << "error: AIR serialization failed: " << *failure << '\n' << std::flush;
    return kExitNoDocument;
  }
  return kExitDocument;
}

// The printed document stays allocated until the next run replaces it: freeing a large document
// just before the process exits would only cost time. The holder is reachable from a static, so
// leak checkers do not count what it holds, and a process that runs many compiles holds one.
void keep_until_next_run(std::optional<FinishedDocument> &&finished) {
  static auto *const kept = new std::optional<FinishedDocument>();
  *kept = std::move(finished);
}

// Running out of memory ends the process with one message, wherever it happens: as the
// new-handler it runs inside the failed allocation, so no stage can take the failure for another
// one, and the tree-sitter runtime, whose C code cannot pass an exception on, calls it too.
[[noreturn]] void end_out_of_memory() {
  static const char kMessage[] = "jelvi-compile: out of memory\n";
  std::fwrite(kMessage, 1, sizeof kMessage - 1, stderr);
  std::fflush(stderr);
  std::_Exit(kExitInternalFailure);
}

}  // namespace

int run_compile_command(const std::vector<std::string> &args, DriverStreams streams,
                        const DriverServices &services) {
  auto built = build_compile_request(args, streams.in, services.read_header);
  if (auto *error = std::get_if<RequestError>(&built)) {
    streams.err << "error: " << error->text << '\n' << std::flush;
    return kExitRequestError;
  }
  CompileRequest &request = std::get<CompileRequest>(built);
  // The report carries the root as a JSON string, which must be UTF-8; a root whose file names
  // are not is refused like any other unusable input.
  if (request.json_report && !platform::path_to_exact_utf8(request.source_root)) {
    streams.err << "error: path contains invalid UTF-8 characters\n" << std::flush;
    return kExitRequestError;
  }

  CompileOutcome outcome = services.compile(request.entry_path, std::move(request.sources), request.module_only);
  std::optional<FinishedDocument> finished;
  if (outcome.document) {
    auto result = finish_air_document(std::move(*outcome.document), request.source_root);
    outcome.document.reset();
    if (auto *failure = std::get_if<FinishFailure>(&result)) throw InternalFailure(failure->message);
    finished = std::get<FinishedDocument>(std::move(result));
  }

  const int exit_code = request.json_report ? write_report(request, outcome, finished, streams.out)
                                            : write_text_output(request, outcome, finished, streams);
  keep_until_next_run(std::move(finished));
  return exit_code;
}

int native_main(int argc, char **argv) {
  std::set_new_handler(end_out_of_memory);
  std::ios::sync_with_stdio(false);
  platform::prepare_standard_streams();
  const std::vector<std::string> args = platform::command_line_arguments(argc, argv);
  // Exceptions do not cross threads: they are caught on the compile thread itself.
  return run_on_deep_stack(kCompileStackBytes, [&]() -> int {
    int exit_code = kExitInternalFailure;
    try {
      exit_code = run_compile_command(args, DriverStreams{std::cin, std::cout, std::cerr}, default_driver_services());
    } catch (const std::bad_alloc &) {
      end_out_of_memory();
    } catch (const InternalFailure &failure) {
      std::cerr << "jelvi-compile: internal error: " << failure.what() << std::endl;
    } catch (const std::exception &exception) {
      std::cerr << "jelvi-compile: internal error: " << exception.what() << std::endl;
    } catch (...) {
      std::cerr << "jelvi-compile: internal error: unknown exception" << std::endl;
    }
    // The process ends here, on the compile thread. Ending the thread first would hand all its
    // memory back to the allocator piece by piece (as long as a one-line compile takes), just
    // before the process gives it back whole.
    std::cout.flush();
    std::cerr.flush();
    std::exit(exit_code);
  });
}

}  // namespace jelvi::driver

#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "air/compile_outcome.h"
#include "json/json_value.h"
#include "module_header_reader.h"
#include "source/source_file.h"

namespace jelvi::driver {

// A broken invariant of the compiler itself (not of the compiled program): the process ends with
// exit code 101 and the message on standard error.
class InternalFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The project compile: entry path text, loaded sources, and whether the entry module's own
// document is wanted (--module) instead of the assembled project document.
// It takes the sources over: the driver has no use for them once they are compiled.
using ProjectCompiler = std::function<CompileOutcome(
    const std::string &entry_path, std::vector<SourceFile> sources, bool module_only)>;

// What the driver calls outside itself; tests replace them.
struct DriverServices {
  ModuleHeaderReader read_header = read_module_header;
  ProjectCompiler compile;
};

// The services of the real compiler.
DriverServices default_driver_services();

struct DriverStreams {
  std::istream &in;
  std::ostream &out;
  std::ostream &err;
};

// The whole road of one run: request, compile, read-back, output. Returns the exit code (0, 1 or
// 2); throws InternalFailure for a broken invariant.
int run_compile_command(const std::vector<std::string> &args, DriverStreams streams,
                        const DriverServices &services);

// The process entry: runs the road on the real streams and turns an internal failure or an
// escaped exception into exit code 101 with a message.
int native_main(int argc, char **argv);

}  // namespace jelvi::driver

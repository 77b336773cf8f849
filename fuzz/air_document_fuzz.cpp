// A JSON text through the AIR reader and both writers: whatever document the reader accepts must
// be written the same way by the value and text writers, and read back to the same document.
// Any difference aborts, so the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "json/json_decode.h"
#include "json/json_text_writer.h"

namespace {

using namespace jelvi;

[[noreturn]] void fail(const char *what, const std::string &text) {
  std::fprintf(stderr, "AIR document fuzz: %s\n%s\n", what, text.c_str());
  std::abort();
}

int check_json_text(const std::string &input) {
  std::optional<JsonValue> value = decode_json_text(input);
  if (!value) return 0;
  auto read = read_air_document(std::move(*value));
  if (!read) return 0;
  const AirDocument &document = read.value();

  const JsonValue written = write_air_document_value(document);
  const std::string text = write_air_document_text(document);
  const std::optional<JsonValue> decoded_text = decode_json_text(text);
  if (!decoded_text || *decoded_text != written) fail("the text and value writers disagree", text);
  const std::optional<JsonValue> decoded_value = decode_json_text(print_json_text(written));
  if (!decoded_value || *decoded_value != written) fail("the printed value does not decode to itself", text);

  auto read_back = read_air_document(written);
  if (!read_back) fail("a written document does not read back", read_back.error().message);
  if (!(read_back.value() == document)) fail("the document read back differs", text);
  if (write_air_document_text(read_back.value()) != text) fail("the document read back prints otherwise", text);
  return 0;
}

}  // namespace

// Nesting is bounded only by the input's length; the compile's deep stack, on which the fuzzer's
// loop runs (deep_stack_main.cpp), holds the recursive comparisons.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return check_json_text(std::string(reinterpret_cast<const char *>(data), size));
}

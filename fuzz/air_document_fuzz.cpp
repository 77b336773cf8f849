// A JSON text through the AIR reader and both writers: whatever document the reader accepts must
// be written the same way by the value and text writers, and read back to the same document.
// Any difference aborts, so the fuzzer keeps the input.
//
// Pretty printing indents each level by two spaces, so a value nested n levels deep prints in
// about n squared bytes: a type field's default of 8,000 nested empty arrays, a 16 KB input, prints
// as 128 MB. The reader keeps such values whole, as it must; the printed checks are left out for a
// document whose printed size, told from the depths of its values, would be large, and the checks
// on values, which cost the input's length, still run.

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

// Beyond this many bytes of indentation a document is not printed.
constexpr std::size_t kMaxPrintedIndentation = std::size_t{4} << 20;

// The indentation that printing `value` at `depth` writes: two spaces a level on every value's line.
std::size_t printed_indentation(const JsonValue &value, std::size_t depth) {
  std::size_t total = 2 * depth;
  if (value.is_structured()) {
    for (const JsonValue &item : value) {
      total += printed_indentation(item, depth + 1);
      if (total > kMaxPrintedIndentation) break;
    }
  }
  return total;
}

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
  auto read_back = read_air_document(written);
  if (!read_back) fail("a written document does not read back", read_back.error().message);
  if (!(read_back.value() == document)) fail("the document read back differs", written.dump());
  if (printed_indentation(written, 0) > kMaxPrintedIndentation) return 0;

  const std::string text = write_air_document_text(document);
  const std::optional<JsonValue> decoded_text = decode_json_text(text);
  if (!decoded_text || *decoded_text != written) fail("the text and value writers disagree", text);
  const std::optional<JsonValue> decoded_value = decode_json_text(print_json_text(written));
  if (!decoded_value || *decoded_value != written) fail("the printed value does not decode to itself", text);
  if (write_air_document_text(read_back.value()) != text) fail("the document read back prints otherwise", text);
  return 0;
}

}  // namespace

// Nesting is bounded only by the input's length; the compile's deep stack, on which the fuzzer's
// loop runs (deep_stack_main.cpp), holds the recursive comparisons.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return check_json_text(std::string(reinterpret_cast<const char *>(data), size));
}

#include "parser/parse/tree_sitter_handles.h"

#include <cstdint>
#include <stdexcept>

#include <tree_sitter/tree-sitter-jelvi.h>

#include "parser/parse/syntax_ids.h"

namespace jelvi {

namespace {

// The parser reads the text through this callback: the rest of the text from `byte_index`, or
// nothing at or past its end.
const char *read_source(void *payload, uint32_t byte_index, TSPoint, uint32_t *bytes_read) {
  const std::string_view &source = *static_cast<const std::string_view *>(payload);
  if (byte_index >= source.size()) {
    *bytes_read = 0;
    return "";
  }
  *bytes_read = static_cast<uint32_t>(source.size() - byte_index);
  return source.data() + byte_index;
}

}  // namespace

ParserHandle new_jelvi_parser() {
  ParserHandle parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), tree_sitter_jelvi())) {
    throw std::logic_error("Jelvi Tree-sitter language should load");
  }
  // The converters' node kinds and fields, resolved from the language before the first tree.
  jelvi_syntax_ids();
  return parser;
}

TreeHandle parse_tree(TSParser *parser, std::string_view source) {
  return parse_tree(parser, source, TSParseOptions{});
}

TreeHandle parse_tree(TSParser *parser, std::string_view source, TSParseOptions options) {
  TSInput input{};
  input.payload = &source;
  input.read = read_source;
  input.encoding = TSInputEncodingUTF8;
  return TreeHandle(ts_parser_parse_with_options(parser, nullptr, input, options));
}

}  // namespace jelvi

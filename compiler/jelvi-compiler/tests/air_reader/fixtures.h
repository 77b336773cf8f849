#pragma once

// Short JSON fixtures for the record tests: single quotes stand for double quotes, and a few
// placeholders stand for valid nested records, so a table row shows only what it is about.
//   $S      a SourceRef object          $SA     the same SourceRef as an array
//   $SIG    a signature with no inputs  $MOD    a module record
//   $DEFS   definitions with every required list empty
//   $EVENT  a trigger event             $LIMITS trigger limits

#include <string>
#include <string_view>
#include <utility>

#include "air/air_document.h"
#include "record_samples.h"

namespace jelvi::testing {

inline const SourceRef kFixtureSpan = SourceSpan{.source_id = "a.jv",
                                    .start_byte = 0,
                                    .end_byte = 1,
                                    .start_line = 0,
                                    .start_column = 0,
                                    .end_line = 0,
                                    .end_column = 1};

inline std::string expand_fixture(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> kPlaceholders[] = {
      {"$SIG", "{'inputs': [], 'output_type': null}"},
      {"$MOD", "{'id': 'module:m', 'name': 'm', 'source_ref': $S}"},
      {"$DEFS",
       "{'types': [], 'functions': [], 'tools': [], 'skills': [], 'agents': [], 'strategies': []}"},
      {"$EVENT", "{'kind': 'schedule', 'value': 'daily', 'source_ref': $S}"},
      {"$LIMITS", "{'max_runs_per_day': 1, 'timeout_ms': 2, 'source_ref': $S}"},
      {"$SA", "['a.jv', 0, 1, 0, 0, 0, 1]"},
      {"$S",
       "{'source_id': 'a.jv', 'start_byte': 0, 'end_byte': 1, 'start_line': 0, "
       "'start_column': 0, 'end_line': 0, 'end_column': 1}"},
  };
  std::string out(text);
  for (bool replaced = true; replaced;) {
    replaced = false;
    for (const auto& [name, expansion] : kPlaceholders) {
      for (auto at = out.find(name); at != std::string::npos; at = out.find(name, at)) {
        out.replace(at, name.size(), expansion);
        replaced = true;
      }
    }
  }
  for (char& c : out) {
    if (c == '\'') c = '"';
  }
  return out;
}

inline JsonValue fixture(std::string_view text) { return parse_json(expand_fixture(text)); }

// A record read from a fixture; fails the test when the read fails.
template <AirRecordForm R>
R read_fixture(std::string_view text) {
  auto read = read_air_record<R>(fixture(text));
  EXPECT_TRUE(read.ok()) << text << ": " << (read.ok() ? "" : read.error().message);
  return read.ok() ? std::move(read).value() : R{};
}

// "ok" or the error message of reading a fixture.
template <AirRecordForm R>
std::string outcome(std::string_view text) {
  return read_outcome<R>(fixture(text));
}

// A table row: what reading one fixture as one record gives.
struct ReadCase {
  const char* label;
  std::string (*read)(std::string_view);
  const char* json;
  std::string expected;
};

inline void expect_read_cases(std::span<const ReadCase> cases) {
  for (const ReadCase& c : cases) {
    EXPECT_EQ(c.read(c.json), c.expected) << c.label << "\n  " << c.json;
  }
}

}  // namespace jelvi::testing

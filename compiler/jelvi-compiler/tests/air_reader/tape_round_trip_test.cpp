// Records written onto a JsonTape by the record writer read back equal through the record reader,
// exactly as through a JSON value; a tape the reader cannot read gives an error, never a crash.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "air/air_record_writer.h"
#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "air_reader/record_reader.h"
#include "fixtures.h"
#include "populated_document.h"

namespace jelvi {
namespace {

using testing::fixture;
using testing::fully_populated_document;
using testing::sample_elements;

// Writes a copy of `record` onto a tape, giving the copy up as the driver does, and reads it back.
template <AirRecord R>
AirReadResult<R> tape_round_trip(const R& record) {
  R given_up = record;
  JsonTape tape;
  take_air_record_tape(given_up, tape);
  EXPECT_FALSE(tape.empty());
  return read_air_record<R>(tape);
}

template <AirRecord R>
void expect_sample_reads_back() {
  auto sample = read_air_record<R>(sample_elements<R>());
  ASSERT_TRUE(sample.ok()) << AirRecordTable<R>::name << ": " << sample.error().message;
  auto read = tape_round_trip(sample.value());
  ASSERT_TRUE(read.ok()) << AirRecordTable<R>::name << ": " << read.error().message;
  EXPECT_TRUE(read.value() == sample.value()) << AirRecordTable<R>::name;
}

TEST(TapeRoundTrip, EveryRecordSampleReadsBackEqual) {
#define JELVI_EXPECT_SAMPLE_READS_BACK(Record) expect_sample_reads_back<Record>();
  JELVI_AIR_RECORDS(JELVI_EXPECT_SAMPLE_READS_BACK)
#undef JELVI_EXPECT_SAMPLE_READS_BACK
}

// Each document reads back from the tape as it does from its JSON value: equal to itself, but for
// a present null default, which both carriers turn into an absent one.
TEST(TapeRoundTrip, DocumentsReadBackAsFromTheirJsonValue) {
  struct Variant {
    const char* label;
    std::function<void(AirDocument&)> change;
    bool reads_back_equal;
  };
  const Variant variants[] = {
      {"fully populated", [](AirDocument&) {}, true},
      {"left-out members", testing::leave_members_out, true},
      {"present null default",
       [](AirDocument& document) {
         document.definitions.types.front().fields.front().default_value = JsonValue();
       },
       false},
      {"empty document", [](AirDocument& document) { document = AirDocument{}; }, true},
      // Texts and JSON data are moved onto the tape, not copied: a long one must arrive whole.
      {"a JSON default holding a long text",
       [](AirDocument& document) {
         document.definitions.types.front().fields.front().default_value = JsonValue::object(
             {{"a long text that does not fit a short string", JsonValue::array({1u, "x"})}});
       },
       true},
      // The reader shares an identity equal to the one before; a different one must not be.
      {"source identities that change from span to span",
       [](AirDocument& document) {
         std::size_t span = 0;
         testing::for_each_source_ref(document, [&](SourceRef& ref) {
           ref.source_id = span++ % 3 == 0 ? "a.jv" : "src/b.jv";
         });
       },
       true},
  };
  for (const Variant& variant : variants) {
    AirDocument document = fully_populated_document();
    variant.change(document);
    auto from_value = read_air_document(write_air_document_value(document));
    ASSERT_TRUE(from_value.ok()) << variant.label << ": " << from_value.error().message;
    auto from_tape = tape_round_trip(document);
    ASSERT_TRUE(from_tape.ok()) << variant.label << ": " << from_tape.error().message;
    EXPECT_TRUE(from_tape.value() == from_value.value()) << variant.label;
    EXPECT_EQ(from_tape.value() == document, variant.reads_back_equal) << variant.label;
  }
}

// A record read back over itself, as the compiler reads back each record it prints, comes out equal
// and keeps the storage of its lists, boxes and texts.
TEST(TapeRoundTrip, ARecordReadBackOverItselfKeepsItsStorage) {
  AirDocument document = fully_populated_document();
  ASSERT_FALSE(document.execution_graphs.empty());
  AirFlowGraph graph = document.execution_graphs.front();
  graph.id = "graph:a long identity that does not fit a short string";
  graph.owner_ref = "skill:a long owner that does not fit a short string";
  ASSERT_FALSE(graph.nodes.empty());
  AirFlowNode& node = graph.nodes.front();
  node.result_binding = std::string("a long binding that does not fit a short string");
  const AirFlowGraph expected = graph;
  const AirFlowNode* const nodes = graph.nodes.data();
  const std::string* const binding_box = &*node.result_binding;
  const char* const owner_bytes = graph.owner_ref.data();
  const void* const id_copy = graph.id.identity();

  JsonTape tape;
  take_air_record_tape(graph, tape);
  const std::optional<AirReadError> failure = read_air_value_over(tape, graph);
  ASSERT_FALSE(failure.has_value()) << failure->message;
  EXPECT_TRUE(graph == expected);
  EXPECT_EQ(graph.nodes.data(), nodes);
  ASSERT_TRUE(graph.nodes.front().result_binding.has_value());
  EXPECT_EQ(&*graph.nodes.front().result_binding, binding_box);
  EXPECT_EQ(graph.owner_ref.data(), owner_bytes);
  EXPECT_EQ(graph.id.identity(), id_copy);
}

// Read over a list of another length, the list takes the tape's elements, no more and no fewer.
TEST(TapeRoundTrip, AListReadOverAnotherLengthTakesTheTapesElements) {
  for (const std::size_t held : {0u, 1u, 2u, 5u}) {
    JsonTape tape;
    tape.begin_array(2);
    tape.copied_text("a");
    tape.copied_text("b");
    tape.end_array();
    std::vector<std::string> list(held, "old");
    const std::optional<AirReadError> failure = read_air_value_over(tape, list);
    ASSERT_FALSE(failure.has_value()) << failure->message;
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"})) << held << " held before";
  }
}

// Lays a JSON value out on a tape as the writer would (object keys in their byte order); the value
// under a key named in `data_keys` goes as one JSON datum, as JSON-valued members do.
void put_on_tape(const JsonValue& value, JsonTape& tape,
                 const std::vector<std::string_view>& data_keys) {
  if (value.is_object()) {
    tape.begin_object();
    for (const auto& [key, member] : value.items()) {
      tape.copied_key(key);
      if (std::find(data_keys.begin(), data_keys.end(), key) != data_keys.end()) {
        tape.data(member);
      } else {
        put_on_tape(member, tape, data_keys);
      }
    }
    tape.end_object();
  } else if (value.is_array()) {
    tape.begin_array(value.size());
    for (const JsonValue& element : value) put_on_tape(element, tape, data_keys);
    tape.end_array();
  } else if (value.is_string()) {
    tape.text(value.get<std::string>());
  } else if (value.is_number_unsigned()) {
    tape.unsigned_value(value.get<std::uint64_t>());
  } else if (value.is_boolean()) {
    tape.bool_value(value.get<bool>());
  } else {
    ASSERT_TRUE(value.is_null()) << "no tape form for " << value.dump();
    tape.null_value();
  }
}

template <AirRecordForm R>
std::string tape_outcome(std::string_view json, const std::vector<std::string_view>& data_keys) {
  JsonTape tape;
  put_on_tape(fixture(json), tape, data_keys);
  auto read = read_air_record<R>(tape);
  return read.ok() ? std::string("ok") : read.error().message;
}

TEST(TapeRoundTrip, WrongMembersOnATapeGiveTheReadersErrors) {
  struct Case {
    const char* label;
    std::string (*read)(std::string_view, const std::vector<std::string_view>&);
    const char* json;
    std::vector<std::string_view> data_keys;
    const char* expected;
  };
  const Case cases[] = {
      {"a text for a number", tape_outcome<SourceRef>,
       "{'source_id': 'a.jv', 'start_byte': 0, 'end_byte': 'x', 'start_line': 0, "
       "'start_column': 0, 'end_line': 0, 'end_column': 1}",
       {},
       "invalid type: string \"x\", expected usize"},
      {"a number for a text", tape_outcome<AirModule>,
       "{'id': 7, 'name': 'm', 'source_ref': $S}", {},
       "invalid type: integer `7`, expected a string"},
      {"a missing key", tape_outcome<AirModule>, "{'id': 'module:m', 'source_ref': $S}", {},
       "missing field `name`"},
      {"an unknown key skipped with its nested value", tape_outcome<AirModule>,
       "{'id': 'module:m', 'name': 'm', 'source_ref': $S, 'zz': [{'a': [1, null]}, true]}", {},
       "ok"},
      {"an unknown key refused", tape_outcome<AirRunLimit>,
       "{'value': 1, 'source_ref': $S, 'zz': 1}", {},
       "unknown field `zz`, expected `value` or `source_ref`"},
      {"the array form", tape_outcome<AirModule>, "['module:m', 'm', $SA]", {}, "ok"},
      {"an absent member in the array form", tape_outcome<AirFlowEdge>, "['a', 'b', 'next', null]",
       {}, "ok"},
      {"an array form too short", tape_outcome<AirModule>, "['module:m']", {},
       "invalid length 1, expected struct AirModule with 3 elements"},
      {"an enumeration name", tape_outcome<AirFlowEdge>,
       "{'from_node_id': 'a', 'to_node_id': 'b', 'role': 'loop_exit'}", {}, "ok"},
      {"an enumeration as a number", tape_outcome<AirFlowEdge>,
       "{'from_node_id': 'a', 'to_node_id': 'b', 'role': 3}", {},
       "invalid type: integer `3`, expected string or map"},
      {"an unknown enumeration name", tape_outcome<AirFlowEdge>,
       "{'from_node_id': 'a', 'to_node_id': 'b', 'role': 'sideways'}", {},
       "unknown variant `sideways`, expected one of `next`, `true`, `false`, `loop_next`, "
       "`loop_exit`, `failure`, `fallback`, `expired`, `rejected`"},
      {"a list that is no array", tape_outcome<AirSignature>,
       "{'inputs': {}, 'output_type': null}", {}, "invalid type: map, expected a sequence"},
      // JSON data laid out as events reads as the same datum.
      {"a text where JSON data belongs", tape_outcome<AirTypeField>,
       "{'name': 'f', 'type_ref': 't', 'default': 'x', 'source_ref': $S}", {}, "ok"},
      {"an object where JSON data belongs", tape_outcome<AirTypeField>,
       "{'name': 'f', 'type_ref': 't', 'constraints': {'min': [1, {'a': null}]}, 'source_ref': $S}",
       {}, "ok"},
      // JSON data reads as from a JSON value, whatever member it stands for.
      {"JSON data for a default", tape_outcome<AirTypeField>,
       "{'name': 'f', 'type_ref': 't', 'default': {'x': [1]}, 'source_ref': $S}", {"default"},
       "ok"},
      {"JSON data for a text", tape_outcome<AirModule>,
       "{'id': 'module:m', 'name': 5, 'source_ref': $S}", {"name"},
       "invalid type: integer `5`, expected a string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(c.json, c.data_keys), c.expected) << c.label << "\n  " << c.json;
  }
}

TEST(TapeRoundTrip, JsonDataReadsAsFromAJsonValue) {
  JsonTape tape;
  put_on_tape(
      fixture("{'name': 'f', 'type_ref': 't', 'default': {'x': [1, 'y']}, 'source_ref': $S}"),
      tape, {"default"});
  auto read = read_air_record<AirTypeField>(tape);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_TRUE(read.value().default_value.has_value());
  EXPECT_EQ(*read.value().default_value, testing::parse_json(R"({"x": [1, "y"]})"));
  EXPECT_EQ(read.value().source_ref, testing::kFixtureSpan);

  // A present null datum is read as absent, as a JSON null is.
  tape.clear();
  put_on_tape(fixture("{'name': 'f', 'type_ref': 't', 'default': null, 'source_ref': $S}"), tape,
              {"default"});
  read = read_air_record<AirTypeField>(tape);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read.value().default_value.has_value());
}

// How a span's identity is put on a tape: as a text of its own (as a value replayed from JSON text
// puts it), or as the writers put it, by the address of a shared text. The second is the form the
// reader takes in one pass; every tape must read the same in both.
enum class IdentityForm { OwnText, Shared };

void put_identity(JsonTape& tape, IdentityForm form, std::string_view text) {
  static const SharedText kFirst("a.jv");
  static const SharedText kSecond("b.jv");
  if (form == IdentityForm::OwnText) {
    tape.copied_text(text);
    return;
  }
  tape.shared_text(text == kFirst.text() ? kFirst : kSecond);
}

// Events put on a tape, kept as steps so that a test can cut, widen and replace them.
using TapeStep = std::function<void(JsonTape&, IdentityForm)>;

void identity_step(JsonTape& tape, IdentityForm form) { put_identity(tape, form, "a.jv"); }

// One valid SourceRef's events.
std::vector<TapeStep> source_ref_steps() {
  std::vector<TapeStep> steps;
  steps.push_back([](JsonTape& t, IdentityForm) { t.begin_object(); });
  const char* keys[] = {"end_byte", "end_column", "end_line", "source_id",
                        "start_byte", "start_column", "start_line"};
  for (const char* key : keys) {
    steps.push_back([key](JsonTape& t, IdentityForm) { t.lasting_key(key); });
    if (std::string_view(key) == "source_id") {
      steps.push_back(identity_step);
    } else {
      steps.push_back([](JsonTape& t, IdentityForm) { t.unsigned_value(1); });
    }
  }
  steps.push_back([](JsonTape& t, IdentityForm) { t.end_object(); });
  return steps;
}

// "ok" or the error message of reading the steps' tape as a span, the same with the identity in
// either form; a span read is also checked against the one read with the other form.
std::string steps_outcome(const std::vector<TapeStep>& steps) {
  std::optional<SourceSpan> spans[2];
  std::string outcomes[2];
  for (const IdentityForm form : {IdentityForm::OwnText, IdentityForm::Shared}) {
    JsonTape tape;
    for (const TapeStep& step : steps) step(tape, form);
    auto read = read_air_record<SourceRef>(tape);
    const auto at = static_cast<std::size_t>(form);
    outcomes[at] = read.ok() ? std::string("ok") : read.error().message;
    if (read.ok()) spans[at] = read.value().span();
  }
  EXPECT_EQ(outcomes[0], outcomes[1]);
  EXPECT_EQ(spans[0], spans[1]);
  return outcomes[0];
}

TEST(TapeRoundTrip, MisshapenTapesGiveErrors) {
  const std::vector<TapeStep> whole = source_ref_steps();
  ASSERT_EQ(steps_outcome(whole), "ok");

  struct Case {
    const char* label;
    std::function<std::vector<TapeStep>()> steps;
    const char* expected;
  };
  const Case cases[] = {
      {"an empty tape", [] { return std::vector<TapeStep>{}; },
       "invalid type: end of input, expected struct SourceRef"},
      {"a tape that ends inside the record",
       [&] { return std::vector<TapeStep>(whole.begin(), whole.end() - 1); },
       "invalid type: end of input, expected a key or end of map"},
      {"a key with no value",
       [&] {
         auto steps = whole;
         steps.erase(steps.end() - 2);  // the last value
         return steps;
       },
       "invalid type: end of map, expected usize"},
      {"a value with no key",
       [&] {
         auto steps = whole;
         steps.insert(steps.begin() + 1, [](JsonTape& t, IdentityForm) { t.null_value(); });
         return steps;
       },
       "invalid type: null, expected a key or end of map"},
      {"an event after the record",
       [&] {
         auto steps = whole;
         steps.push_back([](JsonTape& t, IdentityForm) { t.null_value(); });
         return steps;
       },
       "invalid type: null, expected end of input"},
      {"an unknown key whose value is misnested",
       [&] {
         auto steps = whole;
         steps.insert(steps.end() - 1, {[](JsonTape& t, IdentityForm) { t.lasting_key("zz"); },
                                        [](JsonTape& t, IdentityForm) { t.begin_array(0); },
                                        [](JsonTape& t, IdentityForm) { t.end_object(); }});
         return steps;
       },
       "invalid type: end of map, expected a whole value"},
      {"an array form cut short",
       [] {
         return std::vector<TapeStep>{[](JsonTape& t, IdentityForm) { t.begin_array(1); },
                                      identity_step,
                                      [](JsonTape& t, IdentityForm) { t.end_array(); }};
       },
       "invalid length 1, expected struct SourceRef with 7 elements"},
      {"a position past 32 bits",
       [&] {
         auto steps = whole;
         steps[2] = [](JsonTape& t, IdentityForm) { t.unsigned_value(std::uint64_t{1} << 32); };
         return steps;
       },
       "ok"},
      {"a negative position",
       [&] {
         auto steps = whole;
         steps[2] = [](JsonTape& t, IdentityForm) { t.integer_value(-1); };
         return steps;
       },
       "invalid value: integer `-1`, expected usize"},
      {"two keys swapped",
       [&] {
         auto steps = whole;
         std::swap(steps[1], steps[3]);
         std::swap(steps[2], steps[4]);
         return steps;
       },
       "missing field `end_byte`"},
      {"an identity that is no text",
       [&] {
         auto steps = whole;
         steps[8] = [](JsonTape& t, IdentityForm) { t.unsigned_value(1); };
         return steps;
       },
       "invalid type: integer `1`, expected a string"},
      {"a map's end for an array's",
       [] {
         std::vector<TapeStep> steps{[](JsonTape& t, IdentityForm) { t.begin_array(7); },
                                     identity_step};
         for (int i = 0; i < 6; ++i) {
           steps.push_back([](JsonTape& t, IdentityForm) { t.unsigned_value(1); });
         }
         steps.push_back([](JsonTape& t, IdentityForm) { t.end_object(); });
         return steps;
       },
       "invalid type: end of map, expected end of sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(steps_outcome(c.steps()), c.expected) << c.label;
}

// A list whose element count disagrees with its elements.
TEST(TapeRoundTrip, AListCountThatDisagreesGivesAnError) {
  struct Case {
    std::size_t claimed;
    std::size_t present;
    const char* expected;
  };
  const Case cases[] = {
      {2, 2, "ok"},
      {3, 2, "invalid type: end of sequence, expected struct AirParameter"},
      {1, 2, "invalid type: map, expected end of sequence"},
  };
  for (const Case& c : cases) {
    JsonTape tape;
    tape.begin_object();
    tape.lasting_key("inputs");
    tape.begin_array(c.claimed);
    // The tape borrows the inputs' texts: they stay until it has been read.
    std::vector<AirParameter> inputs;
    for (std::size_t i = 0; i < c.present; ++i) {
      inputs.push_back({.name = "p" + std::to_string(i), .source_ref = testing::kFixtureSpan});
    }
    for (AirParameter& input : inputs) take_air_record_tape(input, tape);
    tape.end_array();
    tape.end_object();
    auto read = read_air_record<AirSignature>(tape);
    EXPECT_EQ(read.ok() ? std::string("ok") : read.error().message, c.expected)
        << c.claimed << " claimed, " << c.present << " present";
    if (read.ok()) {
      ASSERT_EQ(read.value().inputs.size(), c.present);
      EXPECT_EQ(read.value().inputs.back().name, "p" + std::to_string(c.present - 1));
      EXPECT_FALSE(read.value().output_type.has_value());
    }
  }
}

// A valid SourceRef's events, randomly cut, widened and replaced: each tape gives a record or one
// of the reader's errors, and is never read outside its events.
TEST(TapeRoundTrip, MutatedTapesGiveARecordOrAnError) {
  const std::vector<TapeStep> whole = source_ref_steps();
  const std::string_view keys[] = {"source_id", "start_byte", "end_line", "zz"};
  std::mt19937_64 random(11);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto random_step = [&]() -> TapeStep {
    switch (pick(11)) {
      case 0: return [](JsonTape& t, IdentityForm) { t.begin_object(); };
      case 1: return [](JsonTape& t, IdentityForm) { t.end_object(); };
      case 2: return [n = pick(3)](JsonTape& t, IdentityForm) { t.begin_array(n); };
      case 3: return [](JsonTape& t, IdentityForm) { t.end_array(); };
      case 4: {
        const std::string_view key = keys[pick(std::size(keys))];
        return [key](JsonTape& t, IdentityForm) { t.lasting_key(key); };
      }
      case 5: return [](JsonTape& t, IdentityForm form) { put_identity(t, form, "b.jv"); };
      case 6: return [n = pick(3)](JsonTape& t, IdentityForm) { t.unsigned_value(n); };
      case 7: return [](JsonTape& t, IdentityForm) { t.null_value(); };
      case 8: return [](JsonTape& t, IdentityForm) { t.integer_value(-1); };
      case 9: return [](JsonTape& t, IdentityForm) { t.unsigned_value(std::uint64_t{1} << 32); };
      default:
        return [n = pick(3)](JsonTape& t, IdentityForm) { t.data(JsonValue(std::uint64_t{n})); };
    }
  };
  std::size_t records = 0;
  std::size_t errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<TapeStep> steps = whole;
    for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
      const std::size_t at = pick(steps.size() + 1);
      switch (pick(3)) {
        case 0:
          if (at < steps.size()) steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 1: steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(at), random_step()); break;
        default:
          if (at < steps.size()) steps[at] = random_step();
      }
    }
    const std::string outcome = steps_outcome(steps);
    if (outcome == "ok") {
      ++records;
      continue;
    }
    ++errors;
    EXPECT_TRUE(outcome.starts_with("invalid type: ") || outcome.starts_with("invalid length ") ||
                outcome.starts_with("missing field ") || outcome.starts_with("invalid value: "))
        << outcome;
  }
  // Some edits keep the record whole (a number for a number, an unknown key with a value).
  EXPECT_GT(records, 0u);
  EXPECT_GT(errors, 0u);
}

}  // namespace
}  // namespace jelvi

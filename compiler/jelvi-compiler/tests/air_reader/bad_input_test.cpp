// Input that the program's own writer never produces: every JSON value must give a record or an
// error, never a crash, whatever its kinds, bytes or depth.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "air/air_writer.h"
#include "air_reader/air_reader.h"
#include "fixtures.h"
#include "populated_document.h"

namespace jelvi {
namespace {

using testing::error_of;
using testing::fixture;
using testing::outcome;

// Random JSON values of every kind the tree can hold, with keys that often name real members.
class RandomJson {
 public:
  // The generator is seeded, so every run draws the same sequence and a failure repeats.
  explicit RandomJson(std::uint64_t seed) : random_(seed) {}

  // Containers are possible only while depth > 0: pick(12) can give 9 or 10 (arrays) and 11
  // (objects). At depth 0, pick(9) gives scalars only. So value(4) nests at most four container
  // levels, and arrays are drawn twice as often as objects.
  JsonValue value(int depth) {
    switch (pick(depth > 0 ? 12 : 9)) {
      case 0: return JsonValue();
      case 1: return JsonValue(pick(2) == 0);
      // A third of the unsigned values are the type's maximum; the rest fall between 0 and 99.
      case 2: return JsonValue(std::uint64_t{pick(3) == 0 ? std::numeric_limits<std::uint64_t>::max() : pick(100)});
      // Half the signed values are the type's minimum; the rest fall between 0 and -99.
      case 3: return JsonValue(std::int64_t{pick(2) == 0 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(pick(100))});
      case 4: return JsonValue(static_cast<std::int64_t>(pick(100)));  // non-negative, signed kind
      case 5: {
        // Floats that no integer member can hold: negative zero beside zero, a fraction, a huge
        // value, NaN and infinity.
        const double floats[] = {0.0, -0.0, 2.5, 1e300, std::nan(""),
                                 std::numeric_limits<double>::infinity()};
        return JsonValue(floats[pick(std::size(floats))]);
      }
      case 6: return JsonValue(text());
      case 7: return JsonValue(key());
      case 8: return JsonValue::binary({1, 2, 3});
      case 9: case 10: {
        JsonValue array = JsonValue::array();
        for (std::size_t n = pick(6); n > 0; --n) array.push_back(value(depth - 1));
        return array;
      }
      default: {
        JsonValue object = JsonValue::object();
        // A repeated key overwrites the earlier member, so an object may end up with fewer than n
        // members.
        for (std::size_t n = pick(6); n > 0; --n) object[key()] = value(depth - 1);
        return object;
      }
    }
  }

  // Draws uniformly from 0 to bound - 1. bound must be at least 1, which holds here because the
  // lists are fixed and the node vector always contains the root.
  std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

 private:
  // Builds up to seven arbitrary bytes, so a text may contain NUL and sequences that are not valid
  // UTF-8.
  std::string text() {
    std::string out;
    for (std::size_t n = pick(8); n > 0; --n) out.push_back(static_cast<char>(pick(256)));
    return out;
  }

  std::string key() {
    static const char* const kKeys[] = {"id", "name", "kind", "source_ref", "source_id", "run",
                                        "value", "nodes", "stop", "fallback", "role", "inputs",
                                        "default", "map", "start_byte", "types", "module"};
    // Three draws in four use a real member name, so objects often reach the reader's member
    // checks; the fourth draw is random bytes.
    return pick(4) == 0 ? text() : kKeys[pick(std::size(kKeys))];
  }

  std::mt19937_64 random_;
};

// Every node of a tree, found without recursion.
std::vector<JsonValue*> all_nodes(JsonValue& root) {
  // Walks the tree breadth-first by index rather than by iterator, because push_back may
  // reallocate the vector. The tree itself is not changed, so the stored pointers stay valid. The
  // root is entry 0, so a mutation may replace the whole value.
  std::vector<JsonValue*> nodes{&root};
  for (std::size_t next = 0; next < nodes.size(); ++next) {
    if (nodes[next]->is_structured()) {
      for (JsonValue& child : *nodes[next]) nodes.push_back(&child);
    }
  }
  return nodes;
}

// A read either succeeds or fails with one of the catalogue's message forms.
void expect_catalogued(const std::string& outcome) {
  static const std::string_view kForms[] = {"ok", "invalid type: ", "invalid value: ",
                                            "invalid length ", "missing field `",
                                            "unknown field `", "unknown variant `"};
  for (std::string_view form : kForms) {
    // rfind with position 0 matches only at the start, which makes it a prefix test.
    if (outcome.rfind(form, 0) == 0) return;
  }
  ADD_FAILURE() << "not a reader message: " << outcome;
}

TEST(BadInput, RandomValuesInEveryRecordGiveAResultOrAnError) {
  RandomJson random(20240601);
  // Each of the 400 rounds reads five record kinds from fresh values; the document gets depth 4
  // and the others depth 3.
  for (int round = 0; round < 400; ++round) {
    expect_catalogued(testing::read_outcome<AirDocument>(random.value(4)));
    expect_catalogued(testing::read_outcome<AirFlowNode>(random.value(3)));
    expect_catalogued(testing::read_outcome<AirExpression>(random.value(3)));
    expect_catalogued(testing::read_outcome<AirTrigger>(random.value(3)));
    expect_catalogued(testing::read_outcome<AirBudgets>(random.value(3)));
  }
}

TEST(BadInput, MutatedDocumentsGiveAResultOrAnError) {
  const JsonValue written = write_air_document_value(testing::fully_populated_document());
  RandomJson random(7);
  int failures = 0;
  for (int round = 0; round < 60; ++round) {
    // Each round copies the written document and replaces one randomly chosen node with a random
    // depth-2 value.
    JsonValue value = written;
    std::vector<JsonValue*> nodes = all_nodes(value);
    *nodes[random.pick(nodes.size())] = random.value(2);
    const std::string read = testing::read_outcome<AirDocument>(std::move(value));
    expect_catalogued(read);
    failures += read == "ok" ? 0 : 1;
  }
  EXPECT_GT(failures, 0);  // the mutations do reach the checks
}

// Builds the nesting from the inside out, moving each array into a new outer one, so nothing is
// copied and nothing recurses. A depth of 0 gives a single empty array.
JsonValue nested_arrays(int depth) {
  JsonValue deep = JsonValue::array();
  for (int level = 0; level < depth; ++level) {
    JsonValue outer = JsonValue::array();
    outer.get_ref<JsonArray&>().push_back(std::move(deep));
    deep = std::move(outer);
  }
  return deep;
}

TEST(BadInput, DeepValuesAreMovedOrRefusedWithoutRecursion) {
  constexpr int kDepth = 100'000;
  const std::string field = "{'name': 'f', 'type_ref': 't', 'source_ref': $S}";

  JsonValue with_default = fixture(field);
  // The default, a constraint value and an unknown key each hold 100000 levels. The read succeeds,
  // so the first two are kept as arrays and the third is skipped.
  with_default["default"] = nested_arrays(kDepth);
  with_default["constraints"] = JsonValue::object();
  with_default["constraints"]["min"] = nested_arrays(kDepth);
  with_default["zz_skipped"] = nested_arrays(kDepth);
  auto read = read_air_record<AirTypeField>(std::move(with_default));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_TRUE(read.value().default_value->is_array());
  EXPECT_TRUE(read.value().constraints.at("min").is_array());

  // Read as a module or as a whole document, the deep array fails on its first element, which is
  // itself an array where a string is expected.
  EXPECT_EQ(testing::read_outcome<AirModule>(nested_arrays(kDepth)),
            "invalid type: sequence, expected a string");
  EXPECT_EQ(read_air_document(nested_arrays(kDepth)).error().message,
            "invalid type: sequence, expected a string");
}

TEST(BadInput, KeysAndTextsThatAreNotUtf8) {
  JsonValue budgets = JsonValue::object();
  // An unknown key comes back in the message byte for byte, and so does an unknown variant. A
  // string value in an invalid-type message instead shows its non-ASCII bytes as \x escapes.
  budgets["r\xffn"] = 1;
  EXPECT_EQ(testing::read_outcome<AirBudgets>(std::move(budgets)),
            "unknown field `r\xffn`, expected `run`");
  JsonValue limits = JsonValue::object();
  limits["max_runs_per_day"] = std::string("\xc3(\x80");
  EXPECT_EQ(testing::read_outcome<AirTriggerLimits>(std::move(limits)),
            "invalid type: string \"\\xc3(\\x80\", expected u64");
  JsonValue mode = JsonValue(std::string("st\xf0op"));
  EXPECT_EQ(error_of(read_air_value<AirFailureMode>(std::move(mode))),
            "unknown variant `st\xf0op`, expected `fallback` or `stop`");
}

TEST(BadInput, NumbersInEveryForm) {
  // A non-negative signed integer is accepted for a u64. The signed minimum has the right kind but
  // is out of range, so it is an invalid value, while floats and bytes are invalid types. Floats
  // print as NaN and 1e+300.
  const std::pair<JsonValue, std::string> cases[] = {
      {JsonValue(std::int64_t{12}), "ok"},
      {JsonValue(std::numeric_limits<std::int64_t>::min()),
       "invalid value: integer `-9223372036854775808`, expected u64"},
      {JsonValue(std::nan("")), "invalid type: floating point `NaN`, expected u64"},
      {JsonValue(1e300), "invalid type: floating point `1e+300`, expected u64"},
      {JsonValue::binary({1}), "invalid type: byte array, expected u64"},
  };
  for (const auto& [number, expected] : cases) {
    JsonValue value = fixture("{'timeout_ms': 1, 'source_ref': $S}");
    value["max_runs_per_day"] = number;
    EXPECT_EQ(testing::read_outcome<AirTriggerLimits>(std::move(value)), expected) << expected;
  }
  JsonValue signed_limits = fixture("{'max_runs_per_day': 0, 'timeout_ms': 1, 'source_ref': $S}");
  // Confirms that the signed 12 is stored as unsigned 12, not merely accepted.
  signed_limits["max_runs_per_day"] = std::int64_t{12};
  EXPECT_EQ(read_air_record<AirTriggerLimits>(std::move(signed_limits)).value().max_runs_per_day,
            12u);
}

TEST(BadInput, ListsReportTheirFirstBadElement) {
  // Edges are [from, to, role] arrays. The duplicate first two edges pass, and the third edge's
  // `up` is the first error, so `down` and the trailing 7 are never reported.
  EXPECT_EQ(outcome<AirFlowGraph>(
                "{'id': 'g', 'owner_ref': 'o', 'entry_node_id': 'n', 'source_ref': $S, "
                "'nodes': [], 'edges': [['a', 'b', 'next'], ['a', 'b', 'next'], ['a', 'b', 'up'], "
                "['a', 'b', 'down'], 7]}"),
            "unknown variant `up`, expected one of `next`, `true`, `false`, `loop_next`, "
            "`loop_exit`, `failure`, `fallback`, `expired`, `rejected`");
}

}  // namespace
}  // namespace jelvi

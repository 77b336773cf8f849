// The flat JSON event tape: what a cursor reads back, and how it steps over whole values.

#include "json/json_tape.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/json_decode.h"
#include "source/source_id.h"

namespace jelvi {
namespace {

// A source identity goes onto the tape shared: it reads as its text, and as the identity itself.
TEST(JsonTape, ASourceIdentityReadsAsItsTextAndAsItself) {
  const SourceId id(std::string(40, 's'));  // past any small-string buffer
  JsonTape tape;
  // The argument to begin_array is the element count, which the cursor later reads as the
  // BeginArray event's word.
  tape.begin_array(3);
  tape.shared_text(id);
  tape.shared_text(id);
  tape.copied_text(id.text());
  tape.end_array();

  JsonTapeCursor cursor(tape);
  // A new cursor stands on the first event, so this advance moves from BeginArray to the first
  // text.
  cursor.advance();
  ASSERT_EQ(cursor.event(), JsonTapeEvent::Text);
  EXPECT_EQ(cursor.text(), id.text());
  ASSERT_NE(cursor.shared_text(), nullptr);
  // A shared entry hands back the very identity pushed, not merely equal text.
  EXPECT_TRUE(cursor.shared_text()->shares_text_with(id));
  // Taking the text copies it: the identity stays whole.
  EXPECT_EQ(cursor.take_text(), std::string(40, 's'));
  EXPECT_EQ(id.text(), std::string(40, 's'));
  cursor.advance();
  JsonValue taken;
  // take_value consumes the second entry and leaves the cursor on the next event, so no advance
  // follows.
  ASSERT_TRUE(cursor.take_value(taken));
  EXPECT_EQ(taken, std::string(40, 's'));
  // A text of its own is no identity.
  ASSERT_EQ(cursor.event(), JsonTapeEvent::Text);
  EXPECT_EQ(cursor.shared_text(), nullptr);
  std::string into = "old";
  // take_text_into replaces whatever the target held.
  cursor.take_text_into(into);
  EXPECT_EQ(into, std::string(40, 's'));
  cursor.advance();
  EXPECT_EQ(cursor.event(), JsonTapeEvent::EndArray);
}

// A borrowed text is read from where it stays: taken into its own string it is left as it is, taken
// elsewhere its bytes are handed over, never copied.
TEST(JsonTape, ABorrowedTextIsLeftInItsOwnStringAndHandedOverElsewhere) {
  std::string kept(40, 'k');  // past any small-string buffer
  std::string given(40, 'g');
  const char* const kept_bytes = kept.data();
  const char* const given_bytes = given.data();
  JsonTape tape;
  tape.begin_array(3);
  tape.borrowed_text(kept);
  tape.borrowed_text(given);
  tape.borrowed_text(kept);
  tape.end_array();

  JsonTapeCursor cursor(tape);
  cursor.advance();
  ASSERT_EQ(cursor.event(), JsonTapeEvent::Text);
  EXPECT_EQ(cursor.text(), std::string(40, 'k'));
  EXPECT_EQ(cursor.shared_text(), nullptr);
  // Taking a borrowed text into its own string leaves it whole, with its buffer unchanged.
  cursor.take_text_into(kept);
  EXPECT_EQ(kept, std::string(40, 'k'));
  EXPECT_EQ(kept.data(), kept_bytes);
  cursor.advance();
  std::string into = "old";
  cursor.take_text_into(into);
  EXPECT_EQ(into, std::string(40, 'g'));
  // Taken into another string, the borrowed bytes move over: the target ends up with given's
  // buffer.
  EXPECT_EQ(into.data(), given_bytes);
  cursor.advance();
  // The third entry borrows kept again. It still reads whole because the first take left kept as
  // it was.
  EXPECT_EQ(cursor.take_text(), std::string(40, 'k'));
  cursor.advance();
  EXPECT_EQ(cursor.event(), JsonTapeEvent::EndArray);
}

TEST(JsonTape, ACursorReadsTheEventsBackInOrder) {
  const std::string long_text(100, 'x');  // past any small-string buffer
  JsonTape tape;
  tape.begin_object();
  tape.lasting_key("list");
  tape.begin_array(3);
  tape.text(std::string(long_text));
  tape.lasting_text("name");
  tape.unsigned_value(18446744073709551615u);
  tape.end_array();
  tape.copied_key(std::string("copied"));
  tape.bool_value(true);
  tape.lasting_key("data");
  tape.data(JsonValue::array({1, "two"}));
  tape.lasting_key("none");
  tape.null_value();
  tape.end_object();

  JsonTapeCursor cursor(tape);
  // Checks the current event, then advances. Payload reads come before each next, so they inspect
  // the event that next then checks.
  auto next = [&](JsonTapeEvent expected) {
    EXPECT_EQ(cursor.event(), expected) << "at " << cursor.position();
    cursor.advance();
  };
  next(JsonTapeEvent::BeginObject);
  EXPECT_EQ(cursor.text(), "list");
  next(JsonTapeEvent::Key);
  // The array was begun with a count of 3.
  EXPECT_EQ(cursor.word(), 3u);
  next(JsonTapeEvent::BeginArray);
  EXPECT_EQ(cursor.take_text(), long_text);
  next(JsonTapeEvent::Text);
  EXPECT_EQ(cursor.take_text(), "name");
  next(JsonTapeEvent::Text);
  // The largest uint64 travels whole in the Unsigned event's word.
  EXPECT_EQ(cursor.word(), 18446744073709551615u);
  next(JsonTapeEvent::Unsigned);
  next(JsonTapeEvent::EndArray);
  EXPECT_EQ(cursor.text(), "copied");
  next(JsonTapeEvent::Key);
  // A Bool event stores true as the word 1.
  EXPECT_EQ(cursor.word(), 1u);
  next(JsonTapeEvent::Bool);
  next(JsonTapeEvent::Key);
  EXPECT_EQ(cursor.take_data(), JsonValue::array({1, "two"}));
  next(JsonTapeEvent::Data);
  next(JsonTapeEvent::Key);
  next(JsonTapeEvent::Null);
  next(JsonTapeEvent::EndObject);
  EXPECT_EQ(cursor.event(), JsonTapeEvent::Finished);
  cursor.advance();  // stays at the end
  EXPECT_EQ(cursor.event(), JsonTapeEvent::Finished);
  // The tape has 14 events, BeginObject at 0 through EndObject at 13, and advancing past the end
  // stays at position 14.
  EXPECT_EQ(cursor.position(), 14u);
}

TEST(JsonTape, ClearedTapeStartsEmpty) {
  JsonTape tape;
  tape.text("a");
  tape.data(JsonValue(1));
  ASSERT_FALSE(tape.empty());
  // After clear, events written next start again at position zero.
  tape.clear();
  EXPECT_TRUE(tape.empty());
  tape.text("b");
  JsonTapeCursor cursor(tape);
  EXPECT_EQ(cursor.take_text(), "b");
  cursor.advance();
  EXPECT_EQ(cursor.event(), JsonTapeEvent::Finished);
}

TEST(JsonTape, SkipValueStepsOverOneWholeValue) {
  using Build = std::function<void(JsonTape&)>;
  struct Case {
    const char* label;
    Build build;
    bool skipped;
    std::size_t stops_at;  // the cursor position afterwards
  };
  // On success the cursor rests on the event after the skipped value. A nested object, for
  // instance, spans events 0 to 7, so the cursor stops at 8. On failure it stops at the offending
  // event, or at the tape's end when a container is left open, as with 2 for the early end.
  const Case cases[] = {
      {"a scalar", [](JsonTape& t) { t.null_value(); t.null_value(); }, true, 1},
      {"nested containers",
       [](JsonTape& t) {
         t.begin_object(); t.lasting_key("a"); t.begin_array(2); t.begin_object(); t.end_object();
         t.unsigned_value(1); t.end_array(); t.end_object(); t.null_value();
       },
       true, 8},
      {"an empty array", [](JsonTape& t) { t.begin_array(0); t.end_array(); t.text("x"); }, true,
       2},
      {"a value that ends early", [](JsonTape& t) { t.begin_array(1); t.null_value(); }, false, 2},
      {"an end that does not match",
       [](JsonTape& t) { t.begin_array(0); t.end_object(); t.end_array(); }, false, 1},
      {"a key in an array",
       [](JsonTape& t) { t.begin_array(1); t.lasting_key("k"); t.end_array(); }, false, 1},
      {"a key, not a value", [](JsonTape& t) { t.lasting_key("k"); t.null_value(); }, false, 0},
      {"an end, not a value", [](JsonTape& t) { t.end_object(); }, false, 0},
      {"an empty tape", [](JsonTape&) {}, false, 0},
  };
  for (const Case& c : cases) {
    JsonTape tape;
    c.build(tape);
    JsonTapeCursor cursor(tape);
    // The return value says whether one whole value was skipped, and the position shows where the
    // cursor stopped.
    EXPECT_EQ(cursor.skip_value(), c.skipped) << c.label;
    EXPECT_EQ(cursor.position(), c.stops_at) << c.label;
  }
}

// A JSON value replayed as events: numbers keep their kind (a non-negative one is unsigned, as
// the value form writes it), texts move onto the tape, and a binary value travels whole.
TEST(JsonTape, AJsonValueReplaysAsItsEvents) {
  const std::string long_text(100, 'y');
  JsonValue value = JsonValue::object();
  value["b"] = JsonValue::array({std::uint64_t{7}, std::int64_t{-2}, std::int64_t{3}, 1.5, nullptr});
  value["a"] = long_text;
  value["c"] = JsonValue::binary({1});
  value["d"] = JsonValue::object();
  JsonTape tape;
  // The value is moved in, so its texts can move onto the tape.
  append_json_value_events(std::move(value), tape);

  JsonTapeCursor cursor(tape);
  auto next = [&](JsonTapeEvent expected) {
    EXPECT_EQ(cursor.event(), expected) << "at " << cursor.position();
    cursor.advance();
  };
  next(JsonTapeEvent::BeginObject);
  // The object orders its keys a, b, c, d, whatever order they were assigned in.
  EXPECT_EQ(cursor.text(), "a");  // keys in the order the object keeps them
  next(JsonTapeEvent::Key);
  EXPECT_EQ(cursor.take_text(), long_text);
  next(JsonTapeEvent::Text);
  next(JsonTapeEvent::Key);
  // The array of five elements is begun with the count 5.
  EXPECT_EQ(cursor.word(), 5u);
  next(JsonTapeEvent::BeginArray);
  EXPECT_EQ(cursor.word(), 7u);
  next(JsonTapeEvent::Unsigned);
  EXPECT_EQ(cursor.integer(), -2);
  next(JsonTapeEvent::Integer);
  // The signed 3 is non-negative, so it replays as Unsigned.
  EXPECT_EQ(cursor.word(), 3u);
  next(JsonTapeEvent::Unsigned);
  EXPECT_EQ(cursor.floating(), 1.5);
  next(JsonTapeEvent::Float);
  next(JsonTapeEvent::Null);
  next(JsonTapeEvent::EndArray);
  EXPECT_EQ(cursor.text(), "c");
  next(JsonTapeEvent::Key);
  // The binary value travels as one Data event instead of being broken into events.
  EXPECT_TRUE(cursor.data().is_binary());
  next(JsonTapeEvent::Data);
  next(JsonTapeEvent::Key);
  next(JsonTapeEvent::BeginObject);
  next(JsonTapeEvent::EndObject);
  next(JsonTapeEvent::EndObject);
  EXPECT_EQ(cursor.event(), JsonTapeEvent::Finished);
}

// Replayed and taken back, a value is itself, however deep it is.
TEST(JsonTape, TakeValueRebuildsWhatWasReplayed) {
  const char* texts[] = {"null", "true", "0", "-9223372036854775808", "18446744073709551615",
                         "2.5", "\"x\"", "[]", "{}",
                         "{\"a\": [1, {\"b\": null, \"c\": [[], {}]}], \"d\": -0.0}"};
  for (const char* text : texts) {
    JsonValue value = *decode_json_text(text);
    JsonTape tape;
    // A copy is replayed so that value stays available for comparison.
    append_json_value_events(JsonValue(value), tape);
    tape.null_value();  // what follows is left where it is
    JsonTapeCursor cursor(tape);
    JsonValue taken;
    ASSERT_TRUE(cursor.take_value(taken)) << text;
    EXPECT_EQ(taken, value) << text;
    // Checks the kind as well, so that for example unsigned 0 or float -0.0 cannot come back as
    // another kind unnoticed.
    EXPECT_EQ(taken.type(), value.type()) << text;
    // take_value stops just after the value, on the trailing null.
    EXPECT_EQ(cursor.event(), JsonTapeEvent::Null) << text;
  }

  constexpr int kDepth = 100'000;
  JsonTape deep;
  // 100,000 nested one-element arrays, with the innermost left empty, giving 2 * kDepth events.
  for (int level = 0; level < kDepth; ++level) deep.begin_array(1);
  for (int level = 0; level < kDepth; ++level) deep.end_array();
  JsonTapeCursor cursor(deep);
  JsonValue taken;
  ASSERT_TRUE(cursor.take_value(taken));
  EXPECT_EQ(cursor.event(), JsonTapeEvent::Finished);
  JsonTape replayed;
  // Replaying the rebuilt value must give one begin and one end per level again, so skipping it
  // ends at 2 * kDepth.
  append_json_value_events(std::move(taken), replayed);
  JsonTapeCursor again(replayed);
  EXPECT_TRUE(again.skip_value());
  EXPECT_EQ(again.position(), 2u * kDepth);
}

TEST(JsonTape, TakeValueRefusesWhatIsNoWholeValue) {
  using Build = std::function<void(JsonTape&)>;
  // Each tape holds something other than exactly one complete value at the cursor: a key missing
  // its value, a member missing its key, a mismatched or premature end, a bare key, or nothing at
  // all.
  const std::pair<const char*, Build> cases[] = {
      {"a key with no value", [](JsonTape& t) { t.begin_object(); t.lasting_key("k"); t.end_object(); }},
      {"a value with no key", [](JsonTape& t) { t.begin_object(); t.null_value(); t.end_object(); }},
      {"an end that does not match", [](JsonTape& t) { t.begin_array(0); t.end_object(); }},
      {"a value that ends early", [](JsonTape& t) { t.begin_array(1); t.null_value(); }},
      {"a key, not a value", [](JsonTape& t) { t.lasting_key("k"); t.null_value(); }},
      {"an end, not a value", [](JsonTape& t) { t.end_array(); }},
      {"an empty tape", [](JsonTape&) {}},
  };
  for (const auto& [label, build] : cases) {
    JsonTape tape;
    build(tape);
    JsonTapeCursor cursor(tape);
    JsonValue taken;
    // Every case must be refused.
    EXPECT_FALSE(cursor.take_value(taken)) << label;
  }
}

}  // namespace
}  // namespace jelvi

/*
 * Tests SourceId, whose copies share one stored text and compare by that text, and SharedText,
 * which joins pieces into one text and refuses any length its 32-bit size cannot hold.
 */
#include "source/source_id.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace jelvi {
namespace {

// Equal data pointers show the copies share one stored text rather than each holding characters,
// and the copies still read it after the original's scope has ended.
TEST(SourceId, CopiesShareOneTextAndOutliveTheOriginal) {
  std::vector<SourceId> copies;
  {
    SourceId original(std::string("/a/rather/long/path/to/a/module/source.jv"));
    for (int i = 0; i < 3; ++i) copies.push_back(original);
    EXPECT_EQ(copies[0].text().data(), original.text().data());
  }
  for (const SourceId& copy : copies) EXPECT_EQ(copy.text(), "/a/rather/long/path/to/a/module/source.jv");
}

// After `moved` took first's text and second is given a new one, `moved` must still read
// "second.jv": reassigning one holder leaves the others' text untouched.
TEST(SourceId, AssignmentMoveAndSelfAssignmentKeepTheRightText) {
  SourceId first("first.jv");
  SourceId second("second.jv");
  first = second;
  EXPECT_EQ(first, "second.jv");
  SourceId moved = std::move(first);
  EXPECT_EQ(moved, "second.jv");
  EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): a moved-from id is empty
  const SourceId& alias = moved;
  moved = alias;
  EXPECT_EQ(moved, "second.jv");
  second = SourceId("third.jv");
  EXPECT_EQ(second, "third.jv");
  EXPECT_EQ(moved, "second.jv");
}

// A default id and one made from "" compare equal and are both empty, and an id can be appended to
// a string.
TEST(SourceId, ComparesByTextAndEmptyEqualsEmptyText) {
  EXPECT_EQ(SourceId("x.jv"), SourceId(std::string("x.jv")));
  EXPECT_FALSE(SourceId("x.jv") == SourceId("y.jv"));
  EXPECT_EQ(SourceId(), SourceId(""));
  EXPECT_TRUE(SourceId("").empty());
  EXPECT_EQ(SourceId().text(), "");
  EXPECT_EQ("in " + SourceId("x.jv"), "in x.jv");
}

TEST(SharedText, JoinedHoldsThePiecesInOrderAndNothingWhenAllAreEmpty) {
  const SharedText id = SharedText::joined({"node:", "graph:skill:app.Answer", ":", "12"});
  EXPECT_EQ(id, "node:graph:skill:app.Answer:12");
  // Empty pieces add nothing, and a join of only empty pieces, or of none, is empty.
  EXPECT_EQ(SharedText::joined({"", "a", "", "bc"}), "abc");
  EXPECT_TRUE(SharedText::joined({"", std::string_view()}).empty());
  EXPECT_TRUE(SharedText::joined({}).empty());
}

// The length is held in 32 bits: a longer text is refused before anything is allocated or read, so
// views that only claim such lengths show it.
TEST(SharedText, RefusesATextOfFourGibibytesOrMore) {
  // The views point at a single byte while claiming far longer lengths; the tests rely on the
  // length being refused before any byte past the first is read.
  const char byte = 'x';
  const std::string_view too_long(&byte, SharedText::kMaxSize + 1);
  EXPECT_THROW(SharedText{too_long}, std::length_error);
  const std::string_view half(&byte, SharedText::kMaxSize / 2 + 1);
  // Each half is within kMaxSize but the two together exceed it, so the join checks the summed
  // length, not only each piece.
  EXPECT_THROW(SharedText::joined({half, half}), std::length_error);
  EXPECT_THROW(SharedText::joined({std::string_view(&byte, 1), too_long}), std::length_error);
}

}  // namespace
}  // namespace jelvi

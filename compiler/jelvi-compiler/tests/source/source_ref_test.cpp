/*
 * Tests SourceRef, a 32-byte value holding a source identity and six positions, which keeps
 * positions in a narrow form while they fit and switches to a wide form otherwise. The tests cover
 * reading back each position at the edges of 32 bits, copying, moving and assigning between the
 * two forms, replacing the positions while keeping the identity, and equality.
 */
#include "source/source_ref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace jelvi {
namespace {

// The largest 32-bit value, which the SourceRef tests treat as the wide form's mark.
constexpr std::size_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Starts from distinct positions 1 to 6 and overwrites the one slot chosen by `position`, 0 for
// start_byte up to 5 for end_column; span_with(9, 2) gives start_line 9 with the rest unchanged.
SourceSpan span_with(std::size_t value, std::size_t position) {
  SourceSpan span{.source_id = "dir/a.jv",
                  .start_byte = 1,
                  .end_byte = 2,
                  .start_line = 3,
                  .start_column = 4,
                  .end_line = 5,
                  .end_column = 6};
  std::size_t* positions[] = {&span.start_byte, &span.end_byte,  &span.start_line,
                              &span.start_column, &span.end_line, &span.end_column};
  *positions[position] = value;
  return span;
}

// Every position keeps its value at the edges of 32 bits, in every slot: the largest 32-bit value
// is the mark of the wide form, so it must be stored wide like anything beyond it.
TEST(SourceRef, EveryPositionReadsBackAsGivenAroundThirtyTwoBits) {
  for (std::size_t value : {std::size_t{0}, kMax32 - 1, kMax32, kMax32 + 1,
                            std::numeric_limits<std::size_t>::max()}) {
    for (std::size_t position = 0; position < 6; ++position) {
      const SourceSpan given = span_with(value, position);
      const SourceRef span(given);
      EXPECT_EQ(span.span(), given) << value << " at " << position;
      EXPECT_EQ(span.source_id, "dir/a.jv");
    }
  }
}

TEST(SourceRef, HoldsSixPositionsAndAnIdentityInThirtyTwoBytes) {
  // Guards the layout: six positions and an identity must fit in 32 bytes.
  EXPECT_EQ(sizeof(SourceRef), 32u);
}

TEST(SourceRef, WideSpansCopyMoveAndAssignAsValues) {
  // Both spans vary only in start_line, one beyond 32 bits and one small, so assignments below
  // cross between the wide and narrow forms.
  const SourceSpan wide = span_with(kMax32 + 7, 2);
  const SourceSpan narrow = span_with(9, 2);
  SourceRef original(wide);
  SourceRef copy(original);
  EXPECT_EQ(copy, original);
  EXPECT_EQ(copy.start_line(), kMax32 + 7);

  SourceRef moved(std::move(copy));
  EXPECT_EQ(moved.span(), wide);
  // A moved-from ref reads as a default span, empty identity and all positions zero.
  EXPECT_EQ(copy.span(), SourceSpan{});  // NOLINT(bugprone-use-after-move): moved-from is empty

  SourceRef assigned(narrow);
  assigned = original;  // narrow to wide
  EXPECT_EQ(assigned.span(), wide);
  assigned = SourceRef(narrow);  // wide to narrow
  EXPECT_EQ(assigned.span(), narrow);
  const SourceRef& alias = original;
  original = alias;  // self-assignment keeps the box
  EXPECT_EQ(original.span(), wide);

  std::vector<SourceRef> spans(3, original);
  // Growing the capacity relocates the three wide elements, checking that the wide form survives
  // being moved.
  spans.reserve(64);  // moves every element
  for (const SourceRef& span : spans) EXPECT_EQ(span.span(), wide);
}

TEST(SourceRef, SetPositionsSwitchesFormAndKeepsTheIdentity) {
  SourceRef span(span_with(3, 0));
  span.set_positions(span_with(std::numeric_limits<std::size_t>::max(), 5));
  EXPECT_EQ(span.end_column(), std::numeric_limits<std::size_t>::max());
  // Only the positions are taken: the span's "ignored" identity does not replace "dir/a.jv", and
  // positions left unset become zero.
  span.set_positions(SourceSpan{.source_id = "ignored", .start_byte = 8, .end_byte = 9});
  EXPECT_EQ(span.span(), (SourceSpan{.source_id = "dir/a.jv", .start_byte = 8, .end_byte = 9}));
}

TEST(SourceRef, EqualityComparesIdentityAndEveryPosition) {
  // Spans that differ only in a wide value, in wide against narrow in the same slot, or only in
  // identity must compare unequal.
  const SourceRef base(span_with(kMax32 + 1, 3));
  EXPECT_EQ(base, SourceRef(span_with(kMax32 + 1, 3)));
  EXPECT_NE(base, SourceRef(span_with(kMax32 + 2, 3)));
  EXPECT_NE(base, SourceRef(span_with(4, 3)));
  SourceSpan elsewhere = span_with(kMax32 + 1, 3);
  elsewhere.source_id = "dir/b.jv";
  EXPECT_NE(base, SourceRef(elsewhere));
  EXPECT_EQ(SourceRef(span_with(7, 1)), SourceRef(span_with(7, 1)));
  EXPECT_NE(SourceRef(span_with(7, 1)), SourceRef(span_with(7, 4)));
}

}  // namespace
}  // namespace jelvi

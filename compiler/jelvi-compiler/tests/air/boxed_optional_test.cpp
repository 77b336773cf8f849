/*
 * Checks that BoxedOptional behaves as a std::optional with value semantics. Copies and
 * assignments give each object its own value, and moves hand the value over. Equality and absence
 * follow std::optional. AIR records holding such members must copy and compare deeply.
 */
#include "air/boxed_optional.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "air/air_document.h"

namespace jelvi {
namespace {

// Longer than the short-string buffer, so a shared or dangling block would show.
const std::string kLong = "a text long enough to live on the heap of its string";

TEST(BoxedOptional, CopiesOwnTheirValue) {
  BoxedOptional<std::string> original = kLong;
  BoxedOptional<std::string> copy = original;
  BoxedOptional<std::string> assigned;
  assigned = original;
  BoxedOptional<std::string> reused = std::string("old");
  reused = original;  // into the block it already holds
  // Changing the original through -> and through * must leave the three copies as they were.
  original->append("!");
  *original += "?";
  for (const auto* other : {&copy, &assigned, &reused}) {
    ASSERT_TRUE(other->has_value());
    EXPECT_EQ(**other, kLong);
  }
  EXPECT_EQ(*original, kLong + "!?");

  const BoxedOptional<std::string>& alias = original;
  // Self-assignment through a reference must keep the value intact.
  original = alias;
  EXPECT_EQ(original.value(), kLong + "!?");

  BoxedOptional<std::string> absent;
  // Copying an absent box empties the target instead of leaving its old value in place.
  copy = absent;
  EXPECT_FALSE(copy.has_value());
  BoxedOptional<std::string> copied_absent = absent;
  EXPECT_FALSE(copied_absent);
}

TEST(BoxedOptional, MovesHandTheValueOver) {
  BoxedOptional<std::string> source = kLong;
  BoxedOptional<std::string> target = std::move(source);
  EXPECT_EQ(target, kLong);
  BoxedOptional<std::string> assigned = std::string("other");
  assigned = std::move(target);
  EXPECT_EQ(assigned, kLong);
  // Dereferencing an rvalue box yields a value that can be moved from.
  std::string taken = *std::move(assigned);
  EXPECT_EQ(taken, kLong);
}

TEST(BoxedOptional, EqualityFollowsStdOptional) {
  const BoxedOptional<std::string> absent;
  const BoxedOptional<std::string> a = std::string("a");
  const BoxedOptional<std::string> other_a = std::string("a");
  const BoxedOptional<std::string> b = std::string("b");
  const BoxedOptional<std::string> empty_text = std::string();
  EXPECT_TRUE(absent == BoxedOptional<std::string>());
  EXPECT_TRUE(a == other_a);
  EXPECT_FALSE(a == b);
  // An absent box and a present empty string are not equal, in either order.
  EXPECT_FALSE(absent == empty_text);
  EXPECT_FALSE(empty_text == absent);
  EXPECT_TRUE(absent == std::nullopt);
  EXPECT_TRUE(std::nullopt == absent);
  EXPECT_FALSE(empty_text == std::nullopt);
  // Comparisons with a plain value or with a std::optional work from either side, as they do for
  // std::optional.
  EXPECT_TRUE(a == "a");
  EXPECT_TRUE("a" == a);
  EXPECT_FALSE(absent == "");
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == std::optional<std::string>("a"));
  EXPECT_FALSE(a == std::optional<std::string>());
  EXPECT_TRUE(absent == std::optional<std::string>());
  EXPECT_FALSE(absent == std::optional<std::string>(""));
}

TEST(BoxedOptional, AbsenceAndTheWaysToSetIt) {
  BoxedOptional<std::uint64_t> number;
  // value() on an absent box throws std::bad_optional_access, while value_or gives the fallback.
  EXPECT_THROW(number.value(), std::bad_optional_access);
  EXPECT_EQ(number.value_or(7u), 7u);
  number = 0u;  // a present zero is not absence
  EXPECT_TRUE(number.has_value());
  EXPECT_EQ(number.value_or(7u), 0u);
  number = std::nullopt;
  EXPECT_FALSE(number.has_value());
  // emplace returns the value it constructs, here 5.
  EXPECT_EQ(number.emplace(5u), 5u);
  number.reset();
  EXPECT_FALSE(number);

  BoxedOptional<std::string> text = std::optional<std::string>(kLong);
  EXPECT_EQ(text, kLong);
  text = std::optional<std::string>();
  EXPECT_FALSE(text);
  text = std::optional<std::string>("x");
  EXPECT_EQ(text, "x");
  // Assigning empty braces clears the box.
  text = {};
  EXPECT_FALSE(text);
}

TEST(BoxedOptional, RecordsWithBoxedMembersCopyAndCompareDeeply) {
  AirFlowNode node{.id = "node:1", .target_ref = kLong, .max_items = 3u};
  node.approval_policy.emplace().role = "reviewer";
  // The copy must own separate boxed values, so changing the node afterwards leaves the copy's
  // role and target as they were.
  AirFlowNode copy = node;
  EXPECT_EQ(copy, node);
  node.approval_policy->role = "signer";
  *node.target_ref = "changed";
  EXPECT_EQ(copy.approval_policy->role, "reviewer");
  EXPECT_EQ(copy.target_ref, kLong);
  EXPECT_NE(copy, node);
  copy.approval_policy.reset();
  // An absent policy set against a present one also counts as a difference.
  EXPECT_NE(copy, node);
}

}  // namespace
}  // namespace jelvi

/*
 * Checks the path helpers: a prefix matches only by whole components, the root has no parent or
 * last component, a trailing separator is ignored, and undecodable bytes become replacement
 * characters in text.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace jelvi {
namespace {

TEST(Paths, ComponentRules) {
  EXPECT_TRUE(starts_with_components("/a/b/c.jv", "/a/b"));
  EXPECT_TRUE(starts_with_components("/a/b", "/a/b"));
  EXPECT_FALSE(starts_with_components("/a/bc/d.jv", "/a/b"));
  EXPECT_TRUE(starts_with_components("/a/b/", "/a/b"));
  EXPECT_EQ(parent_of("/"), std::nullopt);
  EXPECT_EQ(parent_of("/a"), fs::path("/"));
  EXPECT_EQ(last_component("/"), std::nullopt);
  EXPECT_EQ(last_component("/a/src/"), "src");
#ifndef _WIN32
  EXPECT_EQ(path_text(fs::path("/a/\xff\x62")), "/a/\xEF\xBF\xBD" "b");
#endif
}

}  // namespace
}  // namespace jelvi

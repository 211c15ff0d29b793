#include <gtest/gtest.h>

#include "assets.hpp"

namespace assets_test {

namespace {

TEST(Assets, TableIsSortedAndLookupFindsEveryEntry) {
  using namespace corvane::assets;
  for (std::size_t i = 0; i < embedded_count(); ++i) {
    auto entry = embedded_at(i);
    if (i > 0) {
      EXPECT_LT(embedded_at(i - 1).path, entry.path);
    }
    auto found = embedded_asset(entry.path);
    ASSERT_TRUE(found.has_value()) << entry.path;
    EXPECT_EQ(found->data(), entry.bytes.data());
  }
  EXPECT_FALSE(embedded_asset("no/such/file.txt").has_value());
}

}  // namespace

TEST(Assets, ReadmeIsEmbedded) {
  auto readme = corvane::assets::embedded_asset("README.md");
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->substr(0, 17), "Files in this fol");
}

}  // namespace assets_test

/*
 * Checks that scanning gives each wikilink as a half-open byte span with target and alias, and
 * that retargeting swaps a known target for the id's stem while the shown text stays.
 */
#include <gtest/gtest.h>

#include "notes/wikilink_scan.hpp"

namespace wikilink_scan_test {

namespace {

using namespace corvane;

TEST(WikilinkScan, Spans) {
  auto links = scan_wikilinks("See [[Jan]] and [[Anna|mother]].");
  ASSERT_EQ(links.size(), 2u);
  // The end is one past the closing brackets: the first link covers bytes 4 to 10, so its end is
  // 11.
  EXPECT_EQ(links[0].start, 4u);
  EXPECT_EQ(links[0].end, 11u);
  EXPECT_EQ(links[0].link.target, "Jan");
  EXPECT_EQ(links[1].start, 16u);
  EXPECT_EQ(links[1].end, 31u);
  EXPECT_EQ(links[1].link.alias, "mother");
  auto nested = scan_wikilinks("[[a [[b]]");
  ASSERT_EQ(nested.size(), 1u);
  // The first opening pair starts the link, so a second pair inside it belongs to the target.
  EXPECT_EQ(nested[0].link.target, "a [[b");
  EXPECT_EQ(scan_wikilinks("[[a]]]")[0].end, 5u);
  EXPECT_TRUE(scan_wikilinks("x [[a").empty());
  EXPECT_EQ(scan_wikilinks("[[a]] [[b").size(), 1u);
  EXPECT_EQ(scan_wikilinks("[[]]")[0].link.target, "");
}

// Names are looked up by exact case, and an id gives its stem without the at signs: @I12@ becomes
// I12.
TEST(WikilinkScan, Retarget) {
  const std::unordered_map<std::string, std::string> ids{{"Jan Kowalski", "@I12@"}, {"Q1", "@Q1@"}};
  struct Case {
    const char* in;
    const char* out;
    std::size_t count;
  };
  const Case cases[] = {
      {"Ask [[Jan Kowalski]].", "Ask [[I12|Jan Kowalski]].", 1},
      {"[[Jan Kowalski#Army]]", "[[I12#Army|Jan Kowalski#Army]]", 1},
      {"[[ Jan Kowalski | grandpa ]]", "[[I12|grandpa]]", 1},
      {"[[ Other ]] and [[jan kowalski]]", "[[ Other ]] and [[jan kowalski]]", 0},
      // Links by the id's own stem resolve already and stay as written.
      {"See [[Q1]], [[Q1#Plan]] and ![[Q1|the plan]].", "See [[Q1]], [[Q1#Plan]] and ![[Q1|the plan]].", 0},
  };
  for (const auto& c : cases) {
    auto [text, count] = retarget_wikilinks(c.in, ids);
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(count, c.count);
  }
  EXPECT_EQ(retarget_wikilinks("[[Jan Kowalski]]", {}).first, "[[Jan Kowalski]]");
}

}  // namespace

}  // namespace wikilink_scan_test

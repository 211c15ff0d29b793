/*
 * Checks rules applied to an AppConfig already in memory: marks kept per vault under a text key,
 * effective values worked out from optional settings, and the words that stand for enum choices.
 * The stored fields keep what was put in them, and limits and defaults are applied when a value is
 * read through the effective functions.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/app_config.hpp"

namespace app_config_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(AppConfigMarks, KeysPairsAndFounders) {
  // The trailing slash is part of the key, which is why "/v" and "/v/" are separate entries
  // further down.
  EXPECT_EQ(vault_key("/home/anna/Family/"), "/home/anna/Family/");
  // A byte that is not valid UTF-8 becomes U+FFFD, so the key is valid text.
  EXPECT_EQ(vault_key(fs::path("/home/\xff/x")), "/home/\xEF\xBF\xBD/x");

  AppConfig c;
  c.add_dismissed_pair("/v", "@I10@", "@I9@");
  c.add_dismissed_pair("/v", "@I10@", "@I9@");
  c.add_dismissed_pair("/v", "@I9@", "@I10@");  // the other order is another pair
  // Three calls leave two pairs: the exact repeat is dropped, and the swapped pair is kept in the
  // order given.
  EXPECT_EQ(c.archives.at("/v").dismissed, (Pairs{{"@I10@", "@I9@"}, {"@I9@", "@I10@"}}));
  // Two spellings of one folder are two entries.
  c.vault_people_settings_mut("/v/").founder = "@I1@";
  EXPECT_EQ(c.archives.size(), 2u);
  EXPECT_EQ(vault_people_settings(c.archives, "/v").founder, std::nullopt);
  // Looking up an unknown vault returns empty marks and must not insert an entry, hence the
  // repeated size check below.
  EXPECT_EQ(vault_people_settings(c.archives, "/nowhere"), ArchiveMarks{});
  EXPECT_EQ(c.archives.size(), 2u);

  std::set<std::string> people = {"@I1@", "@I2@"};
  // Captures the set by reference, so the later clear() is seen by the same predicate.
  auto has = [&](std::string_view id) { return people.contains(std::string(id)); };
  EXPECT_EQ(vault_founder_person(c.archives, "/v/", has), std::optional<std::string>("@I1@"));
  c.vault_people_settings_mut("/v/").founder = "@I7@";
  EXPECT_EQ(vault_founder_person(c.archives, "/v/", has), std::nullopt);
  EXPECT_EQ(c.archives.at("/v/").founder, std::optional<std::string>("@I7@"));  // kept as stored
  people.clear();
  c.vault_people_settings_mut("/v/").founder = "@I1@";
  EXPECT_EQ(vault_founder_person(c.archives, "/v/", has), std::nullopt);
}

TEST(AppConfigEffective, ValuesOfAbsentAndOutOfRangeSettings) {
  AppConfig c;
  EXPECT_EQ(effective_map_label_limit(c), 100u);
  EXPECT_EQ(effective_map_cluster_above(c), 1000u);
  EXPECT_EQ(effective_map_recent_labels_life(c), 10u);
  EXPECT_EQ(effective_map_recent_labels(c), std::nullopt);
  // Each value lies outside its range and is pulled to the nearer bound: 5 to 10, 50 to 100, 900
  // to 500. Zero recent labels is no number to clamp but means no limit value, the same as an
  // absent setting.
  c.map_label_limit = 5;
  c.map_cluster_above = 50;
  c.map_recent_labels_life = 900;
  c.map_recent_labels = 0;
  EXPECT_EQ(effective_map_label_limit(c), 10u);
  EXPECT_EQ(effective_map_cluster_above(c), 100u);
  EXPECT_EQ(effective_map_recent_labels_life(c), 500u);
  EXPECT_EQ(effective_map_recent_labels(c), std::nullopt);
  c.map_label_limit = 5000;
  c.map_recent_labels = 900;
  EXPECT_EQ(effective_map_label_limit(c), 2000u);
  EXPECT_EQ(effective_map_recent_labels(c), std::optional<std::uint64_t>(500));

  // A locale is cut to its language part, and an unsupported one falls back to English. A stored
  // language is returned as it is, even the unknown "xx".
  EXPECT_EQ(effective_language(c, "pl_PL.UTF-8"), "pl");
  EXPECT_EQ(effective_language(c, "ja_JP"), "en");
  EXPECT_EQ(effective_language(c, ""), "en");
  c.language = "xx";
  EXPECT_EQ(effective_language(c, "de"), "xx");

  // An absent update_check counts as on, and false wins over any day. Without a recorded day the
  // check is due at once.
  c.update_checked_day = 100;
  EXPECT_TRUE(update_check_due(c, 101));
  EXPECT_FALSE(update_check_due(c, 100));
  c.update_check = false;
  EXPECT_FALSE(update_check_due(c, 101));
  c.update_check.reset();
  c.update_checked_day.reset();
  EXPECT_TRUE(update_check_due(c, utc_day_number_today()));
}

TEST(AppConfigChoices, WordsRoundTrip) {
  EXPECT_EQ(choice_word(TreeMarker::Brick), "brick_wall");
  // The enum type has to be named because a word alone does not tell which set of choices it
  // belongs to.
  EXPECT_EQ(choice_from_word<TreeMarker>("brick_wall"), TreeMarker::Brick);
  EXPECT_EQ(choice_from_word<PresenceMode>("all"), std::nullopt);
  EXPECT_EQ(choice_word(PresenceMode::BothRequired), "BothRequired");
  EXPECT_EQ(choice_word(EndCardMode::AfterTheDrawing), "after_the_drawing");
  EXPECT_EQ(choice_from_word<FiltersTab>("layers"), FiltersTab::Layers);
}

}  // namespace

}  // namespace app_config_test

// Record persons, vocabulary name lists, dismissed pairs and table text decoding.
#include <gtest/gtest.h>

#include <toml++/toml.h>

#include <sstream>

#include "i18n/text_args.hpp"
#include "model/csv_text.hpp"
#include "model/dismissed.hpp"
#include "model/record_persons.hpp"
#include "model/vocab_lists.hpp"

namespace corvane::small_services_test {
namespace {

using Strings = std::vector<std::string>;

TEST(ModelSmallServices, RecordPersonIds) {
  Family f;
  EXPECT_TRUE(record_person_ids(f).empty());
  f.partner2 = "@I2@";
  EXPECT_EQ(record_person_ids(f), Strings{"@I2@"});
  f.partner1 = "@I2@";
  EXPECT_EQ(record_person_ids(f), (Strings{"@I2@", "@I2@"}));
  Person p = Person::create("@I7@");
  p.families_as_spouse = {"F1"};
  EXPECT_EQ(record_person_ids(p), Strings{"@I7@"});
}

TEST(ModelSmallServices, VocabTerms) {
  Strings list;
  EXPECT_TRUE(add_vocab_term(list, "  Military service \t"));
  EXPECT_FALSE(add_vocab_term(list, "Military service"));
  EXPECT_TRUE(add_vocab_term(list, "military service"));
  EXPECT_FALSE(add_vocab_term(list, " \t\n "));
  EXPECT_EQ(list, (Strings{"Military service", "military service"}));

  toml::table doc;
  ASSERT_TRUE(write_name_entry_tables(doc, "event_kind", {"a", "b", "c"}));
  ASSERT_TRUE(write_name_entry_tables(doc, "source_category", {}));
  const toml::array* arr = doc["event_kind"].as_array();
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->size(), 3u);
  EXPECT_EQ((*arr)[1].as_table()->size(), 1u);
  EXPECT_EQ((*arr)[1].as_table()->get_as<std::string>("name")->get(), "b");
  ASSERT_NE(doc["source_category"].as_array(), nullptr);
  EXPECT_TRUE(doc["source_category"].as_array()->empty());

  // A failure leaves the section as it was.
  EXPECT_FALSE(write_name_entry_tables(doc, "event_kind", {"ok", std::string("\xff")}));
  EXPECT_EQ(doc["event_kind"].as_array()->size(), 3u);
}

TEST(ModelSmallServices, DismissedPairs) {
  EXPECT_TRUE(dismissed_duplicate_pairs({}).empty());
  DismissedPairs set = dismissed_duplicate_pairs({{"@I1@", "@I2@"}, {"@I1@", "@I2@"}, {"@I2@", "@I1@"}});
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains({"@I2@", "@I1@"}));
}

TEST(ModelSmallServices, DecodeCsvText) {
  EXPECT_EQ(decode_csv_text(""), std::string());
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBF"), std::string());
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBFname;year\n"), "name;year\n");
  // A file that is not UTF-8 gets the words of a GEDCOM file that does not
  // decode, naming the first bad byte.
  const struct {
    std::string_view bytes, detail;
  } bad[] = {
      {"\xEF\xBBx", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"caf\xE9", "incomplete utf-8 byte sequence from index 3"},
      {"caf\xE9!", "invalid utf-8 sequence of 1 bytes from index 3"},
      {"\xEF\xBB\xBF\xE9!", "invalid utf-8 sequence of 1 bytes from index 0"},
  };
  for (const auto& [bytes, detail] : bad) {
    const std::string expected =
        lookup_text_with_args("status.encoding_unreadable", {{"err", "Invalid UTF-8: " + std::string(detail)}});
    EXPECT_EQ(decode_csv_text(bytes).error().message, expected) << detail;
  }
}

}  // namespace
}  // namespace corvane::small_services_test

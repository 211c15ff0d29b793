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
  // A partner that is not set adds no id, so a new family gives an empty list, and a family with
  // only partner2 gives that one id.
  Family f;
  EXPECT_TRUE(record_person_ids(f).empty());
  f.partner2 = "@I2@";
  EXPECT_EQ(record_person_ids(f), Strings{"@I2@"});
  f.partner1 = "@I2@";
  // The same id in both places is listed twice: the function does not remove duplicates, so a
  // caller that needs a set must build one.
  EXPECT_EQ(record_person_ids(f), (Strings{"@I2@", "@I2@"}));
  Person p = Person::create("@I7@");
  p.families_as_spouse = {"F1"};
  // For a person the result is the person's own id alone; the family id in families_as_spouse does
  // not appear in it.
  EXPECT_EQ(record_person_ids(p), Strings{"@I7@"});
}

TEST(ModelSmallServices, VocabTerms) {
  Strings list;
  // The term is trimmed before it is compared and stored, which is why the bare text on the next
  // line is refused as a duplicate.
  EXPECT_TRUE(add_vocab_term(list, "  Military service \t"));
  EXPECT_FALSE(add_vocab_term(list, "Military service"));
  // The comparison respects case, so the two spellings live side by side in the list.
  EXPECT_TRUE(add_vocab_term(list, "military service"));
  // White space alone trims to nothing and is refused.
  EXPECT_FALSE(add_vocab_term(list, " \t\n "));
  EXPECT_EQ(list, (Strings{"Military service", "military service"}));

  toml::table doc;
  ASSERT_TRUE(write_name_entry_tables(doc, "event_kind", {"a", "b", "c"}));
  // An empty list still writes its section, as an empty array and not as a missing key.
  ASSERT_TRUE(write_name_entry_tables(doc, "source_category", {}));
  const toml::array* arr = doc["event_kind"].as_array();
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->size(), 3u);
  // The entry's table holds the name and no other key.
  EXPECT_EQ((*arr)[1].as_table()->size(), 1u);
  EXPECT_EQ((*arr)[1].as_table()->get_as<std::string>("name")->get(), "b");
  ASSERT_NE(doc["source_category"].as_array(), nullptr);
  EXPECT_TRUE(doc["source_category"].as_array()->empty());

  // A failure leaves the section as it was.
  EXPECT_FALSE(write_name_entry_tables(doc, "event_kind", {"ok", std::string("\xff")}));
  // The valid "ok" comes before the byte that is not UTF-8, yet it is not written either: the
  // three old entries stay.
  EXPECT_EQ(doc["event_kind"].as_array()->size(), 3u);
}

TEST(ModelSmallServices, DismissedPairs) {
  EXPECT_TRUE(dismissed_duplicate_pairs({}).empty());
  // A pair is ordered. The repeated pair collapses into one, while its reverse counts as another,
  // so three inputs leave two.
  DismissedPairs set = dismissed_duplicate_pairs({{"@I1@", "@I2@"}, {"@I1@", "@I2@"}, {"@I2@", "@I1@"}});
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains({"@I2@", "@I1@"}));
}

TEST(ModelSmallServices, DecodeCsvText) {
  EXPECT_EQ(decode_csv_text(""), std::string());
  // A byte order mark is dropped, and a text of nothing else decodes to empty without an error.
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBF"), std::string());
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBFname;year\n"), "name;year\n");
  // A file that is not UTF-8 gets the words of a GEDCOM file that does not
  // decode, naming the line and the character of the first bad byte as an
  // editor counts them.
  const struct {
    std::string_view bytes, detail;
  } bad[] = {
      {"\xEF\xBBx", "Invalid UTF-8 in line 1, column 1"},
      {"caf\xE9", "Invalid UTF-8 in line 1, column 4"},
      {"caf\xE9!", "Invalid UTF-8 in line 1, column 4"},
      {"\xEF\xBB\xBF\xE9!", "Invalid UTF-8 in line 1, column 1"},
      {"name,born\nJos\xC3\xA9,1900\nRen\xE9" "e,1901\n", "Invalid UTF-8 in line 3, column 4"},
      {"name,born\r\nA,1\r\n\xE9,2\r\n", "Invalid UTF-8 in line 3, column 1"},
      {"name,born\rA,1\rB,\x96\r", "Invalid UTF-8 in line 3, column 3"},
  };
  for (const auto& [bytes, detail] : bad) {
    const std::string expected =
        lookup_text_with_args("status.encoding_unreadable", {{"err", std::string(detail)}});
    EXPECT_EQ(decode_csv_text(bytes).error().message, expected) << detail;
  }
}

}  // namespace
}  // namespace corvane::small_services_test

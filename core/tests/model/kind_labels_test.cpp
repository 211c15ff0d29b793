/*
 * Checks the labels shown for event and attribute kinds, the split of a full name, and the choice
 * and order of localized names. The fixture installs a table built from the small English text
 * before each of its tests, so the expected labels do not depend on the shipped wording. The
 * Polish text lacks the birth key, which brings out the fallback to English, and a key found in
 * neither text is shown as the key itself.
 */
#include "model/kind_labels.hpp"

#include <gtest/gtest.h>

#include "i18n/locale.hpp"

namespace corvane::kind_labels_test {
namespace {

constexpr std::string_view kEnglish = R"(
[event]
birth = "Birth"
death = "Death"
other = "Other"
[attr]
ssn = "Social security number"
other = "Other"
)";
constexpr std::string_view kPolish = R"(
[event]
death = "Zgon"
other = "Inne"
)";

// The lambda takes the place of the shipped texts. The views it returns point to string literals,
// which live as long as the program.
LocaleTable table(std::string_view code) {
  return build_locale_table(code, [](std::string_view c) -> std::optional<std::string_view> {
    if (c == "en") return kEnglish;
    if (c == "pl") return kPolish;
    return std::nullopt;
  });
}

struct KindLabelsTest : ::testing::Test {
  void SetUp() override { install_locale_table(table("en")); }
  // Without this, the small table would stay installed for tests that run later in the same
  // process and expect the shipped labels.
  void TearDown() override { set_locale("en"); }
};

TEST(KindLabelKeys, FollowTheKindWordsOfNotes) {
  // Casting the index visits every kind only while the enum values run from 0 without gaps up to
  // the count. A new kind is then covered without a change here, as long as its word and its label
  // key agree.
  for (std::size_t i = 0; i < kEventKindCount; ++i) {
    auto kind = static_cast<EventKind>(i);
    EXPECT_EQ(event_kind_label_key(kind), "event." + std::string(event_kind_word(kind)));
  }
  // Attributes write three kinds under longer words than their label keys.
  for (std::size_t i = 0; i < kAttributeKindCount; ++i) {
    auto kind = static_cast<AttributeKind>(i);
    std::string word(attribute_kind_word(kind));
    if (word == "social_security_number") word = "ssn";
    if (word == "caste_name") word = "caste";
    if (word == "national_id_number") word = "national_id";
    EXPECT_EQ(attribute_kind_label_key(kind), "attr." + word);
  }
  EXPECT_EQ(event_kind_label_key(EventKind::BasMitzvah), "event.bas_mitzvah");
  EXPECT_EQ(attribute_kind_label_key(AttributeKind::CountOfMarriages), "attr.count_of_marriages");
}

TEST_F(KindLabelsTest, OtherKindsShowTheUsersOwnName) {
  Event event;
  event.kind = EventKind::Other;
  event.event_type = "  Pilgrimage  ";
  // The user's text is trimmed and replaces the label for the kind Other only. Blank or absent
  // text falls back to the general label, and a Birth event ignores the text altogether.
  EXPECT_EQ(event_kind_label(event), "Pilgrimage");
  event.event_type = "   ";
  EXPECT_EQ(event_kind_label(event), "Other");
  event.event_type.reset();
  EXPECT_EQ(event_kind_label(event), "Other");

  event.kind = EventKind::Birth;
  event.event_type = "Pilgrimage";
  EXPECT_EQ(event_kind_label(event), "Birth");

  Attribute attribute;
  attribute.kind = AttributeKind::Other;
  attribute.attribute_type = "\u00A0Blacksmith guild ";
  // The no-break space in front is trimmed as well, so trimming is not limited to ASCII spaces.
  EXPECT_EQ(attribute_kind_label(attribute), "Blacksmith guild");
  attribute.kind = AttributeKind::SocialSecurityNumber;
  EXPECT_EQ(attribute_kind_label(attribute), "Social security number");
  attribute.kind = AttributeKind::CasteName;
  EXPECT_EQ(attribute_kind_label(attribute), "attr.caste");  // not in the small table
}

TEST_F(KindLabelsTest, LabelsFollowTheCurrentLanguage) {
  Event death;
  death.kind = EventKind::Death;
  install_locale_table(table("pl"));
  EXPECT_EQ(event_kind_label(death), "Zgon");
  EXPECT_EQ(event_kind_name_label(EventKind::Birth), "Birth");  // English beneath
  install_locale_table(table("en"));
  EXPECT_EQ(event_kind_name_label(EventKind::Other), "Other");
}

TEST(SplitFullName, FirstWordAndTheRest) {
  using Parts = std::pair<std::optional<std::string>, std::optional<std::string>>;
  struct Row {
    std::string_view text;
    Parts parts;
  };
  // The text is trimmed, then split at the first white space, which may also be a no-break or an
  // ideographic space. The rest keeps its inner spacing, as in "Maria  Kowalska". A single word
  // gives no second part, and blank text gives neither.
  const Row rows[] = {
      {"  Jan  ", {"Jan", std::nullopt}},
      {"Jan Kowalski", {"Jan", "Kowalski"}},
      {"Jan\u00A0Kowalski", {"Jan", "Kowalski"}},
      {"Jan Maria  Kowalska ", {"Jan", "Maria  Kowalska"}},
      {"Jan   ", {"Jan", std::nullopt}},
      {"Łucja\u3000Żak", {"Łucja", "Żak"}},
      {"", {std::nullopt, std::nullopt}},
      {" \t ", {std::nullopt, std::nullopt}},
  };
  for (const Row& row : rows) EXPECT_EQ(split_full_name(row.text), row.parts) << row.text;
}

TEST_F(KindLabelsTest, PickLocalizedNameByLanguage) {
  LocalizedName name{"Germany", "Niemcy", "", "Allemagne", "Alemania"};
  // Supplies no texts for any language, so the tables built below differ only in their code, the
  // one thing the choice of a name depends on here.
  auto docs = [](std::string_view) -> std::optional<std::string_view> { return std::nullopt; };
  struct Row {
    std::string_view code;
    std::string_view picked;
  };
  // Codes are matched exactly, with case and region: "PL" and "pl-PL" get the English name, as
  // does "it", for which there is no name.
  const Row rows[] = {{"en", "Germany"}, {"pl", "Niemcy"}, {"de", "Germany"}, {"fr", "Allemagne"},
                      {"es", "Alemania"}, {"it", "Germany"}, {"DE", "Germany"}, {"PL", "Germany"},
                      {"pl-PL", "Germany"}};
  for (const Row& row : rows) {
    // The override is created anew in each pass and ends with it, so one row's language does not
    // reach the next.
    ThreadLocaleOverride language(build_locale_table(row.code, docs));
    EXPECT_EQ(pick_localized_name(name), row.picked) << row.code;
  }
  LocalizedName empty{"", "Puste", "", "", ""};
  ThreadLocaleOverride german(build_locale_table("de", docs));
  EXPECT_EQ(pick_localized_name(empty), "");
}

TEST_F(KindLabelsTest, SortedLocalizedNamesUsePlaceNameKeys) {
  std::vector<LocalizedName> names{
      {"Austria", "Austria", "", "", ""},
      {"albania", "", "", "", ""},
      {" Éire,", "", "", "", ""},
      {"ALBANIA ", "", "", "", ""},
      {"Zambia", "", "", "", ""},
      {"Czechia", "Czechy", "", "", ""},
  };
  // The two spellings of Albania have equal sort keys and keep their input order; plain byte order
  // would put the upper-case one first. " Éire," sorts by its key after the ASCII letters and
  // comes back with its space and comma untouched.
  EXPECT_EQ(sorted_localized_names(names), (std::vector<std::string_view>{
                                               "albania", "ALBANIA ", "Austria", "Czechia",
                                               "Zambia", " Éire,"}));
  install_locale_table(table("pl"));
  // Only the last two names are taken. They sort by the text picked for Polish, so Czechia appears
  // as "Czechy".
  EXPECT_EQ(sorted_localized_names(std::span(names).subspan(4)),
            (std::vector<std::string_view>{"Czechy", "Zambia"}));
  EXPECT_TRUE(sorted_localized_names({}).empty());
}

}  // namespace
}  // namespace corvane::kind_labels_test

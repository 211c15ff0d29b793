// The kit's text helpers: count-up easing, initials, site addresses, day and
// month labels under a custom calendar, life-span labels, person lookups and
// the hits of a person picker (cap, order, blank names, persons being created).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// The middle of the table pins the curve: 750 ms is half the span, and 1 - (1 - 0.5)^3 = 0.875,
// which is a cubic ease-out. Times before the start clamp to 0 and times past 1500 ms clamp to 1,
// so a caller need not check whether the animation is running.
TEST(CountUpProgress, EasesOutOverOneAndAHalfSeconds) {
  const Instant start = Instant{} + 100h;
  struct Case {
    Instant::duration since_start;
    double want;
  };
  const std::vector<Case> cases = {
      {-5s, 0.0}, {-1ns, 0.0}, {0s, 0.0}, {750ms, 0.875}, {1500ms, 1.0}, {1501ms, 1.0}, {10min, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(count_up_progress(start, start + c.since_start), c.want) << c.since_start.count();
  }
  // Strict growth between two neighbouring milliseconds rules out a curve that moves in coarse
  // steps, which the single table point between 0 and 1 would not catch.
  const double early = count_up_progress(start, start + 300ms);
  EXPECT_GT(early, 0.0);
  EXPECT_LT(early, count_up_progress(start, start + 301ms));
}

TEST(InitialsOf, FirstLettersOfTheFirstTwoWordsInUpperCase) {
  struct Case {
    std::string name;
    std::string want;
  };
  // Upper-casing can lengthen a letter: ß becomes SS, so two words can give three characters. The
  // ideographic space U+3000 separates words as a blank does, a leading digit counts as an
  // initial, and words after the second are ignored.
  const std::vector<Case> cases = {
      {"  jan \t  maria\u00A0  kowalska  ", "JM"},
      {"ñandu", "\u00D1"},
      {"ßtraße x", "SSX"},
      {"élise", "\u00C9"},
      {"a\u3000b", "AB"},
      {"1st born", "1B"},
      {"", ""},
      {" \t\n ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(initials_of(c.name), c.want) << "'" << c.name << "'";
}

TEST(SitePageUrl, LanguagePrefixOnlyForPolish) {
  struct Case {
    std::string base, language, path;
    std::optional<std::string> want;
  };
  const std::string base = "https://example.org";
  // The language must equal "pl" exactly, so "plx" and "PL" get no prefix. The path is appended as
  // it stands: an empty one leaves no trailing slash. An empty base gives no address at all.
  const std::vector<Case> cases = {
      {base, "pl", "/contact/", "https://example.org/pl/contact/"},
      {base, "en", "/contact/", "https://example.org/contact/"},
      {base, "plx", "/contact/", "https://example.org/contact/"},
      {base, "PL", "/", "https://example.org/"},
      {base, "pl", "", "https://example.org/pl"},
      {base, "de", "", "https://example.org"},
      {"", "pl", "/contact/", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(site_page_url(c.base, c.language, c.path), c.want) << c.language << " " << c.path;
  }
  // This product has no site yet: no address, whatever the page.
  EXPECT_EQ(site_page_url("/contact/"), std::nullopt);
}

// Installs a calendar for the test and removes it afterwards.
struct ScopedCalendar {
  explicit ScopedCalendar(std::optional<CustomCalendar> c) { set_custom_calendar(std::move(c)); }
  // The calendar is shared state that outlives a test, so the reset has to happen even when a test
  // returns early. It clears the calendar instead of restoring an earlier one, so nesting two of
  // these would leave the outer scope without its calendar.
  ~ScopedCalendar() { set_custom_calendar(std::nullopt); }
};

TEST(DayMonthLabel, CustomMonthNamesElseTheLanguagesMonths) {
  set_locale("en");
  EXPECT_EQ(day_month_label(3, 5), "3 May");
  EXPECT_EQ(day_month_label(31, 12), "31 December");

  CustomCalendar ten;
  for (int m = 1; m <= 10; ++m) ten.month.push_back({fmt::format("Moon{}", m), 36});
  // Installed only now, since the expectations above need the language's own months. Month 10 is
  // the last with a custom name; 11 lies past the end of the vector.
  ScopedCalendar calendar(ten);
  EXPECT_EQ(day_month_label(1, 1), "1 Moon1");
  EXPECT_EQ(day_month_label(7, 10), "7 Moon10");
  // Months the calendar lacks fall back to the language's month names.
  EXPECT_EQ(day_month_label(2, 11), "2 November");
}

TEST(DayMonthLabel, FollowsTheLanguage) {
  set_locale("de");
  EXPECT_EQ(day_month_label(3, 1), "3. Januar");
  set_locale("en");
}

TEST(LifeSpanSuffix, SeparatorAndSpanOrNothing) {
  set_locale("en");
  struct Case {
    std::string birth, death, want;
  };
  // Dates are trimmed before they are tested for emptiness, so blanks alone count as no date. What
  // remains is shown whole, not cut down to a year. The separator is part of the result, so it can
  // be appended straight to a name and adds nothing for an undated person.
  const std::vector<Case> cases = {
      {"", "", ""},
      {"  ", "\t", ""},
      {"1850", "", " \u00B7 b. 1850"},
      {"", "1901", " \u00B7 d. 1901"},
      {"1850", "1901", " \u00B7 1850\u20131901"},
      {" 12 MAY 1850 ", "", " \u00B7 b. 12 MAY 1850"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(life_span_suffix(c.birth, c.death), c.want) << "'" << c.birth << "' '" << c.death << "'";
  }
  PersonListRow row;
  row.display_name = "Anna Nowak";
  EXPECT_EQ(name_with_life_span(row), "Anna Nowak");
  row.birth_date = "1850";
  row.death_date = "1901";
  EXPECT_EQ(name_with_life_span(row), "Anna Nowak \u00B7 1850\u20131901");
}

TEST(NamedPersonById, NoneForUnknownIdsAndBlankNames) {
  std::unordered_map<std::string, Person> persons;
  Person anna = Person::create("@I1@");
  anna.name.given = "Anna";
  anna.name.surname = "Nowak";
  persons.emplace(anna.id, anna);
  Person blank = Person::create("@I2@");
  blank.name.given = "  ";
  blank.name.surname = "";
  persons.emplace(blank.id, blank);
  persons.emplace("@I3@", Person::create("@I3@"));

  const auto found = named_person_by_id(persons, "@I1@");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, "@I1@");
  EXPECT_NE(found->second.find("Anna"), std::string::npos);
  EXPECT_NE(found->second.find("Nowak"), std::string::npos);
  EXPECT_EQ(named_person_by_id(persons, "@I2@"), std::nullopt);
  EXPECT_EQ(named_person_by_id(persons, "@I3@"), std::nullopt);
  EXPECT_EQ(named_person_by_id(persons, "I1"), std::nullopt);
  EXPECT_EQ(named_person_by_id(persons, ""), std::nullopt);
}

// The search text is kept apart from the display name so that a test can tell which one is
// matched: "Person 8" is found by "nowak" through its search text alone.
PersonListRow person_row(std::string id, std::string name, std::string search) {
  PersonListRow row;
  row.id = std::move(id);
  row.display_name = std::move(name);
  row.search_text = std::move(search);
  return row;
}

std::vector<std::string> hit_ids(const PersonSearchHits& hits) {
  std::vector<std::string> out;
  for (const PersonHit& h : hits.hits) out.push_back(h.id);
  return out;
}

TEST(PersonSearchHits, FirstFiftyQualifyingRowsInRowOrder) {
  set_locale("en");
  std::vector<PersonListRow> rows;
  for (int i = 0; i < 80; ++i) {
    // Every 8th row matches "nowak" only; the rest match "kowal".
    const bool nowak = i % 8 == 0;
    rows.push_back(person_row(fmt::format("@I{}@", i), fmt::format("Person {}", i), nowak ? "nowak" : "kowalski"));
  }
  rows[2].display_name = " \t ";
  rows[3].birth_date = "1850";
  std::map<std::string, EditState> edits;
  EditState created;
  // An engaged patch, even an empty one, marks a person as still being created and keeps the row
  // out of the hits. I5 has a state without a patch and stays in.
  created.graph_patch = GraphPatch{};
  edits.emplace("@I4@", std::move(created));
  edits.emplace("@I5@", EditState{});  // unsaved edits of an existing person

  // A blank query matches every qualifying row. Rows 2 and 4 drop out before the cap is applied,
  // so the fifty hits run up to @I51@ instead of @I49@.
  const PersonSearchHits blank = person_search_hits(edits, "  ", rows);
  EXPECT_EQ(blank.query, "  ");
  ASSERT_EQ(blank.hits.size(), 50u);
  std::vector<std::string> want;
  for (int i = 0; i < 80 && want.size() < 50; ++i) {
    if (i != 2 && i != 4) want.push_back(fmt::format("@I{}@", i));
  }
  EXPECT_EQ(hit_ids(blank), want);
  EXPECT_EQ(blank.hits[2], (PersonHit{"@I3@", "Person 3 \u00B7 b. 1850"}));
  EXPECT_EQ(blank.hits[3].id, "@I5@");

  // 70 rows match: 50 hits in row order, no ranking.
  const PersonSearchHits kowal = person_search_hits(edits, " KOWAL ", rows);
  // Matching ignores outer blanks and case, while the returned query keeps both. Without rows 2
  // and 4 there are 68 candidates, so the cap still applies.
  EXPECT_EQ(kowal.query, " KOWAL ");
  ASSERT_EQ(kowal.hits.size(), 50u);
  EXPECT_EQ(kowal.hits.front().id, "@I1@");
  EXPECT_EQ(kowal.hits[1].id, "@I3@");  // I2 has a blank name, I4 is being created
  EXPECT_EQ(kowal.hits[2].id, "@I5@");

  const PersonSearchHits nowak = person_search_hits({}, "nowak", rows);
  EXPECT_EQ(hit_ids(nowak), (std::vector<std::string>{"@I0@", "@I8@", "@I16@", "@I24@", "@I32@", "@I40@", "@I48@",
                                                      "@I56@", "@I64@", "@I72@"}));
  EXPECT_TRUE(person_search_hits(edits, "zzz", rows).hits.empty());
  EXPECT_TRUE(person_search_hits(edits, "", {}).hits.empty());
}

}  // namespace
}  // namespace corvane::ui

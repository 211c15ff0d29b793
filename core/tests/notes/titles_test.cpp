#include <gtest/gtest.h>

#include <deque>
#include <random>

#include <fmt/format.h>

#include "model/names.hpp"
#include "notes/title.hpp"
#include "notes/titles.hpp"

namespace corvane::titles_test {
namespace {

Person born(std::string id, std::string given, std::optional<std::string> year) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  if (year) {
    Event e;
    e.kind = EventKind::Birth;
    e.date = year;
    p.birth = e;
  }
  return p;
}

FamilyTree tree_of(std::vector<Person> persons) {
  FamilyTree t;
  for (auto& p : persons) t.persons.emplace(p.id, std::move(p));
  return t;
}

TEST(ModelTitles, WorkedExample) {
  FamilyTree t = tree_of({born("@I1@", "B", "1850"), born("@I2@", "B", "1850"), born("@I3@", "B", "1851")});
  TitleMap titles = assign_person_note_titles(t.persons);
  EXPECT_EQ(titles, (TitleMap{{"@I1@", "B (1850)"}, {"@I2@", "B (1850) 2"}, {"@I3@", "B (1851)"}}));
}

TEST(ModelTitles, TextualIdOrderAndCase) {
  FamilyTree t = tree_of({born("@I9@", "Jan", {}), born("@I10@", "Jan", {}), born("@I1@", "Jan", {}),
                          born("@I5@", "jan", {})});
  TitleMap titles = assign_person_note_titles(t.persons);
  EXPECT_EQ(titles.at("@I10@"), "Jan");
  EXPECT_EQ(titles.at("@I1@"), "Jan 2");
  EXPECT_EQ(titles.at("@I9@"), "Jan 3");
  EXPECT_EQ(titles.at("@I5@"), "jan");
  EXPECT_TRUE(assign_person_note_titles(FamilyTree{}.persons).empty());
}

TEST(ModelTitles, LookupPrefersRecordedTitles) {
  FamilyTree t = tree_of({born("@I1@", "Jan", {}), born("@I2@", "Anna", {})});
  auto fresh = person_title_lookup(t);
  EXPECT_EQ(fresh, (std::unordered_map<std::string, std::string>{{"Jan", "@I1@"}, {"Anna", "@I2@"}}));
  t.note_titles = {{"@I2@", "Jan"}};
  auto lookup = person_title_lookup(t);
  EXPECT_EQ(lookup.at("Jan"), "@I2@");
  EXPECT_EQ(lookup.at("Anna"), "@I2@");
}

TEST(ModelTitles, SourceStems) {
  FamilyTree t;
  for (const char* id : {"@S1@", "@S2@", "S1"}) {
    Source s;
    s.id = id;
    s.title = "Parish book";
    t.sources.emplace(id, s);
  }
  t.source_stems = {{"S1", "S1"}, {"@S9@", "Gone"}};
  TitleMap stems = assign_source_note_stems(t);
  // The stored stem is kept; the new source deriving the same stem is numbered.
  EXPECT_EQ(stems, (TitleMap{{"S1", "S1"}, {"@S1@", "S1 (2)"}, {"@S2@", "S2"}}));
  EXPECT_TRUE(assign_source_note_stems(FamilyTree{}).empty());
}

PackedTitleCandidates packed(const std::vector<std::string>& candidates) {
  PackedTitleCandidates out;
  for (const std::string& c : candidates) {
    out.texts += c;
    out.ends[out.count] = static_cast<std::uint32_t>(out.texts.size());
    out.hashes[out.count] = std::hash<std::string_view>{}(c);
    ++out.count;
  }
  return out;
}

// The load's pass, which counts its texts in pieces on the pool, against the
// one-table pass, on entries whose candidates meet in every way: shared
// bases, candidates that a numbered fallback makes too (before and after
// the entry naming them), entries without candidates ("Unknown"), and
// enough texts that every piece holds many.
TEST(TitlePass, CandidatesCountedInPiecesGiveTheOneTablePassTitles) {
  std::mt19937 random(70);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const std::vector<std::vector<std::string>> fixed[] = {
      {},
      {{"Anna Nowak"}, {"Anna Nowak"}, {"Anna Nowak 2", "Anna N."}, {"Anna Nowak"}},
      {{}, {}, {"Unknown"}, {"Unknown 2"}, {}},
      {{"X", "X"}, {"X 2"}, {"X", "X 2"}, {"X 3"}, {"X"}},
  };
  std::vector<std::vector<std::vector<std::string>>> cases(std::begin(fixed), std::end(fixed));
  for (int round = 0; round < 12; ++round) {
    std::vector<std::vector<std::string>>& entries = cases.emplace_back();
    const std::uint32_t names = 1 + below(round < 6 ? 40 : 3000);
    const std::uint32_t count = round < 6 ? 1 + below(400) : 20000 + below(20000);
    for (std::uint32_t e = 0; e < count; ++e) {
      std::vector<std::string>& c = entries.emplace_back();
      const std::string base = below(50) == 0 ? "Unknown" : fmt::format("Name{}", below(names));
      c.push_back(base);
      if (below(2)) c.push_back(fmt::format("{} ({})", base, 1800 + below(60)));
      if (below(3) == 0) c.push_back(fmt::format("{} ({}\u2013{})", base, 1800 + below(60), 1850 + below(60)));
      if (below(6) == 0) c.push_back(fmt::format("{} {}", base, 2 + below(6)));
      if (below(25) == 0) c.clear();
      if (below(40) == 0) c = {base, base};
    }
  }
  for (std::size_t n = 0; n < cases.size(); ++n) {
    std::vector<TitleEntry> plain;
    std::vector<PackedTitleCandidates> pieces;
    for (std::size_t e = 0; e < cases[n].size(); ++e) {
      plain.push_back({fmt::format("@I{:06}@", e), cases[n][e]});
      pieces.push_back(packed(cases[n][e]));
    }
    std::deque<std::string> made_plain, made_pieces;
    const std::vector<std::string_view> expected = note_titles_of_entries(plain, made_plain);
    const std::vector<std::string_view> titles = note_titles_of_candidates(pieces, made_pieces);
    ASSERT_EQ(titles.size(), expected.size()) << "case " << n;
    std::size_t differ = 0;
    for (std::size_t e = 0; e < expected.size(); ++e) differ += titles[e] != expected[e] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "case " << n << " of " << expected.size() << " entries";
  }
}

// The packed candidates are the listed ones, each with its hash.
TEST(TitlePass, PackedCandidatesAreTheListedOnes) {
  struct Case {
    const char* given;
    const char* surname;
    const char* born;
    const char* died;
    const char* place;
  };
  const Case cases[] = {
      {"Anna", "Nowak", nullptr, nullptr, nullptr},     {"Anna", "Nowak", "1850", nullptr, nullptr},
      {"Anna", "Nowak", "1850", "1901", nullptr},       {"Anna", "Nowak", "1850", "1901", "Kraków: St. Mary"},
      {"Anna", "Nowak", nullptr, "1901", "Kraków"},     {"", "", nullptr, nullptr, nullptr},
      {"  ", "a/b", "ABT 1850", "BEF 1900", "  "},      {"Jan", "", "1850-03-02", "unknown", "Poznań"},
  };
  for (const Case& c : cases) {
    Person p = Person::create("@I1@");
    p.name.given = c.given;
    p.name.surname = c.surname;
    if (c.born || c.place) {
      Event e;
      e.kind = EventKind::Birth;
      if (c.born) e.date = c.born;
      if (c.place) e.place = PlaceRef{std::nullopt, c.place};
      p.birth = e;
    }
    if (c.died) {
      Event e;
      e.kind = EventKind::Death;
      e.date = c.died;
      p.death = e;
    }
    const std::vector<std::string> listed = person_note_title_candidates(p);
    const PackedTitleCandidates packs = packed_title_candidates(p);
    ASSERT_EQ(packs.size(), listed.size()) << c.given << c.surname;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(packs[i], listed[i]);
      EXPECT_EQ(packs.hashes[i], std::hash<std::string_view>{}(listed[i]));
    }
  }
}

}  // namespace
}  // namespace corvane::titles_test

#include <algorithm>
#include <functional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <deque>
#include <string_view>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <gtest/gtest.h>

#include "notes/title.hpp"

namespace title_test {

namespace {

using namespace corvane;

NoteTitles run(std::vector<TitleEntry> entries, const std::unordered_set<std::string>* only = nullptr) {
  sort_title_entries(entries);
  return assign_note_titles(entries, only);
}

TEST(TitlePass, UniquePicksAndFallbacks) {
  EXPECT_EQ(run({{"@I2@", {"Anna Nowak"}}, {"@I1@", {"Anna Nowak"}}, {"@I3@", {"Anna Nowak"}}}),
            (NoteTitles{{"@I1@", "Anna Nowak"}, {"@I2@", "Anna Nowak 2"}, {"@I3@", "Anna Nowak 3"}}));
  EXPECT_EQ(run({{"@I1@", {"Jan Kos", "Jan Kos (1900)"}}, {"@I0@", {"Jan Kos"}}}),
            (NoteTitles{{"@I1@", "Jan Kos (1900)"}, {"@I0@", "Jan Kos"}}));
  EXPECT_EQ(run({{"@I1@", {"Jan Kos", "Jan Kos (1900)"}}, {"@I2@", {"Jan Kos", "Jan Kos (1900)"}}}),
            (NoteTitles{{"@I1@", "Jan Kos (1900)"}, {"@I2@", "Jan Kos (1900) 2"}}));
  EXPECT_EQ(run({{"@I1@", {}}, {"@I2@", {}}}), (NoteTitles{{"@I1@", "Unknown"}, {"@I2@", "Unknown 2"}}));
  // Byte order: @I10@ comes before @I2@.
  EXPECT_EQ(run({{"@I2@", {"A"}}, {"@I10@", {"A"}}}), (NoteTitles{{"@I10@", "A"}, {"@I2@", "A 2"}}));
  // A repeat inside one list is never a unique pick.
  EXPECT_EQ(run({{"@I1@", {"X", "X"}}}).at("@I1@"), "X");
  // A unique candidate already given out by a fallback is skipped.
  EXPECT_EQ(run({{"@I1@", {"Anna Nowak"}}, {"@I2@", {"Anna Nowak"}}, {"@I3@", {"Anna Nowak 2", "Anna N."}}}).at("@I3@"),
            "Anna N.");
  std::unordered_set<std::string> only{"@I2@"};
  EXPECT_EQ(run({{"@I1@", {"A"}}, {"@I2@", {"A"}}}, &only), (NoteTitles{{"@I2@", "A 2"}}));
}

// The title pass as plainly as it can be written: counted copies, hash
// sets. The pass over views must give the same titles.
std::vector<std::string> reference_titles(const std::vector<TitleEntry>& entries) {
  std::unordered_map<std::string, std::size_t> counts;
  for (const auto& e : entries)
    for (const auto& c : e.candidates) ++counts[c];
  std::unordered_set<std::string> used;
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    std::string title;
    auto pick = std::find_if(entry.candidates.begin(), entry.candidates.end(),
                             [&](const std::string& c) { return counts[c] == 1 && !used.contains(c); });
    if (pick != entry.candidates.end()) {
      title = *pick;
    } else {
      const std::string base = entry.candidates.empty() ? std::string("Unknown") : entry.candidates.back();
      title = base;
      for (std::uint64_t n = 2; used.contains(title); ++n) title = fmt::format("{} {}", base, n);
    }
    used.insert(title);
    out.push_back(std::move(title));
  }
  return out;
}

void expect_views_give_the_same_titles(std::vector<TitleEntry> entries) {
  sort_title_entries(entries);
  const std::vector<std::string> copies = reference_titles(entries);
  std::deque<std::string> made;
  const std::vector<std::string_view> views = note_titles_of_entries(entries, made);
  ASSERT_EQ(views.size(), copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(views[i], copies[i]) << "entry " << entries[i].id;
}

TEST(TitlePass, TitlesAsViewsMatchTheCountedPass) {
  expect_views_give_the_same_titles({});
  expect_views_give_the_same_titles({{"@I2@", {"Anna Nowak"}}, {"@I1@", {"Anna Nowak"}}, {"@I3@", {"Anna Nowak"}}});
  expect_views_give_the_same_titles({{"@I1@", {"Jan Kos", "Jan Kos (1900)"}}, {"@I2@", {"Jan Kos", "Jan Kos (1900)"}}});
  expect_views_give_the_same_titles({{"@I1@", {}}, {"@I2@", {}}, {"@I3@", {"Unknown"}}, {"@I4@", {"Unknown 2"}}});
  expect_views_give_the_same_titles({{"@I1@", {"X", "X"}}, {"@I2@", {"X 2"}}, {"@I3@", {"X", "X 2"}}});
  expect_views_give_the_same_titles(
      {{"@I1@", {"Anna Nowak"}}, {"@I2@", {"Anna Nowak"}}, {"@I3@", {"Anna Nowak 2", "Anna N."}}});
  // Many entries from few names, with candidates that look like fallbacks:
  // the table grows past its first size and every path is taken.
  std::vector<TitleEntry> many;
  std::uint32_t state = 12345;
  auto next = [&](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < 5000; ++i) {
    TitleEntry e{fmt::format("@I{}@", i), {}};
    const std::string base = fmt::format("Name{}", next(300));
    e.candidates.push_back(base);
    if (next(2)) e.candidates.push_back(fmt::format("{} ({})", base, 1800 + next(40)));
    if (next(4) == 0) e.candidates.push_back(fmt::format("{} {}", base, 2 + next(5)));
    if (next(10) == 0) e.candidates.clear();
    many.push_back(std::move(e));
  }
  expect_views_give_the_same_titles(std::move(many));
  // Namesakes numbered by the pass beside candidates that are a base with a
  // number (one or two numbers, a leading zero, before or after the
  // namesakes, the untitled's base among them) and bases no candidate numbers.
  const std::vector<std::vector<TitleEntry>> numbered_cases = {
      {{"@I1@", {"A"}}, {"@I2@", {"A"}}, {"@I3@", {"A"}}, {"@I4@", {"A 3"}}, {"@I5@", {"A"}}},
      {{"@I1@", {"A 3"}}, {"@I2@", {"A"}}, {"@I3@", {"A"}}, {"@I4@", {"A"}}, {"@I5@", {"A"}}},
      {{"@I1@", {"A"}}, {"@I2@", {"A"}}, {"@I3@", {"A 2"}}, {"@I4@", {"A 2"}}, {"@I5@", {"A 2 2"}}},
      {{"@I1@", {"A 2"}}, {"@I2@", {"A 2"}}, {"@I3@", {"A 2"}}, {"@I4@", {"B"}}, {"@I5@", {"B"}}},
      {{"@I1@", {"A"}}, {"@I2@", {"A"}}, {"@I3@", {"A 02"}}, {"@I4@", {"A"}}},
      {{"@I1@", {}}, {"@I2@", {}}, {"@I3@", {"Unknown 3"}}, {"@I4@", {}}, {"@I5@", {"Unknown"}}},
      {{"@I1@", {"Unknown"}}, {"@I2@", {}}, {"@I3@", {"Unknown"}}, {"@I4@", {}}},
      {{"@I1@", {"B", "A"}}, {"@I2@", {"C", "A"}}, {"@I3@", {"A"}}, {"@I4@", {"A"}}, {"@I5@", {"B 2", "A 2"}}},
      {{"@I1@", {"X"}}, {"@I2@", {"X"}}, {"@I3@", {"X 2x"}}, {"@I4@", {"X"}}, {"@I5@", {" 2"}}, {"@I6@", {"2"}}},
  };
  for (const std::vector<TitleEntry>& entries : numbered_cases) expect_views_give_the_same_titles(entries);
  // The same mixed at random: long runs of namesakes, some of whose bases
  // are numbered by other persons' candidates.
  std::vector<TitleEntry> namesakes;
  for (int i = 0; i < 4000; ++i) {
    TitleEntry e{fmt::format("@I{}@", i), {}};
    const std::uint32_t name = next(12);
    if (name == 0) {
      // untitled
    } else if (next(40) == 0) {
      e.candidates.push_back(fmt::format("{} {}", name < 6 ? fmt::format("N{}", name) : std::string("Unknown"),
                                         1 + next(120)));
    } else {
      e.candidates.push_back(fmt::format("N{}", name));
    }
    namesakes.push_back(std::move(e));
  }
  expect_views_give_the_same_titles(std::move(namesakes));
  // Fallback titles past the first size of the table.
  std::vector<TitleEntry> unknown;
  for (int i = 0; i < 1000; ++i) unknown.push_back({fmt::format("@I{}@", i), {}});
  expect_views_give_the_same_titles(std::move(unknown));
}

// The pooled form against the plain one: an entry per person in list
// order, then the stable sort by id (two records of one id keep their order).
TEST(TitlePass, EntriesInIdOrderEqualThoseSortedOneByOne) {
  std::deque<Person> persons;
  for (int i = 0; i < 3000; ++i) {
    Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", (i * 7919) % 2000)));
    p.name.given = i % 3 ? "Anna" : "Jan";
    p.name.surname = fmt::format("Nowak{}", i % 11);
  }
  std::vector<const Person*> list;
  for (const Person& p : persons) list.push_back(&p);
  std::vector<TitleEntry> plain;
  for (const Person* p : list) plain.push_back(title_entry_of(*p));
  sort_title_entries(plain);
  EXPECT_EQ(title_entries_in_id_order(list), plain);
  EXPECT_TRUE(title_entries_in_id_order({}).empty());
}

// Packed candidates of persons in runs, each like the one before or for
// one thing its candidates read (a name part, the birth's date or place,
// the death's date, the birth or death itself) or for one they do not
// read (the nickname), against each person's own entry: texts, hashes and
// titles. Ranges of every size are filled on the pool, so runs start and
// end at their edges too.
TEST(TitlePass, PackedCandidatesOfPersonsLikeTheOneBeforeAreTheirOwn) {
  std::mt19937 random(4954);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto event = [](EventKind kind, std::optional<std::string> date, std::optional<std::string> place) {
    Event e;
    e.kind = kind;
    e.date = std::move(date);
    if (place) e.place = PlaceRef{std::nullopt, *place};
    return e;
  };
  // Of every size a comparison takes apart, pairs that differ in one byte
  // only (first, middle or last).
  const std::string texts[] = {"Living", "Jan", "Kos", "Jan Kos", "Kos 2", "Kraków", "",
                               "Jan Kosa", "Jan Kosy", "Kraków Stare", "Krakow Stare", "Kraków Stary",
                               "Anna Maria Nowakowska", "Anna Maria Nowakowski", "Xnna Maria Nowakowska"};
  auto text = [&] { return texts[below(std::size(texts))]; };
  using Change = std::function<void(Person&)>;
  const Change changes[] = {
      [&](Person& p) { p.name.full = text(); },
      [&](Person& p) { p.name.given = text(); },
      [&](Person& p) { p.name.surname = text(); },
      [&](Person& p) { p.name.maiden = text(); },
      [&](Person& p) { p.name.nickname = text(); },
      [&](Person& p) { p.birth = event(EventKind::Birth, fmt::format("{}", 1900 + below(3)), std::nullopt); },
      [&](Person& p) {
        p.birth = event(EventKind::Birth, p.birth ? p.birth->date : std::optional<std::string>("1900"), text());
      },
      [&](Person& p) {
        if (!p.birth) p.birth = event(EventKind::Birth, "1901", std::nullopt);
        p.death = event(EventKind::Death, fmt::format("{}", 1950 + below(3)), std::nullopt);
      },
      [&](Person& p) { p.birth.reset(); },
      [&](Person& p) { p.death.reset(); },
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::deque<Person> persons;
    const std::size_t count = 1 + below(round < 5 ? 30 : 2000);
    for (std::size_t i = 0; i < count; ++i) {
      Person p = Person::create(fmt::format("@I{}@", i));
      if (i > 0 && below(4) != 0) {
        // Like the one before, perhaps for one thing.
        const Person& before = persons.back();
        p.name = before.name;
        if (before.birth) p.birth = *before.birth;
        if (before.death) p.death = *before.death;
        if (below(2)) changes[below(std::size(changes))](p);
      } else {
        p.name.given = text();
        if (below(2)) p.name.surname = text();
        if (below(2)) changes[5 + below(3)](p);
      }
      persons.push_back(std::move(p));
    }
    std::vector<TitleEntry> entries;
    for (const Person& p : persons) entries.push_back(title_entry_of(p));
    PackedTitleCandidates packed(persons.size());
    using Range = oneapi::tbb::blocked_range<std::size_t>;
    oneapi::tbb::parallel_for(Range(0, persons.size(), 1 + below(100)), [&](const Range& range) {
      PackedTitleCandidates::RangeFill fill(packed, range.begin());
      for (std::size_t i = range.begin(); i != range.end(); ++i) fill.add(i, persons[i]);
    }, oneapi::tbb::simple_partitioner());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& candidates = entries[i].candidates;
      differ += packed.count(i) != candidates.size() ? 1 : 0;
      for (std::size_t k = 0; k < std::min(packed.count(i), candidates.size()); ++k)
        differ += packed.text(i, k) != candidates[k] || packed.hash(i, k) != std::hash<std::string_view>{}(candidates[k])
                      ? 1
                      : 0;
    }
    EXPECT_EQ(differ, 0u) << "of " << count;
    std::deque<std::string> made, made_packed;
    const auto titles = note_titles_of_entries(entries, made);
    const auto packed_titles = note_titles_of_packed(packed, made_packed);
    EXPECT_TRUE(std::equal(titles.begin(), titles.end(), packed_titles.begin(), packed_titles.end()));
    // And as the plain pass gives them ("Kos 2" numbers "Kos" and "Jan Kos 2" numbers "Jan Kos").
    const std::vector<std::string> plain = reference_titles(entries);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), packed_titles.begin(), packed_titles.end()));
  }
}

// Long runs of persons named alike, packed (each run shares its texts):
// their numbered titles are counted up from the one before, across a
// digit more (9, 99, 999), across the blocks the titles are written in,
// after another base's numbers, and where a candidate numbers the base.
TEST(TitlePass, PackedRunsOfNamesakesAreNumberedAsThePlainPass) {
  using Runs = std::vector<std::pair<std::string, std::size_t>>;  // name, persons
  const std::vector<Runs> cases = {
      {{"Living", 1200}},
      {{"Living", 9}, {"Jan Kos", 3}, {"Living", 95}, {"Jan Kos", 1}, {"Living", 1000}},
      {{"Living", 40}, {"Living 12", 1}, {"Living", 200}},
      {{"Living 3", 2}, {"Living", 120}, {"Living 2", 1}, {"Living", 5}},
      {{"A", 1}, {"B", 1}, {"A", 2}, {"B", 2}, {"A", 700}},
      {{"Ewa Long Name Of Many Bytes", 600}, {"X", 99}, {"X", 2}},
  };
  for (const Runs& runs : cases) {
    std::deque<Person> persons;
    for (const auto& [name, count] : runs)
      for (std::size_t k = 0; k < count; ++k) {
        Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", persons.size())));
        p.name.given = name;
      }
    SCOPED_TRACE(persons.size());
    std::vector<TitleEntry> entries;
    for (const Person& p : persons) entries.push_back(title_entry_of(p));
    PackedTitleCandidates packed(persons.size());
    {
      PackedTitleCandidates::RangeFill fill(packed, 0);
      for (std::size_t i = 0; i < persons.size(); ++i) fill.add(i, persons[i]);
    }
    std::deque<std::string> made;
    const auto titles = note_titles_of_packed(packed, made);
    const std::vector<std::string> plain = reference_titles(entries);
    ASSERT_EQ(titles.size(), plain.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) differ += titles[i] != plain[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
    // The views stay good while more titles are written after them.
    EXPECT_EQ(titles.back(), plain.back());
    EXPECT_EQ(titles[titles.size() / 2], plain[plain.size() / 2]);
  }
}

TEST(TitlePass, MergeAndLinkNames) {
  auto merged = merge_title_entries({{"A", {}}, {"C", {}}}, {{"B", {}}});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[1].id, "B");
  EXPECT_EQ(merge_title_entries({}, {{"B", {}}}).size(), 1u);

  FamilyTree tree;
  tree.sources["@S1@"].title = " \tParish  book\n";
  tree.sources["@S7@"].title = "  ";
  auto names = source_link_names(tree);
  EXPECT_EQ(names.at("@S1@"), "Parish  book");
  EXPECT_EQ(names.at("@S7@"), "S7");
}

Person named(std::string id, std::string given, std::string surname) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  return p;
}

TEST(SaveRewritePlan, RetitlingReachesFamiliesAndReferrers) {
  FamilyTree tree;
  tree.persons["@I1@"] = named("@I1@", "Jan", "Kos");
  tree.persons["@I2@"] = named("@I2@", "Anna", "Kos");
  tree.persons["@I3@"] = named("@I3@", "Piotr", "Kos");
  tree.persons["@I4@"] = named("@I4@", "Ewa", "Lis");
  tree.persons["@I4@"].relations.push_back(Relation{"godparent", "@I1@", {}, {}});
  tree.persons["@I5@"] = named("@I5@", "Adam", "Lis");
  Family f;
  f.id = "@F1@";
  f.partner1 = "@I1@";
  f.partner2 = "@I2@";
  f.children = {"@I3@", "@I9@"};
  tree.families[f.id] = f;
  tree.note_paths["@I3@"] = "Persons/Kos/I3.md";

  // An occupation changes no title: only the saved person is rewritten.
  Person same = tree.persons["@I1@"];
  same.notes = "carpenter";
  auto neutral = retitle_notes_after_edit(tree, same, {}, {});
  EXPECT_EQ(neutral.affected, (std::unordered_set<std::string>{"@I1@"}));
  EXPECT_EQ(neutral.titles.size(), 5u);

  Person renamed = named("@I1@", "Johann", "Kos");
  auto plan = retitle_notes_after_edit(tree, renamed, {}, {});
  EXPECT_EQ(plan.titles.at("@I1@"), "Johann Kos");
  EXPECT_EQ(plan.affected, (std::unordered_set<std::string>{"@I1@", "@I2@", "@I3@", "@I9@", "@I4@"}));
  EXPECT_EQ(plan.note_paths.at("@I3@"), "Persons/Kos/I3.md");
  EXPECT_EQ(plan.note_paths.at("@I9@"), "Persons/I9.md");

  // A birth year added to a unique name: not neutral, but no new title.
  Person born = tree.persons["@I5@"];
  born.birth = Event{};
  born.birth->kind = EventKind::Birth;
  born.birth->date = "1900";
  auto same_title = retitle_notes_after_edit(tree, born, {}, {});
  EXPECT_EQ(same_title.affected, (std::unordered_set<std::string>{"@I5@"}));

  auto fresh = retitle_notes_after_edit(FamilyTree{}, named("@I1@", "A", "B"), {}, {});
  EXPECT_EQ(fresh.affected, (std::unordered_set<std::string>{"@I1@"}));
}

}  // namespace

}  // namespace title_test

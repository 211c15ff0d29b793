/*
 * Tests how loaded records get their references settled: participants and citations turned from
 * note names into ids, copies of shared events and aliases equal to titles dropped, and id
 * counters raised to the numbers in use. Small hand-made cases fix the rules with literal results.
 * Random cases then hold the form a load uses against a plainer one: both start from equal copies
 * of the same data, since the functions change records in place, and the results are compared
 * afterwards. The generators have fixed seeds and the random cases' failure messages name the
 * round or seed, so a failing case can be built again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <fmt/format.h>

#include "load/counter_seed.hpp"
#include "load/family_build.hpp"
#include "load/id_maxima.hpp"
#include "load/refs.hpp"
#include "model/citation_lists.hpp"
#include "model/names.hpp"

namespace refs_test {

namespace {

using namespace corvane;

// Events made with the default date differ in their participants alone, so a test that wants two
// events kept apart for another reason has to pass a date.
Event marriage_with(std::vector<std::string> participants, std::string date = "1900") {
  Event e;
  e.kind = EventKind::Marriage;
  e.date = std::move(date);
  e.participants = std::move(participants);
  return e;
}

// Participants must be ids before copies can be matched, because a copy is recognised by the
// holders naming each other. The first part checks that step alone; the second starts from
// participants already written as ids.
TEST(References, ParticipantsAndSharedEvents) {
  PersonMap persons;
  persons["@I1@"] = Person::create("@I1@");
  persons["@I2@"] = Person::create("@I2@");
  persons["@I3@"] = Person::create("@I3@");
  persons["@I2@"].events = {marriage_with({"Anna Nowak"})};
  resolve_event_participants(persons["@I2@"].events, StemIndex{{"Anna Nowak", "@I1@"}});
  EXPECT_EQ(persons["@I2@"].events[0].participants, std::vector<std::string>{"@I1@"});

  // For 1900, @I1@ and @I2@ name each other, so the copy at the higher id, @I2@, goes. The 1950
  // event has no counterpart at @I1@ and stays.
  persons["@I1@"].events = {marriage_with({"@I2@"})};
  persons["@I2@"].events = {marriage_with({"@I1@"}), marriage_with({"@I1@"}, "1950")};
  // @I3@ holds one event that two lower participants hold, between others.
  Event shared = marriage_with({"@I1@", "@I2@"}, "1960");
  // An event without participants points to no other holder. Two equal ones stand around the
  // shared event to show that equality within one person is no reason to drop, and that removal
  // from the middle keeps the neighbours.
  Event own = marriage_with({}, "1970");
  persons["@I3@"].events = {own, shared, own};
  // These 1960 events name @I3@ but not each other's holder, so @I1@ and @I2@ both keep theirs
  // while @I3@ loses its copy. @I2@ thus goes from three events (1900, 1950, 1960) to two.
  persons["@I1@"].events.push_back(marriage_with({"@I3@"}, "1960"));
  persons["@I2@"].events.push_back(marriage_with({"@I3@"}, "1960"));
  drop_shared_event_copies(persons);
  EXPECT_EQ(persons["@I1@"].events.size(), 2u);
  ASSERT_EQ(persons["@I2@"].events.size(), 2u);  // the 1950 copy differs in its date and stays
  EXPECT_EQ(persons["@I2@"].events[0].date, "1950");
  EXPECT_EQ(persons["@I3@"].events, (std::vector<Event>{own, own}));
}

// The load's form, visiting the persons in id order, against the map's, on
// random vaults of shared events: held by two to four persons, each copy
// naming some of the others (or itself, or a name no one has), some copies
// with another date or place, some persons holding two copies.
TEST(References, SharedEventCopiesDropInIdOrderAsThroughTheMap) {
  std::mt19937 random(7);
  // Taking the remainder directly, not through a standard distribution, keeps the drawn numbers
  // the same across standard libraries. The bound must be above zero, which is why callers add one
  // to sizes that may be zero.
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 40; ++round) {
    // Rounds 0 to 19 use 2 to 13 draws, where persons share many events; later rounds use up to
    // 401.
    const std::size_t count = 2 + below(round < 20 ? 12 : 400);
    PersonMap persons;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) {
      // Numbers are drawn from three times as many as there are draws, so an id can come up twice.
      // try_emplace then keeps the first person, and the vault holds fewer persons than count,
      // while ids keeps the repeat.
      ids.push_back(fmt::format("@I{}@", 1 + below(3 * count)));
      persons.try_emplace(ids.back(), Person::create(ids.back()));
    }
    for (std::size_t n = below(3 * count); n > 0; --n) {
      std::vector<std::string> holders;
      // Holders are drawn with replacement, so the same person can be drawn twice for one event
      // and receive two copies of it.
      for (std::size_t h = 2 + below(3); h > 0; --h) holders.push_back(ids[below(ids.size())]);
      const std::string date = fmt::format("{}", 1900 + below(3));
      for (const std::string& holder : holders) {
        std::vector<std::string> named;
        for (const std::string& other : holders)
          if ((other != holder || below(8) == 0) && below(6) != 0) named.push_back(other);
        if (below(10) == 0) named.push_back("Nobody Known");
        // The shared dates run from 1900 to 1902, so 1950 never equals the date of the other
        // copies by chance.
        Event e = marriage_with(named, below(8) == 0 ? "1950" : date);
        if (below(10) == 0) e.place = PlaceRef{std::nullopt, "Kraków"};
        auto& events = persons.at(holder).events;
        // The bound is size plus one so that the end is a possible position and an empty list
        // still gives a valid bound of one.
        events.insert(events.begin() + static_cast<std::ptrdiff_t>(below(events.size() + 1)), e);
        if (below(12) == 0) events.push_back(e);
      }
    }
    // The copy has to be taken before the first drop, as both forms edit the events of the persons
    // they are given.
    PersonMap through_map = persons;
    drop_shared_event_copies(through_map);
    // The pointers lead into the map itself, so the second drop changes the persons that are
    // compared below with those of through_map.
    std::vector<Person*> in_order;
    for (auto& [id, p] : persons) in_order.push_back(&p);
    // Ids are ordered as text, not by number: "@I10@" comes before "@I2@". Sorting here also frees
    // the test from the order in which the map is walked.
    std::sort(in_order.begin(), in_order.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
    drop_shared_event_copies(in_order, persons);
    // Differences are summed and checked once, which gives one message for a round instead of one
    // for each person.
    std::size_t differ = 0;
    for (const auto& [id, p] : persons) differ += p.events != through_map.at(id).events ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "round " << round << " of " << persons.size() << " persons";
  }
}

// The load's packed title candidates against a title entry per person, on
// random vaults of few names: namesakes, names that read as numbered titles
// ("Jan Kos 2") or as variants ("Jan Kos (1900)"), persons without a name,
// births with and without years and places, deaths, aliases equal to one of
// the candidates or to a numbered title. The candidates are packed in ranges
// of every size, filled on the pool. Texts, hashes, titles and the aliases
// left must all be those of the entries.
TEST(References, PackedTitleCandidatesDropTheAliasesTheEntriesDrop) {
  std::mt19937 random(11);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // The parts are chosen to collide once joined: "Jan" with "Kos 2" reads like the second of two
  // persons called "Jan Kos". An empty choice leaves the field unset further down.
  const std::vector<std::string> given = {"Jan", "Anna", "Jan Kos", "", "Ewa 2", "Maria (1900)"};
  const std::vector<std::string> surnames = {"Kos", "Nowak", "Kos 2", "", "Kos (1900)", "W\u00f3jcik"};
  const std::vector<std::string> places = {"Krak\u00f3w", "??", "Lw\u00f3w 2", ""};
  for (int round = 0; round < 30; ++round) {
    const std::size_t count = 1 + below(round < 10 ? 20 : 3000);
    // A deque does not move its elements when it grows at the end, so references to persons stay
    // good while more are added.
    std::deque<Person> persons;
    for (std::size_t i = 0; i < count; ++i) {
      Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", i)));
      if (const std::string& g = given[below(given.size())]; !g.empty()) p.name.given = g;
      if (const std::string& s = surnames[below(surnames.size())]; !s.empty()) p.name.surname = s;
      // A full name is set in about one case of twenty, beside whatever given name and surname
      // were drawn, so the candidates must also agree where these disagree.
      if (below(20) == 0) p.name.full = "Jan Kos";
      if (below(3) != 0) {
        Event birth;
        birth.kind = EventKind::Birth;
        if (below(4) != 0) birth.date = fmt::format("{}", 1900 + below(3));
        if (below(2) == 0) birth.place = PlaceRef{std::nullopt, places[below(places.size())]};
        p.birth = std::move(birth);
        // A death is added only to a person with a birth, and the birth may lack its date, which
        // gives lives with both years, one year or none.
        if (below(2) == 0) {
          Event death;
          death.kind = EventKind::Death;
          death.date = fmt::format("{}", 1950 + below(2));
          p.death = std::move(death);
        }
      }
    }
    std::vector<Person*> by_id;
    for (Person& p : persons) by_id.push_back(&p);
    // This order fixes the index used from here on: by_id[i], entries[i], the packed candidates at
    // i and titles[i] belong to the same person.
    std::sort(by_id.begin(), by_id.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
    std::vector<TitleEntry> entries;
    for (const Person* p : by_id) entries.push_back(title_entry_of(*p));
    // Aliases from the candidates and their numbered forms.
    for (std::size_t i = 0; i < by_id.size(); ++i)
      for (std::size_t a = below(4); a > 0; --a) {
        const auto& candidates = entries[i].candidates;
        // This relies on each person having at least one candidate, even without a name, since
        // below cannot take a bound of zero.
        std::string alias = candidates[below(candidates.size())];
        // The suffix runs from 2 to 4, so "Jan Kos" may become "Jan Kos 3", which equals the
        // person's title only if the numbering of namesakes gives that same number.
        if (below(3) == 0) alias += fmt::format(" {}", 2 + below(3));
        by_id[i]->aliases.push_back(std::move(alias));
      }

    // The size is given up front because the ranges below are filled by several threads, each
    // writing at its own indices.
    PackedTitleCandidates packed(by_id.size());
    const std::size_t grain = 1 + below(64);
    using Range = oneapi::tbb::blocked_range<std::size_t>;
    // With simple_partitioner a range is split until it is no larger than the grain, here 1 to 64.
    // Other partitioners may stop earlier, and the small ranges with their many borders would not
    // be tried.
    oneapi::tbb::parallel_for(Range(0, by_id.size(), grain), [&](const Range& range) {
      // Each range has its own fill, started at the range's first index and given its persons in
      // ascending order. The fill is local to the body, so no two threads share one.
      PackedTitleCandidates::RangeFill fill(packed, range.begin());
      for (std::size_t i = range.begin(); i != range.end(); ++i) fill.add(i, *by_id[i]);
    }, oneapi::tbb::simple_partitioner());
    ASSERT_EQ(packed.size(), entries.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& candidates = entries[i].candidates;
      // A wrong count is itself a difference. The comparison then stops at the smaller count, so
      // neither side is read past its end.
      differ += packed.count(i) != candidates.size() ? 1 : 0;
      for (std::size_t k = 0; k < std::min(packed.count(i), candidates.size()); ++k)
        differ += packed.text(i, k) != candidates[k] ||
                          packed.hash(i, k) != std::hash<std::string_view>{}(candidates[k])
                      ? 1
                      : 0;
    }
    EXPECT_EQ(differ, 0u) << "round " << round << ": candidates";
    std::deque<std::string> made, made_packed;
    const auto titles = note_titles_of_entries(entries, made);
    const auto packed_titles = note_titles_of_packed(packed, made_packed);
    // The form of std::equal with both ends also fails when one list is longer, so a missing title
    // at the end cannot pass unnoticed.
    EXPECT_TRUE(std::equal(titles.begin(), titles.end(), packed_titles.begin(), packed_titles.end()))
        << "round " << round << ": titles";

    // The persons are copied with their aliases, before either drop runs. Without this the second
    // drop would work on lists already shortened by the first.
    std::deque<Person> copies(persons.begin(), persons.end());
    std::vector<Person*> copies_by_id;
    for (Person& p : copies) copies_by_id.push_back(&p);
    // Ids are unique here, so sorting the copies in the same way puts the copy of by_id[i] at
    // copies_by_id[i].
    std::sort(copies_by_id.begin(), copies_by_id.end(), [](const Person* a, const Person* b) { return a->id < b->id; });
    std::size_t before = 0, kept = 0, aliases_differ = 0, rule_differs = 0;
    for (const Person* p : by_id) before += p->aliases.size();
    // The plain rule: every alias that is not the person's title stays, in
    // its order (a repeated one as often as it was there).
    std::vector<std::vector<std::string>> expected;
    // The expected lists are built while the aliases are still whole; after the drops there would
    // be nothing left to derive them from.
    for (std::size_t i = 0; i < by_id.size(); ++i) {
      auto& kept_aliases = expected.emplace_back();
      for (const std::string& a : by_id[i]->aliases)
        if (a != titles[i]) kept_aliases.push_back(a);
    }
    drop_aliases_equal_to_titles(by_id, entries);
    drop_aliases_equal_to_titles(copies_by_id, packed);
    for (std::size_t i = 0; i < by_id.size(); ++i) {
      aliases_differ += by_id[i]->aliases != copies_by_id[i]->aliases ? 1 : 0;
      rule_differs += copies_by_id[i]->aliases != expected[i] ? 1 : 0;
      kept += by_id[i]->aliases.size();
    }
    EXPECT_EQ(aliases_differ, 0u) << "round " << round << ": aliases";
    EXPECT_EQ(rule_differs, 0u) << "round " << round << ": aliases against the plain rule";
    // Both ways of the pass are taken: some aliases go, some stay.
    if (count > 100) {
      // Small vaults are left out because by chance none of their aliases may go, or none may
      // stay.
      EXPECT_TRUE(kept > 0 && kept < before) << kept << " of " << before;
    }
  }
}

TEST(References, CitationTargets) {
  SourceMap sources;
  sources["@S4@"].title = "Parish register 1820";
  sources["@S12@"].title = "Other";
  // The note named "S9" holds the source @S12@. A citation of S9 can therefore be settled only
  // through the stem, as no source has that id.
  const StemIndex stems{{"Parish register 1820", "@S4@"}, {"S9", "@S12@"}};
  auto cite = [](CitationTarget target) {
    SourceCitation c;
    c.target = std::move(target);
    c.display = "shown";
    return c;
  };
  // The five cases are a link with a shown text, an id that is a source's own, an id that is
  // really a note's name, an id nobody holds, and free text that merely starts like an id.
  std::vector<SourceCitation> list = {cite(std::string("[[Parish register 1820|register]]")), cite(SourceId{"S4"}),
                                      cite(SourceId{"S9"}), cite(SourceId{"S77"}), cite(std::string("S99 register"))};
  resolve_citation_targets(sources, stems, list);
  // The map's key is "@S4@" but the target is stored without the signs, as "S4". Compare the
  // research note below, whose people keep them: "@I1@".
  EXPECT_EQ(list[0].target, CitationTarget(SourceId{"S4"}));
  // A citation that finds its source gives up its shown text; S77 finds none and keeps "shown",
  // the text it was given.
  EXPECT_EQ(list[0].display, std::nullopt);
  EXPECT_EQ(list[1].display, std::nullopt);
  EXPECT_EQ(list[2].target, CitationTarget(SourceId{"S12"}));
  EXPECT_EQ(list[3].display, "shown");
  EXPECT_EQ(list[4].target, CitationTarget(std::string("S99 register")));

  ResearchNote r;
  r.people = {"Jan", "Nobody"};
  SearchAttempt found;
  found.outcome = SearchAttemptFound{std::string("[[Parish register 1820]]")};
  r.searches = {found, SearchAttempt{}};
  // Persons and sources have separate stem indexes. A name missing from the person index, like
  // "Nobody", stays as it was written and is not removed.
  resolve_research_note_links(r, StemIndex{{"Jan", "@I1@"}}, sources, stems);
  EXPECT_EQ(r.people, (std::vector<std::string>{"@I1@", "Nobody"}));
  EXPECT_EQ(std::get<SearchAttemptFound>(r.searches[0].outcome).target, CitationTarget(SourceId{"S4"}));
}

// A tree's citations, resolved in one pass over its persons and families,
// are those each list gives resolved on its own through the maps, and the
// numbers counted those of the resolved records: over random lists of
// targets held as bare ids, by note names, by ids of other notes' names,
// ids no source holds, keys of one or two bytes, and free texts.
TEST(References, CitationsOfATreeResolveAsEachListOnItsOwn) {
  SourceMap sources;
  // The keys vary in their signs: on both sides, on neither ("S5"), at the front alone ("@S7"), or
  // a single "@" that cannot be opening and closing sign at once. Code that strips signs by
  // position must cope with each.
  for (const char* key : {"@S4@", "@S12@", "@@", "@", "S5", "@S_Parish@", "@S7"}) sources[key].title = key;
  const StemIndex stems{{"Parish register 1820", "@S4@"}, {"S9", "@S12@"}, {"S5", "S5"}, {"", "@S4@"},
                        {"Kept", "@S_Parish@"}, {"S7", "@S7"}};
  // Several names appear both as a link and as a bare id, such as S9, S7 and Kept, so both ways to
  // the same stem are compared.
  const std::vector<CitationTarget> targets = {
      std::string("[[Parish register 1820|register]]"), std::string("[[S9]]"), std::string("[[Nowhere]]"),
      std::string("S99 register"), std::string("[[Kept]]"), std::string("[[S7]]"), std::string(""),
      SourceId{"S4"}, SourceId{"S9"}, SourceId{"S77"}, SourceId{""}, SourceId{"S5"}, SourceId{"S_Parish"},
      SourceId{"@S4@"}, SourceId{"S7"}, SourceId{"Kept"}};
  std::mt19937 random(17);
  auto list = [&] {
    std::vector<SourceCitation> out(random() % 4);
    for (SourceCitation& c : out) {
      c.target = targets[random() % targets.size()];
      if (random() % 3 != 0) c.display = "shown";
    }
    return out;
  };
  for (int round = 0; round < 20; ++round) {
    std::deque<Person> persons;
    std::deque<Family> families;
    // The count is drawn once in the loop's first part. Drawn in the condition, it would change at
    // each step.
    for (std::size_t i = 0, n = 1 + random() % 600; i < n; ++i) {
      Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", i)));
      p.sources = list();
      if (random() % 2) {
        // The birth is optional and must be given a value before its citations can be set.
        p.birth = Event{};
        p.birth->sources = list();
      }
      p.events.resize(random() % 3);
      for (Event& e : p.events) e.sources = list();
      if (random() % 3 == 0) {
        Family& f = families.emplace_back();
        f.id = fmt::format("@F{}@", i);
        f.sources = list();
        f.events.resize(random() % 3);
        for (Event& e : f.events) e.sources = list();
      }
    }
    std::deque<Person> each_person = persons;
    std::deque<Family> each_family = families;
    IdNumberMaxima expected;
    for (Person& p : each_person) {
      for_each_citation_list(p, [&](std::vector<SourceCitation>& l) { resolve_citation_targets(sources, stems, l); });
      // Numbers are raised after the person's citations are resolved. A citation of S9 has become
      // S12 by then and counts as 12, not 9.
      raise_id_maxima(expected, p.id, p);
    }
    for (Family& f : each_family) {
      // A family's own list and those of its events are walked by hand, whereas
      // for_each_citation_list does this for persons.
      resolve_citation_targets(sources, stems, f.sources);
      for (Event& e : f.events) resolve_citation_targets(sources, stems, e.sources);
      raise_id_maxima(expected, f);
    }
    std::vector<Person*> person_list;
    for (Person& p : persons) person_list.push_back(&p);
    std::vector<Family*> family_list;
    for (Family& f : families) family_list.push_back(&f);
    // This single call both resolves the lists in place and returns the numbers, so its result and
    // the changed records each need their own check.
    const IdNumberMaxima counted = resolve_all_citation_targets_counting(person_list, family_list, sources, stems);
    EXPECT_EQ(counted, expected) << "round " << round;
    // Whole records are compared, so a change to anything besides the citations would show as
    // well.
    for (std::size_t i = 0; i < persons.size(); ++i) EXPECT_EQ(persons[i], each_person[i]) << "round " << round;
    for (std::size_t i = 0; i < families.size(); ++i) EXPECT_EQ(families[i], each_family[i]) << "round " << round;
  }
}

// Sources' ids and stems numbered as this program numbers them ("S12"),
// found in a list by number, answer as the maps do: over random numbered
// forms and their near forms (leading zeros, other letters and case, a
// sign, space or trailing letter, "/" or ":" for a digit, ten or eleven
// digits, numbers past a small list), as bare ids, keys and stems, cited
// by id, by link and by link with a shown text.
TEST(References, NumberedSourceStemsAndTheirNearFormsResolveAsThroughTheMaps) {
  std::mt19937 random(70);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto form = [&] {
    // Three numbers in four lie below 60, so keys, stems and citations often meet; the rest reach
    // up to 99999 and mostly miss.
    const std::size_t n = pick(4) == 0 ? pick(100000) : pick(60);
    switch (pick(16)) {
      case 0: return fmt::format("S0{}", n);
      case 1: return fmt::format("s{}", n);
      case 2: return fmt::format("I{}", n);
      case 3: return fmt::format("S+{}", n);
      case 4: return fmt::format("S {}", n);
      case 5: return fmt::format("S{}a", n);
      case 6: return fmt::format("S{}/", n);
      // In ASCII "/" stands just before "0" and ":" just after "9". A digit check that is off by
      // one at either end would take these two forms for numbers.
      case 7: return fmt::format("S:{}", n);
      case 8: return fmt::format("S{}", 1000000000 + n);
      // Eleven digits do not fit in 32 bits, while the ten-digit form above still does. A number
      // cut short on reading could otherwise hit a small source by mistake.
      case 9: return fmt::format("S{}", 10000000000 + n);
      case 10: return fmt::format("S{}", 100000000 + n);
      case 11: return std::string(pick(2) ? "S" : "S0");
      case 12: return fmt::format("Register {}", n);
      default: return fmt::format("S{}", n);
    }
  };
  for (int round = 0; round < 30; ++round) {
    SourceMap sources;
    std::vector<std::string> keys;
    for (std::size_t i = 0, n = 1 + pick(pick(2) ? 40 : 400); i < n; ++i) {
      // About one key in eight is stored without the surrounding signs, so a source can be present
      // as "S12", as "@S12@" or as both.
      std::string key = pick(8) == 0 ? form() : fmt::format("@{}@", form());
      sources[key].title = key;
      keys.push_back(key);
    }
    std::vector<std::pair<std::string, std::string>> stem_list;
    // A stem leads to a random key, so the stem "S12" may name the source "@S40@" while "@S12@"
    // exists too. Both forms must then settle on the same one of the two.
    for (std::size_t i = 0, n = pick(400); i < n; ++i) stem_list.emplace_back(form(), keys[pick(keys.size())]);
    const StemIndex stems(stem_list.begin(), stem_list.end());
    auto list = [&] {
      std::vector<SourceCitation> out(pick(4));
      for (SourceCitation& c : out) {
        const std::string f = form();
        const std::size_t how = pick(3);
        // The same text is cited as a bare id, as a link or as a link with a shown text, each in
        // about a third of the cases.
        c.target = how == 0 ? CitationTarget(SourceId{f}) : how == 1 ? CitationTarget(fmt::format("[[{}]]", f))
                                                                     : CitationTarget(fmt::format("[[{}|shown]]", f));
        if (pick(3) != 0) c.display = "shown";
      }
      return out;
    };
    std::deque<Person> persons;
    std::deque<Family> families;
    for (std::size_t i = 0, n = 1 + pick(300); i < n; ++i) {
      Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", i)));
      p.sources = list();
      p.events.resize(pick(3));
      for (Event& e : p.events) e.sources = list();
      if (pick(3) == 0) {
        Family& f = families.emplace_back();
        f.id = fmt::format("@F{}@", i);
        f.sources = list();
      }
    }
    std::deque<Person> each_person = persons;
    std::deque<Family> each_family = families;
    for (Person& p : each_person)
      for_each_citation_list(p, [&](std::vector<SourceCitation>& l) { resolve_citation_targets(sources, stems, l); });
    // These families are made without events, so their own list is the only one to resolve.
    for (Family& f : each_family) resolve_citation_targets(sources, stems, f.sources);
    std::vector<Person*> person_list;
    for (Person& p : persons) person_list.push_back(&p);
    std::vector<Family*> family_list;
    for (Family& f : families) family_list.push_back(&f);
    resolve_all_citation_targets(person_list, family_list, sources, stems);
    for (std::size_t i = 0; i < persons.size(); ++i) EXPECT_EQ(persons[i], each_person[i]) << "round " << round;
    for (std::size_t i = 0; i < families.size(); ++i) EXPECT_EQ(families[i], each_family[i]) << "round " << round;
  }
}

TEST(CounterSeed, RaisesToEveryNumberInUse) {
  FamilyTree tree;
  Person p = Person::create("@I7@");
  // The couple's first member is left empty and its second holds the link texts. The id inside
  // "[[@I57@|Jan]]" is the highest person number that counts in this tree.
  p.unresolved_links_mut().parents.push_back(UnresolvedCouple{{}, {"[[@I57@|Jan]]", "[[Jan Kowalski]]"}});
  // The spaces around U9 are ignored, and the lower-case "u12" is not taken as a union, so the
  // union maximum is 9 and not 12.
  p.unresolved_links_mut().parent_unions = {" U9 ", "u12"};
  Event birth;
  birth.participants = {"@I40@"};
  birth.place = PlaceRef{PlaceId{"L5"}, "X"};
  p.birth = birth;
  Event residence;
  // "i90" would beat 57 if lower case counted, so the expected 57 also shows that it does not.
  residence.participants = {"@I41@", "@I12", "i90", "I-3", "I+8"};
  residence.place = PlaceRef{PlaceId{"L0"}, "Y"};
  SourceCitation c;
  c.target = SourceId{"S12"};
  residence.sources = {c};
  // Free text is not an id: S99 here leaves the source maximum at 12, which comes from the
  // citation above.
  c.target = std::string("S99 register");
  residence.sources.push_back(c);
  p.events = {residence};
  tree.persons[p.id] = p;
  tree.persons["@I3@"] = Person::create("@I3@");
  // Naming the key is enough to create the source. Its id has no number, so it adds nothing to the
  // maximum.
  tree.sources["@S_stem@"];
  // The note's own id gives 4, while the overlong number among its people leaves the person
  // maximum at 57.
  tree.research_notes["@Q4@"].people = {"@I99999999999999999999@"};

  IdNumberMaxima m = id_number_maxima(tree);
  EXPECT_EQ(m, (IdNumberMaxima{57, 12, 4, 5, 9}));
  Counters counters;
  counters.person = 5;
  counters.source = 20;
  // Seeding only raises: person goes from 5 to 57, while source stays at 20 because 12 is lower.
  // The result tells whether anything changed, so the same call repeated below returns false.
  EXPECT_TRUE(seed_counters_from_tree(counters, tree));
  EXPECT_EQ(counters.person, 57u);
  EXPECT_EQ(counters.source, 20u);
  EXPECT_EQ(counters.union_, 9u);
  EXPECT_FALSE(seed_counters_from_tree(counters, tree));

  // The four texts are A, B and C from the parents, then D from the step-parents. The resolved
  // "@I1@" beside D is not among them.
  const UnresolvedLinks links{{{{}, {"[[A]]", "[[B]]"}}, {{}, {"[[C]]"}}}, {}, {{{"@I1@"}, {"[[D]]"}}}, {}, {}, {}};
  auto texts = unresolved_parent_link_texts(links);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[3].first, "step_parents");
  EXPECT_EQ(*texts[3].second, "[[D]]");
}

// The highest person number counts wherever it stands among the parent links:
// every kind, first or second of a couple, linked by id or by "@I..@" text.
TEST(CounterSeed, EveryKindOfParentLinkCounts) {
  using Kind = std::vector<UnresolvedCouple> UnresolvedLinks::*;
  // Pointers to members let one loop fill each of the four lists in turn. A new kind of parent
  // link has to be added here to be covered.
  const std::vector<Kind> kinds = {&UnresolvedLinks::parents, &UnresolvedLinks::adoptive_parents,
                                   &UnresolvedLinks::step_parents, &UnresolvedLinks::foster_parents};
  // The last couple puts the high number first and a lower one after it, so code that kept the
  // latest number instead of the greatest would give 5.
  const std::vector<std::vector<std::string>> couples = {
      {"[[@I812@]]"}, {"[[Jan]]", "[[@I812@|Anna]]"}, {"[[I812]]", "[[I5]]"}};
  for (std::size_t k = 0; k < kinds.size(); ++k)
    for (const auto& links : couples) {
      // A new tree for each case keeps an 812 found through one kind of link from hiding that
      // another kind is skipped.
      FamilyTree tree;
      Person p = Person::create("@I7@");
      (p.unresolved_links_mut().*kinds[k]).push_back(UnresolvedCouple{{}, links});
      tree.persons[p.id] = p;
      EXPECT_EQ(id_number_maxima(tree).person, 812u) << "kind " << k << ", " << links.back();
    }
}

// A load finishes each family as it makes it (participants, citations, id
// numbers): the families and numbers are what the passes over the made
// families give, over random couples whose partners describe their union
// alike, apart or alone, with events and citations in every form.
TEST(FamilyFinisher, FamiliesFinishedAsTheyAreMadeAreWhatThePassesAfterwardsGive) {
  SourceMap sources;
  for (const char* key : {"@S4@", "@S12@", "@S_Parish@"}) sources[key].title = key;
  const std::vector<std::pair<std::string, std::string>> source_stem_list = {
      {"Parish register 1820", "@S4@"}, {"S9", "@S12@"}, {"Kept", "@S_Parish@"}};
  const StemIndex source_stems(source_stem_list.begin(), source_stem_list.end());
  const std::vector<CitationTarget> targets = {
      std::string("[[Parish register 1820|register]]"), std::string("[[S9]]"), std::string("[[Nowhere]]"),
      std::string("S99 register"), SourceId{"S4"}, SourceId{"S9"}, SourceId{"S77"}, SourceId{"Kept"}};
  const char* kinds[] = {"marriage", "divorce", "engagement"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::size_t count = 2 + pick(120);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(fmt::format("@I{}@", i + 1));
    // The sort is by text, so with ten or more persons "@I10@" comes first, before "@I1@", because
    // "0" is less than "@". From here on ids[i] is the person at rank i, and "Name 0" may thus
    // mean "@I10@".
    std::sort(ids.begin(), ids.end());
    // Persons named by stems: "Name <n>" for some, unknown stems for none.
    std::vector<std::pair<std::string, std::string>> person_stem_list;
    for (std::size_t i = 0; i < count; ++i)
      if (pick(2) == 0) person_stem_list.emplace_back(fmt::format("Name {}", i), ids[i]);
    const StemIndex person_index(person_stem_list.begin(), person_stem_list.end());
    StemTable person_table(person_stem_list.size());
    // The finisher looks persons up in a StemTable, the later passes in a StemIndex. Both are
    // filled from the same list, so a difference in the families cannot come from the names.
    for (const auto& [stem, id] : person_stem_list) person_table.insert_or_assign(stem, id);
    auto citations = [&] {
      std::vector<SourceCitation> out(pick(3));
      for (SourceCitation& c : out) {
        c.target = targets[pick(targets.size())];
        // Pages come from three values or are left out, so two citations of one source may be
        // equal or differ in the page alone.
        if (pick(2) == 0) c.page = fmt::format("{}", pick(3));
        if (pick(3) != 0) c.display = "shown";
      }
      return out;
    };
    auto event = [&] {
      Event e;
      const std::size_t k = pick(3);
      e.kind = k == 0 ? EventKind::Marriage : k == 1 ? EventKind::Divorce : EventKind::Other;
      if (k == 2) e.event_type = std::string(kinds[2]);
      if (pick(4) != 0) e.date = fmt::format("{}", 1900 + pick(3));
      if (pick(3) == 0) e.place = PlaceRef{PlaceId{fmt::format("L{}", pick(90))}, "Town"};
      // Names are drawn for any rank, but only about half the ranks were given a stem, so some
      // "Name" participants stay unresolved just as "Nobody" does.
      for (std::size_t q = pick(3); q-- > 0;)
        e.participants.push_back(pick(3) == 0 ? fmt::format("Nobody {}", pick(5)) : fmt::format("Name {}", pick(count)));
      e.sources = citations();
      return e;
    };
    std::unordered_map<std::string, ResolvedLinks> links;
    for (std::size_t m = pick(count); m-- > 0;) {
      // The two partners may turn out to be the same person, so a union with oneself is among the
      // cases.
      const std::size_t a = pick(count), b = pick(count);
      ResolvedUnion u;
      u.spouse = ids[b];
      if (pick(2) == 0) u.union_id = UnionId{1 + pick(300)};
      for (std::size_t e = pick(3); e-- > 0;) u.events.push_back(event());
      if (pick(3) == 0) u.sources = citations();
      links[ids[a]].marriages.push_back(u);
      // The other partner: the same description, one of its own, or none.
      if (const std::size_t other = pick(3); other < 2) {
        // The other partner's union starts as a copy, including its union id. With other at 0 it
        // stays alike, at 1 its citations and perhaps its events are changed, and at 2 nothing is
        // recorded for that partner.
        ResolvedUnion v = u;
        v.spouse = ids[a];
        if (other == 1) {
          if (!v.events.empty()) v.events.front().sources = citations();
          if (pick(2) == 0) v.events.push_back(event());
          v.sources = citations();
        }
        links[ids[b]].marriages.push_back(v);
      }
    }
    for (std::size_t c = pick(count); c-- > 0;) links[ids[pick(count)]].parents.push_back({ids[pick(count)], ids[pick(count)]});

    auto made = [&](const FamilyFinish& finish) {
      std::unordered_map<std::string, Person> persons;
      for (const std::string& id : ids) persons[id] = Person::create(id);
      // Each call works on its own copy of the links and on new persons, so the builds with and
      // without a finisher start from the same state.
      std::unordered_map<std::string, ResolvedLinks> own = links;
      // The vector has its full size from the start because order keeps pointers to its elements,
      // which growth would leave dangling.
      std::vector<FamilyLinks> family(count);
      PersonLinksById order;
      std::vector<Person*> person_at;
      for (std::size_t i = 0; i < count; ++i) {
        // A person without any links gets an empty entry from the map here, and so still has a
        // place in order and person_at.
        family[i] = family_links_of(own[ids[i]]);
        order.emplace_back(&persons.at(ids[i]).id, &family[i]);
        person_at.push_back(&persons.at(ids[i]));
      }
      return build_families_from_links(order, person_at, nullptr, finish);
    };
    // The empty function means nothing is done to a family during the build. The loop below then
    // applies the same steps to the finished map, numbers last, since they are counted on resolved
    // ids.
    auto expected = made({});
    IdNumberMaxima expected_numbers;
    for (auto& [id, f] : expected) {
      resolve_event_participants(f.events, person_index);
      resolve_citation_targets(sources, source_stems, f.sources);
      for (Event& e : f.events) resolve_citation_targets(sources, source_stems, e.sources);
      raise_id_maxima(expected_numbers, f);
    }
    FamilyFinisher finisher(sources, source_stems, person_table, true);
    // The lambda refers to the finisher outside, so its numbers add up over the whole build. They
    // may be read only after the build has returned.
    const auto finished = made([&](Family& f) { finisher.finish(f); });
    EXPECT_EQ(finished, expected) << "seed " << seed;
    EXPECT_EQ(finisher.maxima(), expected_numbers) << "seed " << seed;
    // Without counting the families are the same and no number is counted.
    FamilyFinisher uncounted(sources, source_stems, person_table, false);
    // A second finisher is used because the first already carries numbers; its maxima could not
    // show that counting was off.
    EXPECT_EQ(made([&](Family& f) { uncounted.finish(f); }), expected) << "seed " << seed;
    EXPECT_EQ(uncounted.maxima(), IdNumberMaxima{}) << "seed " << seed;
  }
}

}  // namespace

}  // namespace refs_test

// The dashboard, calendar and back-reference rules on trees built in code,
// for the cases a vault's notes cannot express (dangling partner ids) or
// that need a tree of their own (empty, all research persons).
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "config/people_marks.hpp"
#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "gui/state/anniversaries.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "i18n/locale.hpp"
#include "support/citations.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace dashboard_edges_test {

namespace fs = std::filesystem;
using K = AnniversaryKind;

Person person(const std::string& id, const char* given = nullptr, bool research = false) {
  Person p = Person::create(id);
  if (given) p.name.given = given;
  p.research = research;
  return p;
}

Event event(EventKind kind, const char* date = nullptr) {
  Event e;
  e.kind = kind;
  if (date) e.date = date;
  return e;
}

using testing::cites;

Family family(const std::string& id, std::optional<std::string> p1, std::optional<std::string> p2) {
  Family f;
  f.id = id;
  f.partner1 = std::move(p1);
  f.partner2 = std::move(p2);
  return f;
}

void add(FamilyTree& tree, Person p) { tree.persons.insert_or_assign(p.id, std::move(p)); }
void add(FamilyTree& tree, Family f) { tree.families.insert_or_assign(f.id, std::move(f)); }

class DashboardEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    set_locale("en");
    dir_ = corvane::testing::fresh_test_dir("corvane-dashboard");
    config_home_.set(dir_.c_str());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  const fs::path vault_ = "/home/anna/Family";
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(DashboardEdges, EmptyVault) {
  ASSERT_TRUE(store_vault_founder(vault_, "@I1@"));
  const FamilyTree tree;
  const VaultDashboard d = compute_vault_dashboard(tree, vault_.native());
  EXPECT_EQ(d.person_count, 0u);
  EXPECT_EQ(d.family_count, 0u);
  EXPECT_EQ(d.year_span, std::nullopt);
  EXPECT_TRUE(d.only_research_persons);
  EXPECT_EQ(d.founder, std::nullopt);  // the setting names nobody of this tree
  for (const auto& month : d.anniversaries.marked_days)
    for (bool day : month) EXPECT_FALSE(day);
  EXPECT_TRUE(d.anniversaries.by_day.empty());
  ASSERT_TRUE(d.shared_events);
  EXPECT_TRUE(d.shared_events->empty() && d.relation_backrefs.empty() && d.cited_by.empty());
  EXPECT_TRUE(people_list_rows(tree.persons).empty());
}

TEST_F(DashboardEdges, AllResearchVault) {
  FamilyTree tree;
  for (const char* id : {"@I1@", "@I2@"}) {
    Person p = person(id, "Jan", true);
    p.birth = event(EventKind::Birth, "1801-04-02");
    p.sources.push_back(cites("S1"));
    add(tree, std::move(p));
  }
  Family f = family("F1", "@I1@", "@I2@");
  f.events.push_back(event(EventKind::Marriage, "1830-05-06"));
  add(tree, std::move(f));
  const VaultDashboard d = compute_vault_dashboard(tree, vault_.native());
  EXPECT_EQ(d.person_count, 0u);
  EXPECT_TRUE(d.only_research_persons);
  EXPECT_EQ(d.family_count, 1u);
  // The family's wedding still dates the vault, but nobody certain shows it.
  EXPECT_EQ(d.year_span, (std::pair<std::int32_t, std::int32_t>{1830, 1830}));
  EXPECT_TRUE(d.anniversaries.by_day.empty());
  // Research persons stay in the rows and the back-references.
  EXPECT_EQ(people_list_rows(tree.persons).size(), 2u);
  EXPECT_EQ(d.cited_by.at("@S1@").size(), 2u);
}

TEST_F(DashboardEdges, Founder) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::optional<DashboardFounder> founder;
  };
  const Case cases[] = {
      {"named", "@I1@", DashboardFounder{"@I1@", "Anna Nowak"}},
      {"deleted from the vault", "@I9@", std::nullopt},
      {"without any name part", "@I2@", DashboardFounder{"@I2@", std::nullopt}},
      {"not set", std::nullopt, std::nullopt},
  };
  FamilyTree tree;
  Person anna = person("@I1@", "Anna");
  anna.name.surname = "Nowak";
  add(tree, anna);
  add(tree, person("@I2@"));
  for (const Case& c : cases) {
    ASSERT_TRUE(store_vault_founder(vault_, c.stored));
    EXPECT_EQ(compute_vault_dashboard(tree, vault_.native()).founder, c.founder) << c.what;
  }
  // Another vault's founder is not this one's.
  ASSERT_TRUE(store_vault_founder(vault_, "@I1@"));
  EXPECT_EQ(compute_vault_dashboard(tree, "/home/anna/Other").founder, std::nullopt);
}

TEST(AnniversaryCalendar, WeddingIsShownForTheFirstCertainPartner) {
  struct Case {
    const char* what;
    std::optional<std::string> partner1, partner2;
    std::vector<const char*> marriage_dates;  // nullptr: undated
    std::optional<AnniversaryEntry> entry;    // on 5 June
  };
  // @I1@ and @I2@ are certain, @I3@ and @I4@ research persons, @I9@ missing.
  const Case cases[] = {
      {"first partner", "@I1@", "@I2@", {"1850-06-05"}, AnniversaryEntry{"@I1@", "@I2@", 1850, K::Marriage}},
      {"first uncertain", "@I3@", "@I2@", {"1850-06-05"}, AnniversaryEntry{"@I2@", "@I3@", 1850, K::Marriage}},
      {"first missing: its text kept", "@I9@", "@I2@", {"1850-06-05"},
       AnniversaryEntry{"@I2@", "@I9@", 1850, K::Marriage}},
      {"first unset", std::nullopt, "@I2@", {"1850-06-05"}, AnniversaryEntry{"@I2@", std::nullopt, 1850, K::Marriage}},
      {"second missing", "@I1@", "@I9@", {"1850-06-05"}, AnniversaryEntry{"@I1@", "@I9@", 1850, K::Marriage}},
      {"both uncertain", "@I3@", "@I4@", {"1850-06-05"}, std::nullopt},
      {"first missing, second uncertain", "@I9@", "@I4@", {"1850-06-05"}, std::nullopt},
      {"nobody", std::nullopt, std::nullopt, {"1850-06-05"}, std::nullopt},
      {"first marriage undated", "@I1@", "@I2@", {nullptr, "1850-06-05"}, std::nullopt},
      {"month and year only", "@I1@", "@I2@", {"1850-06"}, std::nullopt},
      {"about a full date", "@I1@", "@I2@", {"ABT 1850-06-05"}, AnniversaryEntry{"@I1@", "@I2@", 1850, K::Marriage}},
  };
  for (const Case& c : cases) {
    FamilyTree tree;
    add(tree, person("@I1@"));
    add(tree, person("@I2@"));
    add(tree, person("@I3@", nullptr, true));
    add(tree, person("@I4@", nullptr, true));
    Family f = family("F1", c.partner1, c.partner2);
    f.events.push_back(event(EventKind::Engagement, "1849-06-05"));  // not a marriage: never shown
    for (const char* date : c.marriage_dates) f.events.push_back(event(EventKind::Marriage, date));
    add(tree, std::move(f));
    const AnniversaryCalendar calendar = anniversary_calendar_of(tree);
    if (c.entry) {
      EXPECT_EQ(calendar.on(6, 5), std::vector<AnniversaryEntry>{*c.entry}) << c.what;
      EXPECT_EQ(calendar.by_day.size(), 1u) << c.what;
    } else {
      EXPECT_TRUE(calendar.by_day.empty()) << c.what;
    }
  }
}

TEST(AnniversaryCalendar, InsertAndOrder) {
  AnniversaryCalendar calendar;
  const AnniversaryEntry e{"@I1@", std::nullopt, 1900, K::Birth};
  // Outside the grid: ignored, nothing marked or listed.
  for (auto [month, day] : {std::pair{0, 5}, {13, 1}, {1, 0}, {1, 32}, {255, 255}})
    insert_anniversary(calendar, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day), e);
  EXPECT_TRUE(calendar.by_day.empty());
  for (const auto& month : calendar.marked_days)
    for (bool day : month) EXPECT_FALSE(day);
  insert_anniversary(calendar, 12, 31, e);
  insert_anniversary(calendar, 12, 31, e);
  EXPECT_TRUE(calendar.marked_days[12][31]);
  EXPECT_EQ(calendar.on(12, 31).size(), 2u);

  // An entry without a year comes after every year; one year by id bytes.
  const AnniversaryEntry no_year{"@I1@", std::nullopt, std::nullopt, K::Birth};
  const AnniversaryEntry y1890{"@I9@", std::nullopt, 1890, K::Birth};
  const AnniversaryEntry y1890b{"@I10@", std::nullopt, 1890, K::Death};
  EXPECT_TRUE(anniversary_entry_before(y1890, no_year));
  EXPECT_FALSE(anniversary_entry_before(no_year, y1890));
  EXPECT_TRUE(anniversary_entry_before(y1890b, y1890));  // "1" before "9"
  const AnniversaryEntry max_year{"@I0@", std::nullopt, 2147483647, K::Birth};
  EXPECT_TRUE(anniversary_entry_before(max_year, no_year));  // counted equal, then by id
}

TEST(AnniversaryCalendar, BirthsAndDeathsOfCertainPersons) {
  FamilyTree tree;
  Person a = person("@I1@");
  a.birth = event(EventKind::Birth, "1890-05-01");
  a.death = event(EventKind::Death, "1890-05-01");
  a.events.push_back(event(EventKind::Burial, "1890-05-03"));  // other events are not anniversaries
  add(tree, a);
  Person b = person("@I2@", nullptr, true);
  b.birth = event(EventKind::Birth, "1890-05-01");
  add(tree, b);
  Person c = person("@I3@");
  c.birth = event(EventKind::Birth, "1890");
  c.death = event(EventKind::Death);
  add(tree, c);
  const AnniversaryCalendar calendar = anniversary_calendar_of(tree);
  EXPECT_EQ(calendar.on(5, 1), (std::vector<AnniversaryEntry>{{"@I1@", std::nullopt, 1890, K::Birth},
                                                              {"@I1@", std::nullopt, 1890, K::Death}}));
  EXPECT_EQ(calendar.by_day.size(), 1u);
}

TEST(BackReferences, SharedEvents) {
  FamilyTree tree;
  Person a = person("@I1@");
  Event census = event(EventKind::Census);
  census.participants = {"@I2@", "@I1@", "@I2@", "@I77@"};
  a.events = {event(EventKind::Residence), census};
  UnresolvedUnion u0, u1;
  Event wedding = event(EventKind::Marriage);
  wedding.participants = {"@I2@"};
  u1.events = {event(EventKind::Engagement), wedding};
  a.unresolved_links_mut().marriages = {u0, u1};
  add(tree, a);
  add(tree, person("@I2@"));
  Family f = family("F1", "@I1@", "@I3@");
  Event christening = event(EventKind::Baptism);
  christening.participants = {"@I3@", "@I2@", "@I1@"};
  f.events = {christening};
  add(tree, f);

  const SharedEventIndex index = shared_event_index(tree);
  using O = EventOwnerRef::Kind;
  // Persons first (own events, then their unions'), then families.
  EXPECT_EQ(index.at("@I2@"), (std::vector<SharedEventRef>{
                                  {{O::Person, "@I1@", 0}, 1}, {{O::PersonUnion, "@I1@", 1}, 1}, {{O::Family, "F1", 0}, 0}}));
  EXPECT_EQ(index.at("@I77@"), (std::vector<SharedEventRef>{{{O::Person, "@I1@", 0}, 1}}));  // names nobody: kept
  EXPECT_FALSE(index.contains("@I1@"));  // the owner, and a partner of the family
  EXPECT_FALSE(index.contains("@I3@"));
}

TEST(BackReferences, CitedBy) {
  FamilyTree tree;
  Person zofia = person("@I1@", "Zofia");
  zofia.birth = event(EventKind::Birth);
  zofia.birth->sources = {cites("S12")};
  Event e = event(EventKind::Census);
  e.sources = {cites("S12"), cites("S12")};
  zofia.events = {e, e};
  SourceCitation free;
  free.target = std::string("Grandmother's letter");
  zofia.sources.push_back(free);
  add(tree, zofia);
  add(tree, person("@I2@", "Ángel"));
  add(tree, person("@I3@", "Ada"));
  add(tree, person("@I4@"));
  // Equal names fall back on the id; case is not folded.
  add(tree, person("@I10@", "ada"));
  add(tree, person("@I5@", "Ada"));
  Family both = family("F1", "@I2@", "@I3@");
  both.sources = {cites("S12")};
  add(tree, both);
  Family half = family("F2", "@I99@", "@I4@");
  Event wedding = event(EventKind::Marriage);
  wedding.sources = {cites("S12")};
  half.events = {wedding};
  add(tree, half);
  Family lower = family("F3", "@I10@", "@I5@");
  lower.sources = {cites("S7")};
  add(tree, lower);

  const CitedByIndex index = cited_by_index(tree);
  EXPECT_EQ(index.at("@S12@"), (std::vector<CitedByEntry>{
                                   {"@I3@", "Ada"}, {"@I2@", "Ángel"}, {"@I4@", "Unknown"}, {"@I1@", "Zofia"}}));
  EXPECT_EQ(index.at("@S7@"), (std::vector<CitedByEntry>{{"@I5@", "Ada"}, {"@I10@", "ada"}}));
  EXPECT_EQ(index.size(), 2u);  // the free-text citation adds no key
  EXPECT_TRUE(cited_by_entry_before({"@I3@", "Ada"}, {"@I2@", "Ángel"}));
  EXPECT_TRUE(cited_by_entry_before({"@I2@", "Ángel"}, {"@I1@", "Zofia"}));
  EXPECT_TRUE(cited_by_entry_before({"@I9@", "Zofia"}, {"@I1@", "ada"}));
}

TEST(BackReferences, Relations) {
  FamilyTree tree;
  Person a = person("@I1@");
  a.relations = {Relation{}, Relation{}, Relation{}};
  a.relations[0].target = "@I1@";
  a.relations[1].target = "@I2@";
  a.relations[2].target = "Aunt Mary";  // a link that named nobody stays as written
  add(tree, a);
  Person b = person("@I0@");
  b.relations = {Relation{}};
  b.relations[0].target = "@I2@";
  add(tree, b);
  const RelationBackrefIndex index = relation_backref_index(tree);
  EXPECT_EQ(index.at("@I2@"), (std::vector<RelationBackref>{{"@I0@", 0}, {"@I1@", 1}}));
  EXPECT_EQ(index.at("Aunt Mary"), (std::vector<RelationBackref>{{"@I1@", 2}}));
  EXPECT_FALSE(index.contains("@I1@"));
}

// A tree of many persons with few distinct names and sources, every place
// a citation can sit, families with missing, dangling and repeated
// partners, participants, relations and dates: what the dashboard's fast
// forms must read exactly as the rules do.
FamilyTree mixed_tree(unsigned seed, int persons) {
  const char* names[] = {"Élise", "Elise", "elise", "de Vries", "Łukasz", "Zoë", "zoe", "Ángel", "Ada", nullptr};
  const char* dates[] = {"1850-03-12", "ABT 1851-03-12", "1890", "1890-03", "1880-02-29", "BEF 1900-01-01", nullptr};
  std::mt19937 random(seed);
  auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
  auto id = [&](int limit) { return "@I" + std::to_string(random() % limit) + "@"; };
  auto citations = [&] {
    std::vector<SourceCitation> list;
    for (unsigned k = random() % 3; k > 0; --k) {
      if (random() % 6 == 0) {
        SourceCitation free;
        free.target = std::string("a letter");
        list.push_back(free);
      } else {
        list.push_back(cites(("S" + std::to_string(random() % 40)).c_str()));
      }
    }
    return list;
  };
  auto dated = [&](EventKind kind) {
    Event e = event(kind, pick(dates));
    e.sources = citations();
    for (unsigned k = random() % 3; k > 0; --k) e.participants.push_back(id(persons + 20));
    return e;
  };
  FamilyTree tree;
  for (int i = 0; i < persons; ++i) {
    Person p = person("@I" + std::to_string(i) + "@", pick(names), random() % 7 == 0);
    p.sources = citations();
    if (random() % 2) p.birth = dated(EventKind::Birth);
    if (random() % 3 == 0) p.death = dated(EventKind::Death);
    for (unsigned k = random() % 3; k > 0; --k) p.events.push_back(dated(EventKind::Census));
    if (random() % 4 == 0) {
      Attribute a;
      a.sources = citations();
      p.attributes.push_back(a);
    }
    if (random() % 5 == 0) {
      UnresolvedUnion u;
      u.sources = citations();
      u.events.push_back(dated(EventKind::Marriage));
      p.unresolved_links_mut().marriages.push_back(u);
    }
    for (unsigned k = random() % 3; k > 0; --k) {
      Relation r;
      r.target = random() % 5 == 0 ? p.id : id(persons + 20);
      p.relations.push_back(r);
    }
    add(tree, std::move(p));
  }
  for (int i = 0; i < persons / 3; ++i) {
    auto partner = [&]() -> std::optional<std::string> {
      if (random() % 8 == 0) return std::nullopt;
      return id(persons + 20);  // some name nobody
    };
    Family f = family("F" + std::to_string(i), partner(), partner());
    if (random() % 10 == 0) f.partner2 = f.partner1;
    f.sources = citations();
    for (unsigned k = random() % 3; k > 0; --k) f.events.push_back(dated(random() % 2 ? EventKind::Marriage : EventKind::Census));
    add(tree, std::move(f));
  }
  return tree;
}

TEST(BackReferences, CitedByEqualsThePlainRule) {
  set_locale("en");
  for (unsigned seed : {1u, 2u, 3u}) {
    const FamilyTree tree = mixed_tree(seed, 1500);
    const CitedByIndex reference = cited_by_index_reference(tree);
    ASSERT_GT(reference.size(), 30u);
    EXPECT_EQ(cited_by_index(tree), reference) << seed;
    // Taking the names and the order of the rows: names alike but for
    // their marks share a sort name, and persons without one are merged in.
    const TreeIdOrder order = tree_id_order(tree);
    std::vector<RowName> names;
    const std::vector<PersonListRow> rows = people_list_rows(order, names);  // the names view them
    EXPECT_EQ(cited_by_index(order, names), reference) << seed;
  }
  EXPECT_TRUE(cited_by_index(FamilyTree{}).empty());
}

// A family's citation credits its partners found among the persons by their
// ids: ids alike in their first sixteen bytes, one the start of another,
// and a partner the tree lacks.
TEST(BackReferences, FamilyCitationsFindPartnersWithIdsAlikeAtTheStart) {
  set_locale("en");
  FamilyTree tree;
  for (const char* id : {"@I_same_sixteen_bytes@", "@I_same_sixteen_bytes_B@", "@I_same_sixteen_bytes_D@", "@I1@"})
    add(tree, person(id, "Anna"));
  struct Case {
    std::optional<std::string> partner1, partner2;
  };
  const Case cases[] = {
      {"@I_same_sixteen_bytes_B@", "@I_same_sixteen_bytes_C@"},  // the second is nobody
      {"@I_same_sixteen_bytes@", std::nullopt},                  // the start of the others
      {std::nullopt, "@I_same_sixteen_bytes_D@"},
      {"@I_same_sixteen_bytes_E@", "@I0@"},  // neither is there
      {"@I1@", "@I_same_sixteen_bytes_D@"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Family f = family(fmt::format("@F{}@", ++n), c.partner1, c.partner2);
    f.sources.push_back(cites(fmt::format("S{}", n)));
    add(tree, std::move(f));
  }
  const CitedByIndex reference = cited_by_index_reference(tree);
  ASSERT_EQ(reference.size(), 4u) << "the fourth family credits nobody";
  EXPECT_EQ(cited_by_index(tree), reference);
  const TreeIdOrder order = tree_id_order(tree);
  std::vector<RowName> names;
  const std::vector<PersonListRow> rows = people_list_rows(order, names);
  EXPECT_EQ(cited_by_index(order, citations_by_source(order), names), reference);
}

// The calendar read through its memo of dates must equal a fresh one after
// every kind of change, and a memo made under another custom calendar or
// language is never read.
TEST_F(DashboardEdges, CalendarThroughItsMemoEqualsAFreshOne) {
  FamilyTree tree = mixed_tree(9, 1200);
  std::shared_ptr<AnniversaryDateMemo> memo;
  auto same_as_fresh = [&](const char* step) {
    const TreeIdOrder order = tree_id_order(tree);
    const AnniversaryCalendar through = anniversary_calendar_of(tree, order, memo);
    const AnniversaryCalendar fresh = anniversary_calendar_of(tree);
    EXPECT_EQ(through.by_day, fresh.by_day) << step;
    EXPECT_EQ(through.marked_days, fresh.marked_days) << step;
  };
  same_as_fresh("first, empty memo");
  ASSERT_TRUE(memo);
  // A birth date changed, one removed, a new dated person, a date text that
  // another person already has.
  auto it = tree.persons.begin();
  it->second.birth = event(EventKind::Birth, "1777-03-04");
  (++it)->second.birth.reset();
  Person added = person("@I999999@");
  added.death = event(EventKind::Death, "1777-03-04");
  add(tree, added);
  same_as_fresh("after edits");
  same_as_fresh("again, all from the memo");

  const AnniversaryDateMemo* before = memo.get();
  set_custom_calendar(std::nullopt);
  same_as_fresh("after a calendar change");
  EXPECT_NE(memo.get(), before) << "started afresh";
  before = memo.get();
  set_locale("de");
  same_as_fresh("in another language");
  EXPECT_NE(memo.get(), before);
  set_locale("en");
}

// The calendar reads plain full dates without the date reader: whatever it
// takes so must be what the reader gives, and it must leave every other
// text to the reader.
TEST(AnniversaryCalendar, QuickDatesAreTheReadersReading) {
  std::size_t taken = 0;
  for (int year : {1000, 1001, 1582, 1700, 1775, 1899, 1900, 2000, 2024, 9999})
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= 28; ++day) {
        const std::string text = fmt::format("{:04}-{:02}-{:02}", year, month, day);
        const auto quick = quick_anniversary_date(text);
        ASSERT_TRUE(quick) << text;
        const auto read = date_month_day(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(quick->month, read->month) << text;
        EXPECT_EQ(quick->day, read->day) << text;
        EXPECT_EQ(std::optional<std::int32_t>(quick->year), date_text_year(text)) << text;
        ++taken;
      }
  EXPECT_EQ(taken, 10u * 12u * 28u);
  for (const char* other : {"0999-01-01", "0001-01-01", "1775-13-01", "1775-00-10", "1775-02-29", "1775-01-31",
                            "1775-07-00", "1775-7-07", " 1775-07-07", "1775-07-07 ", "1775/07/07", "1775-07-0x",
                            "-1775-07-07", "abt 1775-07-07", "1775-07", "1775", "07 JUL 1775", ""})
    EXPECT_FALSE(quick_anniversary_date(other)) << other;
}

TEST_F(DashboardEdges, PartsEqualTheirBuildersOnALargeTree) {
  // The dashboard builds its parts side by side on one id order; each must
  // equal what its own builder (or the plain rule) gives alone.
  const FamilyTree tree = mixed_tree(4, 3000);
  const VaultDashboard d = compute_vault_dashboard(tree, vault_.native());
  EXPECT_EQ(*d.shared_events, shared_event_index(tree));
  EXPECT_EQ(d.relation_backrefs, relation_backref_index(tree));
  EXPECT_EQ(d.cited_by, cited_by_index_reference(tree));
  const AnniversaryCalendar calendar = anniversary_calendar_of(tree);
  EXPECT_EQ(d.anniversaries.by_day, calendar.by_day);
  EXPECT_EQ(d.anniversaries.marked_days, calendar.marked_days);
  EXPECT_FALSE(calendar.by_day.empty());
  std::uint64_t certain = 0;
  for (const auto& [id, p] : tree.persons) certain += !p.research;
  EXPECT_EQ(d.person_count, certain);
  EXPECT_EQ(d.family_count, tree.families.size());
}

TEST(PeopleRows, ParallelBuildEqualsThePlainRule) {
  // Many persons with few distinct names, so the id decides most ties.
  const char* names[] = {"Élise", "Elise", "de Vries", "Łukasz", "Zoë", "zoe", "Ørsted", "Øster", nullptr};
  std::mt19937 random(7);
  FamilyTree tree;
  for (int i = 0; i < 3000; ++i) {
    Person p = person("@I" + std::to_string(i) + "@", names[random() % std::size(names)]);
    if (random() % 3 == 0) p.birth = event(EventKind::Birth, "1850-01-02");
    add(tree, std::move(p));
  }
  std::vector<PersonListRow> plain;
  for (const auto& [id, p] : tree.persons) plain.push_back(person_list_row(p));
  std::stable_sort(plain.begin(), plain.end(), person_list_row_before);
  EXPECT_EQ(people_list_rows(tree.persons), plain);
}

TEST(PeopleRows, NamesAlikeInTheirFirstBytesSortAsThePlainRule) {
  // The sort ranks the distinct names and looks at the first 16 bytes of
  // an id before the whole rows: names equal up to there and beyond,
  // prefixes of each other, upper and lower case, long and short ids.
  const char* names[] = {"Aleksandra Wisniewska", "Aleksandra Wiśniewska", "Aleksandra Wisniewska-Kowalska",
                         "Aleksandra Wisniewsk", "Aleksandra Wisni", "Aleksandra Wisn", "Aleksandra Wisnia",
                         "Aleksandra Wiśni", "aleksandra wisniewska", "Aleksandra Łukasz", "Aleksandra",
                         "Aleksandra Wisniewska Z", "Aleksandra Wisniewska A", nullptr};
  std::mt19937 random(11);
  FamilyTree tree;
  // Ids alike in their first 16 bytes too, between short ones.
  for (int i = 0; i < 2000; ++i) {
    const std::string number = std::to_string(random() % 100000);
    add(tree, person(i % 3 ? "@I" + number + "@" : "@I-from-the-old-register-" + number + "@",
                     names[random() % std::size(names)]));
  }
  std::vector<PersonListRow> plain;
  for (const auto& [id, p] : tree.persons) plain.push_back(person_list_row(p));
  std::stable_sort(plain.begin(), plain.end(), person_list_row_before);
  EXPECT_EQ(people_list_rows(tree.persons), plain);
}

TEST(TranslatedLabels, LookedUpInTheCurrentLanguageInOrder) {
  const auto keys = [] { return std::vector<std::string>{"srccat.birth", "srccat.other", "no.such.key"}; };
  set_locale("en");
  const std::vector<std::string> english = translated_label_list(keys);
  ASSERT_EQ(english.size(), 3u);
  EXPECT_EQ(english[0], lookup_text("srccat.birth"));
  EXPECT_EQ(english[2], "no.such.key");
  set_locale("pl");
  const std::vector<std::string> polish = translated_label_list(keys);
  set_locale("en");
  EXPECT_NE(polish[0], english[0]);
  EXPECT_NE(polish[1], english[1]);
  EXPECT_TRUE(translated_label_list({}).empty());
}

}  // namespace dashboard_edges_test
}  // namespace corvane::ui

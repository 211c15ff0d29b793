/*
 * Checks who counts as living in a given reference year and what the privacy view of a tree hides
 * for them. The view is built from a shared tree that must stay unchanged, and that same tree is
 * handed back when there is nothing to hide. Small trees made by hand fix the single rules;
 * generated ones then compare the view with a second builder that copies the whole tree.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>

#include "dates/display.hpp"
#include "i18n/locale.hpp"
#include "model/privacy.hpp"

namespace corvane::privacy_test {
namespace {

// A birth event without a date and no birth event at all are separate cases; with_birth set to
// false gives the latter and ignores the date.
Person born(std::string id, std::optional<std::string> birth_date, bool with_birth = true) {
  Person p = Person::create(std::move(id));
  if (with_birth) {
    p.birth = Event{};
    p.birth->kind = EventKind::Birth;
    p.birth->date = std::move(birth_date);
  }
  return p;
}

TEST(Privacy, WhoIsLiving) {
  struct Case {
    Person p;
    bool living;
  };
  Person dead = born("@I5@", "1990");
  dead.death = Event{};
  dead.death->kind = EventKind::Death;
  // A person counts as living until 100 years after the birth year: in 2025 a birth in 1926 is 99
  // years back and one in 1925 exactly 100. A later year of birth counts as living too. A death
  // event decides without needing a date, and without a readable year a person is not living by
  // their own dates.
  const Case cases[] = {
      {born("@I1@", "1925"), false},       {born("@I2@", "1926"), true},
      {born("@I3@", "ABT 1950"), true},    {born("@I4@", "2099"), true},
      {dead, false},                       {born("@I6@", std::nullopt), false},
      {born("@I7@", "in the spring"), false}, {born("@I8@", std::nullopt, false), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_living(c.p, 2025), c.living) << c.p.id;
  // Far-off reference years do not overflow.
  EXPECT_FALSE(is_living(born("@I9@", "1900"), std::numeric_limits<std::int32_t>::max()));
  // The smallest year minus 1900 does not fit in 32 bits, so the age has to be worked out in a
  // wider type or without that subtraction.
  EXPECT_TRUE(is_living(born("@I9@", "1900"), std::numeric_limits<std::int32_t>::min()));
}

// A person without dates counts as living beside a parent or partner who
// is living by their own dates; one with a date of their own, or beside
// someone living only by this rule, is judged by their own dates.
TEST(Privacy, PersonsWithoutDatesBesideTheLiving) {
  FamilyTree t;
  auto add = [&](Person p) { t.persons.emplace(p.id, std::move(p)); };
  Person dead_parent = born("@I1@", "1900");
  dead_parent.death = Event{};
  dead_parent.death->kind = EventKind::Death;
  add(dead_parent);
  add(born("@I2@", "1960"));               // living mother
  add(born("@I3@", std::nullopt, false));  // her husband, no dates
  add(born("@I4@", std::nullopt, false));  // their child, no dates
  add(born("@I5@", "1890"));               // their child, born long ago
  add(born("@I6@", std::nullopt, false));  // the child's partner, no dates
  add(born("@I7@", "in the spring"));      // child of the dead parent, no year
  add(born("@I8@", std::nullopt, false));  // the husband's later partner, no dates
  // Links both ways, from the family to its members and back. Persons must be added first: an
  // unknown partner is skipped, but an unknown child would make at() throw.
  auto family = [&](std::string id, std::optional<std::string> a, std::optional<std::string> b,
                    std::vector<std::string> children) {
    Family f;
    f.id = id;
    f.partner1 = a;
    f.partner2 = b;
    f.children = children;
    for (const auto& who : {a, b})
      if (who && t.persons.contains(*who)) t.persons.at(*who).families_as_spouse.push_back(id);
    for (const auto& child : children) t.persons.at(child).families_as_child.push_back(id);
    t.families.emplace(id, std::move(f));
  };
  family("F1", "@I3@", "@I2@", {"@I4@", "@I5@"});
  // The rule reaches one step only. @I4@ counts as living through the mother @I2@, who has dates;
  // @I6@ stands beside @I4@, who has none, and so does not. The same holds for @I8@ beside @I3@ in
  // F4.
  family("F2", "@I4@", "@I6@", {});
  family("F3", "@I1@", std::nullopt, {"@I7@"});
  family("F4", "@I3@", "@I8@", {});
  family("F5", "@I9@", std::nullopt, {});  // a partner the tree does not hold
  const auto living = living_person_ids(t, 2025);
  const std::map<std::string, bool> expected = {
      {"@I1@", false}, {"@I2@", true}, {"@I3@", true}, {"@I4@", true},
      {"@I5@", false}, {"@I6@", false}, {"@I7@", false}, {"@I8@", false},
  };
  for (const auto& [id, is] : expected) EXPECT_EQ(living.contains(id), is) << id;
  // The view hides them like the others.
  auto view = build_privacy_view(std::make_shared<const FamilyTree>(t), 2025);
  EXPECT_EQ(view->persons.at("@I3@").name.full, lookup_text("privacy.living"));
  EXPECT_EQ(view->persons.at("@I4@").name.full, lookup_text("privacy.living"));
  EXPECT_TRUE(view->families.at("F4").events.empty());
}

TEST(Privacy, NoReferenceYearOrNoLivingGivesTheSameTree) {
  FamilyTree t;
  Person dead = born("@I1@", "1990");
  dead.death = Event{};
  dead.death->kind = EventKind::Death;
  t.persons.emplace(dead.id, dead);
  auto shared = std::make_shared<const FamilyTree>(t);
  // These comparisons are of shared pointers, so they demand the very same tree object and not
  // merely an equal copy.
  EXPECT_EQ(build_privacy_view(shared, std::nullopt), shared);
  EXPECT_EQ(build_privacy_view(shared, 2025), shared);
  auto empty = std::make_shared<const FamilyTree>();
  EXPECT_EQ(build_privacy_view(empty, 2025), empty);
  // A null tree is passed through instead of being read.
  EXPECT_EQ(build_privacy_view(nullptr, 2025), nullptr);
}

TEST(Privacy, FamilyOfALivingPartner) {
  FamilyTree t;
  Person old = born("@I1@", "1900");
  old.death = Event{};
  old.death->kind = EventKind::Death;
  Relation godparent;
  godparent.kind = "godparent";
  godparent.target = "@I2@";
  Relation friend_of;
  friend_of.kind = "friend";
  friend_of.target = "@I3@";
  // One relation points at a living person and one at a dead person, to show that only the first
  // is taken from the record of someone who is dead.
  old.relations = {godparent, friend_of};
  t.persons.emplace(old.id, old);
  t.persons.emplace("@I2@", born("@I2@", "1990"));
  Person dead_child = born("@I3@", "1800");
  t.persons.emplace("@I3@", dead_child);
  t.persons.emplace("@I4@", born("@I4@", "2000"));
  Family f;
  f.id = "F1";
  f.partner1 = "@I1@";
  f.partner2 = "@I2@";
  f.children = {"@I3@", "@I4@"};
  // The same contrast for the kinds of child: @I3@, born in 1800, keeps its entry and @I4@, born
  // in 2000, loses it.
  f.child_kinds = {{"@I3@", ChildKind::Foster}, {"@I4@", ChildKind::Adopted}};
  f.union_kind = UnionKind::Civil;
  f.union_id = UnionId{2};
  Event wedding;
  wedding.kind = EventKind::Marriage;
  f.events = {wedding};
  f.media = {"a.jpg"};
  f.notes = "n";
  f.custom_fields = {{"k", YamlValue::null()}};
  t.families.emplace(f.id, f);
  auto shared = std::make_shared<const FamilyTree>(t);
  auto view = build_privacy_view(shared, 2025);
  // With somebody living the view must be a new tree, since the given one is shared and const.
  ASSERT_NE(view, shared);
  const Family& v = view->families.at("F1");
  EXPECT_EQ(v.partner1, "@I1@");
  EXPECT_EQ(v.partner2, "@I2@");
  // The shape of the family stays: both partners, all children, the union's kind and id. What goes
  // are its events, media, notes and custom fields, and the entry that tells how a living child
  // belongs to it.
  EXPECT_EQ(v.children, (std::vector<std::string>{"@I3@", "@I4@"}));
  EXPECT_EQ(v.child_kinds, (std::map<std::string, ChildKind>{{"@I3@", ChildKind::Foster}}));
  EXPECT_EQ(v.union_kind, UnionKind::Civil);
  EXPECT_EQ(v.union_id, UnionId{2});
  EXPECT_TRUE(v.events.empty() && v.media.empty() && v.custom_fields.empty() && !v.notes);
  ASSERT_EQ(view->persons.at("@I1@").relations.size(), 1u);
  EXPECT_EQ(view->persons.at("@I1@").relations[0].target, "@I3@");
  // Compares with the separate copy t, so a change made through the shared tree would show.
  EXPECT_EQ(*shared, t);
}

TEST(Privacy, TheViewKeepsEverythingButTheLivingPersons) {
  FamilyTree t;
  Person old = born("@I1@", "1900");
  old.death = Event{};
  old.death->kind = EventKind::Death;
  t.persons.emplace(old.id, old);
  t.persons.emplace("@I2@", born("@I2@", "1990"));
  t.families.emplace("F1", Family{});
  Source s;
  s.id = "@S1@";
  t.sources.emplace(s.id, s);
  t.source_mtimes["@S1@"] = FileTime{};
  ResearchNote r;
  r.id = "@R1@";
  t.research_notes.emplace(r.id, r);
  t.research_mtimes["@R1@"] = FileTime{};
  t.place_coords["L1"] = {50.0, 19.9};
  t.source_stems["@S1@"] = "S1";
  t.research_stems["@R1@"] = "R1";
  t.counters_vault = "/vault";
  t.unreadable_notes = {NoteProblem{"Persons/x.md", 3, "bad"}};
  for (const char* id : {"@I1@", "@I2@"}) {
    t.person_mtimes[id] = FileTime{};
    t.note_paths[id] = std::string("Persons/") + id + ".md";
    t.note_titles[id] = id;
    t.duplicate_notes[id] = {"a.md"};
  }
  auto view = build_privacy_view(std::make_shared<const FamilyTree>(t), 2025);
  // The living person's note bookkeeping goes with its record; all else stays.
  FamilyTree expected = t;
  // The expected tree is the original less the living person's path, title, file time and list of
  // duplicate notes. The source's and research note's bookkeeping has to remain.
  for (auto* map : {&expected.note_paths, &expected.note_titles}) map->erase("@I2@");
  expected.person_mtimes.erase("@I2@");
  expected.duplicate_notes.erase("@I2@");
  // The replaced record is taken from the view itself, so the whole-tree comparison says nothing
  // about its contents; the check of the given name covers that in part.
  expected.persons.at("@I2@") = view->persons.at("@I2@");
  EXPECT_EQ(view->persons.at("@I2@").name.given, "Living");
  EXPECT_EQ(*view, expected);
}

// A tree of every kind of person the view meets: living by their dates,
// dead, undated beside the living, with a restriction ("private",
// "hidden"), with relations and shared events naming others, in families
// with child kinds, and with all the note bookkeeping, sources and research
// notes around them. `living_share` in percent steers how many are born
// recently.
FamilyTree privacy_mixed_tree(std::uint32_t seed, int persons, int living_share) {
  std::mt19937 rng(seed);
  // Uses the generator's raw output instead of a distribution, so a seed gives the same tree with
  // every standard library. The bound must be above zero, hence at least one person.
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto pid = [](int i) { return "@I" + std::to_string(i) + "@"; };
  FamilyTree t;
  for (int i = 1; i <= persons; ++i) {
    Person p = Person::create(pid(i));
    p.name.full = "Person " + std::to_string(i);
    p.name.given = "Given";
    p.name.surname = "Surname" + std::to_string(i % 7);
    p.sex = static_cast<Sex>(below(3));
    p.research = below(5) == 0;
    p.no_descendants = below(6) == 0;
    // With a share of 30, the numbers 0 to 29 give recent births, 30 to 64 old ones and 65 to 99
    // no dates, since half of the remaining 70 is 35.
    const int kind = below(100);
    if (kind < living_share) {
      p.birth = Event{};
      p.birth->kind = EventKind::Birth;
      // Recent is not the same as living: a birth in 1930 is over the limit when the reference
      // year is 2040.
      p.birth->date = below(2) ? std::to_string(1930 + below(90)) : "ABT " + std::to_string(1950 + below(60));
      p.birth->sources.push_back(SourceCitation{});
    } else if (kind < living_share + (100 - living_share) / 2) {
      p.birth = Event{};
      p.birth->kind = EventKind::Birth;
      // The years run from 1800 to 1949, so some of these persons still count as living in 2025
      // when no death is added.
      p.birth->date = std::to_string(1800 + below(150));
      if (below(2)) {
        p.death = Event{};
        p.death->kind = EventKind::Death;
      }
    }  // else: no dates at all, living only beside the living
    if (below(4) == 0) p.restriction = below(2) ? "private" : "hidden";
    if (below(3) == 0) p.notes = "notes of " + p.id;
    p.set_tags({"tag"});
    p.media = {"m.jpg"};
    p.aliases = {"alias " + std::to_string(i)};
    p.custom_fields = {{"k", YamlValue::null()}};
    p.photo_tags_mut().push_back(PhotoTag{"m.jpg", 0.1f, 0.2f, 0.3f, 0.4f, {}});
    Attribute job;
    job.kind = AttributeKind::Occupation;
    job.value = "farmer";
    p.attributes.push_back(job);
    Event residence;
    residence.kind = EventKind::Residence;
    // Ids start at 1, so @I0@ names nobody; the view must cope with participants the tree does not
    // hold.
    residence.participants = {pid(1 + below(persons)), "@I0@"};
    p.events.push_back(residence);
    for (int r = below(3); r > 0; --r) {
      Relation rel;
      rel.kind = r == 1 ? "godparent" : "friend";
      // About one target in eight is a link text that no person has as id.
      rel.target = below(8) == 0 ? "[[Somebody]]" : pid(1 + below(persons));
      p.relations.push_back(rel);
    }
    p.unresolved_links_mut().parent_unions = {"U9"};
    t.note_paths[p.id] = "Persons/" + p.id + ".md";
    t.note_titles[p.id] = *p.name.full;
    // Each person gets a different file time, so one kept for the wrong person makes the trees
    // unequal.
    t.person_mtimes[p.id] = FileTime{} + std::chrono::seconds(i);
    if (below(10) == 0) t.duplicate_notes[p.id] = {"Persons/a.md", "Persons/b.md"};
    // Moves the person into the tree, so the bookkeeping that reads p has to be filled in before.
    t.persons.emplace(p.id, std::move(p));
  }
  for (int f = 1; f <= persons / 2; ++f) {
    Family fam;
    fam.id = "@F" + std::to_string(f) + "@";
    // About one family in eight lacks each partner, and now and then the second partner is an id
    // the tree does not hold.
    if (below(8)) fam.partner1 = pid(1 + below(persons));
    if (below(8)) fam.partner2 = below(20) ? pid(1 + below(persons)) : "@I999999@";
    for (int c = below(4); c > 0; --c) {
      // Children are drawn independently, so a child may appear twice or also be a partner in the
      // same family.
      std::string child = pid(1 + below(persons));
      fam.children.push_back(child);
      if (below(2)) fam.child_kinds[child] = below(2) ? ChildKind::Adopted : ChildKind::Foster;
    }
    fam.union_kind = below(2) ? std::optional(UnionKind::Civil) : std::nullopt;
    if (below(2)) fam.union_id = UnionId{static_cast<std::uint64_t>(f)};
    Event wedding;
    wedding.kind = EventKind::Marriage;
    wedding.date = "1900";
    fam.events = {wedding};
    fam.sources = {SourceCitation{}};
    fam.media = {"w.jpg"};
    fam.notes = "n";
    fam.custom_fields = {{"k", YamlValue::null()}};
    // The links back to the families need the check because a partner may be unknown. Children are
    // drawn only from the ids just created, so at() finds them.
    for (const auto& who : {fam.partner1, fam.partner2})
      if (who && t.persons.contains(*who)) t.persons.at(*who).families_as_spouse.push_back(fam.id);
    for (const auto& child : fam.children) t.persons.at(child).families_as_child.push_back(fam.id);
    t.families.emplace(fam.id, std::move(fam));
  }
  for (int s = 1; s <= 3; ++s) {
    Source src;
    src.id = "@S" + std::to_string(s) + "@";
    src.title = "Register " + std::to_string(s);
    t.note_paths[src.id] = "Sources/S" + std::to_string(s) + ".md";
    t.note_titles[src.id] = src.title;
    t.source_mtimes[src.id] = FileTime{};
    t.source_stems[src.id] = "S" + std::to_string(s);
    t.sources.emplace(src.id, std::move(src));
  }
  ResearchNote research;
  research.id = "@R1@";
  research.people = {pid(1), pid(2)};
  t.research_notes.emplace(research.id, research);
  t.research_mtimes["@R1@"] = FileTime{};
  t.research_stems["@R1@"] = "R1";
  // A source has duplicate notes as well, so clearing that map for living persons must not empty
  // it.
  t.duplicate_notes["@S1@"] = {"Sources/x.md"};
  t.place_coords["L1"] = {50.0, 19.9};
  t.counters_vault = "/vault";
  t.unreadable_notes = {NoteProblem{"Persons/x.md", 3, "bad"}};
  return t;
}

// The view equals the plain whole-tree copy it replaces, for trees where
// few, some or nearly all persons are living, for reference years that
// make more or fewer of them living, and leaves the given tree alone.
TEST(Privacy, TheViewEqualsTheFullCopy) {
  struct Case {
    std::uint32_t seed;
    int persons;
    int living_share;
    std::int32_t year;
  };
  // The extremes are a tree of three persons all born recently and one with no recent births,
  // besides an earlier and a later reference year.
  const Case cases[] = {
      {1, 40, 10, 2025}, {2, 40, 50, 2025}, {3, 40, 95, 2025},  {4, 200, 30, 2025},
      {5, 200, 80, 2040}, {6, 200, 60, 1990}, {7, 3, 100, 2025}, {8, 60, 0, 2025},
  };
  for (const Case& c : cases) {
    const FamilyTree t = privacy_mixed_tree(c.seed, c.persons, c.living_share);
    auto shared = std::make_shared<const FamilyTree>(t);
    SharedTree reference = build_privacy_view_by_full_copy(shared, c.year);
    SharedTree view = build_privacy_view(shared, c.year);
    ASSERT_TRUE(view && reference) << c.seed;
    // Both builders must also agree on whether there was anything to hide, that is, on handing
    // back the given tree itself.
    EXPECT_EQ(view == shared, reference == shared) << c.seed;
    EXPECT_EQ(*view, *reference) << c.seed;
    EXPECT_EQ(*shared, t) << c.seed;
  }
}

TEST(Privacy, ReferenceYear) {
  // With privacy off there is no reference year, and the view builder answers that with the
  // unchanged tree.
  EXPECT_EQ(privacy_reference_year(false), std::nullopt);
  EXPECT_EQ(privacy_reference_year(true), current_year());
}

}  // namespace
}  // namespace corvane::privacy_test

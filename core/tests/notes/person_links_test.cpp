#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include <fmt/format.h>

#include "model/ids.hpp"
#include "model/union_words.hpp"
#include "load/family_build.hpp"
#include "notes/person_links.hpp"

namespace person_links_test {

namespace {

using namespace corvane;

const StemIndex kStems{{"Jan Kowalski", "@I1@"}, {"Anna Nowak", "@I2@"}, {"I3", "@I3@"}};

TEST(PersonLinks, ParentEntries) {
  PersonNoteLinks e;
  e.parents = {{"[[Jan Kowalski]]", "[[Anna Nowak]]"},
               {"[[Jan Kowalski|grandfather]]", "[[Nobody]]"},
               {" [[ Nobody ]] "},
               {"[[]]", "  "},
               {},
               {"[[Jan Kowalski#Birth]]", "Jan Kowalski"}};
  PersonLinks l = resolve_person_links(e, kStems);
  EXPECT_EQ(l.resolved.parents,
            (std::vector<IdGroup>{{"@I1@", "@I2@"}, {"@I1@"}, {"@I1@", "@I1@"}}));
  ASSERT_EQ(l.unresolved.parents.size(), 2u);
  EXPECT_EQ(l.unresolved.parents[0], (UnresolvedCouple{{"@I1@"}, {"[[Nobody]]"}}));
  EXPECT_EQ(l.unresolved.parents[1], (UnresolvedCouple{{}, {" [[ Nobody ]] "}}));
  // With no stems every link stays as written.
  PersonLinks none = resolve_person_links(e, {});
  EXPECT_TRUE(none.resolved.parents.empty());
  EXPECT_EQ(none.unresolved.parents.size(), 4u);
}

TEST(PersonLinks, Unions) {
  PersonNoteLinks e;
  MarriageFm a;
  a.spouse = "[[Anna Nowak]]";
  a.union_kind = "partners";
  a.union_id = "U3";
  a.note = "met at a fair";
  a.media = {"a.jpg"};
  a.custom_fields = {{"x", YamlValue::string("1")}};
  a.union_kind = " Civil Union ";
  a.union_id = "U7";
  a.married = " 1901 ";
  EventFm marriage;
  marriage.kind = "marriage";
  marriage.date = "1900";
  a.events.push_back(marriage);
  a.custom_fields["type"] = YamlValue::string("x");
  a.custom_fields["keep"] = YamlValue::string("y");
  MarriageFm b;
  b.spouse = "[[Zofia]]";
  b.union_kind = "married";
  b.union_id = "u7";
  b.divorced_sources.push_back(CitationFm{});
  b.married = "1910";
  MarriageFm c;
  c.spouse = "[[ ]]";
  c.union_kind = "cohabitation";
  e.marriages = {a, b, c};
  e.parent_unions = {" U3 ", "", "x"};

  PersonLinks l = resolve_person_links(e, kStems);
  ASSERT_EQ(l.resolved.marriages.size(), 2u);
  const ResolvedUnion& u = l.resolved.marriages[0];
  EXPECT_EQ(u.spouse, "@I2@");
  EXPECT_EQ(u.union_kind, UnionKind::Civil);
  EXPECT_EQ(u.union_id, UnionId{7});
  ASSERT_EQ(u.events.size(), 1u);  // the married group merged into the marriage event
  EXPECT_EQ(u.events[0].date, "1900");
  EXPECT_FALSE(u.custom_fields.contains("type"));
  EXPECT_TRUE(u.custom_fields.contains("keep"));
  EXPECT_EQ(l.resolved.marriages[1].spouse, "");
  EXPECT_EQ(l.resolved.marriages[1].union_kind, UnionKind::Partners);

  ASSERT_EQ(l.unresolved.marriages.size(), 1u);
  const UnresolvedUnion& z = l.unresolved.marriages[0];
  EXPECT_EQ(z.spouse, "[[Zofia]]");
  EXPECT_EQ(z.union_kind, std::nullopt);
  EXPECT_EQ(z.union_id, std::nullopt);
  EXPECT_EQ(*z.custom_fields.at("union_id").as_string(), "u7");
  ASSERT_EQ(z.events.size(), 1u);  // the divorce group had only an empty citation
  EXPECT_EQ(z.events[0].kind, EventKind::Marriage);

  EXPECT_EQ(l.resolved.parent_unions, (std::vector<std::string>{"U3", "x"}));
  EXPECT_TRUE(l.unresolved.parent_unions.empty());
}

TEST(PersonLinks, CanonicalForm) {
  PersonLinks a, b;
  a.resolved.parents = {{"@I2@", "@I1@"}, {"@I5@"}};
  b.resolved.parents = {{"@I5@"}, {"@I1@", "@I2@"}};
  a.unresolved.parent_unions = {"U3"};
  a.resolved.parent_unions = {"U3"};
  b.resolved.parent_unions = {"U3"};
  ResolvedUnion numbered, bare;
  numbered.spouse = bare.spouse = "@I9@";
  numbered.union_id = UnionId{3};
  SourceCitation shown;
  shown.target = SourceId{"S1"};
  shown.display = "Book";
  numbered.sources.push_back(shown);
  a.resolved.marriages = {numbered, bare};
  shown.display.reset();
  numbered.sources = {shown};
  b.resolved.marriages = {bare, numbered};
  canonicalize_person_links(a);
  canonicalize_person_links(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.resolved.marriages[0].union_id, std::nullopt);

  FamilyTree tree;
  tree.families["@F1@"].union_id = UnionId{12};
  tree.families["@F2@"];
  EXPECT_EQ(union_id_texts(tree, {"@F1@", "@F9@", "@F2@"}), std::vector<std::string>{"U12"});
}

// Links of several persons, each as its note resolved them.
using Links = std::unordered_map<std::string, PersonLinks>;

ResolvedUnion union_with(std::string spouse, std::optional<std::uint64_t> number, std::optional<std::string> date = {}) {
  ResolvedUnion u;
  u.spouse = std::move(spouse);
  if (number) u.union_id = UnionId{*number};
  if (date) {
    Event e;
    e.kind = EventKind::Marriage;
    e.date = date;
    u.events.push_back(e);
  }
  return u;
}

std::unordered_map<std::string, Person> persons_of(std::initializer_list<const char*> ids) {
  std::unordered_map<std::string, Person> out;
  for (const char* id : ids) out[id] = Person::create(id);
  return out;
}

TEST(FamilyBuild, BothPartnersDescribeOneUnion) {
  auto persons = persons_of({"@I1@", "@I2@", "@I3@"});
  Links links;
  links["@I2@"].resolved.marriages = {union_with("@I1@", 3, "1900")};
  links["@I1@"].resolved.marriages = {union_with("@I2@", 3)};
  links["@I3@"].resolved.parents = {{"@I2@", "@I1@"}};
  auto families = build_families_from_links(persons, links);
  ASSERT_EQ(families.size(), 1u);
  const Family& f = families.at("@F1@");
  EXPECT_EQ(f.partner1, "@I1@");
  EXPECT_EQ(f.partner2, "@I2@");
  EXPECT_EQ(f.union_id, UnionId{3});
  EXPECT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.children, std::vector<std::string>{"@I3@"});
  EXPECT_EQ(persons["@I3@"].families_as_child, std::vector<std::string>{"@F1@"});
  EXPECT_EQ(persons["@I1@"].families_as_spouse, std::vector<std::string>{"@F1@"});
}

TEST(FamilyBuild, NumbersParentUnionsKindsAndResearchMarks) {
  auto persons = persons_of({"@I1@", "@I2@", "@I3@", "@I4@", "@I5@", "@I10@"});
  persons["@I3@"].research = true;
  persons["@I10@"].research = true;
  Links links;
  links["@I1@"].resolved.marriages = {union_with("@I2@", 2), union_with("@I2@", 5)};
  links["@I3@"].resolved.parents = {{"@I1@", "@I2@"}};
  links["@I4@"].resolved.parents = {{"@I1@", "@I2@"}};
  links["@I4@"].resolved.parent_unions = {"U+5", "U07", "u2"};
  links["@I5@"].resolved.parents = {{"@I1@", "@I1@"}};
  links["@I5@"].resolved.adoptive_parents = {{"@I1@", "@I1@"}};
  links["@I5@"].resolved.step_parents = {{"@I2@"}};
  links["@I5@"].resolved.foster_parents = {{"@I2@"}};
  auto families = build_families_from_links(persons, links);
  // Keys in order: (I1, -) , (I1, I2, 2), (I1, I2, 5), (I2, -).
  ASSERT_EQ(families.size(), 4u);
  EXPECT_EQ(families.at("@F1@").children, std::vector<std::string>{"@I5@"});
  EXPECT_EQ(families.at("@F1@").child_kind("@I5@"), ChildKind::Adopted);
  EXPECT_EQ(families.at("@F2@").union_id, UnionId{2});
  EXPECT_EQ(families.at("@F2@").children, std::vector<std::string>{"@I3@"});
  EXPECT_EQ(families.at("@F3@").children, std::vector<std::string>{"@I4@"});
  EXPECT_EQ(families.at("@F4@").child_kind("@I5@"), ChildKind::Foster);
  EXPECT_EQ(persons["@I4@"].unresolved_links().parent_unions, (std::vector<std::string>{"U07", "u2"}));
  // Birth families first.
  EXPECT_EQ(persons["@I5@"].families_as_child, (std::vector<std::string>{"@F1@", "@F4@"}));
  EXPECT_FALSE(persons["@I3@"].research);
  EXPECT_TRUE(persons["@I10@"].research);
}

// What a union entry holds beside its spouse, number and events reaches the
// family from whichever partner's entry gives it: the first entry's kind,
// sources and note (persons in id order), every entry's media once, each
// custom field from the first entry holding it; and from a child's parent
// union details the same way.
TEST(FamilyBuild, UnionDetailsReachTheFamilyWhicheverPartnerGivesThem) {
  SourceCitation cite_a, cite_b;
  cite_a.target = SourceId{"S1"};
  cite_b.target = SourceId{"S2"};
  struct Given {
    std::optional<UnionKind> kind;
    std::vector<SourceCitation> sources;
    std::optional<std::string> note;
    std::vector<std::string> media;
    CustomFields custom;
  };
  struct Case {
    Given first, second;  // @I1@'s entry, @I2@'s
    Given family;
  };
  const CustomFields x1{{"x", YamlValue::string("1")}}, x2{{"x", YamlValue::string("2")}},
      y{{"y", YamlValue::string("3")}}, x1y{{"x", YamlValue::string("1")}, {"y", YamlValue::string("3")}};
  auto given = [](std::optional<UnionKind> kind = {}, std::vector<SourceCitation> sources = {},
                  std::optional<std::string> note = {}, std::vector<std::string> media = {},
                  CustomFields custom = {}) { return Given{kind, sources, note, media, custom}; };
  const auto none = given();
  const std::vector<Case> cases = {
      {none, none, none},
      {given(UnionKind::Partners), none, given(UnionKind::Partners)},
      {none, given(UnionKind::Civil), given(UnionKind::Civil)},
      {given(UnionKind::Civil), given(UnionKind::Partners), given(UnionKind::Civil)},
      {given({}, {cite_a}), none, given({}, {cite_a})},
      {none, given({}, {cite_b}), given({}, {cite_b})},
      {given({}, {cite_a}), given({}, {cite_b}), given({}, {cite_a})},
      {given({}, {}, "met at a fair"), none, given({}, {}, "met at a fair")},
      {none, given({}, {}, ""), given({}, {}, "")},
      {given({}, {}, "first"), given({}, {}, "second"), given({}, {}, "first")},
      {given({}, {}, {}, {"a.jpg"}), none, given({}, {}, {}, {"a.jpg"})},
      {given({}, {}, {}, {"a.jpg", "b.jpg"}), given({}, {}, {}, {"b.jpg", "c.jpg"}),
       given({}, {}, {}, {"a.jpg", "b.jpg", "c.jpg"})},
      {given({}, {}, {}, {}, x1), none, given({}, {}, {}, {}, x1)},
      {given({}, {}, {}, {}, x1), given({}, {}, {}, {}, x2), given({}, {}, {}, {}, x1)},
      {given({}, {}, {}, {}, x1), given({}, {}, {}, {}, y), given({}, {}, {}, {}, x1y)},
      {given(UnionKind::Civil, {cite_a}, "n", {"a.jpg"}, x1), given(UnionKind::Partners, {cite_b}, "m", {"b.jpg"}, x2),
       given(UnionKind::Civil, {cite_a}, "n", {"a.jpg", "b.jpg"}, x1)},
  };

  auto entry = [](std::string spouse, const Given& g) {
    ResolvedUnion u = union_with(std::move(spouse), 4);
    u.union_kind = g.kind;
    u.sources = g.sources;
    u.notes = g.note;
    u.media = g.media;
    u.custom_fields = g.custom;
    return u;
  };
  auto expect_family = [](const Family& f, const Given& g) {
    EXPECT_EQ(f.union_kind, g.kind);
    EXPECT_EQ(f.sources, g.sources);
    EXPECT_EQ(f.notes, g.note);
    EXPECT_EQ(f.media, g.media);
    EXPECT_EQ(f.custom_fields, g.custom);
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    auto persons = persons_of({"@I1@", "@I2@"});
    Links links;
    links["@I1@"].resolved.marriages = {entry("@I2@", cases[c].first)};
    links["@I2@"].resolved.marriages = {entry("@I1@", cases[c].second)};
    auto families = build_families_from_links(persons, links);
    ASSERT_EQ(families.size(), 1u);
    expect_family(families.at("@F1@"), cases[c].family);

    // A union without partners, described by two of its children.
    auto children = persons_of({"@I3@", "@I4@"});
    Links described;
    for (const auto& [child, given] : {std::pair{"@I3@", cases[c].first}, std::pair{"@I4@", cases[c].second}}) {
      PersonLinks& l = described[child];
      l.resolved.parent_unions = {"U4"};
      l.resolved.parent_union_details = {entry("", given)};
      l.resolved.parent_union_kinds = {ChildKind::Birth};
    }
    auto unions = build_families_from_links(children, described);
    ASSERT_EQ(unions.size(), 1u);
    EXPECT_EQ(unions.begin()->second.children, (std::vector<std::string>{"@I3@", "@I4@"}));
    expect_family(unions.begin()->second, cases[c].family);
  }
}

// A child's families as child: birth families first, each group in number
// order, whatever the numbers.
TEST(FamilyBuild, BirthFamiliesComeFirst) {
  auto persons = persons_of({"@I1@", "@I2@", "@I3@", "@I4@", "@I9@"});
  Links links;
  // Keys in order: (I1, -), (I2, -), (I3, -), (I4, -).
  links["@I9@"].resolved.adoptive_parents = {{"@I1@"}};
  links["@I9@"].resolved.parents = {{"@I4@"}, {"@I2@"}};
  links["@I9@"].resolved.foster_parents = {{"@I3@"}};
  auto families = build_families_from_links(persons, links);
  ASSERT_EQ(families.size(), 4u);
  EXPECT_EQ(persons["@I9@"].families_as_child, (std::vector<std::string>{"@F2@", "@F4@", "@F1@", "@F3@"}));
  // The import's ordering of a finished graph agrees; a family missing from
  // the map stays with the birth families.
  persons["@I9@"].families_as_child = {"@F1@", "@F7@", "@F2@", "@F3@", "@F4@"};
  order_parent_families_birth_first(persons, families);
  EXPECT_EQ(persons["@I9@"].families_as_child, (std::vector<std::string>{"@F7@", "@F2@", "@F4@", "@F1@", "@F3@"}));
  // A birth link and another kind to one family: not a birth family.
  persons = persons_of({"@I1@", "@I2@", "@I9@"});
  links.clear();
  links["@I9@"].resolved.parents = {{"@I1@"}, {"@I2@"}};
  links["@I9@"].resolved.step_parents = {{"@I1@"}};
  families = build_families_from_links(persons, links);
  EXPECT_EQ(persons["@I9@"].families_as_child, (std::vector<std::string>{"@F2@", "@F1@"}));
}

// Memberships left from before are dropped, whether or not every person has
// links of its own.
TEST(FamilyBuild, OldMembershipsAreDropped) {
  for (bool every_person_has_links : {true, false}) {
    SCOPED_TRACE(every_person_has_links);
    auto persons = persons_of({"@I1@", "@I2@", "@I3@"});
    for (auto& [id, p] : persons) {
      p.families_as_child = {"@F7@"};
      p.families_as_spouse = {"@F8@", "@F9@"};
    }
    Links links;
    links["@I1@"].resolved.marriages = {union_with("@I2@", 1)};
    if (every_person_has_links) links["@I2@"];
    links["@I3@"];
    auto families = build_families_from_links(persons, links);
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(persons["@I1@"].families_as_spouse, std::vector<std::string>{"@F1@"});
    EXPECT_EQ(persons["@I2@"].families_as_spouse, std::vector<std::string>{"@F1@"});
    EXPECT_TRUE(persons["@I3@"].families_as_spouse.empty());
    for (const char* id : {"@I1@", "@I2@", "@I3@"}) EXPECT_TRUE(persons[id].families_as_child.empty()) << id;
  }
}

TEST(FamilyBuild, NumberedAndUnnumberedEntriesStayApart) {
  auto persons = persons_of({"@I1@", "@I2@", "@I3@"});
  Links links;
  links["@I1@"].resolved.marriages = {union_with("@I2@", 3)};
  links["@I2@"].resolved.marriages = {union_with("@I1@", std::nullopt)};
  links["@I3@"].resolved.parents = {{"@I1@", "@I2@"}};
  auto families = build_families_from_links(persons, links);
  ASSERT_EQ(families.size(), 2u);
  EXPECT_EQ(families.at("@F1@").union_id, std::nullopt);
  EXPECT_EQ(families.at("@F1@").children, std::vector<std::string>{"@I3@"});
  EXPECT_EQ(families.at("@F2@").union_id, UnionId{3});
}

}  // namespace

namespace {

// A stem table filled like a stem index finds what the index finds.
// A load's families, built with every person reached through the links
// and a partner found by its id among them, are the families the map gives,
// in the same order, and every person ends as the map leaves it: over random
// links with partners named only by the other partner or by the children,
// partners and parents outside the tree, ids alike in their first bytes,
// an empty id, unions without partners, numbers no couple takes, and stale
// memberships.
TEST(FamilyBuild, ALoadsOrderGivesWhatTheMapGives) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t count = 3 + pick(70);
    std::vector<std::string> ids;
    const char* heads[] = {"@I", "@Ilong-shared-prefix-", "@I000"};
    for (std::size_t i = 0; i < count; ++i) ids.push_back(fmt::format("{}{}@", heads[pick(3)], i + 1));
    // Now and then a person whose id is empty, as an absent partner's is.
    if (seed % 4 == 0) ids[pick(count)].clear();
    auto someone = [&]() -> std::string {
      return pick(8) == 0 ? fmt::format("@I{}@", 1000 + pick(5)) : ids[pick(count)];  // now and then nobody's
    };
    std::unordered_map<std::string, Person> persons;
    Links links;
    for (const std::string& id : ids) {
      Person& p = persons[id] = Person::create(id);
      p.research = pick(2) == 0;
      if (pick(6) == 0) p.families_as_child = {"@F99@"};
      if (pick(6) == 0) p.families_as_spouse = {"@F98@"};
      ResolvedLinks& r = links[id].resolved;
      for (std::size_t m = pick(3); m-- > 0;) {
        std::optional<std::uint64_t> number;
        if (pick(2) == 0) number = 1 + pick(6);
        r.marriages.push_back(union_with(pick(10) == 0 ? std::string() : someone(), number,
                                         pick(2) == 0 ? std::optional<std::string>(fmt::format("{}", 1900 + pick(3)))
                                                      : std::nullopt));
      }
      for (std::size_t g = pick(3); g-- > 0;) {
        IdGroup group = {someone()};
        if (pick(3) != 0) group.push_back(someone());
        (pick(4) == 0 ? r.adoptive_parents : r.parents).push_back(group);
      }
      for (std::size_t u = pick(3); u-- > 0;) r.parent_unions.push_back(fmt::format("U{}", 1 + pick(9)));
      if (r.parents.empty() && !r.parent_unions.empty() && pick(2) == 0) {
        ResolvedUnion details = union_with("", parse_union_number(r.parent_unions.front()), "1890");
        r.parent_union_details.push_back(details);
        r.parent_union_kinds.push_back(pick(2) == 0 ? ChildKind::Birth : ChildKind::Adopted);
      }
    }
    std::unordered_map<std::string, Person> through_map = persons;
    Links map_links = links;
    const auto expected = build_families_from_links(through_map, map_links);

    std::sort(ids.begin(), ids.end());
    std::vector<FamilyLinks> family(count);
    PersonLinksById order;
    std::vector<Person*> person_at;
    for (std::size_t i = 0; i < count; ++i) {
      family[i] = family_links_of(links[ids[i]].resolved);
      // Most links point at the persons' own ids, as a load's do.
      auto own_id = [&](const std::string*& id) {
        if (auto it = persons.find(*id); it != persons.end() && pick(4) != 0) id = &it->second.id;
      };
      for (ParentPair& pair : family[i].parents) {
        own_id(pair.first);
        if (pair.second) own_id(pair.second);
      }
      for (FamilyUnion& u : family[i].marriages)
        if (u.spouse) own_id(u.spouse);
      order.emplace_back(&persons.at(ids[i]).id, &family[i]);
      person_at.push_back(&persons.at(ids[i]));
    }
    const auto families = build_families_from_links(order, person_at);
    EXPECT_EQ(families, expected) << "seed " << seed;
    std::vector<std::string> keys, expected_keys;
    for (const auto& [id, f] : families) keys.push_back(id);
    for (const auto& [id, f] : expected) expected_keys.push_back(id);
    EXPECT_EQ(keys, expected_keys) << "seed " << seed;
    for (const std::string& id : ids) EXPECT_EQ(persons.at(id), through_map.at(id)) << "seed " << seed << " " << id;
    // Every person's lists as the families say, plainly: its families in
    // number order, as a partner and as a child, the birth families first.
    for (const std::string& id : ids) {
      std::vector<std::string> as_spouse, birth, other;
      for (std::size_t n = 1; n <= families.size(); ++n) {
        const std::string family_id = fmt::format("@F{}@", n);
        const Family& f = families.at(family_id);
        if (f.partner1 == id || f.partner2 == id) as_spouse.push_back(family_id);
        if (std::find(f.children.begin(), f.children.end(), id) != f.children.end())
          (is_birth_child_of(f, id) ? birth : other).push_back(family_id);
      }
      birth.insert(birth.end(), other.begin(), other.end());
      EXPECT_EQ(persons.at(id).families_as_spouse, as_spouse) << "seed " << seed << " " << id;
      EXPECT_EQ(persons.at(id).families_as_child, birth) << "seed " << seed << " " << id;
    }
  }
}

TEST(StemTable, FindsWhatTheStemIndexFinds) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 3000; ++i) pairs.emplace_back("Stem " + std::to_string(i % 2500), "@I" + std::to_string(i) + "@");
  pairs.emplace_back("", "@I0@");
  pairs.emplace_back("Jan Kowalski", "@I1@");
  pairs.emplace_back("Jan Kowalski", "@I9@");  // a later note of the stem wins it
  StemIndex index;
  StemTable table(4);  // grows past its first size
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.find("Jan Kowalski"), nullptr);
  for (const auto& [stem, id] : pairs) {
    index.insert_or_assign(stem, id);
    table.insert_or_assign(stem, id);
  }
  EXPECT_FALSE(table.empty());
  std::vector<std::string> probes{"Jan Kowalski", "jan kowalski", "", " ", "Stem 2499", "Stem 2500", "Stem 7"};
  for (const auto& [stem, id] : pairs) probes.push_back(stem);
  for (const std::string& probe : probes) {
    auto it = index.find(probe);
    const std::string* found = table.find(probe);
    if (it == index.end()) {
      EXPECT_EQ(found, nullptr) << probe;
    } else {
      ASSERT_NE(found, nullptr) << probe;
      EXPECT_EQ(*found, it->second) << probe;
    }
  }
}

// A stem table and the stem index given the same stems, in order, each
// with an id of its own and some stems again (an earlier one a time in
// four): whatever is asked, the table finds what the index finds, and the
// very id added last.
struct TableBesideIndex {
  // Ids live apart from the stems; `last` points into them.
  std::vector<std::string> ids;
  StemIndex index;
  std::unordered_map<std::string, const std::string*> last;
  StemTable table;

  template <class Pick>
  TableBesideIndex(const std::vector<std::string>& stems, std::size_t table_size, Pick& pick) : table(table_size) {
    for (std::size_t i = 0; i < stems.size(); ++i) ids.push_back(fmt::format("@I{}@", i));
    for (std::size_t i = 0; i < stems.size(); ++i) {
      const std::size_t at = pick(4) == 0 ? pick(i + 1) : i;  // an earlier stem again
      index.insert_or_assign(stems[at], ids[i]);
      last[stems[at]] = &ids[i];
      table.insert_or_assign(stems[at], ids[i]);
    }
  }
  TableBesideIndex(const TableBesideIndex&) = delete;
  TableBesideIndex& operator=(const TableBesideIndex&) = delete;

  void expect_found_alike(const std::vector<std::string>& probes, int round) const {
    for (const std::string& probe : probes) {
      const std::string* found = table.find(probe);
      auto it = index.find(probe);
      if (it == index.end()) {
        EXPECT_EQ(found, nullptr) << "round " << round << " [" << probe << "]";
        continue;
      }
      ASSERT_NE(found, nullptr) << "round " << round << " [" << probe << "]";
      EXPECT_EQ(*found, it->second) << "round " << round << " [" << probe << "]";
      EXPECT_EQ(found, last.at(probe)) << "round " << round << " [" << probe << "]";
    }
  }
};

// Random stems around the lengths a slot keeps in itself (many sharing
// their first 16 bytes or differing only in case or length), added in
// random order, some again with another id, the table grown or not: every
// stem and near miss is found as the stem index finds it, and the id found
// is the very one added last, where the families' pass looks it up.
TEST(StemTable, RandomStemsFindTheLastIdAddedAsTheStemIndexDoes) {
  std::mt19937 rng(7001);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::string base = "Wojciechowska-Kowalczyk Maria Magdalena";
  for (int round = 0; round < 40; ++round) {
    std::vector<std::string> stems;
    for (std::size_t n = 1 + pick(400); n-- > 0;) {
      std::string stem;
      switch (pick(5)) {
        case 0: stem = base.substr(0, pick(base.size() + 1)); break;  // every length, one prefix
        case 1: stem = base.substr(0, 14 + pick(5)) + char('a' + pick(3)); break;  // around 16 bytes
        case 2: stem = fmt::format("I{}", pick(600)); break;
        case 3: stem = base.substr(0, 16) + fmt::format(" {}", pick(50)); break;  // first 16 bytes shared
        default: stem = fmt::format("{} {}", base.substr(0, pick(30)), pick(20)); break;
      }
      if (pick(6) == 0 && !stem.empty()) stem[pick(stem.size())] ^= 0x20;  // case
      stems.push_back(std::move(stem));
    }
    const TableBesideIndex both(stems, pick(2) == 0 ? stems.size() : 1 + pick(8), pick);
    std::vector<std::string> probes = stems;
    for (const std::string& stem : stems) {
      probes.push_back(stem + "a");
      if (!stem.empty()) probes.push_back(stem.substr(0, stem.size() - 1));
      if (!stem.empty()) probes.push_back(std::string(1, char(stem[0] ^ 0x20)) + stem.substr(1));
    }
    both.expect_found_alike(probes, round);
  }
}

// Stems of an "I" and a number, as notes named after their ids have, mixed
// with their near forms (leading zeros, another letter or case, too many
// digits, numbers far past the vault's size, a sign or a space), in random
// order and some added again: each is found as the stem index finds it,
// the very id added last.
TEST(StemTable, NumberedStemsAndTheirNearFormsFindWhatTheStemIndexFinds) {
  std::mt19937 rng(7002);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::vector<std::string> numbers{"0", "1", "7", "10", "99", "100", "1023", "1024", "4095", "4096",
                                         "65535", "999999999", "1000000000", "4294967296", "12345678901"};
  auto near_form = [&](std::string number) -> std::string {
    const char letters[] = {'I', 'I', 'I', 'i', 'P', 'F', 'Z', '@', '_', '0'};
    std::string stem(1, letters[pick(sizeof letters)]);
    switch (pick(10)) {
      case 0: return stem + "0" + number;                         // a leading zero
      case 1: return stem + number + (pick(2) ? "a" : " ");     // something after
      case 2: return stem + (pick(2) ? "-" : "+") + number;     // a sign
      case 3: return stem;                                        // no number
      case 4: return stem + " " + number;
      case 5: return stem + std::to_string(pick(50000));          // far past small tables
      case 6: {  // a byte next to the digits in place of one
        number[pick(number.size())] = pick(2) ? char('0' - 1) : char('9' + 1);
        return stem + number;
      }
      default: return stem + (pick(2) ? number : std::to_string(pick(300)));
    }
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> stems;
    const bool numbered_only = round % 4 == 0;  // no stem lies in the slots
    if (!numbered_only && pick(3) == 0) stems.push_back(fmt::format("{}{}", "PQF"[pick(3)], pick(40)));
    for (std::size_t n = 1 + pick(500); n-- > 0;) {
      std::string stem = numbered_only ? fmt::format("I{}", pick(900)) : near_form(numbers[pick(numbers.size())]);
      if (!numbered_only && pick(8) == 0) stem = fmt::format("Jan Kowalski {}", pick(30));
      stems.push_back(std::move(stem));
    }
    const TableBesideIndex both(stems, pick(3) == 0 ? stems.size() : pick(3) == 0 ? 0 : 1 + pick(8), pick);
    std::vector<std::string> probes = stems;
    for (const std::string& number : numbers)
      for (const char* letter : {"I", "i", "P", "Q", "F", ""}) {
        probes.push_back(letter + number);
        probes.push_back(std::string(letter) + "0" + number);
      }
    for (const std::string& stem : stems) {
      probes.push_back(stem + "0");
      if (!stem.empty()) probes.push_back(stem.substr(0, stem.size() - 1));
    }
    EXPECT_EQ(both.table.empty(), both.index.empty());
    both.expect_found_alike(probes, round);
  }
}

TEST(StemTable, LinksResolveAsThroughTheStemIndex) {
  PersonNoteLinks e;
  e.parents = {{"[[Jan Kowalski]]", "[[Anna Nowak]]"}, {"[[Jan Kowalski|grandfather]]", "[[Nobody]]"}, {"[[I3]]"}};
  e.step_parents = {{"[[Anna Nowak]]"}};
  MarriageFm a;
  a.spouse = "[[Anna Nowak]]";
  MarriageFm b;
  b.spouse = "[[Zofia]]";
  e.marriages = {a, b};
  std::vector<std::pair<std::string, std::string>> owned(kStems.begin(), kStems.end());
  StemTable table(owned.size());
  for (const auto& [stem, id] : owned) table.insert_or_assign(stem, id);
  EXPECT_EQ(resolve_person_links_through_table(e, table), resolve_person_links(e, kStems));
  EXPECT_EQ(resolve_person_links_through_table(e, StemTable(0)), resolve_person_links(e, {}));
}

// The load's form of the links holds what the general form holds, its parent
// ids pointing at the table's own: groups of one, two and more ids, groups
// with ids that name nobody, every kind, empty groups, unions both ways.
TEST(StemTable, FamilyLinksHoldWhatTheResolvedLinksHold) {
  std::vector<std::pair<std::string, std::string>> owned(kStems.begin(), kStems.end());
  StemTable table(owned.size());
  for (const auto& [stem, id] : owned) table.insert_or_assign(stem, id);
  auto owned_id = [&](const std::string* id) {
    return std::any_of(owned.begin(), owned.end(), [&](const auto& pair) { return &pair.second == id; });
  };
  std::vector<PersonNoteLinks> cases(5);
  cases[0].parents = {{"[[Jan Kowalski]]", "[[Anna Nowak]]"}, {"[[Jan Kowalski|grandfather]]", "[[Nobody]]"},
                      {"[[I3]]"}};
  cases[0].step_parents = {{"[[Anna Nowak]]"}};
  cases[1].adoptive_parents = {{"[[Nobody]]", "[[Anna Nowak]]", "[[I3]]", "[[Jan Kowalski]]"}, {}, {"[[Nobody]]"}};
  cases[1].foster_parents = {{"[[I3]]", "[[I3]]"}, {"plain text"}};
  cases[1].parents = {{"[[Anna Nowak]]", "[[Jan Kowalski]]", "[[Nobody]]", "[[I3]]"}};
  MarriageFm a;
  a.spouse = "[[Anna Nowak]]";
  MarriageFm b;
  b.spouse = "[[Zofia]]";
  MarriageFm none;
  cases[2].marriages = {a, b, none};
  cases[2].parent_unions = {" U4 ", "", "U9"};
  cases[3].foster_parents = {{"[[Jan Kowalski]]"}};
  cases[3].parents = {{"[[Anna Nowak]]"}};
  cases[3].marriages = {b};
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    PersonLinks general = resolve_person_links(cases[c], kStems);
    LoadPersonLinks load = resolve_family_links_through_table(cases[c], table);
    EXPECT_EQ(load.unresolved, general.unresolved);
    EXPECT_TRUE(same_family_links(load.family, family_links_of(general.resolved)));
    std::size_t groups = 0;
    for (std::size_t k = 0; k < 4; ++k) groups += parent_groups(general.resolved, k)->size();
    EXPECT_EQ(load.family.parents.size(), groups);
    for (const ParentPair& couple : load.family.parents) {
      EXPECT_TRUE(owned_id(couple.first));
      EXPECT_TRUE(!couple.second || owned_id(couple.second));
    }
  }
  // What the comparison itself tells apart.
  PersonLinks general = resolve_person_links(cases[1], kStems);
  LoadPersonLinks load = resolve_family_links_through_table(cases[1], table);
  FamilyLinks other = load.family;
  std::swap(other.parents[0].first, other.parents[0].second);
  EXPECT_FALSE(same_family_links(other, family_links_of(general.resolved)));
  other = load.family;
  other.parents[1].kind = ChildKind::Step;
  EXPECT_FALSE(same_family_links(other, load.family));
  other = load.family;
  other.parents.pop_back();
  EXPECT_FALSE(same_family_links(other, load.family));
}


// Random relation entries: groups of links that resolve, that name nobody,
// that are empty or plain text, long and short, in all four kinds; union
// entries with spouses found, missing and absent, with and without numbers,
// kinds, events, sources, a note, media and custom fields; partnerless
// union details. Converted (as the load converts each note as it parses
// it), copied and assigned, they resolve their parent groups as the lists
// as read do, and the load's path holds what the general path holds.
TEST(StemTable, ConvertedEntriesResolveAsTheEntriesAsRead) {
  std::vector<std::pair<std::string, std::string>> owned(kStems.begin(), kStems.end());
  StemTable table(owned.size());
  for (const auto& [stem, id] : owned) table.insert_or_assign(stem, id);
  std::mt19937 rng(70);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const std::vector<std::string> links = {
      "[[Jan Kowalski]]", "[[Anna Nowak|mother, a name long enough to be kept apart]]", "[[I3]]", "[[I3#Birth]]",
      "[[Nobody]]", "[[Nobody at all, with a name past any short text]]", "plain text", "", "  ", "[[]]",
      " [[ Anna Nowak ]] ", "[[Zofia|Zofia Wrona]]"};
  auto link = [&] { return links[pick(links.size())]; };
  auto groups = [&] {
    LinkGroups out(pick(4));
    for (auto& group : out) {
      group.resize(pick(4));
      for (auto& text : group) text = link();
    }
    return out;
  };
  auto marriage = [&] {
    MarriageFm m;
    if (pick(4) != 0) m.spouse = link();
    if (pick(2) == 0) m.union_id = pick(3) == 0 ? "Ux" : "U" + std::to_string(pick(20));
    if (pick(3) == 0) m.union_kind = "civil union";
    for (std::size_t e = pick(3); e > 0; --e) {
      EventFm event;
      event.kind = "marriage";
      event.date = std::to_string(1800 + pick(100));
      m.events.push_back(event);
    }
    if (pick(3) == 0) m.married = "1901";
    if (pick(4) == 0) m.divorced = "1910";
    if (pick(4) == 0) {
      CitationFm citation;
      citation.source = "[[S1]]";
      citation.page = "3";
      m.sources.push_back(citation);
    }
    if (pick(4) == 0) m.note = "a note";
    if (pick(5) == 0) m.media = {"photo.jpg"};
    if (pick(5) == 0) m.custom_fields.insert_or_assign("key", YamlValue::string("value", true));
    if (pick(6) == 0) m.custom_fields.insert_or_assign("child_kind", YamlValue::string(pick(2) ? "step" : "x", true));
    return m;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    PersonNoteLinks read;
    read.parents = groups();
    read.adoptive_parents = groups();
    read.step_parents = groups();
    read.foster_parents = groups();
    for (std::size_t i = pick(4); i > 0; --i) read.marriages.push_back(marriage());
    for (std::size_t i = pick(3); i > 0; --i) read.parent_unions.push_back(pick(2) ? "U" + std::to_string(pick(20)) : " U4 ");
    for (std::size_t i = pick(3); i > 0; --i) read.parent_union_details.push_back(marriage());
    // The parent groups as the lists as read resolve them, kind by kind.
    PersonLinks lists;
    for (std::size_t k = 0; k < 4; ++k) {
      LinkGroups as_read = *std::array<const LinkGroups*, 4>{&read.parents, &read.adoptive_parents, &read.step_parents,
                                                              &read.foster_parents}[k];
      *parent_groups(lists.resolved, k) = resolve_parent_entries(as_read, kStems, *unresolved_couples(lists.unresolved, k));
    }
    const RelationEntries converted = read;
    const RelationEntries copied = converted;  // a copy holds the same
    RelationEntries assigned;
    assigned = copied;
    PersonLinks general = resolve_person_links(converted, kStems);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(*parent_groups(general.resolved, k), *parent_groups(lists.resolved, k)) << k;
      EXPECT_EQ(*unresolved_couples(general.unresolved, k), *unresolved_couples(lists.unresolved, k)) << k;
    }
    EXPECT_EQ(resolve_person_links(read, kStems), general);
    EXPECT_EQ(resolve_person_links_through_table(copied, table), general);
    EXPECT_EQ(resolve_person_links(assigned, kStems), general);
    for (const RelationEntries* entries : std::array<const RelationEntries*, 3>{&converted, &copied, &assigned}) {
      LoadPersonLinks load = resolve_family_links_through_table(*entries, table);
      EXPECT_EQ(load.unresolved, general.unresolved);
      PersonLinks again = general;
      EXPECT_TRUE(same_family_links(load.family, family_links_of(again.resolved)));
    }
  }
}

}  // namespace

}  // namespace person_links_test

/*
 * Follows one merge of two records of the same person from the single record up to the whole tree.
 * The first tests hand a kept and a dropped person to merge_duplicate_persons, which changes the
 * kept one in place and takes the dropped one by move. The fact_held tables cover the comparison
 * that decides whether an event or a fact coming in is already there, and end by running it
 * through a person merge. After a test of the id rewriting helpers, the remaining tests call
 * merge_duplicate_pair on a FamilyTree, where merged records, rewritten ids and fused families
 * have to agree with each other.
 */
#include "duplicates/person_merge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "duplicates/id_remap.hpp"
#include "merge_builders.hpp"
#include "model/ids.hpp"

namespace corvane::person_merge_test {
namespace {

using namespace merge_test;
using Strings = std::vector<std::string>;
using Opt = std::optional<std::string>;

// An absent part (nullopt) and a blank one ("   ") are different inputs, so the parts are passed
// as optionals and stored untouched. The id is fixed to @I1@: a row that assigns the result to the
// dropped person also replaces that person's @I2@, which is harmless only because such rows check
// nothing but the name.
Person named(Opt full, Opt given, Opt surname, Opt maiden = std::nullopt) {
  Person p = Person::create("@I1@");
  p.name.full = std::move(full);
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  p.name.maiden = std::move(maiden);
  return p;
}

TEST(MergeDuplicatePersons, EdgeCases) {
  struct Case {
    const char* what;
    // Both persons come by reference, so a row may change single fields or replace a whole record.
    // Only the kept person reaches check, because the dropped one has been moved from by then.
    std::function<void(Person& kept, Person& dropped)> setup;
    std::function<void(const Person& merged)> check;
  };
  const Case cases[] = {
      {"a full name holding only the given name is rebuilt, even when the dropped record adds nothing",
       [](Person& k, Person&) { k = named("Anna", "Anna", "Kowalska"); },
       [](const Person& m) { EXPECT_EQ(m.name.full, "Anna Kowalska"); }},
      {"a full name taken from the dropped record is not rebuilt",
       [](Person& k, Person& d) {
         // The kept given name and surname alone would give "Anna Kowalska", so the expected "Anna
         // Maria Kowalska" tells a name that was filled in from one that was rebuilt.
         k = named(std::nullopt, "Anna", "Kowalska");
         d = named("Anna Maria Kowalska", std::nullopt, std::nullopt);
       },
       [](const Person& m) { EXPECT_EQ(m.name.full, "Anna Maria Kowalska"); }},
      {"the maiden name alone becomes the full name",
       [](Person& k, Person& d) {
         // The only name text in either record is the dropped maiden name, so the kept record's
         // full name has to come from there.
         k = named(std::nullopt, std::nullopt, std::nullopt);
         d = named(std::nullopt, std::nullopt, std::nullopt, "Nowak");
       },
       [](const Person& m) { EXPECT_EQ(m.name.full, "Nowak"); }},
      {"a blank surname and no maiden name rebuild nothing",
       [](Person& k, Person&) { k = named(" Anna ", "Anna", "   "); },
       [](const Person& m) { EXPECT_EQ(m.name.full, " Anna "); }},
      {"missing name parts are filled, present ones stay",
       [](Person& k, Person& d) {
         k = named("Jan Kowalski", "Jan", "Kowalski");
         d = named("Johann Kowalski", "Johann", "Kowalski");
         // The nickname is the one part the kept record lacks, so it crosses over. The given name
         // is present on both sides and stays "Jan".
         d.name.nickname = "Jaś";
       },
       [](const Person& m) {
         EXPECT_EQ(m.name.given, "Jan");
         EXPECT_EQ(m.name.nickname, "Jaś");
       }},
      {"kept sex male, dropped female: male",
       [](Person& k, Person& d) {
         k.sex = Sex::Male;
         d.sex = Sex::Female;
       },
       [](const Person& m) { EXPECT_EQ(m.sex, Sex::Male); }},
      {"kept sex unknown, dropped female: female", [](Person&, Person& d) { d.sex = Sex::Female; },
       [](const Person& m) { EXPECT_EQ(m.sex, Sex::Female); }},
      {"an undated kept birth wins over a dated dropped one",
       [](Person& k, Person& d) {
         // A birth is taken whole or not at all. The kept event has neither date nor place, and
         // still the dropped date 1850 and the place Kraków do not fill it. The death crosses
         // because the kept person has none.
         k.birth = event(EventKind::Birth);
         d.birth = event(EventKind::Birth, "1850");
         d.birth->place = PlaceRef{std::nullopt, "Kraków"};
         d.death = event(EventKind::Death, "1910");
       },
       [](const Person& m) {
         EXPECT_EQ(m.birth, event(EventKind::Birth));
         EXPECT_EQ(m.death, event(EventKind::Death, "1910"));
       }},
      {"an event the dropped record holds twice is appended once; near-repeats both stay",
       [](Person& k, Person& d) {
         Event census = event(EventKind::Census, "1900");
         Event noted = census;
         noted.texts_mut().note = "other note";
         k.events = {census};
         // Each incoming event is compared with the list as it grows. The first residence is
         // appended, the second then equals it, the census equals the kept one, and the noted
         // census differs by its note: one kept event and four incoming ones leave three.
         d.events = {event(EventKind::Residence), event(EventKind::Residence), census, noted};
       },
       [](const Person& m) {
         ASSERT_EQ(m.events.size(), 3u);
         EXPECT_EQ(m.events[1].kind, EventKind::Residence);
         EXPECT_EQ(m.events[2].texts().note, "other note");
       }},
      {"a fact at the same place note is the same fact, whatever words the two links show",
       [](Person& k, Person& d) {
         Event burial = event(EventKind::Burial, "1770");
         burial.place = PlaceRef{PlaceId{"L6"}, "windsor"};
         k.events = {burial};
         burial.place->text = "Windsor";
         // The copy is made after the link text was changed, so it differs from the dropped burial
         // in the place id alone. That id makes it a second event, while the changed text on L6
         // does not.
         Event elsewhere = burial;
         elsewhere.place->id = PlaceId{"L7"};
         d.events = {burial, elsewhere};
       },
       [](const Person& m) {
         ASSERT_EQ(m.events.size(), 2u);
         // When two links are held to be the same place, the kept record's wording stays:
         // "windsor" is not replaced by "Windsor".
         EXPECT_EQ(m.events[0].place, (PlaceRef{PlaceId{"L6"}, "windsor"}));
         EXPECT_EQ(m.events[1].place->id, PlaceId{"L7"});
       }},
      {"repeats already inside the kept list stay",
       [](Person& k, Person& d) {
         k.set_tags({"a", "a"});
         // The incoming "a" is found in the kept list, the first "b" is appended, and the second
         // "b" then finds the first. Repeats are filtered only on the way in, which is why the
         // kept pair of "a" survives.
         d.set_tags({"a", "b", "b"});
       },
       [](const Person& m) { EXPECT_EQ(m.tags(), (Strings{"a", "a", "b"})); }},
      {"a photo tag with a NaN coordinate equals nothing and is always appended",
       [](Person& k, Person& d) {
         PhotoTag t;
         t.photo = "p.jpg";
         // NaN compares unequal to itself, so a tag holding it does not even equal its own copy.
         // One kept and one incoming tag therefore give two.
         t.x = std::numeric_limits<float>::quiet_NaN();
         k.set_photo_tags({t});
         d.set_photo_tags({t});
       },
       [](const Person& m) { EXPECT_EQ(m.photo_tags().size(), 2u); }},
      {"equal notes stay single", [](Person& k, Person& d) { k.notes = d.notes = "A"; },
       [](const Person& m) { EXPECT_EQ(m.notes, "A"); }},
      {"different notes are joined with an empty line, kept first",
       [](Person& k, Person& d) {
         k.notes = "A";
         d.notes = "B";
       },
       [](const Person& m) { EXPECT_EQ(m.notes, "A\n\nB"); }},
      {"research only when set on both; no descendants when set on either",
       [](Person& k, Person& d) {
         // Each flag is set on one side only, the input for which "both" and "either" give
         // different answers.
         k.research = true;
         d.no_descendants = true;
       },
       [](const Person& m) {
         EXPECT_FALSE(m.research);
         EXPECT_TRUE(m.no_descendants);
       }},
      {"a shared custom field keeps the kept value; a new key is added",
       [](Person& k, Person& d) {
         k.custom_fields = {{"k", YamlValue::integer(1)}};
         d.custom_fields = {{"k", YamlValue::integer(2)}, {"z", YamlValue::integer(3)}};
       },
       [](const Person& m) {
         EXPECT_EQ(m.custom_fields.at("k"), YamlValue::integer(1));
         EXPECT_EQ(m.custom_fields.at("z"), YamlValue::integer(3));
       }},
      {"relations with the same kind and target but different notes are both kept",
       [](Person& k, Person& d) {
         k.relations = {relation("godparent", "@I9@", "x")};
         // The note counts in the comparison: the "y" relation is new, while the "x" relation
         // equals the kept one, so one kept and two incoming relations leave two.
         d.relations = {relation("godparent", "@I9@", "y"), relation("godparent", "@I9@", "x")};
       },
       [](const Person& m) { EXPECT_EQ(m.relations.size(), 2u); }},
      {"the dropped record's ids, family lists, aliases and parent unions are discarded",
       [](Person& k, Person& d) {
         k.families_as_spouse = {"@F1@"};
         d.id = "@I2@";
         d.families_as_spouse = {"@F2@"};
         d.families_as_child = {"@F3@"};
         d.aliases = {"Old name"};
         d.unresolved_links_mut().parent_unions = {"U4"};
         // Unresolved parent couples are the exception in this row: they do cross to the kept
         // person, while the parent unions set just before them do not.
         d.unresolved_links_mut().parents = {UnresolvedCouple{{"@I7@"}, {}}};
       },
       [](const Person& m) {
         EXPECT_EQ(m.id, "@I1@");
         EXPECT_EQ(m.families_as_spouse, Strings{"@F1@"});
         EXPECT_TRUE(m.families_as_child.empty());
         EXPECT_TRUE(m.aliases.empty());
         EXPECT_TRUE(m.unresolved_links().parent_unions.empty());
         EXPECT_EQ(m.unresolved_links().parents, (std::vector<UnresolvedCouple>{{{"@I7@"}, {}}}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh persons for each row keep one row's changes out of the next, and the two different ids
    // let a row see which one survived.
    Person kept = Person::create("@I1@"), dropped = Person::create("@I2@");
    c.setup(kept, dropped);
    merge_duplicate_persons(kept, std::move(dropped));
    c.check(kept);
  }
  // With nothing in the list the search must answer no, or the first relation to arrive would be
  // taken for a repeat.
  EXPECT_FALSE(relation_list_contains({}, relation("godparent", "@I9@")));
}

// A file's event is held by the vault's when it says nothing the vault's
// does not: what a GEDCOM file cannot carry may be missing, and custom
// numbers and truth values come back as their texts. Anything the file
// says otherwise makes it another event.
TEST(FactHeld, AFileEventThatLacksOnlyWhatAFileCannotCarryIsHeld) {
  using Fields = std::vector<std::pair<std::string, YamlValue>>;
  // Every event built here is a census of 1901, so two of them can differ only in custom fields
  // and participants.
  auto with = [](Fields fields, std::vector<std::string> participants = {}) {
    Event e = event(EventKind::Census, "1901", std::move(participants));
    for (auto& [key, value] : fields) e.custom_fields.insert_or_assign(key, std::move(value));
    return e;
  };
  auto text = [](std::string s) { return YamlValue::string(std::move(s)); };
  // The file's mapping in the row that uses this has only the "value" entry. It is still held, so
  // the rule applies inside a mapping too: a missing "_SUB" entry does no harm, just as a missing
  // key of the event does none.
  YamlValue::Mapping entries = {{"value", text("top")}, {"_SUB", text("below")}};
  struct Case {
    const char* what;
    // The order of the two events matters, because the relation runs one way. A key or participant
    // that only the vault has is accepted, while the same key or participant found only in the
    // file makes another event.
    Event vault, file;
    bool held;
  };
  const Case cases[] = {
      {"equal", with({{"_WIT", text("Ola")}}), with({{"_WIT", text("Ola")}}), true},
      {"a key the file lacks", with({{"witness", text("Jan")}}), with({}), true},
      {"a number as its text", with({{"_N", YamlValue::integer(5)}}), with({{"_N", text("5")}}), true},
      {"a fraction as its text", with({{"_N", YamlValue::floating(0.5)}}), with({{"_N", text("0.5")}}), true},
      {"a truth value as its text", with({{"_OK", YamlValue::boolean(true)}}), with({{"_OK", text("true")}}), true},
      {"a null as an empty text", with({{"_E", YamlValue::null()}}), with({{"_E", text("")}}), true},
      {"a list of one as that one", with({{"_L", YamlValue::sequence({text("a")})}}), with({{"_L", text("a")}}), true},
      {"a mapping as its entries", with({{"_M", YamlValue::mapping(entries)}}),
       with({{"_M", YamlValue::mapping({{"value", text("top")}})}}), true},
      {"a participant the file lacks", with({}, {"@I2@"}), with({}), true},
      {"another value", with({{"_WIT", text("Ola")}}), with({{"_WIT", text("Ewa")}}), false},
      {"another number", with({{"_N", YamlValue::integer(5)}}), with({{"_N", text("6")}}), false},
      {"a key the vault lacks", with({}), with({{"_WIT", text("Ola")}}), false},
      {"a participant the vault lacks", with({}), with({}, {"@I2@"}), false},
      {"another date", with({{"witness", text("Jan")}}), event(EventKind::Census, "1902"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(fact_held(c.vault, c.file), c.held) << c.what;

  Person kept = person("@I1@", "Jan", "Lis"), dropped = person("@I9@", "Jan", "Lis");
  // The kept event has a witness the dropped one lacks, and its number 5 meets the text "5". Plain
  // equality would append a second census, so the count of one shows that the merge asks whether
  // the event is held.
  kept.events = {with({{"witness", text("Jan")}, {"_N", YamlValue::integer(5)}})};
  dropped.events = {with({{"_N", text("5")}})};
  merge_duplicate_persons(kept, std::move(dropped));
  EXPECT_EQ(kept.events.size(), 1u) << "a held event is not added again";
}

// A kind a record has no tag for goes out of it as EVEN with the kind's
// label and comes back a kind of the file's own of that name: such an
// event is held by the vault's event of that kind when all else agrees,
// and only where the record has no tag for the kind. A person's
// residence event goes out as RESI and comes back a residence fact: held
// by the vault's residence event alike.
TEST(FactHeld, AKindGoneOutUnderItsLabelAndAResidenceGoneOutAsAFactAreHeld) {
  // Builds the shape an event has after coming back under a label: the kind is Other and the label
  // sits in event_type.
  auto other = [](const char* type, const char* date) {
    Event e = event(EventKind::Other, date);
    e.event_type = type;
    return e;
  };
  // The vault's own type "Civil" has no room in the file's event, since the label "Divorce" stands
  // where the type would be. The two texts differ, yet the event is held.
  Event typed_divorce = event(EventKind::Divorce, "1903");
  typed_divorce.event_type = "Civil";
  struct Case {
    const char* what;
    Event vault, file;
    // The record kind decides whether an event kind has a tag of its own. The same pair can
    // therefore go either way: an emigration under its label is held for a family but not for a
    // person, and a divorce the other way round.
    FactRecord record;
    bool held;
  };
  // Labels match without regard to case or outer spaces, so " divorce " is accepted. It has to be
  // the label, though: "Marriage Banns" matches the banns event and "Marriage_bann" does not. A
  // matching label is not enough either, as the row with the year 1904 shows.
  const Case cases[] = {
      {"a person's divorce", event(EventKind::Divorce, "1903"), other("Divorce", "1903"), FactRecord::Person, true},
      {"a person's engagement", event(EventKind::Engagement, "1861"), other("Engagement", "1861"),
       FactRecord::Person, true},
      {"the label in another case, padded", event(EventKind::Divorce, "1903"), other(" divorce ", "1903"),
       FactRecord::Person, true},
      {"a label of two words", event(EventKind::MarriageBann, "1860"), other("Marriage Banns", "1860"),
       FactRecord::Person, true},
      {"the type the label stands in for", typed_divorce, other("Divorce", "1903"), FactRecord::Person, true},
      {"a family's emigration", event(EventKind::Emigration, "1880"), other("Emigration", "1880"),
       FactRecord::Family, true},
      {"another date", event(EventKind::Divorce, "1903"), other("Divorce", "1904"), FactRecord::Person, false},
      {"another kind's label", event(EventKind::Divorce, "1903"), other("Engagement", "1903"), FactRecord::Person,
       false},
      {"a kind's word, not its label", event(EventKind::MarriageBann, "1860"), other("Marriage_bann", "1860"),
       FactRecord::Person, false},
      {"a person's emigration has its tag", event(EventKind::Emigration, "1880"), other("Emigration", "1880"),
       FactRecord::Person, false},
      {"a family's divorce has its tag", event(EventKind::Divorce, "1903"), other("Divorce", "1903"),
       FactRecord::Family, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fact_held(c.vault, c.file, c.record), c.held) << c.what;

  Event residence = event(EventKind::Residence, "1900");
  residence.place = PlaceRef::parse("[[L1|Lipowiec]]");
  residence.value = "the mill";
  residence.event_type = "Rented";
  residence.texts_mut().note = "With his brother.";
  residence.sources = {cite("@S1@")};
  // This flag is not copied to the fact built below, and the fact is held all the same: what the
  // vault's event has beyond the fact does not count against it.
  residence.highlight = true;
  // The fact takes its values from the event field by field, with event_type becoming
  // attribute_type, so the two start out in full agreement.
  Attribute fact;
  fact.kind = AttributeKind::Residence;
  fact.date = residence.date;
  fact.place = residence.place;
  fact.value = residence.value;
  fact.attribute_type = residence.event_type;
  fact.set_texts(residence.texts());
  fact.sources = residence.sources;
  // This positive check comes first because the negative ones depend on it. If the unchanged fact
  // were not held, each changed fact would be refused too and would prove nothing about its own
  // field.
  EXPECT_TRUE(fact_held(residence, fact));
  struct FactCase {
    const char* what;
    std::function<void(Attribute&)> change;
  };
  const FactCase differing[] = {
      {"another date", [](Attribute& a) { a.date = "1901"; }},
      {"another place", [](Attribute& a) { a.place = PlaceRef::parse("[[L3|Kraków]]"); }},
      {"another value", [](Attribute& a) { a.value = "the inn"; }},
      {"another note", [](Attribute& a) { a.texts_mut().note = "Alone."; }},
      {"another source", [](Attribute& a) { a.sources = {cite("@S2@")}; }},
      {"another type", [](Attribute& a) { a.attribute_type = "Owned"; }},
      {"another kind", [](Attribute& a) { a.kind = AttributeKind::Occupation; }},
  };
  for (const FactCase& c : differing) {
    // Each row changes its own copy. Changing the shared fact would let the differences add up,
    // and later rows would fail to match because of earlier ones.
    Attribute changed = fact;
    c.change(changed);
    EXPECT_FALSE(fact_held(residence, changed)) << c.what;
  }
  // The copy differs from the residence in its kind alone, so a refusal can only come from the
  // kind.
  Event census = residence;
  census.kind = EventKind::Census;
  EXPECT_FALSE(fact_held(census, fact)) << "only a residence event holds a residence fact";

  Person kept = person("@I1@", "Jan", "Lis"), dropped = person("@I9@", "Jan", "Lis");
  // The dropped person's facts sit in two lists: the divorce among the events as Other, the
  // residence among the attributes. Incoming attributes thus have to be checked against the kept
  // events as well, or the residence would be stored a second time as an attribute.
  kept.events = {residence, event(EventKind::Divorce, "1903")};
  dropped.events = {other("Divorce", "1903")};
  dropped.attributes = {fact};
  merge_duplicate_persons(kept, std::move(dropped));
  EXPECT_EQ(kept.events.size(), 2u) << "a divorce gone out under its label is not added again";
  EXPECT_TRUE(kept.attributes.empty()) << "a residence gone out as a fact is not added again";
}

TEST(MergedIdRemapping, ParticipantsParentsAndLists) {
  struct ParticipantCase {
    Strings list;
    // Ids that may not appear in the result, such as the people whose own event it is.
    Strings excluded;
    Strings expected;
  };
  // In the first row B turns into the excluded A and goes, leaving C. In the second both B entries
  // turn into D and only one D stays, at the place of the first.
  const ParticipantCase participants[] = {
      {{"@B@", "@C@"}, {"@A@"}, {"@C@"}},  // B becomes A, A's own event
      {{"@B@", "@B@", "@C@"}, {}, {"@D@", "@C@"}},
      {{}, {"@A@"}, {}},
  };
  for (const auto& c : participants) {
    Strings list = c.list;
    // The pair reads old id, then new id. Where something is excluded, the new id is the excluded
    // one itself, so the exclusion has to be applied after the renaming; applied before, it would
    // let the renamed A through.
    remap_participant_ids({"@B@", c.excluded.empty() ? "@D@" : "@A@"}, c.excluded, list);
    EXPECT_EQ(list, c.expected);
  }
  Strings ids{"x", "y", "x", "z", "y"};
  // The first occurrence keeps its place and later ones go, so the order of the list is not
  // disturbed.
  dedupe_id_list(ids);
  EXPECT_EQ(ids, (Strings{"x", "y", "z"}));

  UnresolvedLinks links;
  // With @OLD@ read as @A@ the couples are A+B, B+A, A alone and A+A. The order of the partners
  // does not count and a person paired with themselves counts as one, so two of the four remain.
  links.parents = {{{"@A@", "@B@"}, {"l"}}, {{"@B@", "@OLD@"}, {"l"}}, {{"@A@"}, {}}, {{"@OLD@", "@OLD@"}, {}}};
  links.step_parents = {{{"@OLD@"}, {"x", "y"}}, {{"@A@"}, {"y", "x"}}};
  // Marriages sit in the same structure but are outside this function's reach. The spouse still
  // reads @OLD@ afterwards, so a caller must not count on this call to rename it.
  UnresolvedUnion marriage;
  marriage.spouse = "@OLD@";
  links.marriages = {marriage};
  remap_unresolved_parent_ids(links, "@OLD@", "@A@");
  // B,A repeats A,B; A,A repeats A.
  EXPECT_EQ(links.parents, (std::vector<UnresolvedCouple>{{{"@A@", "@B@"}, {"l"}}, {{"@A@"}, {}}}));
  EXPECT_EQ(links.step_parents.size(), 2u);  // links in another order
  EXPECT_EQ(links.marriages.front().spouse, "@OLD@");
}

// Jan (@I1@) stays, his duplicate Johann (@I2@) goes: both married Anna
// (@I3@), each with a child; a neighbour names Johann.
FamilyTree duplicated_father() {
  FamilyTree t;
  Person jan = person("@I1@", "Jan", "Kowalski", "1850");
  jan.relations = {relation("sibling", "@I2@")};
  add(t, jan);
  Person johann = person("@I2@", "Johann", "Kowalski", "1850");
  johann.death = event(EventKind::Death, "1910");
  johann.events = {event(EventKind::Census, "1900", {"@I1@", "@I6@"})};
  johann.relations = {relation("godparent", "@I6@")};
  add(t, johann);
  add(t, person("@I3@", "Anna", "Nowak"));
  add(t, person("@I4@", "Piotr", "Kowalski"));
  add(t, person("@I5@", "Ewa", "Kowalska"));
  Person maria = person("@I6@", "Maria", "Wiśniewska");
  // A relation read from a note names the person by its note stem.
  maria.relations = {relation("godparent", "I2"), relation("godparent", "@I1@")};
  // Once @I2@ becomes @I1@, both entries name the same two people in opposite order. One is left,
  // written in the order of the first.
  maria.unresolved_links_mut().parents = {{{"@I2@", "@I3@"}, {}}, {{"@I3@", "@I1@"}, {}}};
  add(t, maria);
  Family f1 = family("@F1@", "@I1@", "@I3@", {"@I4@"});
  f1.events = {event(EventKind::Marriage, "1875", {"@I2@", "@I1@"})};
  add(t, f1);
  Family f2 = family("@F2@", "@I2@", "@I3@", {"@I5@"});
  // The kind is stored in the family under the child's id, so it has to travel with the child when
  // this family is folded into the other one.
  f2.child_kinds["@I5@"] = ChildKind::Adopted;
  add(t, f2);
  // Both duplicates are children of this family. After the renaming the list would hold @I1@
  // twice, and one entry has to go.
  add(t, family("@F3@", "@I6@", std::nullopt, {"@I2@", "@I1@"}));
  // Works from the families in the tree, so it has to come after the last one is added.
  t.rebuild_family_memberships();
  return t;
}

TEST(MergeDuplicatePair, FoldsTheDroppedPersonIntoTheGraph) {
  FamilyTree t = duplicated_father();
  ASSERT_TRUE(merge_duplicate_pair(t, "@I1@", "@I2@"));
  EXPECT_FALSE(t.persons.contains("@I2@"));
  const Person& jan = t.persons.at("@I1@");
  EXPECT_EQ(jan.death, event(EventKind::Death, "1910"));
  // The census named Jan himself (excluded from his own event) and Maria.
  ASSERT_EQ(jan.events.size(), 1u);
  EXPECT_EQ(jan.events[0].participants, Strings{"@I6@"});
  // The sibling relation pointed at himself and goes.
  EXPECT_EQ(jan.relations, (std::vector<Relation>{relation("godparent", "@I6@")}));
  const Person& maria = t.persons.at("@I6@");
  // Maria's two relations, one to the bare stem I2 and one to @I1@, end up with the same target
  // and become one. The stem form has to be recognised as the dropped person for that to happen.
  EXPECT_EQ(maria.relations, (std::vector<Relation>{relation("godparent", "@I1@")}));
  EXPECT_EQ(maria.unresolved_links().parents, (std::vector<UnresolvedCouple>{{{"@I1@", "@I3@"}, {}}}));

  // The two unions of Jan and Anna are one; its children and kinds are both.
  ASSERT_EQ(t.families.size(), 2u);
  const Family& union_ = t.families.at("@F1@");
  EXPECT_EQ(union_.children, (Strings{"@I4@", "@I5@"}));
  EXPECT_EQ(union_.child_kind("@I5@"), ChildKind::Adopted);
  ASSERT_EQ(union_.events.size(), 1u);
  EXPECT_TRUE(union_.events[0].participants.empty());  // both were its partners
  EXPECT_EQ(t.families.at("@F3@").children, Strings{"@I1@"});
  EXPECT_EQ(jan.families_as_spouse, Strings{"@F1@"});
  EXPECT_EQ(jan.families_as_child, Strings{"@F3@"});
  // Ewa is not one of the merged persons, but her family was absorbed, so her own list must move
  // from @F2@ to @F1@ as well.
  EXPECT_EQ(t.persons.at("@I5@").families_as_child, Strings{"@F1@"});
}

// A stepchild's link of its own kind to one partner follows the merge of
// that partner and of the child itself.
TEST(MergeDuplicatePair, AChildsKindToOnePartnerFollowsTheKeptIds) {
  struct Case {
    const char* what;
    const char* keep;
    const char* drop;
  };
  // Both rows use the same five persons. The id to be dropped decides which one stands in the
  // family, so each row puts a dropped id into a different half of the child and partner pair.
  for (const Case& c : {Case{"the father merged", "@I1@", "@I2@"}, Case{"the child merged", "@I4@", "@I5@"}}) {
    SCOPED_TRACE(c.what);
    FamilyTree t;
    add(t, person("@I1@", "Jan", "Wrona", "1850"));
    add(t, person("@I2@", "Jan", "Wrona", "1850"));
    add(t, person("@I3@", "Anna", "Nowak"));
    add(t, person("@I4@", "Piotr", "Wrona"));
    add(t, person("@I5@", "Piotr", "Wrona"));
    // Anna is the stepmother; Jan the father.
    Family f = family("@F1@", std::string(c.drop) == "@I2@" ? "@I2@" : "@I1@", "@I3@",
                      {std::string(c.drop) == "@I5@" ? "@I5@" : "@I4@"});
    const std::string child = f.children.front();
    f.set_child_kind(child, ChildKind::Step);
    // The child's general kind is Step, and this entry overrides it for the first partner only.
    // After the merge the father must still find Birth, while Anna, who has no entry of her own,
    // falls back to Step.
    f.set_child_kind_to(child, *f.partner1, ChildKind::Birth);
    add(t, f);
    t.rebuild_family_memberships();
    ASSERT_TRUE(merge_duplicate_pair(t, c.keep, c.drop));
    const Family& kept = t.families.at("@F1@");
    EXPECT_EQ(kept.child_kind_to("@I4@", "@I1@"), ChildKind::Birth);
    EXPECT_EQ(kept.child_kind_to("@I4@", "@I3@"), ChildKind::Step);
    // The renamed entry replaces the old one. A count of two would mean that the entry under the
    // dropped id had been left behind.
    EXPECT_EQ(kept.partner_kinds.size(), 1u);
  }
}

// The three pairs are the same id twice, an unknown dropped id and an unknown kept id.
TEST(MergeDuplicatePair, LeavesTheTreeAloneWithoutTwoPersons) {
  using Ids = std::pair<std::string, std::string>;
  for (const auto& [keep, drop] : {Ids{"@I1@", "@I1@"}, Ids{"@I1@", "@I99@"}, Ids{"@I99@", "@I2@"}}) {
    FamilyTree t = duplicated_father();
    // Comparing the whole tree with a copy taken beforehand catches a merge that refuses only
    // after it has begun to change something.
    const FamilyTree before = t;
    EXPECT_FALSE(merge_duplicate_pair(t, keep, drop)) << keep << " " << drop;
    EXPECT_EQ(t, before);
  }
}

// Only a family that named the dropped person and is left with nothing but
// the kept one goes; other partnerless or lone-partner families stay, and
// what the rest hold survives the fusion of the kept person's records.
TEST(MergeDuplicatePair, CleanUpRemovesOnlyEmptiedFamilies) {
  // The merge changes the tree it is given, so each half of the test starts from a new one.
  auto base = [] {
    FamilyTree t;
    add(t, person("@I1@", "Jan", "Kowalski"));
    add(t, person("@I2@", "Jan", "Kowalski"));
    add(t, person("@I7@", "Ewa", "Nowak"));
    return t;
  };
  FamilyTree t = base();
  Family partnerless = family("@F1@", std::nullopt, std::nullopt);
  partnerless.events = {event(EventKind::Residence, "1900")};
  add(t, partnerless);
  // This family has one partner before the merge and never named the dropped person, so it stays
  // exactly as it was, notes included.
  Family keep_alone = family("@F2@", "@I1@", std::nullopt);
  keep_alone.notes = "Lived alone at the mill.";
  add(t, keep_alone);
  add(t, family("@F4@", "@I2@", std::nullopt));
  // Both partners turn into @I1@, which leaves no couple. The marriage, the engagement and the
  // union number do not save the family, since they say something only about a couple.
  Family self = family("@F6@", "@I1@", "@I2@");
  self.events = {event(EventKind::Marriage, "1875"), event(EventKind::Engagement)};
  self.union_id = UnionId{3};
  add(t, self);
  ASSERT_TRUE(merge_duplicate_pair(t, "@I1@", "@I2@"));
  EXPECT_EQ(t.families.at("@F1@"), partnerless);
  EXPECT_EQ(t.families.at("@F2@"), keep_alone);
  EXPECT_FALSE(t.families.contains("@F4@"));
  EXPECT_FALSE(t.families.contains("@F6@"));

  t = base();
  Family drop_with_fields = family("@F5@", std::nullopt, "@I2@");
  // A custom field is content worth keeping. It has to turn up in the one family left at the end.
  drop_with_fields.custom_fields = {{"k", YamlValue::integer(1)}};
  add(t, drop_with_fields);
  // Here too both partners become @I1@, but the child keeps the family alive as that of a lone
  // parent. @F5@ also comes down to @I1@ alone, so the two are fused. The divorce and the union
  // kind go with the couple, while the residence stays.
  Family self_with_child = family("@F7@", "@I2@", "@I1@", {"@I7@"});
  self_with_child.events = {event(EventKind::Divorce), event(EventKind::Residence)};
  self_with_child.union_kind = UnionKind::Civil;
  add(t, self_with_child);
  ASSERT_TRUE(merge_duplicate_pair(t, "@I1@", "@I2@"));
  ASSERT_EQ(t.families.size(), 1u);
  // The test does not fix which of the two ids survives, so it takes the only family there is.
  const Family& left = t.families.begin()->second;
  // The lone partner is expected in the first place of the key, although @F5@ named the dropped
  // person as its second partner.
  EXPECT_EQ(left.couple_key(), (CoupleKey{"@I1@", std::nullopt}));
  EXPECT_EQ(left.children, Strings{"@I7@"});
  EXPECT_EQ(left.events, (std::vector<Event>{event(EventKind::Residence)}));
  EXPECT_FALSE(left.union_kind.has_value());
  EXPECT_EQ(left.custom_fields.at("k"), YamlValue::integer(1));
}

}  // namespace
}  // namespace corvane::person_merge_test

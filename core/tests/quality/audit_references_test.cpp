// The reference checks of the audit: person references that name nobody,
// links left unresolved, and the place and source references that several
// records match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_fixture.hpp"
#include "findings.hpp"
#include "i18n/locale.hpp"
#include "quality/audit.hpp"
#include "support/fake_place_store.hpp"

namespace corvane::audit_references_test {
namespace {

using fixture::family;
using fixture::person;
using fixture::relation;
using testing_quality::audit;
using testing_quality::Finding;
using testing_quality::findings;

// The event carries participants but no date, place or source, so the tests below get findings
// from it through the participant list alone. Findings report that list under the key "with".
Event with(std::vector<std::string> participants) {
  Event e;
  e.kind = EventKind::Baptism;
  e.participants = std::move(participants);
  return e;
}

// The check is called directly, not through the audit, so each case sees just what one reference
// adds. The expected texts are English, and the locale override must therefore live until the last
// case has run.
TEST(PersonReferences, NamesNobody) {
  ThreadLocaleOverride english(build_locale_table("en"));
  FamilyTree t;
  t.persons.emplace("@I1@", person("@I1@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt));
  t.persons.emplace("@I2@", person("@I2@", "Ewa", "Lis", Sex::Female, std::nullopt, std::nullopt));
  // Two cases name a note instead of persons. @Q1@ exists, so the message opens with its title;
  // @Q8@ does not, so the message falls back to the raw id.
  ResearchNote note;
  note.id = "@Q1@";
  note.title = "Who was Ewa";
  t.research_notes.emplace(note.id, note);
  const std::vector<std::string> one{"@I1@"};
  const std::vector<std::string> two{"@I1@", "@I2@"};
  // This id is in no person record. The message then shows it without the at signs, as I7, while
  // the people of the finding keep the full "@I7@".
  const std::vector<std::string> stranger{"@I7@"};
  struct Case {
    PersonReference reference;
    std::vector<Finding> expected;
  };
  // A reference must match a person id exactly: another letter case, missing at signs or a leading
  // space each make it dangle. The message quotes the value as written, which is why " @I2@"
  // leaves two spaces after the colon. With neither persons nor a note, the name before the colon
  // is empty.
  const std::vector<Case> cases = {
      {{one, "relations", "@I2@", std::nullopt}, {}},
      {{one, "relations", "@i2@", std::nullopt},
       {{"dangling_person_ref", {"@I1@"}, "Jan Lis: @i2@ in relations names no person in this archive — the note links to nobody"}}},
      {{one, "relations", "I2", std::nullopt},
       {{"dangling_person_ref", {"@I1@"}, "Jan Lis: I2 in relations names no person in this archive — the note links to nobody"}}},
      {{two, "with", " @I2@", std::nullopt},
       {{"dangling_person_ref", {"@I1@", "@I2@"},
         "Jan Lis & Ewa Lis:  @I2@ in with names no person in this archive — the note links to nobody"}}},
      {{stranger, "with", "@I9@", std::nullopt},
       {{"dangling_person_ref", {"@I7@"}, "I7: @I9@ in with names no person in this archive — the note links to nobody"}}},
      {{{}, "with", "@I9@", std::nullopt},
       {{"dangling_person_ref", {}, ": @I9@ in with names no person in this archive — the note links to nobody"}}},
      {{{}, "people", "@I9@", "@Q1@"},
       {{"dangling_person_ref", {}, "Who was Ewa: @I9@ in people names no person in this archive — the note links to nobody"}}},
      {{{}, "people", "@I9@", "@Q8@"},
       {{"dangling_person_ref", {}, "@Q8@: @I9@ in people names no person in this archive — the note links to nobody"}}},
  };
  for (const auto& c : cases) {
    std::vector<Issue> issues;
    check_person_reference(t, issues, c.reference);
    EXPECT_EQ(findings(issues), c.expected) << c.reference.value;
  }
}

// The missing person @I8@ is planted in each spot where a reference can stand, next to valid
// references to @I2@ that must stay silent. The expected list then shows which spots are checked
// and to whom each finding is attributed.
TEST(PersonReferences, WhereTheAuditLooks) {
  FamilyTree t;
  Person a = person("@I1@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt);
  a.relations = {relation("godparent", "@I2@"), relation("friend", "@I8@")};
  // Findings are given per occurrence, not per distinct id: @I8@ stands here twice and yields two
  // "with" findings. The third one for Jan Lis comes from the events of his unresolved marriage.
  a.events = {with({"@I8@", "@I2@", "@I8@"})};
  a.birth = with({"@I8@"});  // not checked
  // One unresolved union yields two kinds of finding: unresolved_link for the spouse link itself,
  // and dangling_person_ref for a participant of its events.
  UnresolvedUnion u;
  u.spouse = "[[Somebody]]";
  u.events = {with({"@I8@"})};
  a.unresolved_links_mut().marriages = {u};
  t.persons.emplace(a.id, a);
  t.persons.emplace("@I2@", person("@I2@", "Ewa", "Lis", Sex::Female, std::nullopt, std::nullopt));
  // A family event has no single owner, so its finding names both partners. The second family has
  // just a second partner and must still give a finding, attributed to @I2@ alone.
  Family both = family("@F1@", "@I1@", "@I2@", {});
  both.events = {with({"@I8@"})};
  t.families.emplace(both.id, both);
  Family second_only = family("@F2@", std::nullopt, "@I2@", {});
  second_only.events = {with({"@I8@"})};
  t.families.emplace(second_only.id, second_only);
  ResearchNote note;
  note.id = "@Q1@";
  note.title = "Who was Ewa";
  note.people = {"@I2@", "@I8@"};
  t.research_notes.emplace(note.id, note);
  const std::string tail = "@I8@ in {} names no person in this archive — the note links to nobody";
  // The key is put into a copy of the tail, so the placeholder is still there for the next call.
  auto msg = [&](std::string who, std::string key) {
    std::string m = tail;
    m.replace(m.find("{}"), 2, key);
    return who + ": " + m;
  };
  // The list is in sorted order: by code, then people, then message. The research note comes first
  // because its people list is empty, and "relations" precedes "with" because the texts are
  // compared last.
  std::vector<Finding> expected = {
      {"dangling_person_ref", {}, msg("Who was Ewa", "people")},
      {"dangling_person_ref", {"@I1@"}, msg("Jan Lis", "relations")},
      {"dangling_person_ref", {"@I1@"}, msg("Jan Lis", "with")},
      {"dangling_person_ref", {"@I1@"}, msg("Jan Lis", "with")},
      {"dangling_person_ref", {"@I1@"}, msg("Jan Lis", "with")},
      {"dangling_person_ref", {"@I1@", "@I2@"}, msg("Jan Lis & Ewa Lis", "with")},
      {"dangling_person_ref", {"@I2@"}, msg("Ewa Lis", "with")},
      {"unresolved_link", {"@I1@"},
       "Jan Lis: the link [[Somebody]] in marriages points at no note — it stays in the file untouched until that note is back"},
  };
  EXPECT_EQ(audit(t), expected);
}

TEST(UnresolvedLinks, ByTitleByAliasOrNone) {
  FamilyTree t;
  Person jan = person("@I1@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt);
  // "Janek" belongs to this person alone, but "Jaś" is also an alias of the second Jan Lis. The
  // expected advice for "Jaś" is I1, so a shared alias still gives one answer.
  jan.aliases = {"Janek", "Jaś"};
  t.persons.emplace(jan.id, jan);
  Person jan2 = person("@I2@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt);
  jan2.aliases = {"Jaś"};
  t.persons.emplace(jan2.id, jan2);
  Person child = person("@I3@", "Ola", "Lis", Sex::Female, std::nullopt, std::nullopt);
  // Spaces around the link and the part after the bar do not hinder the match, yet the message
  // quotes the link untouched. The unknown @I9@ in the first list gives no finding here.
  child.unresolved_links_mut().parents = {UnresolvedCouple{{"@I9@"}, {" [[Jan Lis|father]] ", "[[Nobody Else]]"}}};
  // The part after "#" is left out of the lookup, so this link finds the alias "Janek". The step
  // parent below shows that plain text without brackets is looked up as well.
  child.unresolved_links_mut().foster_parents = {UnresolvedCouple{{}, {"[[Janek#Life]]"}}};
  child.unresolved_links_mut().step_parents = {UnresolvedCouple{{}, {"Jaś"}}};
  child.unresolved_links_mut().parent_unions = {"U77"};
  t.persons.emplace(child.id, child);
  const std::string gone = " points at no note — it stays in the file untouched until that note is back";
  auto titled = [](std::string link, std::string key, std::string identity) {
    return "Ola Lis: the link " + link + " in " + key +
           " names a person by title — the app links by identity: write " + identity;
  };
  // The two persons named Jan Lis get the titles "Jan Lis" and "Jan Lis 2".
  EXPECT_EQ(audit(t), (std::vector<Finding>{
      {"unresolved_link", {"@I3@"}, "Ola Lis: the link [[Nobody Else]] in parents" + gone},
      {"unresolved_link_by_title", {"@I3@"}, titled(" [[Jan Lis|father]] ", "parents", "[[I1|Jan Lis]]")},
      {"unresolved_link_by_title", {"@I3@"}, titled("Jaś", "step_parents", "[[I1|Jan Lis]]")},
      {"unresolved_link_by_title", {"@I3@"}, titled("[[Janek#Life]]", "foster_parents", "[[I1|Jan Lis]]")},
  }));
}

// Spellings that differ in case, outer spaces or a trailing comma form one group. Birth, attribute
// and wedding make 3 facts; two citations on the person, one on the wedding and one on the family
// make 4 citations.
TEST(PlaceAndSourceReferences, GroupedByNameAndTitle) {
  FamilyTree t;
  Person a = person("@I2@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt);
  a.birth = Event{};
  a.birth->place = PlaceRef{std::nullopt, " Springfield "};
  Attribute lived;
  lived.place = PlaceRef{std::nullopt, "springfield,"};
  a.attributes = {lived};
  SourceCitation census;
  census.target = std::string("[[Census|the census]]");
  a.sources = {census, census};
  t.persons.emplace(a.id, a);
  Person b = person("@I1@", "Ewa", "Lis", Sex::Female, std::nullopt, std::nullopt);
  Event linked;
  linked.place = PlaceRef{PlaceId{"L1"}, "Springfield"};  // linked to a place note: not counted
  b.events = {linked};
  t.persons.emplace(b.id, b);
  Family f = family("@F1@", "@I1@", "@I2@", {});
  Event wedding;
  wedding.kind = EventKind::Marriage;
  // The wedding raises the fact count to 3 but does not bring @I1@ into the people of the place
  // finding. For sources the family does count towards people, so that finding lists both
  // partners.
  wedding.place = PlaceRef{std::nullopt, "SPRINGFIELD"};
  wedding.sources = {census};
  f.events = {wedding};
  f.sources = {census};
  t.families.emplace(f.id, f);
  // Titles are compared without outer spaces, so S1 and S2 both carry "Census". S3 must stay out,
  // because a longer title that starts the same way is no match.
  for (auto [id, title] : {std::pair{"@S1@", "Census"}, {"@S2@", " Census "}, {"@S3@", "Census 1900"}}) {
    Source s;
    s.id = id;
    s.title = title;
    t.sources.emplace(id, s);
  }
  testing::FakePlaceStore places;
  places.records["L1"] = {};
  for (auto text : {" Springfield ", "springfield,", "SPRINGFIELD", "Springfield"})
    places.resolutions[text] = {PlaceResolution::Kind::Many, {"L1", "L2"}};
  // One spelling gets other candidates than the rest. The message still lists L1 and L2, so the
  // ids of this spelling do not enter the finding of the group.
  places.resolutions["springfield,"].ids = {"L2", "L3"};
  // These three lists become findings straight from the store. No fact in the tree uses the names,
  // so their people lists are empty.
  places.guessed = {{"L9", "Neustadt"}};
  places.indistinguishable = {{"Lipowiec", {"L4", "L5"}}};
  places.namesakes = {{"Berg", {"L6", "L7", "L8"}}, {"Dąb", {"L10", "L11"}}};
  const auto found = audit(t, places);
  const std::vector<Finding> expected = {
      {"ambiguous_place_reference", {"@I2@"},
       "“Springfield”: 3 facts use this name, and records L1, L2 both match — say which place is meant"},
      {"ambiguous_source_reference", {"@I1@", "@I2@"},
       "“Census”: 4 citations name this title, and sources S1, S2 carry it — say which one is meant"},
      {"guessed_place_coordinate", {},
       "“Neustadt”: several real places carry this name and nothing in the record tells them apart — the largest was taken. Confirm it or set the coordinate yourself."},
      {"indistinguishable_place_notes", {},
       "Lipowiec: 2 place notes share the same name and hierarchy (L4, L5) — nothing tells them apart, merge them"},
      {"possible_same_place", {}, "“Berg”: 3 place records (L6, L7, L8) may be the same locality — compare and decide"},
      {"possible_same_place", {}, "“Dąb”: 2 place records (L10, L11) may be the same locality — compare and decide"},
  };
  EXPECT_EQ(found, expected);
}

TEST(NoteProblems, UnreadableAndDuplicatedNotes) {
  FamilyTree t;
  t.persons.emplace("@I1@", person("@I1@", "Jan", "Lis", Sex::Male, std::nullopt, std::nullopt));
  // A problem without a line number must still give a complete message, so the line is shown as
  // "?".
  t.unreadable_notes = {NoteProblem{"Persons/a.md", std::nullopt, "not UTF-8"},
                        NoteProblem{"Persons/b.md", 12, "bad key"}};
  t.duplicate_notes["@I1@"] = {"Persons/I1.md", "Old/I1.md"};
  // No person has the id @I7@, so the finding has empty people and the identity appears in the
  // text alone. That also sorts it before the finding for @I1@.
  t.duplicate_notes["@I7@"] = {"Persons/I7.md", "Persons/x.md", "y.md"};
  const std::string unreadable = ": this note cannot be read, so its record is missing from the archive — the file itself "
                                 "is untouched. Reason: ";
  const std::string twice = " — the app sees only one of them, and the next save of this record overwrites one of the files";
  EXPECT_EQ(audit(t), (std::vector<Finding>{
      {"unreadable_note", {}, "Persons/a.md (line ?)" + unreadable + "not UTF-8"},
      {"unreadable_note", {}, "Persons/b.md (line 12)" + unreadable + "bad key"},
      {"duplicate_identity", {}, "I7: two notes declare this identity (Persons/I7.md, Persons/x.md, y.md)" + twice},
      {"duplicate_identity", {"@I1@"}, "I1: two notes declare this identity (Persons/I1.md, Old/I1.md)" + twice},
  }));
}

}  // namespace
}  // namespace corvane::audit_references_test

/*
 * Checks how one freshly read person is fitted into a tree that is already loaded.
 * prepare_refreshed_person takes the fresh record and the tree, fills in memberships and notes
 * from the stored record, turns titles and source stems into ids, and drops a shared event that an
 * earlier participant holds. The tests start from base_tree, change what they need and compare the
 * returned person.
 */
#include <gtest/gtest.h>

#include "notes/refresh.hpp"

namespace corvane::refresh_test {
namespace {

using Strings = std::vector<std::string>;

Person named(std::string id, std::string given) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  return p;
}

// With the default date, two calls give events that differ in their participants alone, which the
// shared-event test relies on.
Event shared(Strings participants, std::string date = "1900") {
  Event e;
  e.kind = EventKind::Census;
  e.date = std::move(date);
  e.participants = std::move(participants);
  return e;
}

SourceCitation cite(CitationTarget target, std::optional<std::string> display = std::nullopt) {
  SourceCitation c;
  c.target = std::move(target);
  c.display = std::move(display);
  return c;
}

// @I1@ carries everything that can be carried over, @I2@ nothing. The source's stem "Parish book"
// differs from its title "Parish", so a citation by stem cannot be matched through the title by
// accident.
FamilyTree base_tree() {
  FamilyTree t;
  Person stored = named("@I1@", "Jan");
  stored.families_as_child = {"F1"};
  stored.families_as_spouse = {"F2"};
  stored.unresolved_links_mut().parent_unions = {"U3"};
  stored.notes = "Body text";
  t.persons.emplace(stored.id, stored);
  t.persons.emplace("@I2@", named("@I2@", "Anna"));
  Source s;
  s.id = "@S1@";
  s.title = "Parish";
  t.sources.emplace(s.id, s);
  t.source_stems["@S1@"] = "Parish book";
  return t;
}

TEST(ModelRefresh, CarriesOverWhatOnlyAFullLoadKnows) {
  FamilyTree t = base_tree();
  Person fresh = named("@I1@", "Jan");
  Person out = prepare_refreshed_person(fresh, t);
  EXPECT_EQ(out.families_as_child, Strings{"F1"});
  EXPECT_EQ(out.families_as_spouse, Strings{"F2"});
  EXPECT_EQ(out.unresolved_links().parent_unions, Strings{"U3"});
  EXPECT_EQ(out.notes, "Body text");  // a re-read without body keeps the free text

  Person own = named("@I1@", "Jan");
  own.families_as_spouse = {"F7"};
  own.notes = "New body";
  Person out2 = prepare_refreshed_person(own, t);
  // One family list of its own is enough to stop the carry-over: F1 and U3 are not mixed in beside
  // F7.
  EXPECT_EQ(out2.families_as_spouse, Strings{"F7"});
  EXPECT_TRUE(out2.families_as_child.empty());
  EXPECT_TRUE(out2.unresolved_links().parent_unions.empty());
  EXPECT_EQ(out2.notes, "New body");

  Person newcomer = named("@I9@", "Jan");
  // Just the exact title goes from the aliases; "Jan (2)" and "jan 2" differ from "Jan 2" in form
  // or case and stay.
  newcomer.aliases = {"Jan", "Jan (2)", "Jan 2", "jan 2"};
  Person out3 = prepare_refreshed_person(newcomer, t);
  EXPECT_TRUE(out3.families_as_child.empty());
  // Titled as if added: "Jan" is taken by @I1@ (smaller id), so "Jan 2".
  EXPECT_EQ(out3.aliases, (Strings{"Jan", "Jan (2)", "jan 2"}));
}

TEST(ModelRefresh, ResolvesCitationsByStem) {
  FamilyTree t = base_tree();
  Person p = named("@I2@", "Anna");
  // The heading `#p. 3` and the label are cut before the lookup, leaving "Parish book". A SourceId
  // may itself hold a stem and is looked up in the same way.
  p.sources = {cite(std::string("[[Parish book#p. 3|the book]]"), "the book"), cite(std::string("Nothing"), "shown"),
               cite(SourceId{"S1"}, "Parish"), cite(SourceId{"Parish book"}, "x"), cite(SourceId{"S7"}, "kept")};
  Event birth;
  birth.kind = EventKind::Birth;
  birth.sources = {cite(std::string("Parish book"))};
  p.birth = birth;
  UnresolvedUnion u;
  Event wedding;
  wedding.kind = EventKind::Marriage;
  wedding.sources = {cite(std::string("[[Parish book]]"))};
  u.events = {wedding};
  p.unresolved_links_mut().marriages = {u};
  p.families_as_spouse = {"F5"};  // so that its own unresolved links are kept

  Person out = prepare_refreshed_person(p, t);
  // A citation whose source is found comes back as the bare id, its display text dropped; one
  // without a match, such as "Nothing" or S7, keeps both target and display.
  EXPECT_EQ(out.sources[0], cite(SourceId{"S1"}));
  EXPECT_EQ(out.sources[1], cite(std::string("Nothing"), "shown"));
  EXPECT_EQ(out.sources[2], cite(SourceId{"S1"}));
  EXPECT_EQ(out.sources[3], cite(SourceId{"S1"}));
  EXPECT_EQ(out.sources[4], cite(SourceId{"S7"}, "kept"));
  // The same resolution reaches citations nested in the birth event and in the events of an
  // unresolved union.
  EXPECT_EQ(out.birth->sources[0], cite(SourceId{"S1"}));
  EXPECT_EQ(out.unresolved_links().marriages[0].events[0].sources[0], cite(SourceId{"S1"}));
}

TEST(ModelRefresh, TitlesBecomeIdsAndSharedEventsStayWithTheEarlierParticipant) {
  FamilyTree t = base_tree();
  // The two copies mirror each other: @I1@'s names @I2@, and @I2@'s names Jan. Plain equality of
  // the events would therefore miss the match.
  t.persons.at("@I1@").events = {shared({"@I2@"})};
  Person p = named("@I2@", "Anna");
  p.events = {shared({"Jan"}), shared({"@I1@"}, "1910"), shared({"@I2@"})};
  Relation r;
  r.kind = "friend";
  r.target = "Jan";
  p.relations = {r};
  Person out = prepare_refreshed_person(p, t);
  EXPECT_EQ(out.relations[0].target, "@I1@");
  // The first event, once its participant is an id, equals @I1@'s copy and goes;
  // the one that differs in date stays, and naming oneself never drops an event.
  ASSERT_EQ(out.events.size(), 2u);
  EXPECT_EQ(out.events[0].date, "1910");
  EXPECT_EQ(out.events[1].participants, Strings{"@I2@"});

  // The rule works one way by id order, so just one of two copies goes; if both sides gave way,
  // the event would be lost.
  EXPECT_FALSE(shared_event_held_earlier(shared({"@I1@"}), "@I0@", t.persons));  // @I1@ sorts later
  EXPECT_FALSE(shared_event_held_earlier(shared({"@I0@"}), "@I2@", t.persons));  // no such person
}

}  // namespace
}  // namespace corvane::refresh_test

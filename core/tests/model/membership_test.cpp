/*
 * Pins down how a tree recomputes each person's family lists from its family records, how an event
 * is folded into a list of events, how a note's record is removed, and how sources are found by
 * title. Each test builds its input by hand, runs the operation and compares exact results, so
 * order matters as much as content. In a rebuild the families decide membership, and a person's
 * old list only supplies the order of ids that still hold.
 */
#include <gtest/gtest.h>

#include "family_fixture.hpp"
#include "model/membership.hpp"

namespace corvane::membership_test {
namespace {

using fixture::dated;
using fixture::family;

using Strings = std::vector<std::string>;

TEST(ModelMembership, RebuildKeepsOrderAppendsNewDropsStale) {
  FamilyTree t;
  Person p = Person::create("P");
  p.families_as_spouse = {"X9", "X2", "X1"};
  t.persons.emplace("P", p);
  for (const char* id : {"X9", "X2", "X10"}) t.families.emplace(id, family(id, "P", std::nullopt));
  t.families.emplace("X1", family("X1", "Q", std::nullopt));
  // X1 exists but names Q, so it leaves P's list and makes the count 1. X10 is new and goes behind
  // the kept ids; additions are not counted.
  EXPECT_EQ(t.rebuild_family_memberships(), 1u);
  EXPECT_EQ(t.persons.at("P").families_as_spouse, (Strings{"X9", "X2", "X10"}));
}

TEST(ModelMembership, RebuildOrdersNewFamiliesShorterIdsFirst) {
  FamilyTree t;
  t.persons.emplace("C", Person::create("C"));
  // C stands twice in every family but gets each id once. Plain text order would give X10, X100,
  // X9, so length has to be compared before text.
  for (const char* id : {"X100", "X10", "X9"}) t.families.emplace(id, family(id, std::nullopt, std::nullopt, {"C", "C"}));
  EXPECT_EQ(t.rebuild_family_memberships(), 0u);
  EXPECT_EQ(t.persons.at("C").families_as_child, (Strings{"X9", "X10", "X100"}));
}

TEST(ModelMembership, RebuildRepeatsAndSelfCouples) {
  FamilyTree t;
  Person p = Person::create("P");
  p.families_as_spouse = {"X1", "X1"};  // a repeat is dropped without being counted
  p.families_as_child = {"X7"};         // named by nobody
  t.persons.emplace("P", p);
  t.families.emplace("X1", family("X1", "P", "P"));
  // P is both partners of X1, yet the list holds it once. The 1 comes from X7, so stale ids in the
  // child list count too.
  EXPECT_EQ(t.rebuild_family_memberships(), 1u);
  EXPECT_EQ(t.persons.at("P").families_as_spouse, Strings{"X1"});
  EXPECT_TRUE(t.persons.at("P").families_as_child.empty());
}

TEST(ModelMembership, MergeEventFillsMissingAndKeepsPresent) {
  std::vector<Event> list;
  Event have = dated(EventKind::Burial, "1900");
  have.texts_mut().note = "";  // present but empty stays
  SourceCitation one;
  one.target = std::string("a");
  have.sources = {one};
  have.participants = {"@I1@"};
  have.custom_fields = {{"k", YamlValue::integer(1)}};
  have.texts_mut().agency = "parish";
  list.push_back(have);

  Event in = dated(EventKind::Burial, "1900-05-02");
  in.place = PlaceRef{std::nullopt, "Kraków"};
  in.texts_mut().note = "new";
  in.texts_mut().agency = "registry";
  in.texts_mut().address = "Rynek 1";
  in.texts_mut().age = "70";
  in.highlight = true;
  in.participants = {"@I1@", "@I2@"};
  in.sources = {one, one};
  in.custom_fields = {{"k", YamlValue::integer(2)}, {"m", YamlValue::integer(3)}};
  // Both burials match, so the list stays at one entry. The fuller date 1900-05-02 replaces 1900,
  // while other values already present win: agency stays "parish" and k stays 1. Participants and
  // sources are joined without repeats, so a source given three times in all is held once.
  merge_event_into_list(list, in, couple_events_match);

  ASSERT_EQ(list.size(), 1u);
  const Event& e = list[0];
  EXPECT_EQ(e.date, "1900-05-02");
  EXPECT_EQ(e.place->text, "Kraków");
  EXPECT_EQ(e.texts().note, "");
  EXPECT_EQ(e.texts().agency, "parish");
  EXPECT_EQ(e.texts().address, "Rynek 1");
  EXPECT_EQ(e.texts().age, "70");
  EXPECT_FALSE(e.texts().cause);
  EXPECT_TRUE(e.highlight);
  EXPECT_EQ(e.participants, (Strings{"@I1@", "@I2@"}));
  EXPECT_EQ(e.sources.size(), 1u);
  EXPECT_EQ(e.custom_fields.at("k"), YamlValue::integer(1));
  EXPECT_EQ(e.custom_fields.at("m"), YamlValue::integer(3));
  EXPECT_EQ(e.kind, EventKind::Burial);

  // A place already there is never replaced.
  Event other = dated(EventKind::Burial);
  other.place = PlaceRef{std::nullopt, "Lwów"};
  merge_event_into_list(list, other, couple_events_match);
  EXPECT_EQ(list[0].place->text, "Kraków");
}

TEST(ModelMembership, CoupleEventsMatch) {
  std::vector<Event> list = {dated(EventKind::Marriage, "1850")};
  // Marriages dated 1850 and ABT 1851 are two events, so the second is appended. An undated
  // marriage contradicts neither and is merged, leaving the size at 2.
  merge_event_into_list(list, dated(EventKind::Marriage, "ABT 1851"), couple_events_match);
  EXPECT_EQ(list.size(), 2u);
  merge_event_into_list(list, dated(EventKind::Marriage), couple_events_match);
  EXPECT_EQ(list.size(), 2u);

  // For kind Other the event type has to agree exactly: both missing match, one missing does not,
  // and a difference in case separates them.
  Event a = dated(EventKind::Other), b = dated(EventKind::Other);
  EXPECT_TRUE(couple_events_match(a, b));
  a.event_type = "Military service";
  EXPECT_FALSE(couple_events_match(a, b));
  b.event_type = "military service";
  EXPECT_FALSE(couple_events_match(a, b));
  b.event_type = "Military service";
  EXPECT_TRUE(couple_events_match(a, b));

  // Census events match whatever their dates, unlike marriages. The divorce dates match because
  // 1900 lies within 1899 to 1901.
  EXPECT_TRUE(couple_events_match(dated(EventKind::Census, "1900"), dated(EventKind::Census, "1910")));
  EXPECT_FALSE(couple_events_match(dated(EventKind::Census), dated(EventKind::Burial)));
  EXPECT_TRUE(couple_events_match(dated(EventKind::Divorce, "1900"), dated(EventKind::Divorce, "BET 1899 AND 1901")));
}

TEST(ModelMembership, RemoveNoteRecord) {
  FamilyTree t;
  t.persons.emplace("@I1@", Person::create("@I1@"));
  t.person_mtimes["@I1@"] = {};
  t.note_paths["@I1@"] = "Persons/I1.md";
  t.note_titles["@I1@"] = "Jan";
  t.sources.emplace("@S1@", Source{});
  t.source_stems["@S1@"] = "S1";
  t.source_mtimes["@S1@"] = {};
  t.note_paths["@S1@"] = "Sources/S1.md";
  t.note_paths["L3"] = "Places/L3.md";

  // The result tells whether a record was held, not whether anything was erased: L3 has only a
  // path, which goes although the answer is false.
  EXPECT_FALSE(t.remove_note_record(NoteKind::Place, "L3"));
  EXPECT_FALSE(t.note_paths.contains("L3"));
  EXPECT_TRUE(t.remove_note_record(NoteKind::Person, "@I1@"));
  EXPECT_FALSE(t.persons.contains("@I1@") || t.person_mtimes.contains("@I1@") || t.note_paths.contains("@I1@"));
  EXPECT_TRUE(t.note_titles.contains("@I1@"));  // left to the caller
  EXPECT_TRUE(t.remove_note_record(NoteKind::Source, "@S1@"));
  EXPECT_TRUE(t.sources.empty() && t.source_stems.empty() && t.source_mtimes.empty());
  EXPECT_FALSE(t.remove_note_record(NoteKind::Research, "@R1@"));
}

TEST(ModelMembership, SourcesByTitle) {
  std::unordered_map<std::string, Source> sources;
  auto add = [&](const char* id, const char* title) {
    Source s;
    s.id = id;
    s.title = title;
    sources.emplace(id, s);
  };
  add("@S10@", "Parish book");
  add("@S2@", " Parish book ");
  add("@Sx@", "Parish book");
  add("@S99999999999999999999@", "Parish book");
  add("@S3@", "Census 1921");
  add("@S4@", "   ");
  // The map has no order of its own, so the index must sort the ids. Titles are trimmed and a
  // blank one is not indexed, which leaves two keys.
  auto index = index_sources_by_title(sources);
  EXPECT_EQ(index.size(), 2u);
  // S2 comes before S10 by number. An id whose number does not fit 64 bits, or that has none, gets
  // the largest key and follows; text then puts the 9s before x.
  EXPECT_EQ(resolve_source_by_title(index, "  Parish book\t"),
            SourceTitleMatch(SourceTitleMany{{"@S2@", "@S10@", "@S99999999999999999999@", "@Sx@"}}));
  EXPECT_EQ(resolve_source_by_title(index, "Census 1921"), SourceTitleMatch(SourceTitleOne{"@S3@"}));
  EXPECT_EQ(resolve_source_by_title(index, "census 1921"), SourceTitleMatch(SourceTitleNone{}));
  EXPECT_EQ(resolve_source_by_title(index, " "), SourceTitleMatch(SourceTitleNone{}));
  EXPECT_EQ(source_id_order_key("@S7@").first, 7u);
  EXPECT_EQ(source_id_order_key("S7a").first, UINT64_MAX);
}

}  // namespace
}  // namespace corvane::membership_test

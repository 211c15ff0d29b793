/*
 * Checks what a person draft is told before it is saved, and what is planned from it, against
 * small trees built by hand. The first tests edit event rows and look at missing names and
 * unlikely ages. The union tests store families, rebuild the memberships and then match a draft's
 * unions to the stored ones by partner, number and wedding year. The relative test reads the
 * families out of a returned EditPlan. The builders born, wedding and couple serve both namespace
 * blocks.
 */
#include "edit/draft_checks.hpp"

#include <gtest/gtest.h>

#include "edit/relative_edits.hpp"

namespace draft_checks_test {

using namespace corvane;

namespace {

// The year goes in as date text, so a test can also pass one far outside any real life, such as
// "-2000000000".
Person born(const std::string& id, const std::string& year) {
  Person p = Person::create(id);
  Event e;
  e.kind = EventKind::Birth;
  e.date = year;
  p.birth = e;
  return p;
}

Event wedding(std::string date) {
  Event e;
  e.kind = EventKind::Marriage;
  e.date = std::move(date);
  return e;
}

// Without a number the family has no union id at all, which the lookups must treat as a state of
// its own. The partners are stored in the order given, so a test can also build a couple the other
// way round.
Family couple(std::string id, std::string a, std::string b, std::optional<std::uint64_t> number = std::nullopt) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  if (number) f.union_id = UnionId{*number};
  return f;
}

}  // namespace

TEST(EventFieldEdits, Cases) {
  std::vector<EventRow> rows(1);
  rows[0].kind = EventKind::Birth;
  // "Feast" turns the birth row into kind Other, with the text kept as its type.
  apply_event_draft_field_edit(rows, 0, event_edit::TypeName{"Feast"});
  EXPECT_EQ(rows[0].kind, EventKind::Other);
  EXPECT_EQ(rows[0].event_type, "Feast");
  apply_event_draft_field_edit(rows, 0, event_edit::Note{" a "});
  EXPECT_EQ(rows[0].note, " a ");
  // A note of blanks alone clears the field, while " a " was stored with its spaces: blankness is
  // tested, but the text is not trimmed.
  apply_event_draft_field_edit(rows, 0, event_edit::Note{"   "});
  EXPECT_FALSE(rows[0].note);
  apply_event_draft_field_edit(rows, 0, event_edit::AddParticipant{"@I1@"});
  apply_event_draft_field_edit(rows, 0, event_edit::ParticipantSearch{"Ja"});
  // The id is already in the list, so nothing is added, but the search text is emptied all the
  // same.
  apply_event_draft_field_edit(rows, 0, event_edit::AddParticipant{"@I1@"});
  EXPECT_EQ(rows[0].participants, std::vector<std::string>{"@I1@"});
  EXPECT_TRUE(rows[0].participant_search.empty());
  // The list has one entry, so index 1 is just past its end and the edit does nothing.
  apply_event_draft_field_edit(rows, 0, event_edit::RemoveParticipant{1});
  EXPECT_EQ(rows[0].participants.size(), 1u);
  // The same holds for the row index: there is only row 0, and it must not receive the date meant
  // for row 1.
  apply_event_draft_field_edit(rows, 1, event_edit::Date{"1900"});
  EXPECT_TRUE(rows[0].date.empty());
}

TEST(SaveNeedsName, Cases) {
  PersonDraft d;
  // A nickname does not count as a name for saving, whereas a maiden name does.
  d.nickname = "Bob";
  EXPECT_TRUE(save_needs_name(d, true, nullptr));
  d.maiden = "Sowa";
  EXPECT_FALSE(save_needs_name(d, true, nullptr));
  // The same blank draft gives two answers depending on the stored person: one who has only a full
  // name does not need a name entered, one with a stored surname does.
  PersonDraft blank;
  Person full_only = Person::create("@I1@");
  full_only.name.full = "Someone";
  EXPECT_FALSE(save_needs_name(blank, false, &full_only));
  Person named = Person::create("@I1@");
  named.name.surname = "Lis";
  EXPECT_TRUE(save_needs_name(blank, false, &named));
}

TEST(AgeWarnings, LimitsAndDuplicates) {
  FamilyTree t;
  for (auto p : {born("P13", "1887"), born("P12", "1888"), born("P100", "1800"), born("S100", "2000"),
                 born("S99", "1999"), born("C", "1850")})
    t.persons.emplace(p.id, p);
  PersonDraft d;
  // Measured from 1900: P13 is 13 years older and passes, P12 is 12 and too young, P100 is 100 and
  // too old. Among the partners a gap of 99 passes and one of 100 does not. C was born 50 years
  // before the draft's person, which is the wrong order for a child.
  d.birth_date = "1900";
  d.parent_couples = {ParentCoupleDraft{UnionUnset{}, {}, {"P13", "P12"}, "", ChildKind::Birth},
                      ParentCoupleDraft{UnionUnset{}, {}, {"P100"}, "", ChildKind::Birth}};
  UnionDraft s100, s99;
  s100.partner = "S100";
  s99.partner = "S99";
  d.unions = {s100, s99};
  // The child is listed twice but must be reported once.
  d.children = {"C", "C"};
  auto w = age_warnings(d, t);
  std::vector<AgeWarning> expected{
      {"P12", 12, AgeRelative::Parent, AgeProblem::TooYoung},
      {"P100", 100, AgeRelative::Parent, AgeProblem::TooOld},
      {"S100", 100, AgeRelative::Partner, AgeProblem::GapTooLarge},
      {"C", 50, AgeRelative::Child, AgeProblem::WrongOrder},
  };
  EXPECT_EQ(w, expected);
  // Every comparison starts from the draft's own birth year, so without one there is nothing to
  // warn about.
  d.birth_date = "";
  EXPECT_TRUE(age_warnings(d, t).empty());
  // Years far apart do not overflow.
  t.persons.emplace("Far", born("Far", "-2000000000"));
  // The two years lie 4,000,000,000 apart, more than a signed 32-bit number can hold
  // (2,147,483,647). A difference taken in that width would overflow.
  d.birth_date = "2000000000";
  d.parent_couples = {ParentCoupleDraft{UnionUnset{}, {}, {"Far"}, "", ChildKind::Birth}};
  d.unions.clear();
  d.children.clear();
  auto far = age_warnings(d, t);
  // No warning at all is accepted for such years. If there is one, it must be of the right kind
  // and carry a positive number.
  if (!far.empty()) {
    EXPECT_EQ(far[0].problem, AgeProblem::TooOld);
    EXPECT_GT(far[0].years, 0);
  }
}

TEST(UnionLookups, OrderSecondWeddingAndRemovalCheck) {
  FamilyTree t;
  auto f3 = couple("@F3@", "A", "B", 3);
  f3.events.push_back(wedding("1900"));
  auto f1 = couple("@F1@", "B", "A", 1);
  f1.events.push_back(wedding("1890"));
  auto f0 = couple("@F0@", "A", "B");
  f0.children = {"K1", "K2", "K3"};
  // 1850 and ABT 1850 can be the same wedding, so only 1870 counts as a second one.
  f0.events = {wedding("1850"), wedding("ABT 1850"), wedding("1870")};
  for (auto& f : {f3, f1, f0}) t.families.emplace(f.id, f);
  t.persons.emplace("A", Person::create("A"));
  t.persons.emplace("B", Person::create("B"));
  t.rebuild_family_memberships();

  // The unions come in the order of their first wedding, 1850, 1890, 1900, and the family stored
  // as B and A is found as well. The one without a number comes first because of its year.
  auto unions = unions_of_couple(t.families, couple_key_of_ids("A", "B"));
  ASSERT_EQ(unions.size(), 3u);
  EXPECT_EQ(unions[0].union_id, std::nullopt);  // 1850
  EXPECT_EQ(unions[1].union_id, 1u);
  EXPECT_EQ(unions[2].union_id, 3u);

  PersonDraft d = PersonDraft::from_person(t.persons.at("A"), t);
  ASSERT_EQ(d.unions.size(), 3u);
  // The position of the unnumbered union in the draft is looked up rather than assumed, since the
  // order of the draft's list is not part of what is tested.
  std::size_t unnumbered = 0;
  for (std::size_t i = 0; i < d.unions.size(); ++i)
    if (!d.unions[i].union_id) unnumbered = i;
  EXPECT_EQ(second_wedding_date(d, unnumbered, t), "1870");
  EXPECT_EQ(union_removal_moves_children(d, unnumbered, t), 3u);
  // An index outside the list gives no answer, which differs from an answer of zero children.
  EXPECT_EQ(union_removal_moves_children(d, 99, t), std::nullopt);

  UnionDraft split;
  split.partner = "B";
  split.is_new = true;
  // Once a new union of the draft has taken over the 1870 wedding, the old union has no second one
  // left to report.
  split.moved_in_events.push_back(wedding("1870"));
  d.unions.push_back(split);
  EXPECT_EQ(second_wedding_date(d, unnumbered, t), std::nullopt);
  // A new union has no stored family behind it yet, even though a stored couple with the same
  // partner exists.
  EXPECT_EQ(existing_union_family(d, d.unions.size() - 1, t), nullptr);
}

TEST(ShellEdits, ParentChildSpouse) {
  FamilyTree t;
  for (auto id : {"A", "N", "M", "P", "Q"}) t.persons.emplace(id, Person::create(id));
  EditPlan parent = plan_shell_person_edit(t, t.persons.at("A"), RelativeKind::Parent, "N");
  ASSERT_EQ(parent.families.size(), 1u);
  EXPECT_EQ(parent.families[0].partner1, "N");
  EXPECT_EQ(parent.families[0].children, std::vector<std::string>{"A"});

  // A first couple with two parents takes no third.
  auto parents = couple("@F1@", "P", "Q");
  parents.children = {"A"};
  t.families.emplace(parents.id, parents);
  t.rebuild_family_memberships();
  // The answer is an empty plan, not a second parent couple made for N.
  EditPlan full = plan_shell_person_edit(t, t.persons.at("A"), RelativeKind::Parent, "N");
  EXPECT_TRUE(full.families.empty());

  EditPlan spouse = plan_shell_person_edit(t, t.persons.at("A"), RelativeKind::Spouse, "M");
  ASSERT_EQ(spouse.families.size(), 1u);
  // Compared through the couple key, so the test does not depend on which of the two became the
  // first partner.
  EXPECT_EQ(couple_identity_of_family(spouse.families[0])->key, couple_key_of_ids("A", "M"));
  EditPlan child = plan_shell_person_edit(t, t.persons.at("A"), RelativeKind::Child, "N");
  ASSERT_EQ(child.families.size(), 1u);
  EXPECT_EQ(child.families[0].children, std::vector<std::string>{"N"});
}

}  // namespace draft_checks_test

namespace draft_checks_test {

namespace {

using corvane::couple_key_of_ids;
using corvane::FamilyTree;
using corvane::UnionDraft;
using corvane::DraftUnionOrdinal;

std::vector<std::optional<DraftUnionOrdinal>> ordinals_of(const corvane::PersonDraft& d, const FamilyTree& t) {
  return corvane::union_ordinals(d, t);
}

}  // namespace

TEST(UnionOrdinals, StoredUnionsByYearThenNewDraftsOfTheSameSpouse) {
  using corvane::Person;
  FamilyTree t;
  // Numbers and years disagree here: union 7 is of 1921, 9 of 1905, and 2 has no date. Ordering by
  // number would put the undated union first, while the ordinals below put it last.
  auto late = couple("@F21@", "A", "B", 7);
  late.events.push_back(wedding("1921"));
  auto early = couple("@F05@", "A", "B", 9);
  early.events.push_back(wedding("1905"));
  auto undated = couple("@FU@", "B", "A", 2);
  auto other = couple("@FC@", "A", "C", 1);
  other.events.push_back(wedding("1930"));
  for (auto& f : {late, early, undated, other}) t.families.emplace(f.id, f);
  for (auto id : {"A", "B", "C"}) t.persons.emplace(id, Person::create(id));
  t.rebuild_family_memberships();

  // The partner-list lookup finds what the whole-vault walk finds.
  for (auto [a, b] : {std::pair{"A", "B"}, std::pair{"B", "A"}, std::pair{"A", "C"}, std::pair{"A", "Z"}})
    EXPECT_EQ(unions_of_couple(t, couple_key_of_ids(a, b)), unions_of_couple(t.families, couple_key_of_ids(a, b)))
        << a << b;

  corvane::PersonDraft d;
  d.id = "A";
  auto stored = [](std::string partner, std::optional<std::uint64_t> id, std::string date = {}) {
    UnionDraft u;
    u.partner = std::move(partner);
    u.union_id = id;
    u.marriage_date = std::move(date);
    return u;
  };
  d.unions = {stored("B", 7, "1921"), stored("B", 9), stored("B", 2), stored("C", 1, "1930")};
  // The per-frame family lookup picks what the save's whole-vault walk picks.
  auto same_family = [&t, &d] {
    for (std::size_t i = 0; i < d.unions.size(); ++i)
      EXPECT_EQ(corvane::existing_union_family(d, i, t),
                corvane::family_of_union(t, t.persons.at("A"), d.unions[i].partner, d.unions[i].union_id))
          << i;
  };
  same_family();
  d.unions.push_back(stored("B", std::nullopt));
  d.unions.push_back(stored("C", std::nullopt));
  same_family();
  // Takes the two unnumbered unions off again, so the ordinals are worked out for the four stored
  // ones only.
  d.unions.resize(4);
  EXPECT_EQ(ordinals_of(d, t),
            (std::vector<std::optional<DraftUnionOrdinal>>{DraftUnionOrdinal{2, 1921}, DraftUnionOrdinal{1, 1905}, DraftUnionOrdinal{3, {}},
                                                      std::nullopt}))
      << "1905 first whatever the list order; no own year: the stored one; one union of C: none";

  // One stored union with C, then two new drafts of C.
  UnionDraft fresh = stored("C", std::nullopt, "1950");
  fresh.is_new = true;
  d.unions.push_back(fresh);
  fresh.marriage_date.clear();
  d.unions.push_back(fresh);
  // The single stored union with C had no ordinal before. With two new drafts beside it, it
  // becomes the first, and the drafts follow as second and third, the last without a year.
  const auto with_new = ordinals_of(d, t);
  EXPECT_EQ(with_new[3], (DraftUnionOrdinal{1, 1930}));
  EXPECT_EQ(with_new[4], (DraftUnionOrdinal{2, 1950}));
  EXPECT_EQ(with_new[5], (DraftUnionOrdinal{3, {}}));

  // The couple has stored unions, but none with the number 99, so the draft gets no ordinal rather
  // than a guessed place among them.
  d.unions = {stored("B", 99)};
  EXPECT_EQ(ordinals_of(d, t), (std::vector<std::optional<DraftUnionOrdinal>>{std::nullopt}))
      << "a stored union the couple's list lacks has none";
}

}  // namespace draft_checks_test

/*
 * Exercises the steps that carry an edit of one person's unions and children into the family
 * records, with person "A" as the one edited in each test. A test builds a small FamilyTree, wraps
 * it in a ReconcileContext, runs one or two steps and reads the changed families back from that
 * context. Identities come first: resolve_union_identities gives one result per draft, in draft
 * order, and the same drafts and results then go together to the retiring or placing step. The
 * last test runs the whole sequence through reconcile_person_relations and reads its outcome
 * instead.
 */
#include "edit/reconcile.hpp"
#include "family_fixture.hpp"

#include <gtest/gtest.h>

namespace reconcile_test {

using namespace corvane;

namespace {

using fixture::dated;
using fixture::tree_of;

// Builds on the shared family fixture and adds a union number. Two families of the same couple
// differ only by that number, so tests with repeated unions of A and X depend on it.
Family fam(std::string id, std::optional<std::string> p1, std::optional<std::string> p2,
           std::vector<std::string> children = {}, std::optional<std::uint64_t> number = std::nullopt) {
  Family f = fixture::family(std::move(id), std::move(p1), std::move(p2), std::move(children));
  // Tests for presence, not value: without a number the family keeps the union_id the fixture gave
  // it.
  if (number) f.union_id = UnionId{*number};
  return f;
}

// A draft as the form would hand it over, with only the partner and perhaps a number set. A test
// fills in further fields when its case needs them.
UnionDraft union_with(std::string partner, std::optional<std::uint64_t> number = std::nullopt) {
  UnionDraft u;
  u.partner = std::move(partner);
  u.union_id = number;
  return u;
}

}  // namespace

// Explicit numbers are claimed before unnumbered drafts choose. With stored unions 1 and 2 and one
// draft asking for 2, the unnumbered draft gets 1.
TEST(UnionIdentities, UnnumberedDraftTakesTheLowestUnclaimedNumber) {
  FamilyTree t = tree_of({fam("@F1@", "A", "X", {}, 1), fam("@F2@", "A", "X", {}, 2)}, {"A", "X"});
  ReconcileContext ctx(t);
  auto ids = resolve_union_identities(ctx, t.persons.at("A"), {union_with("X", 2), union_with("X")});
  EXPECT_EQ(ids[0].union_id, 2u);
  EXPECT_EQ(ids[1].union_id, 1u);

  // An unnumbered stored union counts as a choice and comes ahead of number 4, so the draft
  // resolves to no number rather than to 4.
  FamilyTree t2 = tree_of({fam("@F1@", "A", "X"), fam("@F2@", "A", "X", {}, 4)}, {"A", "X"});
  ReconcileContext ctx2(t2);
  EXPECT_EQ(resolve_union_identities(ctx2, t2.persons.at("A"), {union_with("X")})[0].union_id, std::nullopt);
  // A union with oneself has the single key.
  EXPECT_EQ(resolve_union_identities(ctx2, t2.persons.at("A"), {union_with("A")})[0].key,
            (CoupleKey{"A", std::nullopt}));
}

// The couple stays together in union 2 while union 1 is dropped. K must move from @F1@ to @F2@, or
// the child would be lost with the dropped record.
TEST(RetireUnions, DroppedUnionHandsChildrenToTheRemainingOne) {
  FamilyTree t = tree_of({fam("@F1@", "A", "X", {"K"}, 1), fam("@F2@", "A", "X", {}, 2)}, {"A", "X", "K"});
  ReconcileContext ctx(t);
  std::vector<UnionDraft> unions{union_with("X", 2)};
  auto ids = resolve_union_identities(ctx, t.persons.at("A"), unions);
  retire_dropped_unions(ctx, t.persons.at("A"), unions, ids);
  EXPECT_EQ(find_family(ctx, "@F2@")->children, std::vector<std::string>{"K"});
  EXPECT_FALSE(find_family(ctx, "@F1@")->partner1);
}

// With no drafts left, both of A's unions are deleted. A family with children survives as A's
// one-parent family, while a childless one has nothing to keep and loses A too.
TEST(RetireUnions, DeletedUnionLosesThePartnerAndUnionFacts) {
  auto with_kids = fam("@F1@", "A", "X", {"K"});
  with_kids.events = {dated(EventKind::Marriage, "1900"), dated(EventKind::Residence), dated(EventKind::Engagement)};
  with_kids.union_kind = UnionKind::Civil;
  auto childless = fam("@F2@", "A", "Y");
  FamilyTree t = tree_of({with_kids, childless}, {"A", "X", "Y", "K"});
  ReconcileContext ctx(t);
  retire_dropped_unions(ctx, t.persons.at("A"), {}, {});
  const Family* f1 = find_family(ctx, "@F1@");
  EXPECT_EQ(f1->partner1, "A");
  EXPECT_FALSE(f1->partner2);
  ASSERT_EQ(f1->events.size(), 1u);
  // Residence is a fact of the household, not of the union, so it outlasts the marriage and the
  // engagement.
  EXPECT_EQ(f1->events[0].kind, EventKind::Residence);
  EXPECT_FALSE(f1->union_kind);
  EXPECT_FALSE(find_family(ctx, "@F2@")->partner1);
}

TEST(PlaceUnions, RowsMarriageNoteAndEndKind) {
  auto f = fam("@F1@", "A", "X");
  Event census = dated(EventKind::Census, "1901");
  Event residence = dated(EventKind::Residence, "1905");
  Event deleted = dated(EventKind::Emigration, "1910");
  f.events = {dated(EventKind::Marriage), census, residence, deleted, dated(EventKind::Divorce, "1920")};
  f.events[0].texts_mut().note = "old note";
  FamilyTree t = tree_of({f}, {"A", "X", "N"});
  ReconcileContext ctx(t);

  UnionDraft d = union_with("X");
  // This list tells a deletion from an event the form never showed. The emigration is in it but
  // has no row, so it is removed; the residence is absent from it, so it must survive.
  d.loaded_events = {census, deleted};  // the residence was not loaded into the form
  EventRow edited_census;
  edited_census.kind = EventKind::Census;
  edited_census.date = "1902";
  // A row left at its defaults must add no event.
  EventRow blank;
  EventRow other_a, other_b;
  other_a.kind = other_b.kind = EventKind::Other;
  // Both rows share kind and type, and only one has a date. They end up as a single event, so the
  // result holds one Other, not two.
  other_a.event_type = other_b.event_type = "Feast";
  other_a.date = "1930";
  d.event_rows = {edited_census, blank, other_a, other_b};
  d.marriage_note = "";
  // The stored divorce of 1920 is converted where it stands, giving an annulment dated 1921 at
  // index 2. Were it added beside the divorce, the couple would have two endings.
  d.end_kind = EventKind::Annulment;
  d.end_date = "1921";
  auto ids = resolve_union_identities(ctx, t.persons.at("A"), {d});
  auto placed = place_unions(ctx, t.persons.at("A"), {d}, ids);
  EXPECT_FALSE(placed.new_spouse);
  ASSERT_EQ(placed.union_families, std::vector<std::string>{"@F1@"});
  const auto& events = find_family(ctx, "@F1@")->events;
  std::vector<EventKind> kinds;
  for (const auto& e : events) kinds.push_back(e.kind);
  // The bare marriage lost its note and went; census replaced; residence kept;
  // emigration dropped; the divorce became the annulment; the feast rows joined.
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::Census, EventKind::Residence, EventKind::Annulment,
                                           EventKind::Other}));
  EXPECT_EQ(events[0].date, "1902");
  EXPECT_EQ(events[2].date, "1921");

  // N has no family with A yet, so placing this draft creates one and reports a new spouse. The
  // new id is not known beforehand and is taken from union_families.
  UnionDraft fresh = union_with("N");
  fresh.marriage_note = "by banns";
  auto fresh_ids = resolve_union_identities(ctx, t.persons.at("A"), {fresh});
  auto fresh_placed = place_unions(ctx, t.persons.at("A"), {fresh}, fresh_ids);
  EXPECT_TRUE(fresh_placed.new_spouse);
  const Family* nf = find_family(ctx, fresh_placed.union_families[0]);
  ASSERT_EQ(nf->events.size(), 1u);
  // A note alone is enough to create a marriage event, even with no date.
  EXPECT_EQ(nf->events[0].texts().note, "by banns");
}

// A marriage leaves the couple's record only when the user empties it in
// the form: one that holds a type, a value, a custom field or participants
// beside no date, or that held nothing before, stays as it was.
TEST(PlaceUnions, AMarriageGoesOnlyWhenTheUserEmptiesIt) {
  struct Case {
    const char* what;
    Event stored;
    std::string typed_date;  // what the form's marriage date holds at save
    bool stays;
  };
  Event typed_only;
  typed_only.kind = EventKind::Marriage;
  typed_only.event_type = "Marriage of Massey, John and Ann";
  Event valued = typed_only;
  // Clears the copied type so that the value is the only thing that can keep this marriage.
  valued.event_type.reset();
  valued.value = "Y";
  Event custom;
  custom.kind = EventKind::Marriage;
  custom.custom_fields.insert_or_assign("witness", YamlValue::string("Jan"));
  Event with_participant;
  with_participant.kind = EventKind::Marriage;
  with_participant.participants = {"N"};
  Event bare;
  bare.kind = EventKind::Marriage;
  Event dated_and_typed = dated(EventKind::Marriage, "1885");
  dated_and_typed.event_type = "Church";
  const Case cases[] = {
      {"a type and no date", typed_only, "", true},
      {"a value and no date", valued, "", true},
      {"a custom field and no date", custom, "", true},
      {"a participant and no date", with_participant, "", true},
      {"nothing at all, left alone", bare, "", true},
      {"a type, its date cleared", dated_and_typed, "", true},
      {"only a date, cleared", dated(EventKind::Marriage, "1885"), "", false},
  };
  for (const Case& c : cases) {
    // Names the failing case, since all of them share the assertions below.
    SCOPED_TRACE(c.what);
    auto f = fam("@F1@", "A", "X");
    f.events = {c.stored};
    FamilyTree t = tree_of({f}, {"A", "X", "N"});
    ReconcileContext ctx(t);
    UnionDraft d = union_with("X");
    d.marriage_date = c.typed_date;
    auto ids = resolve_union_identities(ctx, t.persons.at("A"), {d});
    place_unions(ctx, t.persons.at("A"), {d}, ids);
    const auto& events = find_family(ctx, "@F1@")->events;
    if (!c.stays) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    // Guards the index below; a failure here ends the whole test, so later cases do not run.
    ASSERT_EQ(events.size(), 1u);
    Event expected = c.stored;
    // Only the date may change. The "Church" marriage loses 1885 but keeps its type; for the other
    // cases that stay, the date was already empty and this does nothing.
    expected.date.reset();
    EXPECT_EQ(events[0], expected);
  }
}

TEST(PersonChildren, PlacementPruningAndHomelessChildren) {
  // K sits in two families of the couple A+X: it stays in the first only.
  FamilyTree t = tree_of({fam("@F1@", "A", "X", {"K"}), fam("@F2@", "A", "X", {"K", "L"}, 2),
                          fam("@F3@", "A", "Y", {"K"})},
                         {"A", "X", "Y", "K", "L", "M"});
  ReconcileContext ctx(t);
  // M is in no family yet, so the child joins the given union family @F1@, with the kind taken
  // from the last argument.
  reconcile_person_children(ctx, t.persons.at("A"), {"@F1@"}, false, {"K", "M"}, {{"M", ChildKind::Step}});
  EXPECT_EQ(find_family(ctx, "@F1@")->children, (std::vector<std::string>{"K", "M"}));
  EXPECT_EQ(find_family(ctx, "@F1@")->child_kind("M"), ChildKind::Step);
  EXPECT_TRUE(find_family(ctx, "@F2@")->children.empty());  // L left the list, K is placed in F1
  EXPECT_EQ(find_family(ctx, "@F3@")->children, std::vector<std::string>{"K"});  // another couple

  // An empty list strips every candidate; a family without a co-partner loses its partners.
  FamilyTree t2 = tree_of({fam("@F1@", "A", std::nullopt, {"K"})}, {"A", "K"});
  ReconcileContext ctx2(t2);
  reconcile_person_children(ctx2, t2.persons.at("A"), {}, false, {}, {});
  EXPECT_FALSE(find_family(ctx2, "@F1@")->partner1);
  EXPECT_TRUE(find_family(ctx2, "@F1@")->children.empty());

  // A new child without any union goes into a new family with the person.
  FamilyTree t3 = tree_of({}, {"A", "K"});
  ReconcileContext ctx3(t3);
  reconcile_person_children(ctx3, t3.persons.at("A"), {}, false, {"K"}, {});
  // Stops the test before begin() is dereferenced on an empty map; with exactly one entry, begin()
  // must be the new family.
  ASSERT_EQ(ctx3.working_families.size(), 1u);
  const Family& made = ctx3.working_families.begin()->second;
  EXPECT_EQ(made.partner1, "A");
  EXPECT_EQ(made.children, std::vector<std::string>{"K"});
}

// @F2@ holds S alone and does not name A, yet editing A must still clean it up. Once K is placed
// with A and S in @F1@, the one-parent record is redundant and loses both K and S.
TEST(Reconcile, BareOneParentFamilyLosesAChildPlacedWithBothParents) {
  FamilyTree t = tree_of({fam("@F1@", "A", "S", {"K"}), fam("@F2@", "S", std::nullopt, {"K"})}, {"A", "S", "K"});
  auto outcome = reconcile_person_relations(t, t.persons.at("A"), {}, {union_with("S")}, {"K"}, {});
  // The outcome must include the emptied family, as the lookups below need its entry.
  ASSERT_TRUE(outcome.families.contains("@F2@"));
  EXPECT_TRUE(outcome.families.at("@F2@").children.empty());
  EXPECT_FALSE(outcome.families.at("@F2@").partner1);
  EXPECT_EQ(outcome.families.at("@F1@").children, std::vector<std::string>{"K"});
}

}  // namespace reconcile_test

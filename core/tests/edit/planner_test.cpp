/*
 * Tests how edits to a person become a plan of changed families and persons. A ReconcileContext
 * lays working copies of families, reserved ids and recorded merges over a FamilyTree that stays
 * as it was; the functions tested here take, change and store families in that context. Above
 * them, plan_person_save and plan_deletion_edits turn a whole edit into a plan, which some tests
 * apply to a copy of the tree. Two larger tests run each edit once through the persons' family
 * lists and once through a walk over every family, and require equal results. The lists come from
 * rebuild_family_memberships, which has to run again after families are added by hand.
 */
#include "edit/planner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "edit/deletion_edits.hpp"
#include "edit/draft.hpp"
#include "edit/reconcile.hpp"
#include "edit/save_plan.hpp"
#include "family_fixture.hpp"
#include "model/family.hpp"

namespace planner_test {

using namespace corvane;

using fixture::dated;
using fixture::family;
using fixture::tree_of;

TEST(NextFamilyId, NumbersAndForms) {
  struct Case {
    std::vector<std::string> ids;
    std::string expected;
  };
  // Ids that do not fit the form are passed over, not treated as errors. @F4294967296@ no longer
  // fits in 32 bits, so beside @F2@ the answer is @F3@. @F4294967295@ still fits, and the id after
  // it is one past the 32-bit range, so the sum must be formed in a wider type.
  for (const auto& c : std::vector<Case>{
           {{}, "@F1@"},
           {{"@F3@", "@F12@", "@F7@"}, "@F13@"},
           {{"@I40@", "F9", "@F@", "@F-4@"}, "@F1@"},
           {{"@5@"}, "@F6@"},
           {{"5@"}, "@F6@"},
           {{"@FF5@"}, "@F6@"},
           {{"@F+8@"}, "@F9@"},
           {{"@F09@"}, "@F10@"},
           {{"@F4294967296@", "@F2@"}, "@F3@"},
           {{"@F4294967295@"}, "@F4294967296@"},
           // Any "@"s, then any "F"s, an optional "+", digits that fit in 32
           // bits, and a closing "@".
           {{"@F12@"}, "@F13@"},
           {{"F12"}, "@F1@"},
           {{"@F+5@"}, "@F6@"},
           {{"@F007@"}, "@F8@"},
           {{"@F@"}, "@F1@"},
           {{"@@"}, "@F1@"},
           {{"@"}, "@F1@"},
           {{"@F1a@"}, "@F1@"},
           {{"@F-5@"}, "@F1@"},
           {{"@Fż9@"}, "@F1@"},
           {{"@F4294967296@"}, "@F1@"},
           {{"@F18446744073709551616@"}, "@F1@"},
           {{"F12@"}, "@F13@"},
           {{"@@F12@"}, "@F13@"},
           {{"@F12"}, "@F1@"},
           {{"@F12@@"}, "@F1@"},
           {{"@I12@"}, "@F1@"},
           {{"@f12@"}, "@F1@"},
           {{"@F++5@"}, "@F1@"},
           {{"@F 5@"}, "@F1@"},
           {{"@F+@"}, "@F1@"},
       }) {
    FamilyTree t;
    ReconcileContext ctx(t);
    // The ids are only reserved in the context and the tree stays empty, so this checks the
    // reading of ids_in_use alone.
    ctx.ids_in_use.insert(c.ids.begin(), c.ids.end());
    EXPECT_EQ(next_family_id(ctx), c.expected) << (c.ids.empty() ? "" : c.ids.front());
  }
  FamilyTree t;
  ReconcileContext ctx(t);
  EXPECT_EQ(next_family_id(ctx), "@F1@");
  // The id handed out first counts as taken at once, although no family was stored under it.
  EXPECT_EQ(next_family_id(ctx), "@F2@");
}

TEST(WorkingFamilies, FindTakeStore) {
  FamilyTree t = tree_of({family("@F1@", "A", "B")});
  ReconcileContext ctx(t);
  // This is a copy to work on. The context sees the new child only after store_family, and the
  // tree does not see it at all.
  Family changed = take_family(ctx, "@F1@");
  changed.children.push_back("C");
  store_family(ctx, changed);
  EXPECT_EQ(find_family(ctx, "@F1@")->children.size(), 1u);
  EXPECT_TRUE(t.families.at("@F1@").children.empty());  // the graph is untouched
  // Taking an id that nobody holds is allowed and gives a new family with that id.
  Family fresh = take_family(ctx, "@F9@");
  EXPECT_EQ(fresh.id, "@F9@");
  fresh.partner2 = "B";
  // Storing moves a lone second partner to the first slot, so a one-parent family has its parent
  // in partner1.
  store_family(ctx, fresh);
  EXPECT_EQ(find_family(ctx, "@F9@")->partner1, "B");
  EXPECT_FALSE(find_family(ctx, "@F9@")->partner2);
}

TEST(WorkingFamilies, CoupleIdentityAndPreference) {
  auto f3 = family("@F1@", "A", "B");
  f3.union_id = UnionId{3};
  // The partners stand the other way round here on purpose: a couple's key does not depend on
  // their order, so both families belong to the same couple.
  auto f1 = family("@F2@", "B", "A");
  f1.union_id = UnionId{1};
  FamilyTree t = tree_of({f3, f1});
  ReconcileContext ctx(t);
  CoupleKey key = couple_key_of_ids("A", "B");
  // The couple has unions 3 and 1, and a request without a number resolves to the lowest, 1. A
  // number that is given, such as 7, is kept even though no family carries it.
  EXPECT_EQ(resolve_couple_identity(ctx, key, UnionUnset{}).union_id, 1u);
  EXPECT_EQ(resolve_couple_identity(ctx, key, UnionNoNumber{}).union_id, 1u);
  EXPECT_EQ(resolve_couple_identity(ctx, key, std::uint64_t{7}).union_id, 7u);
  // Now the couple also has a family without a number, and an unset request goes to that one in
  // place of the lowest number.
  store_family(ctx, family("@F3@", "A", "B"));
  EXPECT_EQ(resolve_couple_identity(ctx, key, UnionUnset{}).union_id, std::nullopt);

  // Events beat children; then the bytewise smaller id.
  auto with_event = family("@F20@", "C", "D");
  with_event.events.push_back(dated(EventKind::Marriage));
  FamilyTree t2 = tree_of({with_event, family("@F10@", "C", "D", {"K"}), family("@F9@", "C", "D", {"L"})});
  ReconcileContext ctx2(t2);
  CoupleIdentity cd{couple_key_of_ids("C", "D"), std::nullopt};
  EXPECT_EQ(find_couple_family(ctx2, cd, {}), "@F20@");
  // The last argument lists the families to leave out. Without @F20@ the other two tie, each with
  // one child and no event, and @F10@ wins because "1" sorts before "9" as a byte, although 10 is
  // the larger number.
  EXPECT_EQ(find_couple_family(ctx2, cd, {"@F20@"}), "@F10@");
}

TEST(WorkingFamilies, AttachMoveRemove) {
  auto f = family("@F1@", "B", "A");
  // The couple is named in another order than the family stores it. The stored order must stay.
  attach_child_to_couple(f, {"A", "B"}, "C", ChildKind::Adopted);
  EXPECT_EQ(f.partner1, "B");
  EXPECT_EQ(f.child_kind("C"), ChildKind::Adopted);
  // Attaching a child a second time only updates its kind. Birth is the default and leaves no
  // entry in child_kinds, which is why that map ends up empty.
  attach_child_to_couple(f, {"A", "B"}, "C", ChildKind::Birth);
  EXPECT_EQ(f.children.size(), 1u);
  EXPECT_TRUE(f.child_kinds.empty());
  auto single = family("@F2@", "A", std::nullopt);
  // The couple has one partner more than the family, so the missing one fills the free slot.
  attach_child_to_couple(single, {"A", "B"}, "C", ChildKind::Birth);
  EXPECT_EQ(single.partner2, "B");

  auto source = family("@F3@", "A", std::nullopt, {"X"});
  source.child_kinds["X"] = ChildKind::Step;
  auto target = family("@F4@", "A", "B", {"X"});
  target.child_kinds["X"] = ChildKind::Adopted;
  // X is in both families: it stays listed once, and the kind from the source (Step) replaces the
  // one in the target (Adopted).
  move_children(source, target);
  EXPECT_TRUE(source.children.empty());
  EXPECT_EQ(target.children, std::vector<std::string>{"X"});
  EXPECT_EQ(target.child_kind("X"), ChildKind::Step);

  // A stepchild of A who is B's own keeps that when its family moves.
  auto stepfamily = family("@F6@", "A", "B", {"Y"});
  stepfamily.set_child_kind("Y", ChildKind::Step);
  // The first call sets Step for the child as a whole; this one makes an exception for B alone.
  stepfamily.set_child_kind_to("Y", "B", ChildKind::Birth);
  // The partners are swapped compared with stepfamily, so a move that carried the kinds over by
  // slot and not by person would give A and B each other's kind.
  auto home = family("@F7@", "B", "A");
  move_children(stepfamily, home);
  EXPECT_EQ(home.child_kind_to("Y", "A"), ChildKind::Step);
  EXPECT_EQ(home.child_kind_to("Y", "B"), ChildKind::Birth);
  EXPECT_TRUE(stepfamily.partner_kinds.empty());

  auto married = family("@F5@", "A", "B");
  married.events = {dated(EventKind::Marriage), dated(EventKind::Residence), dated(EventKind::Divorce)};
  married.union_kind = UnionKind::Civil;
  married.union_id = UnionId{2};
  auto untouched = married;
  // Removing someone who is not a partner must change nothing at all, not even drop the couple's
  // events.
  remove_partner(untouched, "Z");
  EXPECT_EQ(untouched, married);
  // B moves up to the first slot. Marriage, divorce, union kind and union number belong to the
  // couple and go with A, while the residence stays with the family that remains.
  remove_partner(married, "A");
  EXPECT_EQ(married.partner1, "B");
  EXPECT_FALSE(married.partner2);
  ASSERT_EQ(married.events.size(), 1u);
  EXPECT_EQ(married.events[0].kind, EventKind::Residence);
  EXPECT_FALSE(married.union_kind);
  EXPECT_FALSE(married.union_id);
}

TEST(FamilyEvents, SetFamilyEvent) {
  Family f = family("@F1@", "A", "B");
  set_family_event(f, EventKind::Marriage, "1900", "", std::nullopt);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].date, "1900");
  EXPECT_FALSE(f.events[0].place);

  // Clearing both fields: kept while it carries a note, removed otherwise;
  // an event with nothing to clear is left as it is.
  f.events[0].texts_mut().note = "by banns";
  // A date of blanks counts as empty. The event loses its date but stays, because the note would
  // be lost with it.
  set_family_event(f, EventKind::Marriage, " ", "", std::nullopt);
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_FALSE(f.events[0].date);
  f.events[0].texts_mut().note.reset();
  // The event has neither date nor place nor note by now, yet it stays: this call clears nothing,
  // and only a call that clears something removes an event. The next pair of calls shows the other
  // case, where the date 1900 is set and then cleared, and the event goes.
  set_family_event(f, EventKind::Marriage, "", "", std::nullopt);
  ASSERT_EQ(f.events.size(), 1u);
  set_family_event(f, EventKind::Marriage, "1900", "", std::nullopt);
  set_family_event(f, EventKind::Marriage, "", "", std::nullopt);
  EXPECT_TRUE(f.events.empty());

  PlaceRef link{PlaceId{"L3"}, "Lipowiec"};
  // The text is trimmed before it is stored, and the link keeps its place id. Typing a different
  // name without a link, as in the next call, drops the old id, so L3 cannot end up attached to
  // another place.
  set_family_event(f, EventKind::Marriage, "", "  Lipowiec ", link);
  EXPECT_EQ(f.events[0].place, link);
  set_family_event(f, EventKind::Marriage, "", "Lipowiec Nowy", std::nullopt);
  EXPECT_EQ(f.events[0].place, (PlaceRef{std::nullopt, "Lipowiec Nowy"}));

  Event a = dated(EventKind::Other), b = dated(EventKind::Other);
  a.event_type = "Feast";
  b.event_type = "feast";
  // For events of kind Other the type text decides, and case matters. For other kinds, such as
  // Marriage below, the text is ignored.
  EXPECT_FALSE(same_event_kind(a, b));
  EXPECT_TRUE(same_event_kind(dated(EventKind::Other), dated(EventKind::Other)));
  Event m1 = dated(EventKind::Marriage), m2 = dated(EventKind::Marriage);
  m1.event_type = "x";
  EXPECT_TRUE(same_event_kind(m1, m2));
}

TEST(MergeDuplicates, NumbersKeepUnionsApartAndRankPicksTheHome) {
  auto a = family("@FA@", "P", "Q");
  auto b = family("@FB@", "Q", "P", {"K1", "K2"});
  auto c = family("@FC@", "P", "Q");
  c.events.push_back(dated(EventKind::Marriage, "1900"));
  auto numbered = family("@FD@", "P", "Q");
  numbered.union_id = UnionId{1};
  FamilyTree t = tree_of({a, b, c, numbered}, {"P", "Q", "K1", "K2"});
  ReconcileContext ctx(t);
  // Four families hold the couple P and Q. @FC@ becomes the home because its event outranks the
  // two children of @FB@, and @FD@ stays out because its union number marks it as a separate
  // union.
  merge_duplicate_couple_families(ctx, t.persons.at("P"), {});
  ASSERT_EQ(ctx.merges.size(), 2u);
  EXPECT_EQ(ctx.merges[0], (FamilyMerge{"@FA@", "@FC@"}));
  EXPECT_EQ(ctx.merges[1], (FamilyMerge{"@FB@", "@FC@"}));
  EXPECT_EQ(find_family(ctx, "@FC@")->children, (std::vector<std::string>{"K1", "K2"}));
  // A merged family is emptied in the context and not erased, so it no longer matches the couple.
  // That is why the second run below finds nothing to merge.
  EXPECT_FALSE(find_family(ctx, "@FB@")->partner1);
  // It was not even copied into the working set, so a save would not rewrite it.
  EXPECT_FALSE(ctx.working_families.contains("@FD@"));
  // A second run changes nothing.
  merge_duplicate_couple_families(ctx, t.persons.at("P"), {});
  EXPECT_EQ(ctx.merges.size(), 2u);
}

// Through the partners' family lists the duplicates found are those the
// walk over every family finds, working families and parent couples too.
TEST(MergeDuplicateCoupleFamilies, TheFamilyListsFindWhatTheWalkFinds) {
  FamilyTree t = fixture::family_tree();
  t.rebuild_family_memberships();
  auto parents = [](std::vector<std::string> ids) {
    ParentCoupleRecord r;
    r.parents = std::move(ids);
    return std::vector<ParentCoupleRecord>{r};
  };
  struct Case {
    std::string what;
    std::string person;
    std::vector<ParentCoupleRecord> couples;
    std::vector<Family> working;  // stored in the context first
  };
  Family f4_again = family("@F20@", "@I7@", "@I3@", {"@I9@"});
  Family f1_left = family("F1", "@I1@", "@I11@", {"@I3@", "@I4@"});
  // @I99@ has no record and therefore no family list, so the pair can only be reached from the
  // side of @I7@ or from the working families.
  Family stranger = family("@F21@", "@I99@", "@I7@");
  Family stranger_again = family("@F22@", "@I7@", "@I99@");
  const std::vector<Case> cases = {
      {"a partner of three records", "@I1@", {}, {}},
      {"a child of two of them", "@I6@", {}, {}},
      {"a parent couple named, the person elsewhere", "@I8@", parents({"@I2@", "@I1@"}), {}},
      {"a one-parent couple", "@I8@", parents({"@I5@"}), {family("@F23@", "@I5@", std::nullopt)}},
      {"a working duplicate of a stored union", "@I3@", {}, {f4_again}},
      {"a working family that leaves the couple", "@I4@", {}, {f1_left}},
      {"a partner without a record", "@I7@", {}, {stranger, stranger_again}},
      {"nothing to merge", "@I12@", {}, {}},
  };
  for (const Case& c : cases) {
    // Merging changes its context, so each way of searching starts from its own context with the
    // same working families.
    ReconcileContext lists(t), walk(t);
    for (const Family& f : c.working) {
      store_family(lists, f);
      store_family(walk, f);
    }
    // A person the tree does not hold gets an empty record, so that both searches can still be
    // asked about them.
    const Person person = t.persons.contains(c.person) ? t.persons.at(c.person) : Person::create(c.person);
    merge_duplicate_couple_families(lists, person, c.couples);
    {
      // The choice of the walk lasts as long as this object, and the inner braces end it before
      // the next case uses the lists.
      const CoupleFamilyScanScope plain(CoupleFamilyScan::Walk);
      merge_duplicate_couple_families(walk, person, c.couples);
    }
    EXPECT_EQ(lists.merges, walk.merges) << c.what;
    EXPECT_EQ(lists.working_families, walk.working_families) << c.what;
  }
  // The cases do merge.
  ReconcileContext context(t);
  // Guards the comparison above: if no case merged anything, two empty results would agree and
  // prove nothing.
  merge_duplicate_couple_families(context, t.persons.at("@I1@"), {});
  EXPECT_EQ(context.merges.size(), 1u);
}

// A save worked out through the persons' family lists plans what the walk
// over every family plans: parent couples, unions, children, merged
// duplicates, persons without a record and a person new to the graph.
TEST(PlanPersonSave, TheFamilyListsPlanWhatTheWalkPlans) {
  FamilyTree t = fixture::family_tree();
  t.rebuild_family_memberships();
  t.families.insert_or_assign("@F30@", family("@F30@", "@I5@", std::nullopt, {"@I8@"}));
  t.families.insert_or_assign("@F31@", family("@F31@", "@I98@", "@I12@", {"@I9@"}));
  // Needed again because @F30@ and @F31@ were added after the first rebuild; with stale lists the
  // search through the members would miss them.
  t.rebuild_family_memberships();
  struct Case {
    std::string what;
    std::string person;
    std::function<void(PersonDraft&)> change;
  };
  auto union_with = [](std::string partner) {
    UnionDraft u;
    u.partner = std::move(partner);
    u.is_new = true;
    u.marriage_date = "1931";
    return u;
  };
  const std::vector<Case> cases = {
      {"a birth note", "@I3@", [](PersonDraft& d) { d.birth_note = "at home"; }},
      {"a parent swapped", "@I3@", [](PersonDraft& d) { d.parent_couples.at(0).partners = {"@I1@", "@I4@"}; }},
      {"a parent couple removed", "@I4@", [](PersonDraft& d) { d.parent_couples.erase(d.parent_couples.begin()); }},
      {"a one-parent couple given a second parent", "@I8@",
       [](PersonDraft& d) {
         // @I8@ can have several parent couples, so the one-parent couple is found by its partners
         // and not by its position.
         for (auto& c : d.parent_couples)
           if (c.partners == std::vector<std::string>{"@I5@"}) c.partners.push_back("@I6@");
       }},
      {"a parent couple naming a person without a record", "@I5@",
       [](PersonDraft& d) {
         ParentCoupleDraft c;
         c.partners = {"@I97@", "@I6@"};
         d.parent_couples.push_back(c);
       }},
      {"a new spouse with a child", "@I5@",
       [&](PersonDraft& d) {
         d.unions.push_back(union_with("@I6@"));
         d.children.push_back("@I9@");
       }},
      {"a union removed", "@I1@", [](PersonDraft& d) { d.unions.erase(d.unions.begin()); }},
      {"a second union of one couple", "@I3@", [&](PersonDraft& d) { d.unions.push_back(union_with("@I7@")); }},
      {"a child added and one dropped", "@I2@",
       [](PersonDraft& d) {
         d.children.push_back("@I8@");
         std::erase(d.children, "@I3@");
       }},
      {"a child's kind changed", "@I1@", [](PersonDraft& d) { d.child_kinds["@I3@"] = ChildKind::Adopted; }},
      {"a spouse without a record", "@I12@", [](PersonDraft& d) { d.children.push_back("@I10@"); }},
      {"a person new to the graph", "@I40@",
       [&](PersonDraft& d) {
         ParentCoupleDraft c;
         c.partners = {"@I1@", "@I2@"};
         d.parent_couples.push_back(c);
         d.unions.push_back(union_with("@I9@"));
         d.children.push_back("@I8@");
       }},
  };
  // The two searches may meet the same records in a different order, which does not matter for
  // families and persons. The merges are left unsorted, so their order must agree as well.
  const auto sorted = [](EditPlan plan) {
    std::ranges::sort(plan.families, {}, &Family::id);
    std::ranges::sort(plan.persons, {}, &Person::id);
    return plan;
  };
  for (const Case& c : cases) {
    const Person stored = t.persons.contains(c.person) ? t.persons.at(c.person) : Person::create(c.person);
    // The untouched draft is kept as the baseline: child_kind_changes compares the edited draft
    // with it, so that only the kinds changed by the edit reach the plan.
    const PersonDraft first = PersonDraft::from_person(stored, t);
    PersonDraft edited = first;
    c.change(edited);
    // This gives new unions their numbers, so it runs before the draft is applied and just once
    // for both plans. Run for each plan, it could hand out different numbers and the plans would
    // differ for that reason alone.
    prepare_unions_for_save(edited, t);
    const Person applied = edited.apply(stored);
    const auto plan = [&](CoupleFamilyScan scan) {
      return sorted(plan_person_save(t, applied, parent_couples_for_save(edited.parent_couples), edited.unions,
                                     edited.children, child_kind_changes(edited, first), scan));
    };
    const EditPlan lists = plan(CoupleFamilyScan::Members), walk = plan(CoupleFamilyScan::Walk);
    EXPECT_EQ(lists.families, walk.families) << c.what;
    EXPECT_EQ(lists.persons, walk.persons) << c.what;
    EXPECT_EQ(lists.merges, walk.merges) << c.what;
    // Keeps the cases from passing with nothing planned: an edit must touch a family or at least
    // two persons. The birth note is the exception, since it concerns the person alone.
    EXPECT_FALSE(walk.families.empty() && walk.persons.size() < 2 && c.what != "a birth note") << c.what;
  }
}

TEST(NormalizeParentCouples, FoldsOneCouple) {
  // The first two records name one couple in different orders and fold into one. The order of
  // parents comes from the first, the kind and the union number from the second, as a number beats
  // an unset reference. C given twice becomes a single parent and the record without parents is
  // dropped, so four records become two.
  std::vector<ParentCoupleRecord> in{
      {UnionUnset{}, {"B", "A"}, ChildKind::Adopted},
      {std::uint64_t{2}, {"A", "B"}, ChildKind::Step},
      {UnionUnset{}, {"C", "C"}, ChildKind::Birth},
      {UnionUnset{}, {}, ChildKind::Birth},
  };
  auto out = normalize_parent_couples(in);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].parents, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(out[0].kind, ChildKind::Step);
  EXPECT_EQ(out[0].union_ref, UnionRef{std::uint64_t{2}});
  EXPECT_EQ(out[1].parents, std::vector<std::string>{"C"});
}

TEST(ParentCouples, ChangedCoupleGetsANewFamily) {
  auto f = family("@F1@", "A", "B", {"P"});
  FamilyTree t = tree_of({f}, {"A", "B", "C", "P"});
  Person p = t.persons.at("P");
  EditPlan plan = plan_person_save(t, p, {{UnionUnset{}, {"A", "C"}, ChildKind::Birth}}, {}, {}, {});
  // The plan is applied to a copy, so t still shows the state before the save.
  FamilyTree applied = t;
  apply_edit_plan(applied, plan);
  ASSERT_EQ(applied.persons.at("P").families_as_child.size(), 1u);
  const Family& now = applied.families.at(applied.persons.at("P").families_as_child[0]);
  // The new family's id is chosen by the planner, so the family is recognised by its couple and
  // not by its id.
  EXPECT_EQ(couple_identity_of_family(now)->key, couple_key_of_ids("A", "C"));
  // The old family lost its only child but keeps its couple.
  EXPECT_TRUE(applied.families.at("@F1@").children.empty());
  EXPECT_EQ(applied.families.at("@F1@").partner2, "B");
}

TEST(ParentCouples, BareSingleParentFamilyMovesIntoTheCouple) {
  auto g = family("@FG@", "A", std::nullopt, {"P", "S"});
  auto h = family("@FH@", "A", "B");
  FamilyTree t = tree_of({g, h}, {"A", "B", "P", "S"});
  ReconcileContext ctx(t);
  plan_parent_couples(ctx, t.persons.at("P"), {{UnionUnset{}, {"A", "B"}, ChildKind::Birth}});
  // @FG@ holds only A and two children, with no facts of its own, so it is taken as the same
  // household before B was known. S moves along with P although only P is saved; otherwise the
  // siblings would be split between two families.
  EXPECT_EQ(find_family(ctx, "@FH@")->children, (std::vector<std::string>{"P", "S"}));
  EXPECT_FALSE(find_family(ctx, "@FG@")->partner1);
}

TEST(SavePlan, AddingASpouseAndAbsorbedAttachmentsAreWritten) {
  FamilyTree t = tree_of({}, {"A", "B"});
  Person a = t.persons.at("A");
  UnionDraft u;
  u.partner = "B";
  u.union_id = 1;
  EditPlan plan = plan_person_save(t, a, {}, {u}, {}, {});
  ASSERT_EQ(plan.families.size(), 1u);
  // The new family belongs in the family lists of both partners, so B's record is written as well
  // as A's.
  EXPECT_EQ(plan.persons.size(), 2u);

  // A kept family that only gained a source through a merge is still written.
  auto kept = family("@F1@", "A", "B");
  kept.events.push_back(dated(EventKind::Marriage, "1900"));
  auto dup = family("@F2@", "B", "A");
  SourceCitation cite;
  cite.target = SourceId{"S1"};
  dup.sources.push_back(cite);
  FamilyTree t2 = tree_of({kept, dup}, {"A", "B"});
  UnionDraft keep_union;
  keep_union.partner = "B";
  // The draft repeats the date that @F1@ already has. The union itself thus changes nothing, and
  // the source taken over from @F2@ is the only reason to write the family.
  keep_union.marriage_date = "1900";
  EditPlan merged = plan_person_save(t2, t2.persons.at("A"), {}, {keep_union}, {}, {});
  ASSERT_EQ(merged.merges.size(), 1u);
  // Stays false if @F1@ is missing from the plan, so this checks both that the family is written
  // and that it has its one source.
  bool kept_written = false;
  for (const auto& f : merged.families)
    if (f.id == "@F1@") kept_written = f.sources.size() == 1;
  EXPECT_TRUE(kept_written);
}

TEST(UnionNumbers, WithoutAVaultNeverRepeat) {
  FamilyTree t;  // no vault folder
  PersonDraft d;
  d.id = "A";
  UnionDraft u1, u2;
  u1.partner = "B";
  u1.is_new = true;
  u2.partner = "C";
  u2.is_new = true;
  d.unions = {u1, u2};
  prepare_unions_for_save(d, t);
  ASSERT_TRUE(d.unions[0].union_id && d.unions[1].union_id);
  // Both unions are numbered in one call, so the second must already take account of the number
  // given to the first.
  EXPECT_LT(*d.unions[0].union_id, *d.unions[1].union_id);
  EXPECT_FALSE(d.unions[0].is_new);
}

TEST(Deletion, PartnersChildrenParticipantsResearch) {
  // Each family shows another result of deleting X: @F1@ is left with B alone and goes, @F2@ stays
  // for C and the child K, @F3@ goes because X was its only parent, and @F4@ merely loses X as a
  // child.
  auto childless = family("@F1@", "X", "B");
  auto with_kids = family("@F2@", "X", "C", {"K"});
  with_kids.events.push_back(dated(EventKind::Marriage));
  with_kids.union_id = UnionId{1};
  auto single = family("@F3@", "X", std::nullopt, {"L"});
  auto as_child = family("@F4@", "M", "N", {"X"});
  FamilyTree t = tree_of({childless, with_kids, single, as_child}, {"X", "B", "C", "K", "L", "M", "N", "W"});
  Event witnessed = dated(EventKind::Census);
  // X is listed twice, and both entries must go while W stays.
  witnessed.participants = {"X", "W", "X"};
  t.persons.at("W").events.push_back(witnessed);
  t.persons.at("X").birth = dated(EventKind::Birth);
  ResearchNote r1, r9;
  r1.id = "R1a";
  r9.id = "R9";
  r1.people = {"X"};
  r9.people = {"X", "W"};
  t.research_notes.emplace(r9.id, r9);
  t.research_notes.emplace(r1.id, r1);

  DeletionPlan plan = plan_deletion_edits(t, "X");
  EXPECT_EQ(plan.removed_families, (std::vector<std::string>{"@F1@", "@F3@"}));
  // Collected by id, so the checks do not depend on the order in which the plan lists its
  // families.
  std::map<std::string, Family> families;
  for (const auto& f : plan.changed_families) families.emplace(f.id, f);
  ASSERT_TRUE(families.contains("@F2@"));
  EXPECT_EQ(families.at("@F2@").partner1, "C");
  EXPECT_FALSE(families.at("@F2@").union_id);
  EXPECT_TRUE(families.at("@F2@").events.empty());
  ASSERT_TRUE(families.contains("@F4@"));
  EXPECT_TRUE(families.at("@F4@").children.empty());
  std::map<std::string, Person> persons;
  for (const auto& p : plan.changed_persons) persons.emplace(p.id, p);
  // The deleted person is not among the changed ones. M is missing too: @F4@ itself changes, but
  // it still exists and M is still a partner in it.
  EXPECT_FALSE(persons.contains("X"));
  EXPECT_FALSE(persons.contains("M"));
  EXPECT_EQ(persons.at("W").events[0].participants, std::vector<std::string>{"W"});
  EXPECT_TRUE(persons.at("B").families_as_spouse.empty());
  EXPECT_TRUE(persons.at("L").families_as_child.empty());
  ASSERT_EQ(plan.changed_research_notes.size(), 2u);
  // The notes come in the order of their ids, although R9 was added first. R1a is left without any
  // people but counts as changed, not as removed.
  EXPECT_EQ(plan.changed_research_notes[0].id, "R1a");
  EXPECT_EQ(plan.changed_research_notes[1].people, std::vector<std::string>{"W"});

  // An id the tree does not hold gives a plan without changed persons, not an error.
  EXPECT_TRUE(plan_deletion_edits(t, "nobody").changed_persons.empty());
}

// A one-parent family that was there only for the deleted child goes with
// it: kept, it would be written as a marriage with no spouse. One with a
// fact of its own stays.
TEST(Deletion, AOneParentFamilyOfTheChildAloneGoesWithIt) {
  auto lone = family("@F1@", "P", std::nullopt, {"X"});
  auto dated_lone = family("@F2@", "Q", std::nullopt, {"X"});
  // The residence is the only difference between the two families, so it alone decides that @F2@
  // is kept and merely changed while @F1@ is removed.
  dated_lone.events.push_back(dated(EventKind::Residence));
  FamilyTree t = tree_of({lone, dated_lone}, {"X", "P", "Q"});
  DeletionPlan plan = plan_deletion_edits(t, "X");
  EXPECT_EQ(plan.removed_families, (std::vector<std::string>{"@F1@"}));
  ASSERT_EQ(plan.changed_families.size(), 1u);
  EXPECT_EQ(plan.changed_families[0].id, "@F2@");
}

}  // namespace planner_test

// The spouses and unions card and the other-relations card of the person
// edit form, drawn and pressed through the headless simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../detail_view/detail_fixture.hpp"
#include "dates/stored_form.hpp"
#include "edit/draft.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/family.hpp"
#include "gui/edit/sections.hpp"
#include "gui/edit/spouses.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Holds all that the cards are drawn from. A test changes these fields and calls rebuild() to see
// the result.
struct EditUnions : detail_testing::DetailFixture {
  PersonDraft draft;
  std::vector<UnionDraft> baseline;
  std::vector<PersonListRow> rows;
  std::optional<ComboId> open;

  // Fills the list rows and not the tree, so these people can be offered in a picker but have no
  // record in the graph. Ids and names share a number: "@P3@" is "Person 3".
  void people(int n) {
    for (int i = 0; i < n; ++i) {
      PersonListRow row;
      row.id = "@P" + std::to_string(i) + "@";
      row.display_name = "Person " + std::to_string(i);
      row.search_text = "person " + std::to_string(i);
      rows.push_back(row);
    }
  }
  static Event wed(std::string date) {
    Event e;
    e.kind = EventKind::Marriage;
    e.date = std::move(date);
    return e;
  }
  // No union id stands for a union stored without one or for a new one; a test that means a new
  // one sets is_new itself.
  static UnionDraft stored(std::string partner, std::optional<std::uint64_t> id, std::string date = {}) {
    UnionDraft u;
    u.partner = std::move(partner);
    u.union_id = id;
    u.marriage_date = std::move(date);
    return u;
  }
  std::unique_ptr<tk::testing::Simulator> card() {
    return std::make_unique<tk::testing::Simulator>(
        [this] {
          EventRowLists lists;
          lists.open = open;
          lists.tree = &tree;
          lists.people_rows = rows;
          lists.parse_year = &date_text_year;
          return tk::element(tk::column(spouses_unions_editor(draft, baseline, tree, lists)));
        },
        tk::Size{600, 12000});
  }
  static long count(const std::vector<std::string>& shown, const std::string& text) {
    return std::count(shown.begin(), shown.end(), text);
  }
};

TEST_F(EditUnions, OrdinalsKindsSplitAndMerge) {
  add("@ME@", "Anna");
  add("@B@", "Jan", "Kowal");
  add("@C@", "Piotr");
  Family& late = family("@F21@", "@ME@", "@B@", {});
  // The ids 7 and 9 tie the families to the draft's blocks, which is how each of two unions with
  // the same partner finds its own events.
  late.union_id = UnionId{7};
  late.events = {wed("1921")};
  Family& early = family("@F05@", "@ME@", "@B@", {});
  early.union_id = UnionId{9};
  early.events = {wed("1905"), wed("1930")};  // a second, distinct wedding
  family("@FC@", "@ME@", "@C@", {});
  draft.id = "@ME@";
  // The blocks stand out of order by year: 1921 first, then one without a date, whose year comes
  // from family 9. Numbers follow the years, so the first block is Union 2 and the second Union 1.
  draft.unions = {stored("@B@", 7, "1921"), stored("@B@", 9), stored("@C@", std::nullopt)};
  draft.unions[2].end_kind = EventKind::Annulment;
  // Copied after the last edit to the draft, so nothing counts as changed.
  baseline = draft.unions;
  auto sim = card();
  auto shown = testing::texts_of(*sim);
  EXPECT_TRUE(testing::has(shown, "Spouses"));
  EXPECT_TRUE(testing::has(shown, "Union 2 (1921)"));
  EXPECT_TRUE(testing::has(shown, "Union 1 (1905)")) << "no own year: the graph's earliest";
  EXPECT_EQ(count(shown, "Jan Kowal"), 2);
  EXPECT_EQ(count(shown, "Annulment"), 1);
  // A block shows one way of ending: the third is set to annulment, the other two show the divorce
  // wording.
  EXPECT_EQ(count(shown, "Divorced"), 2);
  EXPECT_EQ(count(shown, "Merge into the previous union with this person"), 1) << "only the later block of a spouse";
  EXPECT_EQ(count(shown, "Split off the 1930 wedding as another union"), 1) << "only the union with two weddings";
  EXPECT_EQ(count(shown, "Another union with this person"), 3);
  EXPECT_FALSE(testing::has(shown, "CHANGED"));
  sim->take_messages();
  ASSERT_TRUE(sim->click("Merge into the previous union with this person"));
  // The number is the block's position in draft.unions, not the ordinal in its title, which is
  // also 1 here.
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::EditSpouseMergeUnion{1}}));

  // A new draft holding that wedding: no split any more.
  UnionDraft split = stored("@B@", std::nullopt, "1930");
  split.is_new = true;
  // The wedding of 1930 now belongs to this draft union. That is what withdraws the split from
  // union 9, whose family in the tree still holds both weddings.
  split.moved_in_events = {wed("1930")};
  draft.unions.push_back(split);
  sim->rebuild();
  shown = testing::texts_of(*sim);
  EXPECT_FALSE(testing::has(shown, "Split off the 1930 wedding as another union"));
  EXPECT_TRUE(testing::has(shown, "Union 3 (1930)")) << "the new union follows the stored ones";
}

TEST_F(EditUnions, GapControlsAndTheFirstRemovedUnion) {
  draft.id = "@ME@";
  draft.unions = {stored("@B@", 1, "1900"), stored("@C@", 2)};
  baseline = draft.unions;
  // Taken out after the baseline was copied, so @C@ moves from position 1 to 0 while its union id
  // stays 2.
  draft.unions.erase(draft.unions.begin());
  auto sim = card();
  auto shown = testing::texts_of(*sim);
  // Pairing by position would compare @C@ with @B@ here and mark the block as changed.
  EXPECT_FALSE(testing::has(shown, "CHANGED")) << "the remaining block pairs with its own baseline union";
  // The section's count pairs rows by position: the removed first row and
  // the one that moved up into its place.
  PersonDraft before = draft;
  before.unions = baseline;
  // By position, row 0 differs (@B@ against @C@) and row 1 is gone, which makes 2 although one
  // union was removed.
  EXPECT_EQ(section_change_count(person_field_diff(before, draft), FormSection::Family), 2u);
  EXPECT_FALSE(testing::has(shown, "Not explained")) << "no date, no place, no gap: no gap control";
  // One real edit in the same block, to show that the marker was missing for want of a change and
  // not for want of a baseline.
  draft.unions[0].marriage_place = "Lublin";
  sim->rebuild();
  shown = testing::texts_of(*sim);
  EXPECT_TRUE(testing::has(shown, "CHANGED"));
  EXPECT_GT(shown.size(), 0u);
}

TEST_F(EditUnions, AddSpousePickerLeavesOutThePersonAndEverySpouse) {
  people(60);
  draft.id = "@P0@";
  draft.unions = {stored("@P1@", 1)};
  UnionDraft fresh = stored("@P2@", std::nullopt);
  fresh.is_new = true;
  draft.unions.push_back(fresh);
  // A blank search matches everyone. Of 60 people the person and two spouses, one stored and one
  // new, drop out; the limit of 50 then takes Person 3 to Person 52.
  const auto options = spouse_candidates(draft, rows, " ", 50);
  ASSERT_EQ(options.size(), 50u);
  EXPECT_EQ(options.front().label, "Person 3");
  EXPECT_EQ(options.back().label, "Person 52");

  open = combo_id(ComboTag::SpouseAdd);
  // The search is trimmed before it is judged: blanks count as nothing typed, and " Ewa " below
  // becomes "Ewa" in both the label and the message.
  draft.partner_search = "   ";
  auto sim = card();
  EXPECT_FALSE(sim->find_text("+ Create new \"\":")) << "blanks: no create row";
  draft.partner_search = " Ewa ";
  sim->rebuild();
  ASSERT_TRUE(sim->find_text("+ Create new \"Ewa\":"));
  sim->take_messages();
  // The button for a person whose sex isn't known.
  ASSERT_TRUE(sim->click("?"));
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::EditPersonSpouseCreate{"Ewa", Sex::Unknown}}));
}

struct EditRelations : EditUnions {
  void SetUp() override {
    EditUnions::SetUp();
    const std::vector<RelationKindEntry> builtin = {
        {"godparent", std::string("relkind.godparent"), false, RelationPlacement::Same},
        {"adoptive_parent", std::string("relkind.adoptive_parent"), true, RelationPlacement::Above}};
    // The registered kinds are set for the whole process and not for one object, so they are put
    // in place before each test that relies on them.
    set_relation_kinds(builtin, {});
  }
};

TEST_F(EditRelations, KindsTargetsAndQuickAdd) {
  const std::vector<std::string> in_use{"godparent", "Lodger"};
  const auto kinds = relation_kind_options(in_use);
  // "godparent" is the registered kind under its id, so it merges with the label "Godparent".
  // "Lodger" isn't registered and is listed as it stands.
  EXPECT_EQ(kinds, (std::vector<std::string>{"Godparent", "Lodger"}))
      << "the hidden kind never, a kind in use equal to a registered label once";

  people(5);
  draft.id = "@P0@";
  draft.relation_rows.resize(2);
  draft.relation_rows[0].kind = "  ";
  draft.relation_rows[0].target = "@gone@";
  draft.relation_rows[1].kind = "Godparent";
  // Captures by reference, so later changes to draft and open show after rebuild(); the kinds were
  // worked out once, above.
  auto sim = std::make_unique<tk::testing::Simulator>(
      [&] { return relations_card(draft, tree, rows, open, kinds); }, tk::Size{600, 4000});
  EXPECT_TRUE(sim->find_text("@gone@")) << "a target not in the graph on its chip";
  // The number is the row: this opens the list of kinds in relation 0, whose kind is blank.
  open = combo_id(ComboTag::RelationKind, 0);
  sim->rebuild();
  auto shown = testing::texts_of(*sim);
  EXPECT_TRUE(testing::has(shown, "Manage kinds\xE2\x80\xA6"));
  EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](const std::string& s) { return s.starts_with("+ Add \xE2\x80\x9C"); }))
      << "blank kind: no quick add";

  // A row with a target shows it as a chip, so the target is cleared to bring back the picker. Row
  // 1 is given @P1@ to see whether that bars it here.
  draft.relation_rows[0].target.clear();
  draft.relation_rows[1].target = "@P1@";
  open = combo_id(ComboTag::RelationTarget, 0);
  sim->rebuild();
  shown = testing::texts_of(*sim);
  EXPECT_TRUE(testing::has(shown, "Person 1")) << "another relation's target is still offered";
  EXPECT_FALSE(testing::has(shown, "Person 0")) << "never the person";
  sim->take_messages();
  ASSERT_TRUE(sim->click("Person 3"));
  // The pick goes to row 0, whose list is open, and carries the id, not the name that was pressed.
  EXPECT_EQ(testing::app_messages(*sim),
            (std::vector<Message>{m::ComboPick{Box<Message>(Message(m::SetRelationTarget{0, "@P3@"}))}}));
}

}  // namespace
}  // namespace corvane::ui

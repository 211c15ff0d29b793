// Adding a relative from the shell through the App driver: the context
// menu's three entries and the views' AddRelativeTo, on the example vault.
#include "gui/handlers/add_relative.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "gui/state/edit_states.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

struct AddRelative : testing::ExampleVaultWindow {
  const FamilyTree& tree() { return *ws().tree; }
  void context_menu_on(const std::string& id) { d.send(m::OpenContextMenu{10, 10, id}); }
};

TEST_F(AddRelative, EachContextEntryMakesTheRelationAndOpensTheNewPersonsForm) {
  struct Case {
    const char* name;
    Message pick;
    std::string anchor;
    std::function<bool(const FamilyTree&, const std::string& anchor, const std::string& added)> linked;
  };
  auto parent_of = [](const FamilyTree& t, const std::string& child, const std::string& parent) {
    for (const auto& fid : t.persons.at(child).families_as_child) {
      const Family& f = t.families.at(fid);
      if (f.partner1 == parent || f.partner2 == parent) return true;
    }
    return false;
  };
  auto spouses = [](const FamilyTree& t, const std::string& a, const std::string& b) {
    for (const auto& fid : t.persons.at(a).families_as_spouse) {
      const Family& f = t.families.at(fid);
      if (f.partner1 == b || f.partner2 == b) return true;
    }
    return false;
  };
  const std::vector<Case> cases = {
      {"parent", m::ContextAddParent{}, "@I1@",
       [&](const FamilyTree& t, const std::string& a, const std::string& n) { return parent_of(t, a, n); }},
      {"child", m::ContextAddChild{}, "@I1@",
       [&](const FamilyTree& t, const std::string& a, const std::string& n) { return parent_of(t, n, a); }},
      {"spouse", m::ContextAddSpouse{}, "@I3@",
       [&](const FamilyTree& t, const std::string& a, const std::string& n) { return spouses(t, a, n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FamilyTree before = tree();
    context_menu_on(c.anchor);
    d.send(m::ContextPick{Box<Message>(c.pick)});
    EXPECT_FALSE(ws().context_menu_person);
    ASSERT_TRUE(ws().edited_person);
    const std::string added = *ws().edited_person;
    EXPECT_FALSE(before.persons.contains(added));
    ASSERT_TRUE(tree().persons.contains(added));
    EXPECT_TRUE(c.linked(tree(), c.anchor, added));
    EXPECT_EQ(ws().add_relative_target, c.anchor);
    const auto* screen = ws().main_tab.as<AddRelativeScreen>();
    ASSERT_TRUE(screen) << "the active tab shows the anchor's add-relative screen";
    EXPECT_EQ(screen->anchor, c.anchor);
    EXPECT_TRUE(panel_visible(ws().panel_layout, PanelId::Inspector));
    EXPECT_TRUE(ws().edit_states.at(added).flag);
    EXPECT_FALSE(fs::exists(vault / "Persons" / (added.substr(1, added.size() - 2) + ".md"))) << "nothing written";

    // Cancelling puts every touched record back.
    d.send(m::CancelEdit{});
    if (ws().overlay) d.send(m::ConfirmAccept{});
    EXPECT_EQ(tree().persons, before.persons);
    EXPECT_EQ(tree().families, before.families);
    EXPECT_TRUE(ws().edit_states.empty());
  }
}

TEST_F(AddRelative, TwoAddsInARowGiveConsecutiveIdsAndTwoEditStates) {
  d.send(m::AddRelativeTo{"@I1@", RelativeKind::Child});
  const std::string first = *ws().edited_person;
  d.send(m::AddRelativeTo{"@I1@", RelativeKind::Child});
  const std::string second = *ws().edited_person;
  EXPECT_NE(first, second);
  const auto number = [](const std::string& id) { return std::stoi(id.substr(2, id.size() - 3)); };
  EXPECT_EQ(number(second), number(first) + 1);
  EXPECT_EQ(ws().edit_states.size(), 2u);
  // The couple's family is listed once among the second add's originals,
  // as it stood before that add (holding the first new child).
  const GraphPatch& patch = *ws().edit_states.at(second).graph_patch;
  std::set<std::string> ids;
  for (const auto& [id, original] : patch.families) {
    EXPECT_TRUE(ids.insert(id).second) << id;
    if (original) {
      EXPECT_NE(std::ranges::find(original->children, first), original->children.end());
    }
  }
  EXPECT_FALSE(ids.empty());
}

// "+ Child" and "+ Spouse" pressed in the inspector and the new person's
// form cancelled: the number drawn for the person is given back (the next
// person takes it) and no add-relative tab is left behind.
// "+ Child" or "+ Spouse" pressed in Jakub's inspector and the new
// person's form cancelled: no add-relative tab is left behind, and the
// number drawn for the person is given back (the next person takes it).
struct CancelledAdd : AddRelative, ::testing::WithParamInterface<RelativeKind> {};

TEST_P(CancelledAdd, UsesUpNoIdAndLeavesNoTab) {
  ws().selected_person = "@I3@";
  d.app().open_inspector_panel();
  d.advance(std::chrono::milliseconds(1000));
  tk::testing::Simulator* sim = &d.view({1024, 768});
  ASSERT_TRUE(sim->click(lookup_text(GetParam() == RelativeKind::Child ? "ctx.add_child" : "ctx.add_spouse")));
  ASSERT_TRUE(ws().edited_person);
  const std::string made = *ws().edited_person;
  d.advance(std::chrono::milliseconds(1000));
  sim = &d.view({1024, 768});
  ASSERT_TRUE(sim->click(lookup_text("action.cancel")));
  sim = &d.view({1024, 768});
  if (ws().overlay) {
    ASSERT_TRUE(sim->click(lookup_text("confirm.yes")));
  }
  EXPECT_FALSE(ws().edited_person);
  EXPECT_FALSE(tree().persons.contains(made));
  EXPECT_FALSE(ws().main_tab.as<AddRelativeScreen>()) << "no add-relative tab is left";
  for (const auto& tab : ws().extra_tabs) EXPECT_FALSE(tab.as<AddRelativeScreen>()) << "no add-relative tab is left";

  d.send(m::AddRelativeTo{"@I3@", GetParam()});
  ASSERT_TRUE(ws().edited_person);
  EXPECT_EQ(*ws().edited_person, made) << "the cancelled person's number is drawn again";
}

INSTANTIATE_TEST_SUITE_P(ChildAndSpouse, CancelledAdd, ::testing::Values(RelativeKind::Child, RelativeKind::Spouse));

TEST_F(AddRelative, NothingHappensWithoutAMenuAnAnchorOrRoomForAParent) {
  const FamilyTree before = tree();
  d.send(m::ContextAddChild{});
  d.send(m::AddRelativeTo{"@I999@", RelativeKind::Child});
  // @I5@'s first couple of parents is full: a further parent links nothing.
  d.send(m::AddRelativeTo{"@I5@", RelativeKind::Parent});
  EXPECT_EQ(tree().persons, before.persons);
  EXPECT_TRUE(ws().edit_states.empty());
  EXPECT_FALSE(ws().edited_person);
}

}  // namespace
}  // namespace corvane::ui

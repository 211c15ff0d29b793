// The window's tree tab keeps the graph's index and cards between
// rebuilds: whatever the person does (panel clicks, the depth, another
// focus, the name order, the language, an edit of the graph), the tab's
// model must equal one built afresh from the graph and the tab's options.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/tree/model.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

struct KeptTreeTab : testing::ExampleVaultWindow {
  void TearDown() override {
    set_name_order(0);
    set_locale("en");
  }
  TreeScreen* tree() { return ws().main_tab.as<TreeScreen>(); }
  void click(const std::string& key) { ASSERT_TRUE(d.view().click(lookup_text(key))) << key; }
};

TEST_F(KeptTreeTab, EveryRebuildEqualsAFreshModel) {
  const std::optional<std::string> root = pick_root_person(*ws().tree);
  ASSERT_TRUE(root);
  // A person with a maiden name and a life label of one date only, so that
  // the name order and the language show on the cards.
  std::string maiden, other;
  for (const auto& [id, person] : ws().tree->persons) {
    if (maiden.empty() && person.name.maiden && !person.families_as_spouse.empty()) maiden = id;
    if (other.empty() && id != *root && !person.families_as_child.empty()) other = id;
  }
  ASSERT_FALSE(maiden.empty());
  ASSERT_FALSE(other.empty());

  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const Step steps[] = {
      {"open the founder's tree and the tree panel",
       [&] {
         d.send(m::ShowTree{*root});
         d.send(m::TogglePanel{PanelId::Tree});
         d.advance(std::chrono::milliseconds(1000));  // the panel's opening
       }},
      {"depth 12", [&] { d.send(m::TreeSetDepth{12}); }},
      {"descendants", [&] { click("tree.view_descendants"); }},
      {"all spouses", [&] { click("tree.show_all_spouses"); }},
      {"horizontal", [&] { click("tree.horizontal"); }},
      {"occupation", [&] { click("tree.occupation"); }},
      {"descendant marker", [&] { click("tree.marker_descendants"); }},
      {"hourglass", [&] { click("tree.view_hourglass"); }},
      {"a person with a maiden name", [&] { d.send(m::ShowTree{maiden}); }},
      {"maiden names first", [&] { d.send(m::SetNameDisplay{NameDisplay::Maiden}); }},
      {"depth 3", [&] { d.send(m::TreeSetDepth{3}); }},
      {"German", [&] { d.send(m::SetLanguage{"de"}); }},
      {"ancestors", [&] { click("tree.view_ancestors"); }},
      {"a renamed person",
       [&] {
         ws().selected_person = maiden;
         d.send(m::BeginEdit{});
         d.send(m::EditGiven{"Ottilie Wilhelmine"});
         d.send(m::Save{});
         d.send(m::ShowTree{maiden});
       }},
      {"surnames first", [&] { d.send(m::SetNameDisplay{NameDisplay::Surname}); }},
      {"English", [&] { d.send(m::SetLanguage{"en"}); }},
      {"another person", [&] { d.send(m::ShowTree{other}); }},
      {"hourglass again", [&] { click("tree.view_hourglass"); }},
  };
  bool renamed = false;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(tree());
    ASSERT_FALSE(tree()->model_stale);
    ASSERT_FALSE(tree()->model.cards.empty());
    EXPECT_EQ(tree()->model, build_tree_model(*ws().tree, tree()->focus, tree()->options));
    for (const TreeCard& card : tree()->model.cards) renamed = renamed || card.name.find("Ottilie") != std::string::npos;
  }
  EXPECT_TRUE(renamed) << "the edit reached the tree's cards";
}

}  // namespace
}  // namespace corvane::ui

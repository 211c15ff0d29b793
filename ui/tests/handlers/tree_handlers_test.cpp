// The family tree's arms end to end: a launched window on a copy of the
// example vault, messages through App::update (jobs inline), the view
// driven through the Simulator, and config.toml read back.
#include "gui/handlers/tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/map/tree_filters.hpp"
#include "gui/views/tree/partners.hpp"
#include "i18n/locale.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

void tree_only_vault(testing::ScratchHome& home, const fs::path& vault) {
  // Writes settings that list this vault alone, with the update check off.
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

void tree_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  // The tests work on a copy inside the scratch home, so exports and settings do not touch the
  // example in the source tree.
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  tree_only_vault(home, vault);
}

struct TreeArms : ::testing::Test {
  testing::Driver d{tree_example_vault};
  // googletest's ASSERT macros cannot be used in a constructor, so a vault that fails to open is
  // reported here but does not stop the test body.
  TreeArms() {
    d.start();
    EXPECT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Null when another kind of screen is in the main tab. The tests ask again after a message,
  // because opening a tree or another view can replace the screen.
  TreeScreen* tree() { return ws().main_tab.as<TreeScreen>(); }
  // The person with at least `n` partner groups that have a partner.
  std::string person_with_partners(std::size_t n) {
    for (const auto& [id, person] : ws().tree->persons) {
      // Groups without a partner add nothing. The count must equal n, so a person with three
      // partners is not returned for 2. The first match in map order wins, and an empty string
      // means there is none.
      std::size_t with = 0;
      for (const PartnerGroup& g : partner_groups_of(*ws().tree, id)) with += g.partner.has_value();
      if (with == n) return id;
    }
    return {};
  }
  // The first key of the map, so it needs a vault with at least one person.
  std::string any_person() { return ws().tree->persons.begin()->first; }
};

TEST_F(TreeArms, OpeningATreeSelectsThePersonAndDrawsTheCanvas) {
  const std::string id = person_with_partners(1);
  ASSERT_FALSE(id.empty());
  d.send(m::ShowTree{id});
  ASSERT_TRUE(tree());
  EXPECT_EQ(tree()->focus, id);
  EXPECT_EQ(ws().selected_person, id);
  EXPECT_FALSE(tree()->model.cards.empty());
  // These are the starting values of a new tree tab: four generations deep, the hourglass view, no
  // pan and normal zoom.
  EXPECT_EQ(tree()->options.depth, 4);
  EXPECT_EQ(tree()->options.view, TreeView::Hourglass);
  EXPECT_EQ(tree()->pan, (tk::Vector{0, 0}));
  EXPECT_EQ(tree()->zoom, 1.0f);
  auto& view = d.view();
  EXPECT_TRUE(view.find_id("tree-canvas"));
  EXPECT_TRUE(view.find_text(lookup_text("screen.tree_hint")));
  EXPECT_TRUE(view.find_text(lookup_text("action.export_svg")));

  // A person the graph does not hold: the notice, and no SVG to make.
  d.send(m::ShowTree{"@nobody@"});
  EXPECT_TRUE(d.view().find_text(lookup_text("msg.person_not_found")));
  EXPECT_FALSE(d.view().find_id("tree-canvas"));
}

TEST_F(TreeArms, EachSwitchSetsTheDefaultTheTabThePanAndItsSavedKey) {
  d.send(m::ShowTree{any_person()});
  ASSERT_TRUE(tree());
  // The member pointers name one switch in its three places: the App's default for new tabs, the
  // open tab's options and the saved config. One loop can then check them all.
  struct Case {
    const char* key;
    std::function<Message(bool)> make;
    bool App::*app_field;
    bool TreeOptions::*tab_field;
    bool resets_pan;
    std::optional<bool> AppConfig::*saved;
  };
  const Case cases[] = {
      {"tree_horizontal", [](bool v) { return Message(m::TreeToggleOrientation{v}); }, &App::tree_horizontal,
       &TreeOptions::horizontal, true, &AppConfig::tree_horizontal},
      {"tree_portraits", [](bool v) { return Message(m::TreePortraitsToggled{v}); }, &App::tree_portraits,
       &TreeOptions::portraits, true, &AppConfig::tree_portraits},
      {"tree_occupation", [](bool v) { return Message(m::TreeOccupationToggled{v}); }, &App::tree_occupation,
       &TreeOptions::occupation, true, &AppConfig::tree_occupation},
      {"tree_birthplace", [](bool v) { return Message(m::TreeBirthplaceToggled{v}); }, &App::tree_birthplace,
       &TreeOptions::birthplace, true, &AppConfig::tree_birthplace},
      {"tree_show_all_spouses", [](bool v) { return Message(m::TreeShowAllSpousesToggled{v}); },
       &App::tree_show_all_spouses, &TreeOptions::show_all_spouses, true, &AppConfig::tree_show_all_spouses},
      {"tree_dim_dead_ends", [](bool v) { return Message(m::TreeDimDeadEndsToggled{v}); }, &App::tree_dim_dead_ends,
       &TreeOptions::dim_dead_ends, false, &AppConfig::tree_dim_dead_ends},
      {"tree_show_relations", [](bool v) { return Message(m::TreeShowRelations{v}); }, &App::tree_show_relations,
       &TreeOptions::show_relations, false, &AppConfig::tree_show_relations},
      {"tree_relation_colors", [](bool v) { return Message(m::TreeRelationColors{v}); }, &App::tree_relation_colors,
       &TreeOptions::relation_colors, false, &AppConfig::tree_relation_colors},
      {"tree_relation_labels", [](bool v) { return Message(m::TreeRelationLabels{v}); }, &App::tree_relation_labels,
       &TreeOptions::relation_labels, false, &AppConfig::tree_relation_labels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The opposite of the current value, so a switch that does nothing cannot pass.
    const bool value = !(d.app().*c.app_field);
    // A pan away from the origin makes both outcomes visible. The first five switches return it to
    // 0, 0; the last four leave it at 7, 9.
    tree()->pan = {7, 9};
    d.send(c.make(value));
    EXPECT_EQ(d.app().*c.app_field, value);
    EXPECT_EQ(tree()->options.*c.tab_field, value);
    EXPECT_EQ(tree()->pan, (c.resets_pan ? tk::Vector{0, 0} : tk::Vector{7, 9}));
    // The saved field is optional, so a key missing from the file is unequal to both true and
    // false and fails here.
    EXPECT_EQ(load_app_config().*c.saved, value) << "read back from config.toml";
  }
  tree()->pan = {7, 9};
  d.send(m::TreeSetMarker{TreeMarker::Descendants});
  EXPECT_EQ(d.app().tree_marker, TreeMarker::Descendants);
  EXPECT_EQ(tree()->options.marker, TreeMarker::Descendants);
  EXPECT_EQ(tree()->pan, (tk::Vector{7, 9}));
  EXPECT_EQ(load_app_config().tree_marker, TreeMarker::Descendants);

  // The depth is limited to 12 at the top, while 0 is accepted as it is.
  d.send(m::TreeSetDepth{40});
  EXPECT_EQ(tree()->options.depth, 12);
  EXPECT_EQ(tree()->pan, (tk::Vector{0, 0}));
  d.send(m::TreeSetDepth{0});
  EXPECT_EQ(tree()->options.depth, 0);
  d.send(m::TreeSetView{TreeView::Ancestors});
  EXPECT_EQ(tree()->options.view, TreeView::Ancestors);

  // A new tab takes the defaults (not the old tab's depth) and a copy of the choices.
  d.app().tree_spouse_choices["@X@"] = "@F9@";
  // Opens the second person in map order, so that this is a new tree and not the one already
  // shown.
  d.send(m::ShowTree{std::next(ws().tree->persons.begin())->first});
  EXPECT_EQ(tree()->options.depth, 4);
  EXPECT_EQ(tree()->options.view, TreeView::Hourglass);
  EXPECT_EQ(tree()->options.horizontal, d.app().tree_horizontal);
  EXPECT_EQ(tree()->options.marker, TreeMarker::Descendants);
  EXPECT_EQ(tree()->options.chosen_families.at("@X@"), "@F9@");
}

TEST_F(TreeArms, FiltersMarkMatchesWithoutTouchingOtherScreens) {
  d.send(m::ShowTree{any_person()});
  // A copy, because the comparison below needs the layout as it was before the filter.
  const TreeModel before = tree()->model;
  d.send(m::TreeFilterSurname{"   "});
  EXPECT_FALSE(tree()->filter_matches) << "spaces are no filter";
  d.send(m::TreeFilterSurname{"Wrona"});
  ASSERT_TRUE(tree()->filter_matches);
  EXPECT_FALSE(tree()->filter_matches->empty());
  EXPECT_EQ(tree()->model, before) << "a filter does not lay the tree out again";
  // The cards dim exactly as with the whole vault tested.
  const std::set<std::string> whole = persons_matching_tree_filters(ws().tree->persons, tree()->options);
  for (const TreeCard& card : tree()->model.cards)
    EXPECT_EQ(tree()->filter_matches->contains(card.id), whole.contains(card.id)) << card.id;
  d.send(m::TreeFilterLife{LifeFilter::Deceased});
  EXPECT_EQ(tree()->options.life_filter, LifeFilter::Deceased);

  // With the network in front nothing is stored anywhere.
  const TreeOptions options = tree()->options;
  d.send(m::ShowStats{});
  d.send(m::TreeFilterTag{"miller"});
  d.send(m::TreeFilterSurname{"Lis"});
  for (const ViewTab& tab : ws().extra_tabs)
    if (const TreeScreen* t = tab.as<TreeScreen>()) {
      EXPECT_EQ(t->options, options);
    }
}

TEST_F(TreeArms, TheContextMenuPicksTheSpouseTheTreeFollows) {
  const std::string two = person_with_partners(2);
  const std::string one = person_with_partners(1);
  ASSERT_FALSE(two.empty());
  d.send(m::ShowTree{two});
  d.send(m::OpenContextMenu{200, 200, two});
  auto& view = d.view();
  ASSERT_TRUE(view.find_text(lookup_text("ctx.show_spouse")));
  // A couple may have several families in one group; the last one's id is what the choice is
  // expected to store.
  std::vector<std::pair<std::string, std::string>> partners;  // name, last family
  for (const PartnerGroup& g : partner_groups_of(*ws().tree, two))
    if (g.partner) partners.emplace_back(ws().tree->persons.at(*g.partner).name.given.value_or(""), g.families.back()->id);
  ASSERT_EQ(partners.size(), 2u);
  std::string picked_label;
  // The partner's name may also stand elsewhere in the window. The menu was opened at x 200, so
  // texts that start at 150 or further left are passed over.
  for (const auto& found : view.all_texts())
    if (found.text.find(partners[1].first) != std::string::npos && found.bounds.x > 150) picked_label = found.text;
  ASSERT_FALSE(picked_label.empty());
  ASSERT_TRUE(view.click(picked_label));
  EXPECT_FALSE(ws().context_menu_person) << "the pick closes the menu";
  // The choice is stored twice: in the App, from which later tabs copy it, and in the open tab,
  // whose tree follows it at once.
  EXPECT_EQ(d.app().tree_spouse_choices.at(two), partners[1].second);
  EXPECT_EQ(tree()->options.chosen_families.at(two), partners[1].second);
  d.send(m::ShowTree{one});
  EXPECT_EQ(tree()->options.chosen_families.at(two), partners[1].second) << "carried into the next tree tab";

  d.send(m::OpenContextMenu{200, 200, one});
  EXPECT_FALSE(d.view().find_text(lookup_text("ctx.show_spouse"))) << "one partner: no choice";
  d.send(m::CloseContextMenu{});
  d.send(m::ShowStats{});
  // The same person with two partners, but with the statistics in front there is no tree for a
  // choice to act on.
  d.send(m::OpenContextMenu{200, 200, two});
  EXPECT_FALSE(d.view().find_text(lookup_text("ctx.show_spouse"))) << "another view: no choice";
}

TEST_F(TreeArms, TheSvgButtonSavesTheTree) {
  d.send(m::ShowTree{any_person()});
  const std::string status_before = testing::status_text(d.app());
  d.send(m::ExportTreeSvg{});  // no answer scripted: cancelled
  // The dialog was shown even though it was cancelled, and the cancel leaves the status line
  // untouched.
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
  EXPECT_EQ(testing::status_text(d.app()), status_before);

  const fs::path out = d.home().root() / "out" / "family-tree.svg";
  fs::create_directories(out.parent_path());
  // The answer has to be queued before the message is sent, because the dialog is answered while
  // the message is handled.
  d.tasks().dialog_answers.push_back({out});
  d.send(m::ExportTreeSvg{});
  ASSERT_TRUE(fs::exists(out));
  // A search limited to position 0 checks the beginning of the file, not a tag somewhere inside
  // it.
  EXPECT_EQ(corvane::testing::slurp(out).rfind("<svg", 0), 0u);
  EXPECT_NE(testing::status_text(d.app()).find("Exported to"), std::string::npos) << testing::status_text(d.app());

  // "Exporting…" first, then the outcome; a missing folder fails.
  tk::Task task = start_tree_svg_export(d.app(), d.home().root() / "missing" / "t.svg", tree()->options, tree()->focus,
                                        d.app().vault_model_shared_snapshot());
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("status.exporting"));
  d.run(std::move(task));
  EXPECT_EQ(testing::status_text(d.app()).rfind("Export failed: ", 0), 0u) << testing::status_text(d.app());

  // A path arriving while another screen is in front is dropped.
  const fs::path late = d.home().root() / "out" / "late.svg";
  d.send(m::ShowStats{});
  // This is the message that carries the chosen path. With the statistics in front there is no
  // tree to draw, so no file may appear.
  d.send(m::ExportTreeSvgTo{late});
  EXPECT_FALSE(fs::exists(late));
}

TEST_F(TreeArms, BackAndForwardBetweenTwoTrees) {
  const auto it = ws().tree->persons.begin();
  const std::string a = it->first, b = std::next(it)->first;
  d.send(m::ShowTree{a});
  // Fails only if the forward button can be clicked and doing so leaves the first tree, since
  // nothing lies ahead yet.
  EXPECT_FALSE(d.view().click(lookup_text("nav.forward") + " →") && tree()->focus != a);
  d.send(m::ShowTree{b});
  // Opening the second tree put the first behind it. Back must restore the first tree's person,
  // and forward must then return to the second.
  ASSERT_TRUE(d.view().click("← " + lookup_text("nav.back")));
  EXPECT_EQ(tree()->focus, a);
  ASSERT_TRUE(d.view().click(lookup_text("nav.forward") + " →"));
  EXPECT_EQ(tree()->focus, b);
}

TEST(TreeArmsEmpty, AnEmptyVaultHasNoFounderTree) {
  testing::Driver d([](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Empty";
    // The Persons folder exists but is empty, so the vault opens and holds nobody.
    fs::create_directories(vault / "Persons");
    tree_only_vault(home, vault);
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::ShowFounderTree{});
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("status.no_founder"));
  // The refusal is shown in the status line, and no tree screen takes the main tab.
  EXPECT_FALSE(d.app().workspace()->main_tab.as<TreeScreen>());
}

}  // namespace
}  // namespace corvane::ui

// The archive dictionary card and the health panel's gap-rule section for a
// person to look at, light and dark, rendered offscreen to PNGs under
// build/gallery/ from the example vault: each tab of the card, the add part
// open on Relations, a rename row, and the rule section with a refused add.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/gap_rule_form.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/quality/quality_panel.hpp"
#include "gui/state/panels.hpp"
#include "gui/vocab/vocabulary_card.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

// Gives each of the four lists at least one term of the archive's own, so that no tab is drawn
// with built-in rows alone. "Lodger" is also the term the rename picture opens, so it must stay
// among the relations.
void dictionary_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  // Written after the copy, as fs::copy with these options reports an error when a target file
  // already exists.
  corvane::testing::spit(vault / "vocab.toml",
                         vocab_toml_text(Vocabulary{{{"Fair"}, {"Harvest festival"}}, {{"Trade guild"}},
                                                    {{"Lodger", RelationPlacement::Below}, {"Apprentice", RelationPlacement::Same}},
                                                    {{"Guild books"}}}));
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(DictionaryGalleryChild, RenderAll) {
  // In a plain run of the whole test program this skips, which keeps the window's fonts out of the
  // process the other tests share.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside DictionaryGallery.Renders";
  // The platform comes up first, then the fonts, then the window, so that each picture is drawn
  // with the window's own fonts.
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(dictionary_example_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  App& app = d.app();

  // Draws the card from the state `app` has at the moment of the call, so the messages that set up
  // a picture must be sent before it. card("events") writes vocab_events_light.png and
  // vocab_events_dark.png; the names used must match the list in the parent test.
  auto card = [&](const std::string& name) {
    for (bool dark : {false, true}) {
      tk::testing::Simulator sim(
          [&] { return tk::element(tk::container(vocabulary_editor_view(app)).padding(16).width(tk::fixed(720))); },
          {760, 1500}, app_theme(dark));
      EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / ("vocab_" + name + (dark ? "_dark.png" : "_light.png"))));
    }
  };
  for (const auto& [tab, name] : {std::pair{VocabList::Events, "events"}, std::pair{VocabList::Attrs, "attributes"},
                                  std::pair{VocabList::Relations, "relations"}, std::pair{VocabList::Categories, "categories"}}) {
    d.send(m::VocabTab{tab});
    card(name);
  }
  // The loop ended on the categories, so the card goes back to the relations, where the placement
  // field is shown.
  d.send(m::VocabTab{VocabList::Relations});
  d.send(m::VocabAddToggle{});
  d.send(m::VocabAddName{"Godchild"});
  d.send(m::VocabAddPlacement{RelationPlacement::Below});
  card("add_relations");
  // The second toggle closes the add part again, so that the rename row is the only thing open in
  // the next picture. The relations tab is still in front, which is where "Lodger" has its row.
  d.send(m::VocabAddToggle{});
  d.send(m::VocabRenameOpen{"Lodger"});
  d.send(m::VocabRenameName{"Tenant"});
  card("rename");

  // The rule section, open, with two rules and a refused add.
  d.send(m::TogglePanel{PanelId::Health});
  d.send(m::HealthTab{HealthSection::Quality});
  // Each call changes a single field of the form, so a rule is filled in by several calls before
  // GapRuleAdd takes it.
  auto form = [&](GapRuleField f) {
    d.send(m::GapRuleForm{std::make_shared<const GapRuleFormMsg>(GapRuleFormMsg{std::move(f)})});
  };
  d.send(m::QualityToggleRules{});
  form(GapRuleName{"Scotland"});
  form(GapRuleFrom{"1800"});
  form(GapRuleTo{"1855"});
  form(GapRuleToggleKind{GapEventKind::Birth});
  form(GapRuleReason{SearchOutcome::Destroyed});
  form(GapRuleNote{"registers burnt"});
  d.send(m::GapRuleAdd{});
  form(GapRuleScope{GapScopeKind::Region});
  form(GapRuleName{"Mazovia"});
  d.send(m::GapRuleAdd{});
  form(GapRuleName{"Wales"});
  // The years run backwards, from 1900 to 1850, which makes this third add the refused one in the
  // picture.
  form(GapRuleFrom{"1900"});
  form(GapRuleTo{"1850"});
  d.send(m::GapRuleAdd{});
  for (bool dark : {false, true}) {
    tk::testing::Simulator panel([&] { return quality_panel_view(HealthSection::Quality, app); }, {380, 1600}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(panel.snapshot(), dir / (std::string("health_gap_rules") + (dark ? "_dark.png" : "_light.png"))));
  }
}

TEST(DictionaryGallery, Renders) {
  // Keeps the child from starting a child of its own.
  if (testing::in_child()) GTEST_SKIP();
  // The variable selects Qt's offscreen platform, so no display is needed. A child whose tests
  // were skipped also exits with 0, which is why the pictures are looked for by name as well.
  EXPECT_EQ(testing::run_in_child("DictionaryGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Seven names in two themes make fourteen files; a picture added to the child belongs in this
  // list too.
  for (const char* name : {"vocab_events", "vocab_attributes", "vocab_relations", "vocab_categories", "vocab_add_relations",
                           "vocab_rename", "health_gap_rules"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui

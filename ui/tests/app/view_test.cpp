// The root view per vault phase, found through the headless simulator and
// rendered offscreen in both palettes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "product_profile.hpp"
#include "gui/app/app.hpp"
#include "gui/app/theme.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// Puts an App directly into a phase without going through any loading. The profile is set because
// the theme takes its accent colours from it.
App app_in(VaultPhase phase, corvane::ThemeChoice theme) {
  App app;
  app.profile = desktop::product_profile();
  app.theme_choice = theme;
  app.phase = std::move(phase);
  return app;
}

// The folder is just a path in an otherwise empty workspace; no vault is loaded from it.
VaultPhase ready_on(const char* folder) {
  VaultWorkspace ws;
  ws.vault_root = std::filesystem::path("/home/someone") / folder;
  return Ready{std::move(ws)};
}

TEST(RootView, EachPhaseShowsItsTexts) {
  set_locale("en");
  struct Case {
    const char* name;
    VaultPhase phase;
    std::vector<std::string> texts;
  };
  // Each case lists texts that must all be found. The loading and failed phases carry their own
  // text, which has to appear unchanged.
  const std::vector<Case> cases = {
      {"picker",
       NoVault{},
       {lookup_text("app.title"), lookup_text("app.vault_intro"), lookup_text("app.create_archive"),
        lookup_text("app.bring_in_folder"), lookup_text("app.try_demo")}},
      {"loading", Loading{lookup_text("status.loading")}, {lookup_text("status.loading")}},
      {"failed",
       Failed{"IO error: no such folder"},
       {lookup_text("app.error"), "IO error: no such folder", lookup_text("app.pick_another_vault")}},
      {"ready", ready_on("Smith family"), {lookup_text("shell.home")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App app = app_in(c.phase, corvane::ThemeChoice::Light);
    // The simulator calls back for the view and so reads the App by reference; the App is declared
    // first so that it outlives the simulator.
    tk::testing::Simulator sim([&] { return app.view(); });
    for (const auto& text : c.texts) EXPECT_TRUE(sim.find_text(text)) << text;
    // The bar takes up no place of its own when there is nothing to say, and the rendering test
    // below looks for the same id with a status set.
    EXPECT_FALSE(sim.find_id("status-line")) << "no status line without a status";
  }
}

TEST(RootView, ItsControlsSendTheirMessages) {
  set_locale("en");
  struct Case {
    VaultPhase phase;
    std::string button;
    Message expected;
  };
  // Buttons are found by their visible text, so the locale has to be set before this table looks
  // the texts up.
  const std::vector<Case> cases = {
      {NoVault{"", "Kowalscy"}, lookup_text("app.create_archive"), m::CreateArchive{}},
      {NoVault{}, lookup_text("app.bring_in_folder"), m::BringInFolderPicker{}},
      {NoVault{}, lookup_text("app.try_demo"), m::OpenDemoVault{}},
      {Failed{"x"}, lookup_text("app.pick_another_vault"), m::SwitchArchive{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    App app = app_in(c.phase, corvane::ThemeChoice::Light);
    tk::testing::Simulator sim([&] { return app.view(); });
    ASSERT_TRUE(sim.click(c.button));
    // The messages are collected and compared but not passed to update, so the click changes
    // nothing in the App. Exactly one is expected, which rules out a double send.
    auto sent = sim.take_messages();
    ASSERT_EQ(sent.size(), 1u);
    const Message* m = message_of(sent[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, c.expected);
  }
  App app = app_in(NoVault{}, corvane::ThemeChoice::Light);
  tk::testing::Simulator sim([&] { return app.view(); });
  // The click gives the input the focus; without it the typed key would have nowhere to go.
  ASSERT_TRUE(sim.click_id("archive-name"));
  // One character: the typed name is not kept by the picker yet, so the
  // input shows its empty value again after each key.
  sim.type("K");
  auto sent = sim.take_messages();
  ASSERT_FALSE(sent.empty());
  // Other messages may come before it, so only the last one is compared.
  const Message* last = message_of(sent.back());
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, Message{m::ArchiveNameTyped{"K"}});
}

// Leaving a failure must start the picker clean: the error text of the failed phase is not carried
// over as the picker's message.
TEST(RootView, PicksAnotherVaultAfterAFailure) {
  App app = app_in(Failed{"x"}, corvane::ThemeChoice::Light);
  app.update(m::SwitchArchive{});
  ASSERT_TRUE(std::holds_alternative<NoVault>(app.phase));
  EXPECT_TRUE(std::get<NoVault>(app.phase).message.empty());
}

// Renders each phase in both palettes to the test's folder, keeps the
// files for a look, and checks the window's corner has the background.
TEST(RootView, RendersEveryPhaseInBothPalettes) {
  set_locale("en");
  // A directory of its own, so that the pictures found there come from this run.
  const std::filesystem::path out = corvane::testing::fresh_test_dir("root-view");
  struct Phase {
    const char* name;
    VaultPhase phase;
  };
  const std::vector<Phase> phases = {
      {"picker", NoVault{}},
      {"loading", Loading{lookup_text("status.loading")}},
      {"failed", Failed{"IO error: no such folder"}},
      {"ready", ready_on("Smith family")},
  };
  for (const corvane::ThemeChoice theme : {corvane::ThemeChoice::Light, corvane::ThemeChoice::Dark}) {
    for (const auto& p : phases) {
      // Used both for the trace and for the file, such as picker-dark.png.
      const std::string name = std::string(p.name) + (theme == corvane::ThemeChoice::Dark ? "-dark" : "-light");
      SCOPED_TRACE(name);
      App app = app_in(p.phase, theme);
      // Gives every phase a status line, so that each picture shows the bar and the id can be
      // looked for.
      app.set_status(StatusLine::ordinary("Saved."));
      // The size fixes the picture's dimensions, and the theme must be handed over separately from
      // the view because the renderer needs it too.
      tk::testing::Simulator sim([&] { return app.view(); }, {1024, 640}, app.theme());
      EXPECT_TRUE(sim.find_id("status-line"));
      const tk::Snapshot shot = sim.snapshot();
      ASSERT_EQ(shot.width, 1024u);
      // Two pixels in from the corner, where nothing but the window's background should be drawn.
      const tk::Color corner = shot.pixel(2, 2);
      const tk::Color expected = app.theme().palette().background;
      // One step of an 8-bit channel is 1/255, so the comparison forgives rounding but not another
      // colour.
      EXPECT_NEAR(corner.r, expected.r, 1.0 / 255);
      EXPECT_NEAR(corner.g, expected.g, 1.0 / 255);
      EXPECT_NEAR(corner.b, expected.b, 1.0 / 255);
      EXPECT_TRUE(tk::save_png(shot, out / (name + ".png")));
    }
  }
}

// An explicit choice wins over the system. With System or no choice at all, GTK_THEME decides: a
// name ending in ":dark" means dark, and anything else here means light.
TEST(WindowTheme, TheChoiceDecidesThePalette) {
  const auto profile = desktop::product_profile();
  const auto accents = profile->accent_palette();
  // Stops the test early, because positions 4 and 5 are read below.
  ASSERT_EQ(accents.size(), 6u);
  struct Case {
    const char* name;
    std::optional<corvane::ThemeChoice> choice;
    const char* gtk_theme;
    bool dark;
  };
  const std::vector<Case> cases = {
      {"dark whatever the system says", corvane::ThemeChoice::Dark, "Adwaita", true},
      {"light whatever the system says", corvane::ThemeChoice::Light, "Adwaita:dark", false},
      {"system, dark", corvane::ThemeChoice::System, "Adwaita:dark", true},
      {"absent follows the system", std::nullopt, "Adwaita:dark", true},
      {"system, light", corvane::ThemeChoice::System, "Adwaita", false},
      {"system says nothing", std::nullopt, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to be in place before the App is asked, and lasts until the end of this round, so one
    // case's setting does not reach the next.
    corvane::testing::ScopedEnv gtk("GTK_THEME", c.gtk_theme);
    App app;
    app.profile = profile;
    app.theme_choice = c.choice;
    EXPECT_EQ(system_prefers_dark(app), c.dark);
    const tk::Theme theme = app.theme();
    const tk::Palette& p = theme.palette();
    // The palette's primary colour comes from the profile: entry 5 for dark, entry 4 for light.
    const Rgb primary = accents[c.dark ? 5 : 4];
    EXPECT_EQ(p.background, tk::Color::from_hex(c.dark ? 0x1C1A17 : 0xF6F1E7));
    EXPECT_EQ(p.text, tk::Color::from_hex(c.dark ? 0xEDE6D8 : 0x2E2620));
    EXPECT_EQ(p.primary, tk::Color::rgb8(primary.r, primary.g, primary.b));
    EXPECT_EQ(p.danger, tk::Color::from_hex(c.dark ? 0xE07A6B : 0xC0392B));
    EXPECT_EQ(theme.name(), corvane::app_identity().display_name);
  }
}

TEST(WindowTheme, TitleAndShortAccentPalettes) {
  App app;
  // Without a profile the title falls back to the general identity instead of failing on the null
  // pointer.
  EXPECT_EQ(app.title(), corvane::app_identity().display_name) << "no profile yet";
  app.profile = desktop::product_profile();
  EXPECT_EQ(app.title(), app.profile->app_identity().display_name);
  // An empty accent list is allowed: the primary colour then comes from a fixed value for each
  // palette instead of a list position.
  EXPECT_EQ(app_palette(false, {}).primary, tk::Color::from_hex(0x2F6B4F));
  EXPECT_EQ(app_palette(true, {}).primary, tk::Color::from_hex(0x8FCCAA));
}

}  // namespace
}  // namespace corvane::ui

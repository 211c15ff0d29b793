// The first state the launch builds from the settings, in a scratch home
// with the product's own profile.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "config/style.hpp"
#include "gui/state/launch_slots.hpp"
#include "gui/surface.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "logging.hpp"
#include "product_profile.hpp"
#include "support/scratch_home.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::spit;

// Builds the first application state from a settings file written into a scratch home, then checks
// the state and the process-wide slots the build fills: language, name order, event colours and
// region. The usual path is home.write_settings, then build_first_state with the product profile
// and a fake clock, then assertions. Several tests build twice in one home, so that a value left
// over from the first build would show in the second. A last test, outside the fixture, checks the
// accent band's style against the palette.
std::shared_ptr<const ProductProfile> profile() { return desktop::product_profile(); }

// The wall time is 13:00 on the given day counted from the epoch, so day 20000 is 20000 * 24 + 13
// = 480013 hours. The separate monotonic instant starts at 1000 hours, which leaves room to
// subtract from it.
std::shared_ptr<FakeClock> clock_on_day(std::uint64_t day) {
  const auto wall = WallTime{} + std::chrono::days(day) + std::chrono::hours(13);
  return std::make_shared<FakeClock>(Instant{} + std::chrono::hours(1000), wall);
}

class FirstState : public ::testing::Test {
 protected:
  // The colour slots belong to the process, not to the fixture, so a colour set by one test would
  // otherwise still be there in the next and an expected empty slot would be full.
  void SetUp() override {
    for (std::size_t g = 0; g < kEventColorGroupCount; ++g)
      set_event_color_slot(static_cast<EventColorGroup>(g), std::nullopt);
  }
  // GoogleTest creates a new fixture object for each test, so each one gets its own scratch home,
  // ready before SetUp runs.
  testing::ScratchHome home{*profile()};
};

TEST_F(FirstState, WithoutSettingsNoVaultAndTheSystemsLanguageWhenBuiltIn) {
  struct Case {
    const char* language;  // LANGUAGE, or null
    const char* lang;      // LANG, or null
    std::string expected;
  };
  // LANGUAGE wins over LANG, as "fr" does over "de_DE.UTF-8", and the first entry of its list
  // counts: "pl_PL:en" gives "pl". The territory and encoding are dropped. Swedish, "C" and no
  // variable at all end in "en".
  const std::vector<Case> cases = {
      {"pl_PL:en", nullptr, "pl"}, {nullptr, "de_DE.UTF-8", "de"}, {nullptr, "sv_SE.UTF-8", "en"},
      {nullptr, "C", "en"},        {nullptr, nullptr, "en"},       {"fr", "de_DE.UTF-8", "fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language ? c.language : "-") + " / " + (c.lang ? c.lang : "-"));
    ScopedEnv language("LANGUAGE", c.language), lang("LANG", c.lang);
    auto first = build_first_state(profile(), clock_on_day(20000));
    EXPECT_EQ(current_language(), c.expected);
    EXPECT_TRUE(std::holds_alternative<NoVault>(first.app.phase));
    EXPECT_EQ(std::get<NoVault>(first.app.phase).message, "");
    EXPECT_FALSE(first.vault_to_open);
    EXPECT_FALSE(first.app.crash_report);
    EXPECT_EQ(first.app.profile, profile());
  }
  // The language is process-wide and the last case left it at "fr", so it is put back for the
  // tests that follow.
  set_locale("en");
}

TEST_F(FirstState, AStoredLanguageIsInstalledUnchangedEvenWhenEmpty) {
  // With Polish as the system's language, a fallback from the stored value to the environment
  // would show up as "pl".
  ScopedEnv lang("LANG", "pl_PL.UTF-8");
  home.write_settings("language = \"\"\n");
  build_first_state(profile(), clock_on_day(20000));
  EXPECT_EQ(current_language(), "");
  home.write_settings("language = \"xx\"\n");
  build_first_state(profile(), clock_on_day(20000));
  // A stored code is not swapped for "en" the way the environment's sv_SE is in the test above.
  EXPECT_EQ(current_language(), "xx");
  set_locale("en");
}

TEST_F(FirstState, NumbersFromTheSettingsAreClampedAndTheirInputsFollow) {
  struct Case {
    std::string toml;
    std::function<void(const App&)> check;
  };
  // The limits shown are 10 to 2000 for map labels, at least 100 for clustering and at most 500
  // for recent labels. The text of each input field follows the clamped number, not the file: 5000
  // becomes 2000 and "2000".
  const std::vector<Case> cases = {
      {"map_label_limit = 5\n", [](const App& a) { EXPECT_EQ(a.map_label_limit, 10u); EXPECT_EQ(a.map_label_limit_input, "10"); }},
      {"map_label_limit = 5000\n", [](const App& a) { EXPECT_EQ(a.map_label_limit, 2000u); EXPECT_EQ(a.map_label_limit_input, "2000"); }},
      {"map_cluster_above = 50\n", [](const App& a) { EXPECT_EQ(a.map_cluster_above, 100u); EXPECT_EQ(a.map_cluster_above_input, "100"); }},
      {"map_recent_labels_life = 0\n", [](const App& a) {
         // Zero is not clamped up to a minimum here: it means switched off, and the input is then
         // empty.
         EXPECT_FALSE(a.map_recent_labels_life_on);
         EXPECT_EQ(a.map_recent_labels_life_input, "");
       }},
      {"", [](const App& a) {
         // Empty settings show the defaults. The lifetime is on at 10 while the recent-label limit
         // itself is off.
         EXPECT_EQ(a.map_recent_labels_life, 10u);
         EXPECT_TRUE(a.map_recent_labels_life_on);
         EXPECT_EQ(a.map_recent_labels_life_input, "10");
         EXPECT_FALSE(a.map_recent_labels_on);
         EXPECT_EQ(a.map_recent_labels_input, "");
         EXPECT_TRUE(a.autocommit);
         // A value of the wrong type leaves this default standing, as the string "no" does in a
         // later case.
         EXPECT_TRUE(a.show_church_feasts);
         // The same 0.7 comes back for a volume of nan, which has no nearest bound to be clamped
         // to, whereas 1.5 is clamped to 1.0.
         EXPECT_FLOAT_EQ(a.sound.volume, 0.7f);
         EXPECT_EQ(a.presence_span_input, "60");
       }},
      {"map_recent_labels = 900\n", [](const App& a) {
         EXPECT_TRUE(a.map_recent_labels_on);
         EXPECT_EQ(a.map_recent_labels, 500u);
         EXPECT_EQ(a.map_recent_labels_input, "500");
       }},
      {"[sound]\nvolume = nan\n", [](const App& a) { EXPECT_FLOAT_EQ(a.sound.volume, 0.7f); }},
      {"[sound]\nvolume = 1.5\n", [](const App& a) { EXPECT_FLOAT_EQ(a.sound.volume, 1.0f); }},
      {"autocommit = false\nshow_church_feasts = false\n", [](const App& a) {
         EXPECT_FALSE(a.autocommit);
         EXPECT_FALSE(a.show_church_feasts);
       }},
      {"show_church_feasts = \"no\"\n", [](const App& a) { EXPECT_TRUE(a.show_church_feasts); }},
      {"theme = \"dark\"\n", [](const App& a) { EXPECT_EQ(a.theme_choice, corvane::ThemeChoice::Dark); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    home.write_settings(c.toml);
    auto first = build_first_state(profile(), clock_on_day(20000));
    c.check(first.app);
  }
}

TEST_F(FirstState, TheStoredNameDisplayIsTheNameOrderFromTheStart) {
  home.write_settings("name_display = \"maiden\"\n");
  build_first_state(profile(), clock_on_day(20000));
  EXPECT_EQ(name_order(), 1);
  // Without a stored choice the order must return to 0; a build that left the slot alone would
  // keep the 1 from the build before.
  home.write_settings("");
  build_first_state(profile(), clock_on_day(20000));
  EXPECT_EQ(name_order(), 0);
}

TEST_F(FirstState, EventColoursAndGenetekaRegionFillTheirSlots) {
  // The region is stored with spaces around it to show that it is trimmed. "##C0FFEE" is accepted
  // despite its doubled hash and reads back in lower case, while "#12345" has five digits and
  // leaves its slot empty.
  home.write_settings(
      "geneteka_voivodeship = \"  mazowieckie \"\n"
      "[style.event_colors]\nbirth = \"##C0FFEE\"\ndeath = \"#12345\"\nfeast = \"#000000\"\n");
  build_first_state(profile(), clock_on_day(20000));
  ASSERT_TRUE(event_color_slot(EventColorGroup::Birth));
  EXPECT_EQ(hex_color_text(*event_color_slot(EventColorGroup::Birth)), "#c0ffee");
  EXPECT_FALSE(event_color_slot(EventColorGroup::Death));
  EXPECT_EQ(geneteka_voivodeship_setting(), "mazowieckie");

  // A number where text is expected counts as no region, and it also clears "mazowieckie" from the
  // build above.
  home.write_settings("geneteka_voivodeship = 3\n");
  build_first_state(profile(), clock_on_day(20000));
  EXPECT_EQ(geneteka_voivodeship_setting(), std::nullopt);
}

TEST_F(FirstState, TheFirstListedVaultOpensWhenItsFolderExists) {
  const fs::path vault = home.root() / "vaults" / "Lis family";
  fs::create_directories(vault);
  const std::string entry = fmt::format("[[vaults]]\nid = \"a\"\nname = \"A\"\npath = \"{}\"\n", vault.string());
  home.write_settings(entry);
  auto first = build_first_state(profile(), clock_on_day(20000));
  EXPECT_EQ(first.vault_to_open, vault);
  ASSERT_TRUE(std::holds_alternative<Loading>(first.app.phase));
  // The expected text is looked up, not spelled out, because without a stored language it depends
  // on the environment.
  EXPECT_EQ(std::get<Loading>(first.app.phase).message, lookup_text("status.loading"));

  // The settings still list the vault and only its folder is gone. The launch then falls back to
  // having no vault, without a log record.
  fs::remove_all(vault);
  log::Capture capture;
  auto gone = build_first_state(profile(), clock_on_day(20000));
  EXPECT_FALSE(gone.vault_to_open);
  EXPECT_TRUE(std::holds_alternative<NoVault>(gone.app.phase));
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(FirstState, UpdateCheckRunsOncePerDayFirstCheckWhenNeverChecked) {
  struct Case {
    std::string toml;
    std::optional<UpdateAsk> expected;
  };
  // The clock stands at day 20000. A check stored for that day asks nothing, one from 19999 is due
  // again, and no stored day means a first check. Switching the check off wins even though no day
  // is stored.
  const std::vector<Case> cases = {
      {"", UpdateAsk::FirstCheck},
      {"update_checked_day = 20000\n", std::nullopt},
      {"update_checked_day = 19999\n", UpdateAsk::Check},
      {"update_check = false\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    home.write_settings(c.toml);
    EXPECT_EQ(build_first_state(profile(), clock_on_day(20000)).update_check, c.expected);
  }
}

TEST_F(FirstState, AnEarlierRunsNewestCrashReportIsTakenOnce) {
  const fs::path logs = logs_dir();
  spit(logs / "crash-100.log", "old crash");
  spit(logs / "crash-200.log", "new crash");
  spit(logs / "corvane-family.log", "log");
  auto first = build_first_state(profile(), clock_on_day(20000));
  // Only the newest text is shown, yet both records are renamed to .seen, so the older one does
  // not surface at the next launch.
  EXPECT_EQ(first.app.crash_report, "new crash");
  EXPECT_TRUE(fs::exists(logs / "crash-100.log.seen"));
  EXPECT_TRUE(fs::exists(logs / "crash-200.log.seen"));
  EXPECT_FALSE(fs::exists(logs / "crash-200.log"));
  // Files in the folder that are not crash records keep their names.
  EXPECT_TRUE(fs::exists(logs / "corvane-family.log"));
  EXPECT_FALSE(build_first_state(profile(), clock_on_day(20000)).app.crash_report);

  // A newest record that does not read as text renames nothing.
  spit(logs / "crash-300.log", "\xff\xfe");
  // This record is written after crash-300 but does not count as newer: the number in the name
  // decides. If 250 were taken as the newest, its readable text would be reported.
  spit(logs / "crash-250.log", "readable");
  EXPECT_FALSE(build_first_state(profile(), clock_on_day(20000)).app.crash_report);
  EXPECT_TRUE(fs::exists(logs / "crash-250.log"));
  EXPECT_TRUE(fs::exists(logs / "crash-300.log"));
}

TEST(AccentPalette, BandFollowsTheThemesGoldAndFadesAtItsEnds) {
  // The palette must be installed before it is read back, and the band's gold is compared with the
  // same installed values.
  set_accent_palette(profile()->accent_palette());
  const AccentPalette palette = current_accent_color();
  EXPECT_EQ(palette[0], (Rgb{0xC9, 0xA2, 0x4B}));
  EXPECT_EQ(palette[5], (Rgb{0x8F, 0xCC, 0xAA}));
  struct Case {
    tk::Theme theme;
    Rgb gold;
  };
  // The light theme takes its gold from palette entry 0 and the dark theme from entry 1.
  for (const Case& c : {Case{tk::Theme::light(), palette[0]}, Case{tk::Theme::dark(), palette[1]}}) {
    const tk::ContainerStyle style = accent_band_style(c.theme);
    ASSERT_EQ(style.background.kind, tk::Background::Kind::Gradient);
    const auto& stops = style.background.gradient.stops;
    ASSERT_EQ(stops.size(), 4u);
    // The colour stays the same along the band and only its opacity changes: it rises from 0 to 1
    // over the first quarter, holds until 0.75 and falls back to 0.
    const float offsets[] = {0, 0.25f, 0.75f, 1};
    const float alphas[] = {0, 1, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(stops[i].offset, offsets[i]);
      EXPECT_EQ(stops[i].color, tk::Color::rgb8(c.gold.r, c.gold.g, c.gold.b, alphas[i]));
    }
    // The arc cosine of 0 is half of pi, about 1.571, so the gradient is turned by a quarter
    // circle.
    EXPECT_FLOAT_EQ(style.background.gradient.angle_radians, std::acos(0.0f));
    EXPECT_EQ(style.border.width, 0);
    EXPECT_EQ(style.border.radius, tk::Radius(999));
    EXPECT_FALSE(style.text_color);
  }
}

}  // namespace
}  // namespace corvane::ui

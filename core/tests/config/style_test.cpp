/*
 * Checks how colour texts are read and printed, how event kinds map to colour groups, and how the
 * style settings, the settings file and the in-memory colour store stay in step. The fixture gives
 * its tests a fresh configuration folder and clears the store first, because the store outlives a
 * single test. The last test covers the choice between light and dark.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "config/settings_file.hpp"
#include "config/style.hpp"
#include "platform/theme_preference.hpp"
#include "test_support.hpp"

namespace style_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// Reads a text and prints the colour again, so the table can compare normalised lower-case texts
// instead of float channels.
std::optional<std::string> hex(std::string_view text) {
  auto c = parse_hex_color(text);
  return c ? std::optional<std::string>(hex_color_text(*c)) : std::nullopt;
}

TEST(Style, TheColourRule) {
  struct Case {
    const char* text;
    std::optional<std::string> colour;
  };
  // Outer spaces and repeated '#' marks are dropped, and then six digits are needed. "#+12345"
  // splits into "+1", "23" and "45" and gives "#012345", while the minus sign is refused.
  const Case cases[] = {
      {" ##FF8800 ", "#ff8800"}, {"ff8800", "#ff8800"}, {"#33994d", "#33994d"}, {"#f80", std::nullopt},
      {"#ff8800aa", std::nullopt}, {"#12", std::nullopt}, {"#gg0000", std::nullopt}, {"", std::nullopt},
      {"#-12345", std::nullopt}, {"#+12345", "#012345"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(c.text), c.colour) << c.text;
  auto orange = parse_hex_color("##FF8800");
  ASSERT_TRUE(orange);
  EXPECT_EQ(*orange, (Rgba{1.0f, 136.0f / 255.0f, 0.0f, 1.0f}));
  // The built-in colours as the dialog shows them.
  const char* shown[] = {"#33994d", "#404047", "#bf5973", "#d98c26", "#4073bf"};
  // The texts are indexed by the group's number, so they must follow the order of EventColorGroup.
  for (std::size_t g = 0; g < kEventColorGroupCount; ++g)
    EXPECT_EQ(hex_color_text(builtin_event_color(static_cast<EventColorGroup>(g))), shown[g]);
  // Channels are clamped before printing: 2.0 gives ff and -1.0 gives 00. For 0.5, 127.5 rounds up
  // to 128, which is 80 in hex.
  EXPECT_EQ(hex_color_text(Rgba{2.0f, -1.0f, 0.5f, 1.0f}), "#ff0080");
}

TEST(Style, EventKindsFallIntoTheirGroups) {
  EXPECT_EQ(event_color_group_of_kind("baptism"), EventColorGroup::Birth);
  EXPECT_EQ(event_color_group_of_kind("will"), EventColorGroup::Death);
  EXPECT_EQ(event_color_group_of_kind("marriage_bann"), EventColorGroup::Marriage);
  EXPECT_EQ(event_color_group_of_kind("residence"), EventColorGroup::Migration);
  EXPECT_EQ(event_color_group_of_kind("census"), EventColorGroup::Other);
  EXPECT_EQ(event_color_group_of_kind("my_own_kind"), EventColorGroup::Other);
  EXPECT_EQ(event_color_group_from_word("Birth"), std::nullopt);
}

class StyleSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("corvane-style-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    config_home_.set(root_.c_str());
    // Without this, a colour set by an earlier test in the same process would still be in the
    // store.
    for (std::size_t g = 0; g < kEventColorGroupCount; ++g) set_event_color_slot(static_cast<EventColorGroup>(g), std::nullopt);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  // Starts without a value, because the folder name is known only in SetUp. It is destroyed after
  // TearDown has removed the folder.
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(StyleSettingsTest, ColoursFromTheSettingsFillTheStore) {
  StyleConfig style;
  // Group words are case-sensitive, so "Birth" does not override "birth". The three-digit "#f80"
  // names no colour, which leaves death at its built-in one.
  style.event_colors = {{"birth", " ##FF8800 "}, {"Birth", "#ff0000"}, {"death", "#f80"}, {"other", "#000000"}};
  apply_style_event_colors(style);
  EXPECT_EQ(hex_color_text(event_group_color(EventColorGroup::Birth)), "#ff8800");
  EXPECT_EQ(event_group_color(EventColorGroup::Death), builtin_event_color(EventColorGroup::Death));
  EXPECT_EQ(hex_color_text(event_group_color(EventColorGroup::Other)), "#000000");
}

TEST_F(StyleSettingsTest, EditingAColourFieldChangesStoreAndFileTogether) {
  // A setting that has nothing to do with colours, written first to show that the colour edit
  // keeps the rest of the file.
  ASSERT_TRUE(update_app_config([](AppConfig& c) { c.language = "pl"; }));
  EXPECT_TRUE(edit_event_color("marriage", "#FF8800"));
  AppConfig c = load_app_config();
  ASSERT_TRUE(c.style);
  EXPECT_EQ(c.style->event_colors.at("marriage"), "#ff8800");
  EXPECT_EQ(c.language, std::optional<std::string>("pl"));
  EXPECT_EQ(hex_color_text(event_group_color(EventColorGroup::Marriage)), "#ff8800");

  // A text that names no colour changes nothing.
  EXPECT_FALSE(edit_event_color("marriage", "#12"));
  // The colour is valid here, but "wedding" is no group word, so the edit is refused.
  EXPECT_FALSE(edit_event_color("wedding", "#123456"));
  EXPECT_EQ(load_app_config().style->event_colors.at("marriage"), "#ff8800");

  // An empty field brings the built-in colour back; `style` stays present.
  EXPECT_TRUE(edit_event_color("marriage", "  "));
  c = load_app_config();
  ASSERT_TRUE(c.style);
  EXPECT_TRUE(c.style->event_colors.empty());
  EXPECT_EQ(event_group_color(EventColorGroup::Marriage), builtin_event_color(EventColorGroup::Marriage));
}

TEST(Style, TheDarkDecision) {
  corvane::testing::ScopedEnv theme("GTK_THEME", "Adwaita:dark");
  EXPECT_TRUE(is_dark_palette(std::nullopt));
  EXPECT_TRUE(is_dark_palette(ThemeChoice::System));
  EXPECT_FALSE(is_dark_palette(ThemeChoice::Light));
  // The same System choice now gives light, so the answer follows the current value of the
  // variable and not an earlier reading.
  theme.set("Adwaita");
  EXPECT_FALSE(is_dark_palette(ThemeChoice::System));
  EXPECT_TRUE(is_dark_palette(ThemeChoice::Dark));
  theme.set(nullptr);
  EXPECT_EQ(platform::system_theme_preference(), platform::ThemePreference::Light);
}

}  // namespace

}  // namespace style_test

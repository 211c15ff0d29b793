// A date written in the vault's own calendar, end to end on a copy of the
// example vault: the "On this day" panel opened with its shortcut, its
// month and day buttons pressed, the person listed on that day and a press
// on the row showing them; and the same date showing once the calendar is
// made and saved in the panel's editor fold (an invented-world profile).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/app.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/forwarding_profile.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::custom_calendar_day_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The product as it is, but for an invented world: the calendar editor is
// in the "On this day" panel.
class InventedWorldProfile final : public testing::ForwardingProfile {
 public:
  using ForwardingProfile::ForwardingProfile;
  bool zero_value() const override { return true; }
};

// Ilse Frost, born on the 12th of Thaw in 1305: a date of the vault's own
// calendar, which no built-in calendar reads.
const char* const kIlseNote =
    "---\ntype: person\ngiven: Ilse\nmarried_name: Frost\nborn: 12 Thaw 1305\nsex: female\ngedcom_id: '@I40@'\n---\n";

const char* const kThreeMonths =
    "era = []\nday = []\n\n[[month]]\nname = \"Frost\"\ndays = 20\n\n[[month]]\nname = \"Thaw\"\ndays = 30\n\n"
    "[[month]]\nname = \"Bloom\"\ndays = 25\n";

struct CustomCalendarDay : ::testing::Test {
  fs::path vault;
  std::unique_ptr<testing::Driver> d;

  void start(bool with_calendar) {
    set_custom_calendar(std::nullopt);
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Example";
      fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
      spit(vault / "Persons" / "I40.md", kIlseNote);
      if (with_calendar) spit(vault / "calendar.toml", kThreeMonths);
      home.write_settings(fmt::format(
          "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
          vault.string()));
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  void TearDown() override { set_custom_calendar(std::nullopt); }
  static std::string shown(tk::testing::Simulator& sim) {
    std::string out;
    for (const tk::testing::Found& f : sim.all_texts()) out += "[" + f.text + "]";
    return out;
  }

  // The panel opened with its shortcut, as a person does, and let slide in.
  tk::testing::Simulator& open_panel() {
    tk::testing::Simulator& sim = d->view({1280, 3000});
    sim.rebuild();
    sim.tap_char("k", tk::Modifiers{tk::Modifiers::kControl});
    d->advance(std::chrono::milliseconds(1000));
    sim.rebuild();
    return sim;
  }
  // The month shown between "‹" and "›", stepped back until it is `name`.
  static bool go_to_month(tk::testing::Simulator& sim, const std::string& name) {
    for (int i = 0; i < 13 && !sim.find_text(name); ++i) {
      if (!sim.click("‹")) return false;
      sim.rebuild();
    }
    return sim.find_text(name).has_value();
  }
  // The day button labelled `n` of the panel's grid: the number right of
  // the panel's left edge and below its month row.
  static bool press_day(tk::testing::Simulator& sim, const std::string& n) {
    const std::optional<tk::testing::Found> back = sim.find_text("‹");
    if (!back) return false;
    for (const tk::testing::Found& f : sim.all_texts())
      if (f.text == n && f.bounds.x >= back->bounds.x && f.bounds.y > back->bounds.y) {
        sim.click_at(f.bounds.center());
        sim.rebuild();
        return true;
      }
    return false;
  }
};

TEST_F(CustomCalendarDay, APersonBornInTheVaultsCalendarIsListedOnThatDayAndTheRowShowsThem) {
  start(true);
  ASSERT_TRUE(current_custom_calendar());
  ASSERT_EQ(current_custom_calendar()->month.size(), 3u);
  tk::testing::Simulator& sim = open_panel();
  ASSERT_TRUE(sim.find_text(lookup_text("anniv.title"))) << "the panel is open";

  ASSERT_TRUE(go_to_month(sim, "Thaw"));
  EXPECT_EQ(d->app().workspace()->anniversaries.month, 2);
  ASSERT_TRUE(press_day(sim, "12"));
  EXPECT_EQ(d->app().workspace()->anniversaries.day, 12);
  EXPECT_TRUE(sim.find_text("12 Thaw")) << "the day card's title in the vault's month";
  EXPECT_TRUE(sim.find_text(lookup_text("anniv.group_births")));
  const std::string row = "1305 · Ilse Frost";
  ASSERT_TRUE(sim.find_text(row)) << shown(sim);

  // The same number of the Gregorian year holds nobody: the birth is read
  // in the vault's calendar only.
  ASSERT_TRUE(go_to_month(sim, "Frost"));
  ASSERT_TRUE(press_day(sim, "12"));
  EXPECT_FALSE(sim.find_text(row));

  ASSERT_TRUE(go_to_month(sim, "Thaw"));
  ASSERT_TRUE(press_day(sim, "12"));
  ASSERT_TRUE(sim.click(row));
  d->advance(std::chrono::milliseconds(1000));
  sim.rebuild();
  EXPECT_EQ(d->app().workspace()->selected_person, "@I40@");
}

TEST_F(CustomCalendarDay, ACalendarMadeAndSavedInTheFoldPutsTheDateOnItsDay) {
  start(false);
  ASSERT_FALSE(current_custom_calendar());
  const auto lists_ilse = [&] {
    return std::ranges::any_of(d->app().workspace()->dashboard.anniversaries.by_day, [](const auto& day) {
      return std::ranges::any_of(day.second, [](const AnniversaryEntry& e) { return e.person_id == "@I40@"; });
    });
  };
  EXPECT_FALSE(lists_ilse()) << "without the vault's calendar the date is a free text";
  d->app().profile = std::make_shared<InventedWorldProfile>(d->app().profile);
  tk::testing::Simulator& sim = open_panel();

  ASSERT_TRUE(sim.click(lookup_text("cal.editor_title")));
  sim.rebuild();
  ASSERT_TRUE(sim.click(lookup_text("cal.create")));
  sim.rebuild();
  // The first month renamed "Frost" and given 20 days, the second "Thaw".
  const auto retype = [&](const char* id, const char* text) {
    ASSERT_TRUE(sim.click_id(id)) << id;
    sim.tap_char("a", tk::Modifiers{tk::Modifiers::kControl});
    sim.type(text);
    sim.rebuild();
  };
  retype("cal-month-0", "Frost");
  retype("cal-month-0-days", "20");
  retype("cal-month-1", "Thaw");
  ASSERT_TRUE(sim.click(lookup_text("cal.save"))) << shown(sim);
  sim.rebuild();

  std::string expected = "era = []\nday = []\n\n[[month]]\nname = \"Frost\"\ndays = 20\n\n[[month]]\nname = \"Thaw\"\ndays = 30\n";
  for (int n = 3; n <= 12; ++n)
    expected += fmt::format("\n[[month]]\nname = \"{}\"\ndays = 30\n", lookup_text(fmt::format("cal.m{}", n)));
  EXPECT_EQ(slurp(vault / "calendar.toml"), expected) << shown(sim);
  EXPECT_FALSE(d->app().workspace()->calendar_editor.dirty);

  ASSERT_TRUE(go_to_month(sim, "Thaw"));
  ASSERT_TRUE(press_day(sim, "12"));
  EXPECT_TRUE(lists_ilse());
  EXPECT_TRUE(sim.find_text("1305 · Ilse Frost")) << "the derived lists read the saved calendar";
}

}  // namespace corvane::ui::custom_calendar_day_test

// The home screen: which face shows, the figures as they count up, the
// root-person section and its picker, and the inputs the App hands over,
// end to end on a vault opened by the App.
#include "gui/shell/home/home.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using testing::app_messages;
using testing::has;
using testing::texts_of;

// Matches whole strings, so "Anna Nowak" inside a longer label such as "Anna Nowak · 1901 – 1978"
// does not count. Tests use it instead of has() where a text must appear an exact number of times.
std::size_t count_of(const std::vector<std::string>& texts, std::string_view text) {
  return std::size_t(std::count(texts.begin(), texts.end(), text));
}

// A vault with people, families and years and no rewrite or picker set. Tests change single fields
// of it, so the counts 120 and 45 and the fixed date must stay in step with the strings they
// expect.
HomeInputs dashboard_inputs() {
  HomeInputs in;
  in.summary.person_count = 120;
  in.summary.family_count = 45;
  in.summary.year_span = {{1850, 2020}};
  in.today = {2026, 6, 2};
  return in;
}

struct HomeTest : ::testing::Test {
  // The tests look for English strings as written, so the locale has to be set before a view is
  // built.
  void SetUp() override { set_locale("en"); }
  const ProductProfile& profile() { return *desktop::product_profile(); }
  // Takes the inputs by value because the view lambda refers to them by reference for as long as
  // the simulator lives. The texts come back as strings of their own, so they remain usable after
  // the simulator is gone.
  std::vector<std::string> texts(HomeInputs in, tk::Size window = {1280, 900}) {
    tk::testing::Simulator sim([&] { return home_view(in, profile()); }, window);
    return texts_of(sim);
  }
};

// Pins the precedence of the three faces: a rewrite comes first, then first steps, then the
// dashboard. The first and third cases set several conditions at once, so a swapped check in the
// view would show the wrong title.
TEST_F(HomeTest, FacesInOrder) {
  struct Case {
    const char* name;
    bool rewrite, first_steps, picker;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"a rewrite outranks an empty vault and an open picker", true, true, true, "Rebuilding the archive…"},
      {"a rewrite over a full vault", true, false, false, "Rebuilding the archive…"},
      {"an empty vault shows first steps whatever the counts", false, true, true, "First steps"},
      {"otherwise the dashboard", false, false, false, "Your family archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeInputs in = dashboard_inputs();
    // The inputs carry the stage as an optional number, and its mere presence selects the rewrite
    // face.
    if (c.rewrite) in.rewrite = static_cast<std::uint8_t>(RewriteStage::Writing);
    in.summary.first_steps = c.first_steps;
    if (c.picker) in.picker = RootPicker{};
    const std::vector<std::string> t = texts(in);
    EXPECT_TRUE(has(t, c.title));
    // The two other titles must be absent, which shows that the faces exclude each other and are
    // not stacked. The comparison goes through string_view to compare characters and not pointers.
    for (const char* other : {"Rebuilding the archive…", "First steps", "Your family archive"})
      if (std::string_view(other) != c.title) {
        EXPECT_FALSE(has(t, other)) << other;
      }
    if (c.rewrite) {
      EXPECT_TRUE(has(t, lookup_text("rewrite.writing")));
      // The inputs still hold 120 persons here, so this fails if the tiles are drawn beside the
      // progress text.
      EXPECT_FALSE(has(t, "120")) << "nothing else of home during a rewrite";
    }
  }
}

// Counts and years are both scaled by the progress p, from 0 at the start to the true figure at 1.
// Negative years are exempt and show their final value from the first frame.
TEST_F(HomeTest, CountUpScalesTheFigures) {
  struct Case {
    const char* name;
    float p;
    std::optional<std::pair<std::int32_t, std::int32_t>> span;
    std::vector<std::string> tiles;
  };
  // At p = 0.5 the family count 45 gives 22.5 and shows as 23, while the years 1851 and 2021 give
  // 925.5 and 1010.5 and show as 926 and 1011. Odd inputs are needed to reach the halves that tell
  // this rounding from truncation.
  const std::vector<Case> cases = {
      {"p = 0", 0, {{1850, 2020}}, {"0", "0", "0–0"}},
      {"a negative first year is not counted up", 0, {{-50, 1900}}, {"0", "0", "-50–0"}},
      {"p = 1", 1, {{1900, 1900}}, {"120", "45", "1900–1900"}},
      {"half way rounds half away from zero", 0.5f, {{1851, 2021}}, {"60", "23", "926–1011"}},
      {"no span: two tiles", 1, std::nullopt, {"120", "45"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeInputs in = dashboard_inputs();
    in.count_up = c.p;
    in.summary.year_span = c.span;
    const std::vector<std::string> t = texts(in);
    for (const std::string& tile : c.tiles) EXPECT_TRUE(has(t, tile)) << tile;
    // The caption has to go with the tile: without a span neither the years nor their label may be
    // drawn.
    EXPECT_EQ(has(t, "years"), c.span.has_value());
  }
}

// Large counts in a narrow middle (side panels open on a big vault): the
// years stay on one line; their tile goes under the others when it does not
// fit beside them, and every tile lies inside the middle.
TEST_F(HomeTest, TheYearsTileNeverBreaksItsSpan) {
  HomeInputs in = dashboard_inputs();
  in.summary.person_count = 50000;
  in.summary.family_count = 21847;
  in.summary.year_span = {{1775, 2597}};
  // From ample room down to a width where the tiles must wrap. The simulator holds home alone, so
  // its window width is the width of the middle.
  for (const float width : {1280.0f, 620.0f, 420.0f}) {
    SCOPED_TRACE(width);
    tk::testing::Simulator sim([&] { return home_view(in, profile()); }, {width, 900});
    // The en dash is spelled as UTF-8 bytes, and the literal is split after it because a hex
    // escape takes in every hex digit that follows: "\x93" joined to "2597" would be read as one
    // overlong escape.
    const auto years = sim.find_text("1775\xE2\x80\x93" "2597");
    const auto people = sim.find_text("50000");
    ASSERT_TRUE(years && people);
    // A span broken over two lines would be about twice as high as the count, so a factor of 1.5
    // separates the two cases and still allows small differences in height.
    EXPECT_LT(years->bounds.height, people->bounds.height * 1.5f) << "one line, as the count beside it";
    EXPECT_LE(years->bounds.right(), width);
    EXPECT_GE(years->bounds.x, 0.0f);
  }
}

TEST(HomeCountUp, SinglePrecisionRoundingAndSaturation) {
  // The largest count is 2^64 − 1, which becomes 2^64 as a float. That no longer fits the integer
  // type, and converting it back without a bound would be undefined behaviour, hence the
  // saturation.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(count_up_value(5, 0.5f), 3u) << "2.5 rounds away from zero";
  EXPECT_EQ(count_up_value(0, 1), 0u);
  EXPECT_EQ(count_up_value(kMax, 1), kMax) << "2^64 as a float saturates";
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and it becomes 16777216. A
  // change to double precision would break this expectation.
  EXPECT_EQ(count_up_value(16777217, 1), 16777216u) << "single precision";
  // NaN fails every ordered comparison, so a plain clamp can let it through. It must end as 0, for
  // years as well.
  EXPECT_EQ(count_up_value(10, std::nanf("")), 0u);
  EXPECT_EQ(count_up_value(10, -1), 0u) << "below 0 gives 0";
  EXPECT_EQ(count_up_year(2020, 0.25f), 505);
  // A fraction of 0.3 would turn −50 into −15, but negative years bypass the scaling.
  EXPECT_EQ(count_up_year(-50, 0.3f), -50);
  EXPECT_EQ(count_up_year(2020, std::nanf("")), 0);
  // The same limit for years: 2^31 − 1 becomes 2^31 as a float and must come back as the largest
  // int32.
  EXPECT_EQ(count_up_year(std::numeric_limits<std::int32_t>::max(), 1), std::numeric_limits<std::int32_t>::max());
}

// The two slots are filled independently: each takes a person or its own placeholder, and the same
// person may stand in both.
TEST_F(HomeTest, RootSectionSlots) {
  struct Case {
    const char* name;
    std::optional<NamedPerson> root, last;
    std::vector<std::pair<std::string, std::size_t>> counts;
  };
  const NamedPerson anna{"@I1@", "Anna Nowak"};
  const NamedPerson jan{"@I2@", "Jan Kowalski"};
  // Exact counts matter here. When root and last viewed are both Anna, her name must appear twice,
  // so merging equal persons into one card would fail. With two persons, each card also shows
  // initials, "AN" and "JK".
  const std::vector<Case> cases = {
      {"neither: the pick button and the empty box", {}, {}, {{"Pick the tree root…", 1}, {"Nobody viewed yet", 1}}},
      {"root and last viewed alike: both cards", anna, anna, {{"Anna Nowak", 2}, {"Tree root", 1}, {"Last viewed", 1}}},
      {"two persons", anna, jan, {{"Anna Nowak", 1}, {"Jan Kowalski", 1}, {"JK", 1}, {"AN", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::testing::Simulator sim([&] { return home_root_section(c.root, c.last, std::nullopt); }, {800, 300});
    const std::vector<std::string> t = texts_of(sim);
    for (const auto& [text, n] : c.counts) EXPECT_EQ(count_of(t, text), n) << text;
  }
  // A missing root beside a last viewed person puts both kinds of control on screen at once. The
  // messages are compared as a list, so their order and the absence of extra ones are checked too.
  tk::testing::Simulator sim([&] { return home_root_section(std::nullopt, jan, std::nullopt); }, {800, 300});
  ASSERT_TRUE(sim.click("Pick the tree root…"));
  ASSERT_TRUE(sim.click("Jan Kowalski"));
  EXPECT_EQ(app_messages(sim), (std::vector<Message>{m::HomeRootPickToggle{}, m::GoToDetail{"@I2@"}}));
}

TEST_F(HomeTest, PickerSendsSearchesAndTheChoice) {
  // The second hit has no years in its label, so it can be clicked by the plain name below. The
  // hits are fixed: nothing in this test searches again when the query changes.
  RootPicker picker{"", {{"@I1@", "Anna Nowak · 1901 – 1978"}, {"@I2@", "Jan Kowalski"}}};
  tk::testing::Simulator sim([&] { return home_root_section(NamedPerson{"@I9@", "Ewa"}, std::nullopt, picker); },
                             {900, 500});
  std::vector<std::string> t = texts_of(sim);
  EXPECT_FALSE(has(t, "Ewa")) << "the open picker replaces both cards";
  EXPECT_FALSE(has(t, "Nobody viewed yet"));
  EXPECT_TRUE(has(t, "Type a name to find the person the tree starts from."));
  // The App's part: each search replaces the query.
  std::vector<Message> sent;
  // The view reads picker by reference, so storing the query here lets the next build show the
  // typed text. That is how the second key yields "An" and not just "n".
  sim.set_update([&](const tk::Message& published) {
    const Message* mine = message_of(published);
    // A failed assertion leaves just this lambda, not the test. It keeps the null pointer from
    // being read on the next line.
    ASSERT_TRUE(mine);
    sent.push_back(*mine);
    if (const auto* search = mine->get_if<m::FounderSearch>()) picker.query = search->v0;
  });
  ASSERT_TRUE(sim.click_id("home_root_input"));
  sim.type("An");
  sim.tap_key(tk::NamedKey::Backspace);
  sim.tap_key(tk::NamedKey::Backspace);
  sim.tap_key(tk::NamedKey::Enter);
  EXPECT_EQ(sent, (std::vector<Message>{m::FounderSearch{"A"}, m::FounderSearch{"An"}, m::FounderSearch{"A"},
                                        m::FounderSearch{""}}))
      << "one message per edit with the whole text, the empty one too; Enter sends nothing";
  // Drops the search messages so that the next comparison covers the two clicks alone.
  sent.clear();
  // Choosing a person does not close the picker here, because this update function handles
  // searches and nothing else. Cancel is therefore still there to click, and it sends the same
  // toggle as the button that opens the picker.
  ASSERT_TRUE(sim.click("Jan Kowalski"));
  ASSERT_TRUE(sim.click("Cancel"));
  EXPECT_EQ(sent, (std::vector<Message>{m::SetFounder{"@I2@"}, m::HomeRootPickToggle{}}));
}

TEST_F(HomeTest, PickerWithoutHitsKeepsItsListArea) {
  RootPicker picker{"zzz", {}};
  const tk::Node layout = tk::testing::layout_of(home_root_section(std::nullopt, std::nullopt, picker), {900, 600});
  // card → column → [heading, hint, list]
  const tk::Rect list = tk::testing::rect_at(layout, {0, 2});
  // A list sized by its rows would collapse when there are no hits. The fixed height keeps the
  // card from jumping while the query changes.
  EXPECT_FLOAT_EQ(list.height, 260);
}

// --- End to end: the App opens a vault, and its inputs make the screen.

void write_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Lis family";
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: \"@I1@\"\ngiven: Anna\nsurname: Lis\nborn: 1901-03-15\n---\n");
  corvane::testing::spit(vault / "Persons" / "I2.md",
                         "---\ntype: person\nid: \"@I2@\"\ngiven: Jan\nsurname: Lis\nborn: 1898-03-14\n---\n");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The Persons folder exists but holds no file: the vault opens normally and has nobody in it,
// which is what leads to first steps.
void write_empty_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Empty";
  fs::create_directories(vault / "Persons");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"e\"\nname = \"E\"\npath = \"{}\"\n",
                                  vault.string()));
}

// 2026-03-14 22:30 UTC on the driver's clock.
void set_wall(testing::Driver& d, std::int64_t days, int hour, int minute) {
  // A default WallTime is the epoch, so the target is a plain sum: day 20526 at 22:30 gives
  // 1773446400 + 81000 seconds.
  const WallTime target = WallTime{} + std::chrono::seconds(days * 86400 + hour * 3600 + minute * 60);
  // The clock is moved by the difference, so it lands on the target whatever time it showed
  // before.
  d.clock().advance(target - d.clock().wall_now());
}

TEST(HomeEndToEnd, DashboardOfAnOpenedVaultOnTheLocalDay) {
  testing::Driver d(write_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  set_wall(d, 20526, 22, 30);
  struct Case {
    const char* tz;
    const char* title;
    const char* row;
  };
  // Anna was born on 15 March, Jan on 14 March: at 00:30 two hours east it
  // is already the 15th.
  const std::vector<Case> cases = {
      {"UTC0", "On this day — 14 March", "1898 · Jan Lis — anniversary 128"},
      {"<+02>-2", "On this day — 15 March", "1901 · Anna Lis — anniversary 125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    corvane::testing::ScopedEnv tz("TZ", c.tz);
    // The C library may keep the zone it read earlier, so it is told to read TZ again before the
    // inputs are computed.
    tzset();
    HomeInputs in = home_inputs_of(d.app());
    EXPECT_FALSE(in.summary.first_steps);
    EXPECT_EQ(in.summary.person_count, 2u);
    tk::testing::Simulator sim([&] { return home_view(in, *d.app().profile); }, {1280, 900});
    const std::vector<std::string> t = texts_of(sim);
    EXPECT_TRUE(has(t, "Your family archive"));
    EXPECT_TRUE(has(t, c.title));
    EXPECT_TRUE(has(t, c.row));
    EXPECT_TRUE(has(t, "2")) << "the people tile, counted up";
  }
  // The last override went out of scope with the loop body, so this call takes up the restored
  // zone for the tests that follow.
  tzset();
}

TEST(HomeEndToEnd, PickerOpenInTheAppListsItsPersons) {
  testing::Driver d(write_vault);
  d.start();
  // The state is set directly, without messages, so the test covers just the step from the App's
  // state to the inputs. The lower-case query must find "Anna" and leave out Jan.
  d.app().founder_picker_open = true;
  d.app().founder_search = "anna";
  HomeInputs in = home_inputs_of(d.app());
  ASSERT_TRUE(in.picker);
  EXPECT_EQ(in.picker->query, "anna");
  ASSERT_EQ(in.picker->hits.size(), 1u);
  EXPECT_EQ(in.picker->hits[0].id, "@I1@");
}

TEST(HomeEndToEnd, ARunningImportShowsItsStageAndStartingBeforeTheFirst) {
  testing::Driver d(write_vault);
  d.start();
  EXPECT_FALSE(home_inputs_of(d.app()).rewrite);
  d.app().import_progress.busy = true;
  // Busy without a stage yields 9, the number the view shows as "starting". An import therefore
  // covers home before its first stage is reported.
  EXPECT_EQ(home_inputs_of(d.app()).rewrite, std::optional<std::uint8_t>(9));
  EXPECT_TRUE(d.view().find_text(lookup_text("rewrite.starting")));
  // A reported stage replaces the starting text while busy stays set.
  d.app().import_progress.stage = RewriteStage::Clearing;
  EXPECT_TRUE(d.view().find_text(lookup_text("rewrite.clearing")));
}

TEST(HomeEndToEnd, CountUpStartsAtHomeAndEndsAfterOneAndAHalfSeconds) {
  testing::Driver d(write_vault);
  d.start();
  // The animation is measured from this moment on the driver's clock, so advancing that clock is
  // all it takes to move it.
  d.app().home_shown_at = d.app().clock->now();
  EXPECT_FLOAT_EQ(home_inputs_of(d.app()).count_up, 0);
  d.clock().advance(std::chrono::milliseconds(750));
  // Half the time gives 0.875, that is 1 − 0.5³, and not 0.5: the figures run fast at first and
  // slow down towards the end.
  EXPECT_NEAR(home_inputs_of(d.app()).count_up, 0.875, 1e-6);
  d.clock().advance(std::chrono::milliseconds(750));
  EXPECT_FLOAT_EQ(home_inputs_of(d.app()).count_up, 1);
}

TEST(HomeEndToEnd, AnEmptyVaultGreetsWithFirstSteps) {
  testing::Driver d(write_empty_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Here first_steps comes from the App's own reading of the vault, whereas the tests of the view
  // alone set it by hand.
  HomeInputs in = home_inputs_of(d.app());
  EXPECT_TRUE(in.summary.first_steps);
  tk::testing::Simulator sim([&] { return home_view(in, *d.app().profile); }, {1280, 900});
  const std::vector<std::string> t = texts_of(sim);
  EXPECT_TRUE(has(t, "First steps"));
  EXPECT_TRUE(has(t, "+ Add yourself"));
  EXPECT_TRUE(has(t, "Open the demo"));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Fourteen persons born on 14 March: a busy day for the anniversaries card.
void write_busy_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Busy family";
  // The years run from 1855 to 1920 in steps of five, all on one day, so every person adds a row
  // to the card.
  for (int i = 1; i <= 14; ++i)
    corvane::testing::spit(vault / "Persons" / fmt::format("I{}.md", i),
                           fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Person{}\nsurname: Busy\nborn: {}-03-14\n---\n",
                                       i, i, 1850 + 5 * i));
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"b\"\nname = \"B\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The first two drawn texts whose boxes overlap, as "a / b"; empty when none do.
std::string overlapping_texts(tk::testing::Simulator& sim) {
  const auto all = sim.all_texts();
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const tk::Rect a = all[i].bounds, b = all[j].bounds;
      // The overlap along each axis is the nearer end minus the farther start, and it is negative
      // when the boxes lie apart. Both must exceed one unit, so boxes that touch or share a
      // rounding sliver do not count: 0–100 and 99.5–150 overlap by 0.5.
      const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      if (w > 1 && h > 1) return all[i].text + " / " + all[j].text;
    }
  return {};
}

// At small heights, and on a busy day, the dashboard scrolls instead of
// drawing its texts over each other; where it fits it stays centred.
TEST(HomeEndToEnd, TheDashboardScrollsRatherThanOverlapping) {
  set_locale("en");
  testing::Driver d(write_busy_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  set_wall(d, 20526, 12, 0);  // 14 March
  corvane::testing::ScopedEnv tz("TZ", "UTC0");
  tzset();
  // Computed once for all heights, since the window size is no part of the inputs.
  HomeInputs in = home_inputs_of(d.app());
  for (const float height : {480.0f, 560.0f, 640.0f, 900.0f, 1400.0f}) {
    SCOPED_TRACE(height);
    tk::testing::Simulator sim([&] { return home_view(in, *d.app().profile); }, {1280, height});
    EXPECT_EQ(overlapping_texts(sim), "");
    const auto title = sim.find_text("Your family archive");
    ASSERT_TRUE(title);
    EXPECT_GE(title->bounds.y, 24.0f) << "a margin above the dashboard";
    if (height == 1400.0f) {
      // It fits: centred, as much room below its last text as above its first.
      float bottom = 0, top = height;
      for (const auto& found : sim.all_texts()) {
        bottom = std::max(bottom, found.bounds.y + found.bounds.height);
        top = std::min(top, found.bounds.y);
      }
      // Content placed at the top would start near the 24 unit margin, so more than 100 on both
      // sides shows that it is centred.
      EXPECT_GT(top, 100.0f);
      EXPECT_GT(height - bottom, 100.0f);
    } else if (height == 480.0f) {
      const auto scroll = sim.find_id("home_dashboard_scroll");
      ASSERT_TRUE(scroll);
      // A negative amount moves down the content, so the title goes up. It can move only if the
      // dashboard is taller than this window.
      sim.scroll_at(scroll->bounds.center(), -20);
      const auto moved = sim.find_text("Your family archive");
      ASSERT_TRUE(moved);
      EXPECT_LT(moved->bounds.y, title->bounds.y) << "the wheel scrolls the dashboard";
    }
  }
  tzset();
}

}  // namespace
}  // namespace corvane::ui

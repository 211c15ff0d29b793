// The first-steps face: the cards by the width they get, the import card's
// variants, the migration chips and steps, and the page without site links.
#include "gui/shell/home/first_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

using testing::app_messages;
using testing::has;
using testing::texts_of;

// Draws the first-steps screen in a simulator at chosen window sizes and checks where the cards
// stand, which texts show and which messages the clicks send. Some tests draw the whole page from
// the product profile; others take the input derived from that profile, change one part of it and
// draw the view alone. The headings here are literal English texts, so they depend on the fixture
// setting the language first and must follow any change of wording.
constexpr std::string_view kImport = "You already have a tree in another program";
constexpr std::string_view kScratch = "You're starting from scratch";
constexpr std::string_view kDemo = "You'd like to see how it works first";

struct FirstStepsTest : ::testing::Test {
  void SetUp() override { set_locale("en"); }
  // Dereferences the profile pointer, so these tests need a build that supplies a profile.
  const ProductProfile& profile() { return *desktop::product_profile(); }
};

TEST_F(FirstStepsTest, CardsStandInAColumnBelow1020AndInARowFrom1020) {
  struct Case {
    float width;
    bool row;
  };
  // 1019 and 1020 pin the switch to the exact pixel; 700 and 1400 check that the layout holds
  // further away on each side.
  for (const Case& c : {Case{1019, false}, Case{1020, true}, Case{1400, true}, Case{700, false}}) {
    SCOPED_TRACE(c.width);
    tk::testing::Simulator sim([&] { return first_steps_page(profile(), false, std::nullopt); }, {c.width, 1400});
    const auto import = sim.find_text(kImport);
    const auto scratch = sim.find_text(kScratch);
    const auto demo = sim.find_text(kDemo);
    // The headings are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(import && scratch && demo);
    if (c.row) {
      EXPECT_FLOAT_EQ(import->bounds.y, scratch->bounds.y);
      // Headings in a row must start about 300 px or more apart, with 1 px allowed for rounding:
      // if the first is at x 100, the next must be beyond 399.
      EXPECT_LT(import->bounds.x + 300, scratch->bounds.x + 1);
      EXPECT_LT(scratch->bounds.x + 300, demo->bounds.x + 1);
    } else {
      // In a column the headings share a left edge, and only their height on the page tells the
      // order.
      EXPECT_FLOAT_EQ(import->bounds.x, scratch->bounds.x);
      EXPECT_LT(import->bounds.y, scratch->bounds.y);
      EXPECT_LT(scratch->bounds.y, demo->bounds.y);
    }
  }
}

TEST_F(FirstStepsTest, ImportCardVariants) {
  const FirstStepsInput full = first_steps_input(profile(), std::nullopt);
  // The variants below empty these lists one at a time. Were a list empty from the start, its
  // variant would equal the full input and prove nothing.
  ASSERT_FALSE(full.import_actions.empty());
  ASSERT_FALSE(full.migration_sources.empty());
  struct Case {
    const char* name;
    FirstStepsInput input;
    std::vector<std::string> present, absent;
  };
  FirstStepsInput no_imports = full;
  no_imports.import_actions.clear();
  FirstStepsInput no_sources = full;
  no_sources.migration_sources.clear();
  FirstStepsInput no_demo = full;
  no_demo.demo_available = false;
  // The programs label and the plain hint replace each other: with migration sources the label
  // shows, without them the hint does, so each is expected in one case and ruled out in the other.
  const std::string programs = lookup_text("first_steps.import_programs");
  const std::string hint = lookup_text("first_steps.import_hint");
  const std::vector<Case> cases = {
      {"everything", full, {std::string(kImport), programs, "Where to click in your program:", "Open the demo"}, {hint}},
      {"no import actions: no import card", no_imports, {std::string(kScratch)}, {std::string(kImport)}},
      {"no migration sources: the plain hint, no chips", no_sources, {hint}, {programs, "Where to click in your program:"}},
      {"no sample: no demo card", no_demo, {std::string(kScratch)}, {std::string(kDemo), "Open the demo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::testing::Simulator sim([&] { return first_steps_view(c.input, {1400, 900}); }, {1400, 900});
    const std::vector<std::string> t = texts_of(sim);
    for (const std::string& s : c.present) EXPECT_TRUE(has(t, s)) << s;
    for (const std::string& s : c.absent) EXPECT_FALSE(has(t, s)) << s;
  }
  // Without import actions the scratch card comes first.
  tk::testing::Simulator sim([&] { return first_steps_view(no_imports, {1400, 900}); }, {1400, 900});
  // At 1400 px the cards stand in a row, so the smaller x is the earlier card.
  EXPECT_LT(sim.find_text(kScratch)->bounds.x, sim.find_text(kDemo)->bounds.x);
}

TEST_F(FirstStepsTest, ChipsPickAndStepsFollow) {
  FirstStepsInput input = first_steps_input(profile(), std::string("myheritage"));
  // Points into the input's own list. The later edits change only the guide address and the picked
  // id, so the pointer stays valid to the end of the test.
  const MigrationSource* myheritage = nullptr;
  for (const MigrationSource& s : input.migration_sources)
    if (s.id == "myheritage") myheritage = &s;
  ASSERT_TRUE(myheritage);
  // The note is optional and its key is dereferenced below, so the picked source must have one.
  ASSERT_TRUE(myheritage->bundle_note_key);
  // Cleared so that the missing link can be checked whatever address the profile supplies.
  input.migration_guide_url.reset();
  tk::testing::Simulator sim([&] { return first_steps_view(input, {1400, 1200}); }, {1400, 1200});
  const std::vector<std::string> t = texts_of(sim);
  EXPECT_TRUE(has(t, "1"));
  EXPECT_TRUE(has(t, lookup_text(myheritage->step_keys.front())));
  EXPECT_TRUE(has(t, lookup_text(*myheritage->bundle_note_key)));
  EXPECT_FALSE(has(t, "More on the website →")) << "no guide address, no link";
  // Pressing the picked chip sends its id again; another chip sends its own.
  ASSERT_TRUE(sim.click(lookup_text(myheritage->title_key)));
  const MigrationSource& other = input.migration_sources.front();
  ASSERT_TRUE(sim.click(lookup_text(other.title_key)));
  const std::vector<Message> sent = app_messages(sim);
  // Two clicks must give exactly two messages in click order; pressing the chip already picked is
  // not swallowed and does not clear the choice.
  ASSERT_EQ(sent.size(), 2u);
  // get_if gives null for a message of another type, so this has to hold before the ids are read.
  ASSERT_TRUE(sent[0].get_if<m::FirstStepsPick>() && sent[1].get_if<m::FirstStepsPick>());
  EXPECT_EQ(sent[0].get_if<m::FirstStepsPick>()->v0, "myheritage");
  EXPECT_EQ(sent[1].get_if<m::FirstStepsPick>()->v0, other.id);

  // Only the address changes; the link now appears, and clicking it must send that address
  // unaltered.
  input.migration_guide_url = "https://example.invalid/migration/";
  tk::testing::Simulator linked([&] { return first_steps_view(input, {1400, 1200}); }, {1400, 1200});
  ASSERT_TRUE(linked.click("More on the website →"));
  EXPECT_EQ(app_messages(linked), std::vector<Message>{m::OpenUrl{"https://example.invalid/migration/"}});

  // An id that matches no source must still draw a page, only without the steps of the source
  // picked before.
  input.picked_source = "no-such-program";
  tk::testing::Simulator unknown([&] { return first_steps_view(input, {1400, 1200}); }, {1400, 1200});
  EXPECT_FALSE(has(texts_of(unknown), lookup_text(myheritage->step_keys.front())));
}

TEST_F(FirstStepsTest, ActionsSendTheirMessages) {
  const FirstStepsInput input = first_steps_input(profile(), std::nullopt);
  tk::testing::Simulator sim([&] { return first_steps_view(input, {1400, 900}); }, {1400, 900});
  // Each import action is a pair: the second part is the text key of its button, the first is the
  // value that the message must carry.
  ASSERT_TRUE(sim.click(lookup_text(input.import_actions.front().second)));
  ASSERT_TRUE(sim.click("+ Add yourself"));
  ASSERT_TRUE(sim.click("Open the demo"));
  const std::vector<Message> sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_TRUE(sent[0].get_if<m::OpenImport>());
  EXPECT_EQ(sent[0].get_if<m::OpenImport>()->v0, input.import_actions.front().first);
  EXPECT_TRUE(sent[1].get_if<m::NewPerson>());
  EXPECT_TRUE(sent[2].get_if<m::OpenDemoVault>());
}

TEST_F(FirstStepsTest, PageWithoutSiteAddressHasNoLinks) {
  tk::testing::Simulator sim([&] { return first_steps_page(profile(), true, std::nullopt); }, {1280, 900});
  const std::vector<std::string> t = texts_of(sim);
  // Finding the title proves that the page was drawn, so the missing links below are not just the
  // result of an empty screen.
  EXPECT_TRUE(has(t, "First steps"));
  for (const char* key : {"first_steps.guide", "first_steps.guides", "first_steps.contact"})
    EXPECT_FALSE(has(t, lookup_text(key))) << key;
}

TEST_F(FirstStepsTest, ALowWindowScrollsATallOneCentres) {
  // Tall: the title sits lower than at the top edge (centred vertically).
  tk::testing::Simulator tall([&] { return first_steps_page(profile(), false, std::nullopt); }, {1280, 2000});
  const auto title = tall.find_text("First steps");
  ASSERT_TRUE(title);
  // In a window 2000 px high, a page starting at the top would have its title near y 0; more than
  // 300 shows that it was pushed down.
  EXPECT_GT(title->bounds.y, 300);
  // Low: the page starts at the top and scrolls; the wheel moves it up.
  tk::testing::Simulator low([&] { return first_steps_page(profile(), false, std::nullopt); }, {700, 400});
  // At 700 px wide the cards stack in a column, which makes the page taller than the 400 px window
  // and gives the wheel something to scroll.
  const auto before = low.find_text("First steps");
  ASSERT_TRUE(before);
  // The pointer is at the middle of the window, over the page; a negative amount moves the content
  // up, so the title's y must get smaller.
  low.scroll_at({350, 200}, -5);
  const auto after = low.find_text("First steps");
  ASSERT_TRUE(after);
  EXPECT_LT(after->bounds.y, before->bounds.y);
}

}  // namespace
}  // namespace corvane::ui

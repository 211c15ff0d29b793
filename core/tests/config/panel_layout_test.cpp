/*
 * Checks the way from stored panel settings to the slots of the rail and back. Reading repairs the
 * stored list: it drops unknown and repeated kinds, adds missing ones and limits widths, so saving
 * afterwards writes a complete list.
 */
#include <gtest/gtest.h>

#include "config/panel_layout.hpp"

#include <limits>

namespace panel_layout_test {

namespace {

using namespace corvane;

// Reduces slots to their kind words, so that order can be checked apart from width and flags.
std::vector<std::string> rail(const std::vector<PanelSlot>& slots) {
  std::vector<std::string> out;
  for (const auto& s : slots) out.emplace_back(panel_kind_word(s.kind));
  return out;
}

TEST(PanelLayout, LayoutFromSettings) {
  const std::vector<std::string> default_rail = {"people",     "inspector", "filters", "graph",
                                                 "tree",       "places",    "map_packs", "map_editor",
                                                 "health",     "sources",   "research_log", "anniversaries"};
  EXPECT_EQ(rail(panel_slots_from_settings(std::nullopt)), default_rail);
  EXPECT_EQ(rail(panel_slots_from_settings(PanelLayoutConfig{})), default_rail);
  EXPECT_TRUE(default_panel_layout()[1].open);  // the inspector opens by default

  PanelLayoutConfig stored;
  // The first "tree" wins over the later one, and "quality" is no known kind. The three kinds left
  // keep their stored order, and the nine missing ones follow in default order. Widths 50 and 5000
  // are pulled to 200 and 1600.
  stored.panels = {{"tree", true, true, 500}, {"people", false, false, 50}, {"quality", false, true, 300},
                   {"tree", false, false, 900}, {"sources", true, true, 5000}};
  auto slots = panel_slots_from_settings(stored);
  EXPECT_EQ(rail(slots), (std::vector<std::string>{"tree", "people", "sources", "inspector", "filters", "graph",
                                                   "places", "map_packs", "map_editor", "health", "research_log",
                                                   "anniversaries"}));
  // The leading 7 is the number of the kind, not its place: "tree" stands fifth in the default
  // rail and first here.
  EXPECT_EQ(slots[0], (PanelSlot{7, 500, true, false}));  // stored open flags do not reopen panels
  EXPECT_EQ(slots[1].width, 200.0f);
  EXPECT_EQ(slots[2].width, 1600.0f);
  for (const auto& s : slots) EXPECT_FALSE(s.open);

  // Saving writes each kind once, "quality" gone.
  slots[0].open = true;
  // An open flag set while running is written, although reading it back does not open the panel.
  PanelLayoutConfig saved = panel_layout_from_slots(slots);
  ASSERT_EQ(saved.panels.size(), 12u);
  EXPECT_EQ(saved.panels[0], (PanelEntryConfig{"tree", true, true, 500}));
}

TEST(PanelLayout, AWidthThatIsNotANumberTakesItsKindsDefault) {
  PanelLayoutConfig stored;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN compares false with any bound, so a plain range check cannot repair it, whatever its sign.
  // Infinity does compare, and therefore ends at the upper bound.
  stored.panels = {{"health", false, true, nan}, {"tree", true, false, -nan}, {"places", true, false, inf}};
  auto slots = panel_slots_from_settings(stored);
  EXPECT_EQ(slots[0], (PanelSlot{8, 360, false, false}));
  EXPECT_EQ(slots[1], (PanelSlot{7, 260, true, false}));
  EXPECT_EQ(slots[2].width, 1600.0f);  // a number, only too large
}

}  // namespace

}  // namespace panel_layout_test

// The Tree panel built from options and driven through the Simulator:
// what it shows for each state, and the one message of each change.
#include "gui/views/tree/options_panel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

// Builds the Tree panel from the bench's options and open combo, clicks and types in it, and
// checks the texts shown and the messages sent. The bench records each application message but
// applies only the surname filter to its options. Any other state is changed by writing the field
// and then calling rebuild().
const std::vector<std::string> kPanelSurnames = {"Nowak", "Wronski", "Wrona", "Lis"};

// The simulator's callbacks hold this object's address, so a bench must stay where it was made.
// options and open are declared before sim so that they exist by the time the panel is first
// built.
struct PanelBench {
  std::optional<TreeOptions> options = TreeOptions{};
  std::optional<ComboId> open;
  std::vector<Message> seen;
  tk::testing::Simulator sim{[this] {
                               return tree_options_panel(options ? &*options : nullptr, kPanelSurnames, {}, open);
                             },
                             {320, 1400}};
  PanelBench() {
    sim.set_update([this](const tk::Message& m) {
      const Message* mine = message_of(m);
      if (!mine) return;
      seen.push_back(*mine);
      // Without this the rebuilt field would lose the typed letter, and the next key could not
      // extend "W" to "Wr".
      if (const auto* s = mine->get_if<m::TreeFilterSurname>()) options->surname_filter = s->v0;
      sim.rebuild();
    });
  }
};

std::size_t panel_checkboxes_shown(tk::testing::Simulator& sim) {
  std::size_t n = 0;
  for (const char* key : {"tree.horizontal", "tree.portraits", "tree.occupation", "tree.birthplace",
                          "tree.show_all_spouses", "tree.dim_dead_ends", "tree.show_relations", "tree.relation_colors",
                          "tree.relation_labels"})
    n += sim.find_text(lookup_text(key)).has_value();
  // Nine captions are looked up. Without the orientation box that leaves eight, or six when the
  // relations are off and their two boxes are hidden. Call it only with options set, as the
  // subtraction counts on that box being found.
  return n - 1;  // the orientation box sits in the first card
}

TEST(TreeOptionsPanel, WhatItShows) {
  PanelBench none;
  // Without options the panel is given a null pointer and shows a single text.
  none.options.reset();
  none.sim.rebuild();
  const auto texts = none.sim.all_texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, lookup_text("tree.no_tree"));

  PanelBench b;
  b.options->depth = 15;
  b.options->show_relations = false;
  b.sim.rebuild();
  EXPECT_TRUE(b.sim.find_text(lookup_text("tree.depth") + ": 15")) << "the caption keeps the stored depth";
  EXPECT_EQ(panel_checkboxes_shown(b.sim), 6u);
  b.options->show_relations = true;
  b.sim.rebuild();
  EXPECT_EQ(panel_checkboxes_shown(b.sim), 8u);

  // Radios and boxes send their one message.
  ASSERT_TRUE(b.sim.click(lookup_text("tree.marker_brick")));
  ASSERT_FALSE(b.seen.empty());
  EXPECT_TRUE(b.seen.back().get_if<m::TreeSetMarker>());
  ASSERT_TRUE(b.sim.click(lookup_text("tree.portraits")));
  const auto* portraits = b.seen.back().get_if<m::TreePortraitsToggled>();
  ASSERT_TRUE(portraits);
  EXPECT_FALSE(portraits->v0) << "the new state";
}

TEST(TreeOptionsPanel, TheSurnameFieldSendsTheWholeTextAndOffersRankedSuggestionsWhileOpen) {
  PanelBench b;
  b.sim.rebuild();
  ASSERT_TRUE(b.sim.click_id("tree-surname"));
  b.seen.clear();
  b.sim.type("Wro");
  std::vector<std::string> sent;
  for (const Message& m : b.seen)
    if (const auto* s = m.get_if<m::TreeFilterSurname>()) sent.push_back(s->v0);
  EXPECT_EQ(sent, (std::vector<std::string>{"W", "Wr", "Wro"}));
  // Typing alone does not open the list here, since the bench leaves open untouched.
  EXPECT_FALSE(b.sim.find_text("Wronski")) << "closed: no suggestions";

  b.open = ComboId::TreeSurname;
  b.sim.rebuild();
  const auto a = b.sim.find_text("Wronski"), c = b.sim.find_text("Wrona");
  ASSERT_TRUE(a && c);
  EXPECT_FALSE(b.sim.find_text("Nowak"));
  EXPECT_LT(a->bounds.y, c->bounds.y) << "in rank_search_matches order (ties in input order)";
  b.seen.clear();
  ASSERT_TRUE(b.sim.click("Wrona"));
  ASSERT_FALSE(b.seen.empty());
  // The click sends the combo's own message with the field's message wrapped inside, so the bench
  // does not apply the surname.
  const auto* pick = b.seen.front().get_if<m::ComboPick>();
  ASSERT_TRUE(pick);
  const auto* inner = pick->v0->get_if<m::TreeFilterSurname>();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->v0, "Wrona");
}

}  // namespace
}  // namespace corvane::ui

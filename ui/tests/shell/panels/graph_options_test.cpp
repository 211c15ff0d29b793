// The graph panel over the network's values: what it shows for each scope
// and state, the depth label and slider, the selected highlight choice, and
// what every control sends.
#include "gui/shell/panels/graph_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "host_fixture.hpp"
#include "tk/radio.hpp"
#include "tk/slider.hpp"

namespace corvane::ui {
namespace {

using host_testing::HostTest;
using host_testing::widgets_of;

// Each test edits its own network state, and the adjust hook copies it into the context when a
// view is built. Edits must therefore come before simulate() or body().
struct GraphTest : HostTest {
  NetworkOptionsState network;
  void SetUp() override {
    HostTest::SetUp();
    // An empty highlight means that there is no graph, so one is set here to make the controls
    // appear.
    network.highlight = highlight::Lineage{};
    adjust = [this](ShellViewContext& c) {
      // Assigning the whole network would also overwrite the pointer to the settings' forces. It
      // is saved first and put back unless the test supplied its own, so the force sliders still
      // have values to show.
      const auto* forces = c.network.forces;
      c.network = network;
      if (!c.network.forces) c.network.forces = forces;
    };
  }
};

TEST_F(GraphTest, NoNetworkShowsOnlyItsNotice) {
  network.highlight.reset();
  auto sim = simulate(PanelId::Graph);
  EXPECT_EQ(texts(*sim), std::vector<std::string>{lookup_text("graph.no_graph")});
}

// Runs through all four combinations because the two flags act independently. Person scope brings
// the depth control, family scope the highlight choices, and the marriages toggle disappears
// whenever family nodes are on.
TEST_F(GraphTest, ScopeAndFamilyNodesChooseTheControls) {
  struct Case {
    bool person_scope;
    bool family_nodes;
  };
  for (const Case& c : std::vector<Case>{{true, false}, {false, false}, {true, true}, {false, true}}) {
    SCOPED_TRACE(std::string(c.person_scope ? "person" : "family") + (c.family_nodes ? ", family nodes" : ""));
    network.person_scope = c.person_scope;
    network.family_nodes = c.family_nodes;
    network.depth = 3;
    auto sim = simulate(PanelId::Graph);
    EXPECT_TRUE(has_text(*sim, lookup_text(c.person_scope ? "graph.scope_person" : "graph.scope_family")));
    EXPECT_EQ(has_text(*sim, lookup_text("graph.depth") + ": 3"), c.person_scope);
    EXPECT_EQ(has_text(*sim, lookup_text("graph.highlight_mode")), !c.person_scope);
    EXPECT_EQ(has_text(*sim, lookup_text("graph.hl_hop1")), !c.person_scope);
    EXPECT_EQ(has_text(*sim, lookup_text("graph.show_marriages")), !c.family_nodes);
    // These controls depend on neither flag and must be there in every combination.
    for (const char* key : {"graph.family_nodes", "graph.show_relations", "graph.show_places", "graph.forces",
                            "graph.force_center", "graph.force_repel", "graph.force_link", "graph.force_link_dist",
                            "graph.reset_forces"})
      EXPECT_TRUE(has_text(*sim, lookup_text(key))) << key;
  }
}

// The label and the slider treat a value out of range differently: a depth of 12 reads "12" while
// the slider stands at 8, and 0 reads "0" with the slider at 1.
TEST_F(GraphTest, DepthLabelAsStoredSliderClampedToOneToEight) {
  network.person_scope = true;
  struct Case {
    std::uint32_t depth;
    float slider;
  };
  for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {5, 5}, {8, 8}, {12, 8}}) {
    SCOPED_TRACE(c.depth);
    network.depth = c.depth;
    auto sim = simulate(PanelId::Graph);
    EXPECT_TRUE(has_text(*sim, lookup_text("graph.depth") + ": " + std::to_string(c.depth)));
    // The slider pointers refer into this tree, so it has to stay alive while they are read.
    const tk::Element root = body(PanelId::Graph);
    std::vector<const tk::Slider*> sliders = widgets_of<tk::Slider>(root);
    ASSERT_EQ(sliders.size(), 5u) << "depth, then the four forces";
    EXPECT_EQ(sliders[0]->min_, 1.0f);
    EXPECT_EQ(sliders[0]->max_, 8.0f);
    EXPECT_EQ(sliders[0]->value_, c.slider);
  }
}

// Ancestors and descendants are matched by kind alone, so a depth of 7 still selects the ancestors
// choice. Hops are matched by count, and five hops leave all the radios unselected.
TEST_F(GraphTest, HighlightChoiceSelectedByModeAndForHopsByCount) {
  struct Case {
    const char* name;
    HighlightMode current;
    int selected;  // index into the six choices, -1 none
  };
  const std::vector<Case> cases = {
      {"lineage", highlight::Lineage{}, 0},
      {"ancestors, any depth", highlight::Ancestors{7}, 1},
      {"descendants", highlight::Descendants{0}, 2},
      {"one hop", highlight::Hops{1}, 3},
      {"two hops", highlight::Hops{2}, 4},
      {"three hops", highlight::Hops{3}, 5},
      {"five hops: none of the three", highlight::Hops{5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network.highlight = c.current;
    const tk::Element root = body(PanelId::Graph);
    std::vector<const tk::Radio*> radios = widgets_of<tk::Radio>(root);
    ASSERT_EQ(radios.size(), 6u);
    // Checks every radio and not just the expected one, so a second selected choice would fail.
    // The labels also tie the order of the radios to the order of the keys.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(radios[i]->label_, lookup_text(kHighlightChoiceKeys[i]));
      EXPECT_EQ(radios[i]->selected_, i == c.selected) << i;
    }
  }
}

// Toggles send the value they should change to, not the current one: places are shown, so pressing
// sends false. The highlight choices send a depth of 0 for ancestors and descendants, and lineage
// sends its message even though it is already selected.
TEST_F(GraphTest, EveryControlSendsItsMessage) {
  network.show_places = true;
  network.show_relations = false;
  network.show_marriages = true;
  auto sim = simulate(PanelId::Graph);
  struct Case {
    const char* key;
    Message sent;
  };
  const std::vector<Case> cases = {
      {"graph.family_nodes", m::GraphToggleFamilyNodes{true}},
      {"graph.show_marriages", m::GraphToggleMarriages{false}},
      {"graph.show_relations", m::GraphToggleRelations{true}},
      {"graph.show_places", m::GraphTogglePlaces{false}},
      {"graph.hl_lineage", m::GraphHighlightMode{highlight::Lineage{}}},
      {"graph.hl_ancestors", m::GraphHighlightMode{highlight::Ancestors{0}}},
      {"graph.hl_descendants", m::GraphHighlightMode{highlight::Descendants{0}}},
      {"graph.hl_hop1", m::GraphHighlightMode{highlight::Hops{1}}},
      {"graph.hl_hop2", m::GraphHighlightMode{highlight::Hops{2}}},
      {"graph.hl_hop3", m::GraphHighlightMode{highlight::Hops{3}}},
      {"graph.reset_forces", m::GraphResetForces{}},
  };
  // One simulator serves all cases, because the messages are collected and never applied to the
  // network state. No press changes what the next one finds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(press(*sim, lookup_text(c.key)), std::vector<Message>{c.sent});
  }
}

// The values come from the App's settings through the pointer that the adjust hook keeps. The
// order is centre, repel, link, link distance, so index 1 is repel and index 3 the distance. A
// distance of 5000 is drawn at the slider's upper end.
TEST_F(GraphTest, ForceSlidersShowTheSettingsForces) {
  app.graph_forces.repel = 900.0f;
  app.graph_forces.link_dist = 5000.0f;  // edited by hand, beyond the range
  const tk::Element root = body(PanelId::Graph);
  std::vector<const tk::Slider*> sliders = widgets_of<tk::Slider>(root);
  ASSERT_EQ(sliders.size(), 4u) << "family scope: no depth slider";
  EXPECT_EQ(sliders[1]->value_, 900.0f);
  EXPECT_EQ(sliders[3]->value_, sliders[3]->max_);
}

}  // namespace
}  // namespace corvane::ui

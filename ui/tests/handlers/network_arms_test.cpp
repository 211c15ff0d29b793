// The network and timeline arms end to end: a launched window on a copy of
// the example vault (or a small vault of the test's own), messages through
// App::update, the step jobs run inline, config.toml read back.
#include "gui/handlers/network_arms.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/network/graph.hpp"
#include "gui/views/network/simulation.hpp"
#include "gui/views/network/view_model.hpp"
#include "gui/views/openers.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Checks how the network layout is stepped, dragged, highlighted, parked and rebuilt, and how the
// timeline is laid out, filtered and scaled. A vault builder writes the settings and notes,
// NetworkOpened starts the driver on them, and a test then sends messages and reads the screen
// held by the workspace's main tab. A network step takes two ticks: one starts the job, whose
// answer waits on the screen, and a later one adopts it. Tokens tie a step or a layout to the
// simulation or run that asked for it, so late answers can be told apart. The last tests call the
// layout functions directly, without an app.
void network_only_vault(testing::ScratchHome& home, const fs::path& vault) {
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

// Copies the example vault into the scratch home first, so a test that saves an edit writes to the
// copy and leaves the source tree as it was.
void network_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  network_only_vault(home, vault);
}

// Persons born and dying in the given years (0: not given).
std::function<void(testing::ScratchHome&)> dated_vault(std::vector<std::pair<int, int>> lives) {
  // Captures the years by value, because the builder runs later, when the driver prepares its
  // home, and the parameter is gone by then. For {{1850, 1900}, {1950, 2000}} it writes
  // Persons/I1.md with id "@I1@", born 1850 and died 1900, then I2.md in the same way.
  return [lives](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Dated";
    for (std::size_t i = 0; i < lives.size(); ++i) {
      // The id is quoted because a plain YAML scalar may not begin with "@". File names and ids
      // both count from 1.
      std::string note = fmt::format("---\ntype: person\nid: \"@I{}@\"\nname: Person {}\n", i + 1, i + 1);
      if (lives[i].first) note += fmt::format("born: {}\n", lives[i].first);
      if (lives[i].second) note += fmt::format("died: {}\n", lives[i].second);
      spit(vault / "Persons" / fmt::format("I{}.md", i + 1), note + "---\n");
    }
    network_only_vault(home, vault);
  };
}

// Holds a started app for the fixture below and for tests that bring their own vault. It is no
// gtest fixture itself, so one test can make several in turn, one per case.
struct NetworkOpened {
  testing::Driver d;
  explicit NetworkOpened(const std::function<void(testing::ScratchHome&)>& prepare) : d(prepare) {
    d.start();
    // EXPECT rather than ASSERT: a fatal assertion returns from the function, which gtest does not
    // allow in a constructor. A test on a vault that failed to open therefore still goes on to its
    // body.
    EXPECT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Null while another kind of screen is in the main tab. Call it again after a message instead of
  // keeping the pointer, since a message may put another screen there or rebuild this one.
  GraphScreen* network() { return ws().main_tab.as<GraphScreen>(); }
  TimelineScreen* timeline() { return ws().main_tab.as<TimelineScreen>(); }
  std::string settings() { return slurp(d.home().data_folder() / "config.toml"); }
  // Ticks until the network rests; the ticks taken.
  int settle() {
    // The limit of 1000 ticks ends the loop if a layout never comes to rest; the exact counts
    // expected by callers then fail instead of the test hanging. With no network in front the
    // result is 0.
    int ticks = 0;
    while (network() && !network()->sim.at_rest() && ticks < 1000) {
      d.send(m::GraphTick{});
      ++ticks;
    }
    return ticks;
  }
};

struct NetworkExample : ::testing::Test, NetworkOpened {
  NetworkExample() : NetworkOpened(network_example_vault) {}
};

TEST_F(NetworkExample, ShowNetworkOpensTheWholeFamilyWithTheDefaults) {
  // Read before the message, since only a rise is checked: opening a network must count as a new
  // simulation, by however much the number grows.
  const auto generation = d.app().graph_sim_generation;
  d.send(m::ShowNetwork{});
  ASSERT_TRUE(network());
  EXPECT_EQ(network()->options, NetworkOptions{});
  EXPECT_FALSE(network()->focus);
  EXPECT_EQ(network()->graph.nodes.size(), ws().tree->persons.size());
  EXPECT_EQ(network()->sim.alpha, 1.0f);
  EXPECT_EQ(network()->view, fit_graph_view(network()->sim.positions));
  EXPECT_GT(d.app().graph_sim_generation, generation);
}

TEST_F(NetworkExample, TicksStepOffTheGuiThreadAndRestAfter282Steps) {
  d.send(m::ShowNetwork{});
  // A copy, not a reference, so that the comparisons below still see the positions from before the
  // first step.
  const std::vector<tk::Point> start = network()->sim.positions;
  // The first tick starts a step; its answer waits for the next tick.
  const auto handled = d.send(m::GraphTick{});
  // Two messages were handled by one send: the tick itself and the answer of the step it started,
  // which the driver ran inline.
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_TRUE(handled[1].get_if<m::GraphStepped>());
  EXPECT_EQ(network()->sim.positions, start) << "nothing adopted yet";
  EXPECT_TRUE(network()->stepped);
  d.send(m::GraphTick{});
  EXPECT_EQ(network()->sim.steps, 1u);
  EXPECT_NE(network()->sim.positions, start);
  settle();
  // Exact on purpose: a change to the cooling or to the rest limit shows up here as another number
  // of steps.
  EXPECT_EQ(network()->sim.steps, 282u);
  // A tick at rest adopts nothing and keeps the drawing.
  const std::uint64_t painted = network()->cache.repaint_count();
  d.send(m::GraphTick{});
  EXPECT_EQ(network()->cache.repaint_count(), painted);
  // A stale answer (a replaced simulation) is dropped.
  NetworkSim other = network()->sim;
  // The changed position makes the answer differ from the layout on screen, while the raised token
  // marks it as belonging to some other simulation. The token alone must be enough to refuse it.
  other.positions[0] = {12345, 0};
  d.send(m::GraphStepped{network()->sim_token + 1000, std::make_shared<const NetworkSim>(other)});
  EXPECT_FALSE(network()->stepped);
}

TEST_F(NetworkExample, DragsPinAtTheThresholdAndBadInputIsIgnored) {
  d.send(m::ShowNetwork{});
  settle();
  // As an index, n is one past the last node, the smallest value that is out of range.
  const std::size_t n = network()->graph.nodes.size();
  auto generation = d.app().graph_sim_generation;
  // Starting a drag on a node that does not exist pins nothing, yet the simulation is warmed up
  // and its generation rises by exactly one, as for a real drag.
  d.send(m::GraphDragStart{n});
  EXPECT_EQ(std::count(network()->sim.pinned.begin(), network()->sim.pinned.end(), 1), 0);
  EXPECT_EQ(network()->sim.alpha, kNetworkReheatAlpha) << "still reheats";
  EXPECT_EQ(d.app().graph_sim_generation, generation + 1);
  d.send(m::GraphDragStart{0});
  EXPECT_EQ(network()->sim.pinned[0], 1);
  // The coordinates are the node's new place in the layout, not a distance to move it by: the
  // position becomes exactly (40, 50).
  d.send(m::GraphDragMove{0, 40, 50});
  EXPECT_EQ(network()->sim.positions[0], (tk::Point{40, 50}));
  // A NaN coordinate must be refused before it is stored. NaN equals nothing, itself included, so
  // had it been taken the comparison below would fail.
  d.send(m::GraphDragMove{0, std::numeric_limits<float>::quiet_NaN(), 1});
  d.send(m::GraphDragMove{n + 5, 1, 1});
  EXPECT_EQ(network()->sim.positions[0], (tk::Point{40, 50}));
  // Read again, because the messages since the first reading may have raised the number; the check
  // is about the end of the drag alone.
  generation = d.app().graph_sim_generation;
  d.send(m::GraphDragEnd{});
  EXPECT_EQ(d.app().graph_sim_generation, generation + 1);
  // Ending the drag warmed the layout up, so this runs real steps. The pinned node has to hold its
  // place while the forces act on the others.
  settle();
  EXPECT_EQ(network()->sim.positions[0], (tk::Point{40, 50})) << "pinned nodes stay";
}

TEST_F(NetworkExample, SwitchesAndDepthRebuildAroundTheFocus) {
  d.send(m::ShowPersonGraph{"@I1@"});
  ASSERT_TRUE(network());
  EXPECT_EQ(network()->focus, "@I1@");
  // The depth is clamped to the range 1 to 8: 0 becomes 1 here and 20 becomes 8 below. Comparing
  // the node counts at both ends shows that the graph itself is rebuilt, not just the option
  // stored.
  d.send(m::GraphDepth{0});
  EXPECT_EQ(network()->options.depth, 1u);
  const std::size_t depth1 = network()->graph.nodes.size();
  d.send(m::GraphDepth{20});
  EXPECT_EQ(network()->options.depth, 8u);
  EXPECT_GT(network()->graph.nodes.size(), depth1);
  d.send(m::GraphToggleFamilyNodes{true});
  EXPECT_TRUE(network()->options.family_nodes);
  EXPECT_TRUE(std::any_of(network()->graph.nodes.begin(), network()->graph.nodes.end(),
                          [](const NetworkNode& n) { return n.kind == NetworkNodeKind::Family; }));
  EXPECT_EQ(network()->sim.alpha, 1.0f) << "a new simulation";
  // Opening the whole network keeps the switches of the one in front.
  d.send(m::ShowNetwork{});
  EXPECT_TRUE(network()->options.family_nodes);
  EXPECT_EQ(network()->options.depth, 8u);
}

TEST_F(NetworkExample, HighlightAndEscape) {
  d.send(m::ShowNetwork{});
  d.send(m::GraphHighlight{"@I1@"});
  ASSERT_TRUE(network()->highlight);
  // The highlight root is an index into the graph's nodes, not a person's id, so it is looked up
  // in the graph now on screen.
  const std::uint32_t root = *find_network_node(network()->graph, "@I1@");
  EXPECT_EQ(network()->highlight_root, root);
  // No mode has been chosen yet, so this also fixes Lineage as the default. Changing the mode
  // below computes the set again around the same root.
  EXPECT_EQ(*network()->highlight, network_highlight_set(network()->graph, root, highlight::Lineage{}));
  d.send(m::GraphHighlightMode{highlight::Hops{1}});
  EXPECT_EQ(*network()->highlight, network_highlight_set(network()->graph, root, highlight::Hops{1}));
  // An id that is not in the graph leaves the current highlight alone instead of clearing it.
  d.send(m::GraphHighlight{"@nobody@"});
  EXPECT_EQ(network()->highlight_root, root);
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(network()->highlight);
}

TEST_F(NetworkExample, ForcesAreSavedAndMoveASettledLayout) {
  // Without a network the forces are only saved.
  const fs::path file = d.home().data_folder() / "config.toml";
  d.send(m::GraphForce{GraphForceKind::Repel, 500.0f});
  EXPECT_NE(settings().find("repel = 500"), std::string::npos) << settings();
  EXPECT_EQ(load_app_config_from(file).graph_forces->repel, 500.0f);
  d.send(m::GraphResetForces{});
  // The defaults read back to the bit (the nearest floats to 0.02 and 0.06).
  ASSERT_TRUE(load_app_config_from(file).graph_forces);
  EXPECT_EQ(*load_app_config_from(file).graph_forces, GraphForcesConfig{});
  EXPECT_EQ(d.app().graph_forces, GraphForcesConfig{});

  d.send(m::ShowNetwork{});
  settle();
  const std::vector<tk::Point> rested = network()->sim.positions;
  d.send(m::GraphForce{GraphForceKind::Link, 0.3f});
  EXPECT_EQ(network()->sim.forces.link, 0.3f);
  EXPECT_EQ(network()->sim.alpha, kNetworkReheatAlpha);
  // Ticks run one ahead of steps: tick 1 starts step 1, tick 2 adopts it and starts step 2, and so
  // on until tick 231 adopts step 230. It takes fewer steps than a new layout, which starts at
  // alpha 1 rather than at the reheat value.
  EXPECT_EQ(settle(), 231);  // 230 steps and the tick that adopts the last
  EXPECT_NE(network()->sim.positions, rested);
}

TEST_F(NetworkExample, BackAndForwardBetweenTheNetworkAndThePersonGraph) {
  d.send(m::ShowNetwork{});
  d.send(m::ShowPersonGraph{"@I1@"});
  EXPECT_EQ(network()->focus, "@I1@");
  d.send(m::NavBack{});
  ASSERT_TRUE(network());
  EXPECT_FALSE(network()->focus);
  d.send(m::NavForward{});
  EXPECT_EQ(network()->focus, "@I1@");
}

TEST_F(NetworkExample, AParkedNetworkNeitherTicksNorRebuildsUntilShown) {
  d.send(m::ShowNetwork{});
  d.send(m::ShowStats{});
  ASSERT_FALSE(network());
  // Searches the tabs anew at each call, so the checks after the refresh look at the tab as it is
  // then. Null if no network is parked.
  auto parked = [&]() -> GraphScreen* {
    for (ViewTab& t : ws().extra_tabs)
      if (GraphScreen* g = t.as<GraphScreen>()) return g;
    return nullptr;
  };
  ASSERT_TRUE(parked());
  // A tick reaches the app although no network is in front. It must not start a step for the
  // parked one, so both its step count and its in-flight flag stay untouched.
  d.send(m::GraphTick{});
  EXPECT_EQ(parked()->sim.steps, 0u);
  EXPECT_FALSE(parked()->step_in_flight);
  // A change of the vault marks it; it is built again once shown.
  d.app().refresh_open_tabs();
  EXPECT_TRUE(parked()->model_stale);
  d.send(m::SelectView{view::Graph{}});
  ASSERT_TRUE(network());
  EXPECT_FALSE(network()->model_stale);
  EXPECT_EQ(network()->sim.alpha, 1.0f);
}

TEST_F(NetworkExample, AStepThatThrowsStopsTheSimulationAndKeepsTheLayout) {
  d.send(m::ShowNetwork{});
  d.send(m::GraphTick{});
  d.send(m::GraphTick{});
  const std::vector<tk::Point> kept = network()->sim.positions;
  // Two ticks leave one step adopted and a second answer waiting. Dropping that answer and setting
  // the flag by hand puts the screen in the state of a step still running, so the failure below is
  // taken as its answer.
  network()->stepped.reset();
  network()->step_in_flight = true;
  // A null simulation is how a failed step reports itself. The token has to be the current one, or
  // the message would be dropped as stale and the simulation would not stop.
  d.send(m::GraphStepped{network()->sim_token, nullptr});
  EXPECT_TRUE(network()->sim.at_rest());
  EXPECT_EQ(network()->sim.positions, kept);
  EXPECT_FALSE(network()->step_in_flight);
}

TEST_F(NetworkExample, EscapeClosesTheQuickFindBeforeTheHighlight) {
  d.send(m::ShowNetwork{});
  d.send(m::GraphHighlight{"@I1@"});
  // With both the quick find and a highlight present, one message closes just one of them: the
  // first takes the query, the second the highlight.
  d.app().quick_find_query = std::string("Wr");
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(d.app().quick_find_query);
  EXPECT_TRUE(network()->highlight);
  d.send(m::GraphClearHighlight{});
  EXPECT_FALSE(network()->highlight);
}

TEST_F(NetworkExample, TimelineOpensLaidOutAndTogglesAGroupAtOnce) {
  d.send(m::ShowTimeline{});
  ASSERT_TRUE(timeline());
  ASSERT_TRUE(timeline()->job.result);
  const std::size_t lanes = timeline()->job.result->lanes.size();
  EXPECT_GT(lanes, 0u);
  // Counted before the group is hidden, as the check that no birth is left would prove nothing on
  // a vault without births.
  std::size_t births = 0;
  for (const Lane& l : timeline()->job.result->lanes)
    for (const EventMarker& m : l.events) births += m.kind == EventKind::Birth;
  EXPECT_GT(births, 0u);
  d.send(m::TimelineToggleBucket{EventBucket::Birth});
  EXPECT_TRUE(timeline()->hidden.contains(EventBucket::Birth));
  for (const Lane& l : timeline()->job.result->lanes)
    for (const EventMarker& m : l.events) EXPECT_NE(m.kind, EventKind::Birth);
  d.send(m::TimelineToggleBands{true});
  EXPECT_TRUE(timeline()->bands);
  // A person's timeline keeps the hidden groups of the one in front.
  d.send(m::GoToTimeline{"@I1@"});
  EXPECT_TRUE(timeline()->hidden.contains(EventBucket::Birth));
  EXPECT_TRUE(timeline()->job.result->focus_name);
  // Zoom steps: ×1.25 and back, the pan's x by the same ratio.
  const float scale = timeline()->scale;
  d.send(m::CanvasPan{tk::Vector{100, 20}});
  d.send(m::ZoomStep{true});
  EXPECT_FLOAT_EQ(timeline()->scale, scale * 1.25f);
  EXPECT_FLOAT_EQ(timeline()->pan.x, 125);
  EXPECT_FLOAT_EQ(timeline()->pan.y, 20);
}

// A run on its way when the groups change is turned away: its layout, which
// still shows the hidden group, never replaces the one laid out at once, and
// the slot may run again after its answer; a stray answer changes nothing.
TEST_F(NetworkExample, ALayoutArrivingForATurnedAwayRunIsDropped) {
  d.send(m::ShowTimeline{});
  ASSERT_TRUE(timeline() && timeline()->job.result);
  const TimelineLayout before = *timeline()->job.result;
  // Takes a token without starting a job, so the run counts as on its way for as long as the test
  // likes and its answer can be sent by hand.
  const JobToken in_flight = timeline()->job.begin(ws().data_revision);
  d.send(m::TimelineToggleBucket{EventBucket::Birth});
  ASSERT_TRUE(timeline()->job.retired);
  const TimelineLayout laid_out_now = *timeline()->job.result;
  for (const Lane& l : laid_out_now.lanes)
    for (const EventMarker& e : l.events) ASSERT_NE(e.kind, EventKind::Birth);

  // Sends the layout from before the toggle, births included, under the turned-away run's own
  // token. Were it adopted, the lanes would differ from those copied above.
  d.send(m::TimelineLayoutReady{in_flight, std::make_shared<const TimelineLayout>(before)});
  EXPECT_EQ(timeline()->job.result->lanes, laid_out_now.lanes) << "the stale layout was dropped";
  EXPECT_FALSE(timeline()->job.retired) << "its answer settles the turned-away run";
  EXPECT_FALSE(timeline()->job.running);

  d.send(m::TimelineLayoutReady{in_flight, std::make_shared<const TimelineLayout>(before)});
  d.send(m::TimelineLayoutFailed{in_flight});
  EXPECT_EQ(timeline()->job.result->lanes, laid_out_now.lanes) << "a second answer is a stray one";
  EXPECT_FALSE(timeline()->job.failed);
}

// A save while the network is parked behind the timeline: the timeline in
// front is laid out again with the new name, the parked network is rebuilt
// with it when shown, and neither keeps the old one.
TEST_F(NetworkExample, ASaveWithBothScreensOpenReachesBoth) {
  d.send(m::ShowNetwork{});
  ASSERT_TRUE(network());
  settle();
  d.send(m::ShowTimeline{});
  ASSERT_TRUE(timeline() && timeline()->job.result);
  ASSERT_EQ(ws().extra_tabs.size(), 1u) << "the network is parked";
  // Reads the job's result at each call, so the same lambda sees the old layout before the save
  // and the new one after it.
  const auto lane_named = [&](std::string_view name) {
    return std::ranges::any_of(timeline()->job.result->lanes, [&](const Lane& l) { return l.name == name; });
  };
  ASSERT_TRUE(lane_named("Jan Wrona"));

  // The edit applies to the selected person, so the selection has to come before BeginEdit.
  ws().selected_person = "@I5@";
  d.send(m::BeginEdit{});
  ASSERT_EQ(ws().edited_person, "@I5@");
  d.send(m::EditGiven{"Janusz"});
  d.send(m::Save{});
  ASSERT_EQ(ws().tree->persons.at("@I5@").name.given, "Janusz");
  ASSERT_TRUE(timeline());
  ASSERT_TRUE(timeline()->job.result);
  EXPECT_TRUE(lane_named("Janusz Wrona")) << "the timeline in front";
  EXPECT_FALSE(lane_named("Jan Wrona"));

  d.send(m::ShowNetwork{});
  ASSERT_TRUE(network());
  const auto node_named = [&](std::string_view name) {
    return std::ranges::any_of(network()->graph.nodes, [&](const NetworkNode& n) { return n.label == name; });
  };
  EXPECT_TRUE(node_named("Janusz Wrona")) << "the parked network, rebuilt when shown";
  EXPECT_FALSE(node_named("Jan Wrona"));
}

TEST(NetworkTimelineScale, FitsTheYearsWithinItsBounds) {
  struct Case {
    std::vector<std::pair<int, int>> lives;
    float scale;
  };
  // The first case spans 150 years and gets a scale of about 0.964, between the bounds. Ten years
  // stop at the upper bound of 1.5, a thousand at the lower one of 0.45.
  const Case cases[] = {
      {{{1850, 1900}, {1950, 2000}}, 1012.0f / 1050.0f},
      {{{1990, 2000}}, 1.5f},
      {{{1000, 2000}}, 0.45f},
  };
  for (const Case& c : cases) {
    NetworkOpened o(dated_vault(c.lives));
    o.d.send(m::ShowTimeline{});
    ASSERT_TRUE(o.timeline());
    EXPECT_NEAR(o.timeline()->scale, c.scale, 1e-4);
  }
}

TEST(NetworkTimelineScale, FarYearsLayOut) {
  NetworkOpened o([](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Far";
    // A four-digit year next to a negative one gives a span of 10,499 years, far more than the
    // smallest scale can fit. The layout must still reach both ends, and the scale stay at its
    // lower bound.
    spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Late\nborn: 9999\n---\n");
    spit(vault / "Persons" / "I2.md", "---\ntype: person\nid: \"@I2@\"\nname: Early\nborn: \"-500\"\n---\n");
    network_only_vault(home, vault);
  });
  o.d.send(m::ShowTimeline{});
  ASSERT_TRUE(o.timeline() && o.timeline()->job.result);
  EXPECT_EQ(o.timeline()->job.result->max_year, 9999);
  EXPECT_EQ(o.timeline()->job.result->min_year, -500);
  EXPECT_EQ(o.timeline()->scale, 0.45f);
}

TEST(NetworkViewModel, AdoptionKeepsWhatTheUserDidMeanwhile) {
  GraphScreen screen = fit_network_layout(NetworkGraph{{{}, {}, {}}, {}}, {}, {});
  screen.sim.alpha = 0.1f;
  screen.step_in_flight = true;
  // The copy stands for the job's own simulation: it is stepped apart from the screen, which the
  // user keeps changing in the meantime.
  NetworkSim job_copy = screen.sim;
  network_sim_step(job_copy);
  // Meanwhile: node 1 dragged and pinned, the forces changed, a reheat.
  screen.sim.pinned[1] = 1;
  drag_network_node(screen.sim, 1, 7, 8);
  // Names the node whose place on the screen wins over the one the job computed. Node 0 is not
  // listed and takes the job's position.
  screen.moved_meanwhile.push_back(1);
  screen.sim.forces.repel = 99;
  screen.reheat();
  // Merges the two sides: node 1's place and pin, the forces and the reheated alpha stay as the
  // screen has them, while the other positions and the step count come from the job.
  adopt_network_step(screen, job_copy);
  EXPECT_EQ(screen.sim.positions[1], (tk::Point{7, 8}));
  EXPECT_EQ(screen.sim.pinned[1], 1);
  EXPECT_EQ(screen.sim.positions[0], job_copy.positions[0]);
  EXPECT_EQ(screen.sim.forces.repel, 99);
  EXPECT_EQ(screen.sim.alpha, kNetworkReheatAlpha);
  EXPECT_EQ(screen.sim.steps, 1u);
}

// A single node has no width or height to fit, so the scale has to come from a bound; the test
// fixes it at a finite 5.
TEST(NetworkViewModel, OneNodeFitsAtScaleFive) {
  const GraphScreen screen = fit_network_layout(NetworkGraph{{{}}, {}}, {}, {});
  EXPECT_EQ(screen.view.scale, 5.0f);
  EXPECT_EQ(screen.view.offset.x, -500.0f);
  EXPECT_EQ(screen.view.offset.y, 0.0f);
}

}  // namespace
}  // namespace corvane::ui

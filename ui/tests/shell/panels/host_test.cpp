// The side-panel host: which body each kind gets, the inspector's four
// faces and its actions, and the timeline filter with its colours.
#include "gui/shell/panels/host.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/style.hpp"
#include "edit/relative_edits.hpp"
#include "gui/state/derived.hpp"
#include "host_fixture.hpp"
#include "model/records.hpp"

namespace corvane::ui {
namespace {

using host_testing::HostTest;

// Only the id and the name are filled in; callers file the person in the tree under the same id,
// so the map key and the record agree.
Person person(std::string id, std::string given) {
  Person p;
  p.id = std::move(id);
  p.name.given = std::move(given);
  p.name.surname = "Nowak";
  return p;
}

// One row of the table below: what the workspace and the graph hold before the face is chosen, and
// the face that must come out.
struct InspectorCase {
  const char* name;
  // Ids put into the tree as persons; an id used by another field but left out here stands for a
  // person the graph does not hold.
  std::vector<std::string> in_graph;
  std::optional<std::string> selected;
  std::optional<std::string> edited;
  // Ids that get a default EditState, set apart from the edited id so that either can be present
  // without the other.
  std::vector<std::string> edit_states;
  InspectorBody expected;
};

// The edit form needs three things at once: a selection, the same id as the edited person, and an
// edit state under it. With @I2@ selected and @I1@ edited the details of @I2@ show, although @I1@
// has a state. The form does not need the person in the graph: @I9@ gets it with an empty tree,
// while @I7@, with no edit, is reported as not found.
TEST_F(HostTest, InspectorChoosesItsFaceFromSelectionEditAndGraph) {
  const std::vector<InspectorCase> cases = {
      {"nothing selected", {"@I1@"}, std::nullopt, std::nullopt, {}, InspectorBody::NoSelection},
      {"selected and in the graph", {"@I1@"}, "@I1@", std::nullopt, {}, InspectorBody::Details},
      {"edited and selected with a state", {"@I1@"}, "@I1@", "@I1@", {"@I1@"}, InspectorBody::EditForm},
      {"new person being created, not in the graph yet", {}, "@I9@", "@I9@", {"@I9@"}, InspectorBody::EditForm},
      {"A edited while B is selected", {"@I1@", "@I2@"}, "@I2@", "@I1@", {"@I1@"}, InspectorBody::Details},
      {"edited equals selected without a state", {"@I1@"}, "@I1@", "@I1@", {}, InspectorBody::Details},
      {"state for the selection but another edited", {"@I1@", "@I2@"}, "@I1@", "@I2@", {"@I1@", "@I2@"},
       InspectorBody::Details},
      {"selection deleted from disk", {"@I1@"}, "@I7@", std::nullopt, {}, InspectorBody::NotFound},
      {"empty graph", {}, "@I1@", std::nullopt, {}, InspectorBody::NotFound},
      {"ids differ only in case", {"@I1@"}, "@I1@", "@i1@", {"@i1@"}, InspectorBody::Details},
  };
  for (const InspectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so the tree and the edit states are emptied each
    // time. Otherwise "empty graph" would still find @I1@ from the case before it.
    app.tree_mut() = FamilyTree{};
    for (const std::string& id : c.in_graph) app.tree_mut().persons.emplace(id, person(id, "Anna"));
    ws().selected_person = c.selected;
    ws().edited_person = c.edited;
    ws().edit_states.clear();
    for (const std::string& id : c.edit_states) ws().edit_states.emplace(id, EditState{});
    // The choice is checked on its own first, then through the drawn panel, so a failure tells
    // whether the rule or the drawing is off.
    EXPECT_EQ(inspector_body_of(context()), c.expected);

    auto sim = simulate(PanelId::Inspector);
    // Each of these texts marks one face. For EditForm all three comparisons expect false, so the
    // form is recognised by the absence of the other faces.
    EXPECT_EQ(has_text(*sim, lookup_text("shell.no_selection")), c.expected == InspectorBody::NoSelection);
    EXPECT_EQ(has_text(*sim, lookup_text("action.edit")), c.expected == InspectorBody::Details);
    EXPECT_EQ(has_text(*sim, lookup_text("msg.person_not_found")), c.expected == InspectorBody::NotFound);
  }
}

TEST_F(HostTest, InspectorDetailsSendEachActionWithThePersonId) {
  app.tree_mut().persons.emplace("@I3@", person("@I3@", "Ewa"));
  ws().selected_person = "@I3@";
  // One simulator serves every press: the messages are only collected and do not reach
  // App::update, so Back does not clear the selection the later rows need.
  auto sim = simulate(PanelId::Inspector);
  struct Case {
    const char* key;
    Message sent;
  };
  // Back and edit carry no id; the other messages must carry the id of the selected person.
  const std::vector<Case> cases = {
      {"action.back", m::InspectorBack{}},
      {"action.edit", m::BeginEdit{}},
      {"ctx.add_parent", m::AddRelativeTo{"@I3@", RelativeKind::Parent}},
      {"ctx.add_child", m::AddRelativeTo{"@I3@", RelativeKind::Child}},
      {"ctx.add_spouse", m::AddRelativeTo{"@I3@", RelativeKind::Spouse}},
      {"action.tree", m::ShowTree{"@I3@"}},
      {"action.graph", m::ShowPersonGraph{"@I3@"}},
      {"action.person_map", m::ShowPersonMap{"@I3@"}},
      {"action.life_story", m::ShowLifeStory{"@I3@"}},
      {"action.timeline", m::GoToTimeline{"@I3@"}},
      {"action.print_reports", m::OpenReports{"@I3@"}},
      {"action.compare_with", m::CompareWith{"@I3@"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // press drops whatever was sent before the click, so equality with a one-element vector also
    // proves that the button sends nothing more.
    EXPECT_EQ(press(*sim, lookup_text(c.key)), std::vector<Message>{c.sent});
  }
}

TEST_F(HostTest, FiltersSlotIsTheTimelineFilterOnlyOnTheTimelineScreen) {
  show(std::optional<ViewKind>(view::Timeline{}));
  {
    auto sim = simulate(PanelId::Filters);
    // The comparison is with the whole list of texts, so no part of the filter may be drawn yet.
    EXPECT_EQ(texts(*sim), std::vector<std::string>{lookup_text("filters.no_map")}) << "before the first layout";
  }
  // The flag is set on the context because no timeline is drawn here that could set it.
  adjust = [](ShellViewContext& c) { c.timeline.laid_out = true; };
  {
    auto sim = simulate(PanelId::Filters);
    EXPECT_TRUE(has_text(*sim, lookup_text("timeline.filter")));
    EXPECT_FALSE(has_text(*sim, lookup_text("filters.no_map")));
  }
  // Any other screen: the map panel on a map, else the line asking for one.
  for (const std::optional<ViewKind>& other :
       {std::optional<ViewKind>(), std::optional<ViewKind>(view::Map{}), std::optional<ViewKind>(view::Tree{})}) {
    // adjust is still in place and reports a laid out timeline, so the filter is missing here
    // because of the screen and not for want of a layout.
    show(other);
    auto sim = simulate(PanelId::Filters);
    const bool map = other && std::holds_alternative<view::Map>(*other);
    EXPECT_FALSE(has_text(*sim, lookup_text("timeline.filter")));
    EXPECT_EQ(has_text(*sim, lookup_text("filters.no_map")), !map);
    EXPECT_EQ(has_text(*sim, lookup_text("filters.tab_layers")), map);
  }
}

TEST_F(HostTest, TimelineGroupsSendTheirNumbersShownOrHidden) {
  show(std::optional<ViewKind>(view::Timeline{}));
  // The order matters: a label's index is the bucket number its row must send, so "style.marriage"
  // at index 2 goes with bucket 2.
  const char* labels[] = {"style.birth", "style.death", "style.marriage", "style.migration", "style.other"};
  for (bool all_hidden : {false, true}) {
    SCOPED_TRACE(all_hidden ? "all hidden" : "all shown");
    adjust = [all_hidden](ShellViewContext& c) {
      c.timeline.laid_out = true;
      c.timeline.hidden.fill(all_hidden);
    };
    auto sim = simulate(PanelId::Filters);
    std::vector<std::string> expected = {lookup_text("timeline.filter")};
    for (const char* key : labels) expected.push_back(lookup_text(key));
    expected.push_back(lookup_text("timeline.bands"));
    EXPECT_EQ(texts(*sim), expected) << "five rows in group order, then the bands box";
    // A row sends the same toggle in both rounds: the message names the group and not the new
    // state.
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(press(*sim, lookup_text(labels[i])),
                std::vector<Message>{m::TimelineToggleBucket{static_cast<EventBucket>(i)}});
  }
  // Unlike the groups, the bands box sends the value it wants: with the bands shown it sends
  // false, with them hidden true.
  for (bool bands : {false, true}) {
    adjust = [bands](ShellViewContext& c) {
      c.timeline.laid_out = true;
      c.timeline.show_bands = bands;
    };
    auto sim = simulate(PanelId::Filters);
    EXPECT_EQ(press(*sim, lookup_text("timeline.bands")), std::vector<Message>{m::TimelineToggleBands{!bands}});
  }
}

// The swatch left of a group's label, sampled from the rendered panel.
tk::Color swatch_colour(tk::testing::Simulator& sim, const std::string& label) {
  // The sampled point lies 8 pixels left of the label and halfway down it: a label at x 40, y 100
  // and 20 high is sampled at (32, 110). A change to the swatch's size or gap must be followed
  // here.
  auto found = sim.find_text(label);
  EXPECT_TRUE(found);
  // EXPECT_TRUE records the failure but does not leave the function, so this return keeps the
  // empty optional from being read.
  if (!found) return {};
  const tk::Point centre{found->bounds.x - 4 - 4, found->bounds.y + found->bounds.height / 2};
  return sim.snapshot().at(centre);
}

TEST_F(HostTest, TimelineSwatchesTakeTheEventColourTableAndFadeWhenHidden) {
  show(std::optional<ViewKind>(view::Timeline{}));
  const corvane::Rgba red{1, 0, 0, 1};
  set_event_color_slot(EventColorGroup::Marriage, red);
  // The colour slot is set outside the App and would outlast this test; the destructor clears it
  // on every way out, so later tests see the built-in marriage colour.
  struct Restore {
    ~Restore() { set_event_color_slot(EventColorGroup::Marriage, std::nullopt); }
  } restore;

  adjust = [](ShellViewContext& c) { c.timeline.laid_out = true; };
  auto sim = simulate(PanelId::Filters, {360, 600});
  const tk::Color marriage = swatch_colour(*sim, lookup_text("style.marriage"));
  EXPECT_GT(marriage.r, 0.95f);
  EXPECT_LT(marriage.g, 0.05f);
  EXPECT_LT(marriage.b, 0.05f);
  // Death keeps its built-in dark grey.
  const tk::Color death = swatch_colour(*sim, lookup_text("style.death"));
  EXPECT_NEAR(death.r, 0.25f, 0.02f);
  EXPECT_NEAR(death.b, 0.28f, 0.02f);

  adjust = [](ShellViewContext& c) {
    c.timeline.laid_out = true;
    // Index 2 is marriage, the same number its row sends when toggled.
    c.timeline.hidden[2] = true;
  };
  sim = simulate(PanelId::Filters, {360, 600});
  const tk::Color faded = swatch_colour(*sim, lookup_text("style.marriage"));
  // Over a pure white card, a quarter of red gives red 0.25 + 0.75 = 1 and green 0.75. The bounds
  // leave room for a card that is slightly darker, yet exclude both the full red and a swatch that
  // is not drawn.
  EXPECT_GT(faded.r, 0.9f) << "red at a quarter over a light card";
  EXPECT_GT(faded.g, 0.6f);
  EXPECT_LT(faded.g, 0.9f);
}

TEST_F(HostTest, EveryKindHasABodyAndUnbuiltBodiesAreEmpty) {
  app.tree_mut().persons.emplace("@I1@", person("@I1@", "Anna"));
  // The row is made from the person just inserted, so the people list and the graph speak of the
  // same id.
  ws().people_rows.push_back(person_list_row(ws().tree->persons.at("@I1@")));
  for (std::uint8_t k = 0; k < 12; ++k) {
    const auto kind = static_cast<PanelId>(k);
    SCOPED_TRACE(enum_name(kind));
    auto sim = simulate(kind);
    const bool drawn_here = kind == PanelId::People || kind == PanelId::Inspector || kind == PanelId::Graph ||
                            kind == PanelId::Tree || kind == PanelId::Health || kind == PanelId::Places ||
                            kind == PanelId::Sources || kind == PanelId::ResearchLog || kind == PanelId::Anniversaries ||
                            kind == PanelId::MapEditor || kind == PanelId::MapPacks ||
                            kind == PanelId::Filters;
    // One text is enough to count as drawn; what each body says is not checked here.
    EXPECT_EQ(!texts(*sim).empty(), drawn_here);
  }
}

}  // namespace
}  // namespace corvane::ui

// The panel kit through the headless simulator: what each control sends,
// the people-list order, the force slider's range and steps, and the
// person label with the birth year.
#include "gui/kit/panel.hpp"
#include "gui/kit/panel_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include "config/app_config.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/state/derived.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "tk/slider.hpp"
#include "tk/text.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"
#include "support/simulated_messages.hpp"

namespace corvane::ui {
namespace {

using testing::app_messages;

// Checks the panel kit in three ways: helpers that turn values into labels, orders or messages are
// called directly; built controls are clicked, typed into and scrolled in the simulator; sizes and
// paddings are read from layouts. Small builders here make the rows and persons, so a test fills
// in just the fields it depends on. Expected labels are in English, so tests that read translated
// text set the locale first, and a test that changes it sets it back.
PersonListRow row(std::string id, std::string name, std::string sort) {
  PersonListRow r;
  r.id = std::move(id);
  r.display_name = std::move(name);
  r.sort_name = std::move(sort);
  return r;
}

// Without a date the person gets no birth event, while an empty date gives a birth event with an
// empty text; the label has to cope with both. The surname is fixed so that a test can look for it
// in the label.
Person person_born(std::string id, std::string given, std::optional<std::string> birth_date) {
  Person p;
  p.id = std::move(id);
  p.name.given = std::move(given);
  p.name.surname = "Nowak";
  if (birth_date) {
    Event birth;
    birth.date = std::move(birth_date);
    p.birth = std::move(birth);
  }
  return p;
}

// A page title long enough to wrap leaves the part beside it (a question's
// status) its whole width: "open", not "oper".
TEST(PanelTitleHeading, ALongTitleWrapsBesideItsTrailingPart) {
  const std::string title = "Where and when were the parents of Zofia Baran (born Nowicka) baptised and married?";
  for (const float width : {280.0f, 360.0f, 900.0f}) {
    SCOPED_TRACE(width);
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(panel_title_heading(title, tk::element(tk::text("open").size(12)))).width(tk::fixed(width))); },
        {1024, 768});
    const auto status = sim.find_text("open");
    const auto heading = sim.find_text(title);
    ASSERT_TRUE(status && heading);
    // Compares with the width of the same text measured on one line at the same size, so a status
    // squeezed by the long title fails. The 0.5 allows for rounding in the layout.
    EXPECT_GE(status->bounds.width + 0.5f, tk::measure_line("open", {}, 12).width);
    EXPECT_LE(status->bounds.right(), width + 0.5f);
    // The title must end before the status begins: it wraps in the room that is left and never
    // runs beneath it.
    EXPECT_LE(heading->bounds.right(), status->bounds.x);
  }
}

TEST(PersonLabelWithBirth, YearWhenTheBirthDateGivesOne) {
  set_locale("en");
  FamilyTree tree;
  // One person for each form of date: a full date, a year below zero, words without a year, an
  // empty text, and no birth at all. The first two give a year; the others leave the name alone.
  for (Person p : {person_born("@I1@", "Anna", "1901-03-04"), person_born("@I2@", "Jan", "-500"),
                   person_born("@I3@", "Ewa", "somewhere in spring"), person_born("@I4@", "Piotr", ""),
                   person_born("@I5@", "Olga", std::nullopt)}) {
    tree.persons.emplace(p.id, p);
  }
  struct Case {
    const char* id;
    std::string suffix;  // after the name; the name is person_label_or_id's
  };
  const std::vector<Case> cases = {
      {"@I1@", " (b. 1901)"}, {"@I2@", " (b. -500)"}, {"@I3@", ""}, {"@I4@", ""}, {"@I5@", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Takes the name from person_label_or_id instead of spelling it out, so this test checks the
    // suffix and not how names are put together.
    const std::string name = person_label_or_id(tree, c.id);
    // Makes sure the label really is a name; otherwise a fallback to the id on both sides would
    // pass the comparison below.
    EXPECT_NE(name.find("Nowak"), std::string::npos);
    EXPECT_EQ(person_label_with_birth(tree, c.id), name + c.suffix);
  }
  EXPECT_EQ(person_label_with_birth(tree, "@I99@"), "I99") << "unknown id without its at-signs";
  // The expected text is built from the catalogue entry with the year filled in, so the check
  // follows the Polish wording and shows that the suffix is translated, not fixed English.
  set_locale("pl");
  EXPECT_EQ(person_label_with_birth(tree, "@I1@"), person_label_or_id(tree, "@I1@") + " (" +
                                                       lookup_text_with_args("life.born", {{"y", "1901"}}) + ")");
  // The locale outlives this test, so English is put back for the ones that follow.
  set_locale("en");
}

TEST(PeopleRecencyOrder, NewestNotesFirstThenSortText) {
  using namespace std::chrono_literals;
  // The cases differ from this one moment by whole seconds, so just the order of the times
  // matters, not when the test runs.
  const FileTime base = FileTime::clock::now();
  struct Case {
    const char* name;
    std::map<std::string, FileTime> times;
    std::vector<std::string> expected;  // ids in order
  };
  // Sort texts: a "Adam", b "Adamczyk", c "Zofia", d "Bartek".
  const std::vector<Case> cases = {
      {"no times: sort text, a prefix first", {}, {"a", "b", "d", "c"}},
      {"newer first", {{"a", base}, {"b", base + 1s}, {"c", base + 2s}, {"d", base + 3s}}, {"d", "c", "b", "a"}},
      {"equal times by sort text", {{"c", base}, {"a", base}, {"d", base}, {"b", base}}, {"a", "b", "d", "c"}},
      {"a time before none", {{"c", base}}, {"c", "a", "b", "d"}},
      {"times of others only", {{"x", base}}, {"a", "b", "d", "c"}},
      {"two equal, one older", {{"c", base + 5s}, {"d", base + 5s}, {"a", base}}, {"d", "c", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FamilyTree tree;
    // The tree holds times but no persons: the order must come from these times and the rows' sort
    // texts alone. An entry for an id that is not in the list has no effect.
    for (const auto& [id, t] : c.times) tree.person_mtimes[id] = t;
    // The starting order c, b, d, a matches none of the expected ones, so a comparison that calls
    // everything equal fails under the stable sort.
    std::vector<PersonListRow> rows = {row("c", "Zofia", "Zofia"), row("b", "Adamczyk", "Adamczyk"),
                                       row("d", "Bartek", "Bartek"), row("a", "Adam", "Adam")};
    // A result below zero puts x first. In the last case c and d tie at 5 s and fall back to the
    // sort text, which gives d then c; a is older, and b has no time and comes last.
    std::stable_sort(rows.begin(), rows.end(), [&](const PersonListRow& x, const PersonListRow& y) {
      return people_recency_order(tree, x, y) < 0;
    });
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    EXPECT_EQ(ids, c.expected);
  }
}

// Reaches into the control: a column with the slider as its second child. The casts throw when
// that structure changes. The result refers into the element, so the element must outlive it, and
// a caller has to keep it in a variable.
tk::Slider& slider_of(const tk::Element& force) {
  auto& column = dynamic_cast<tk::Column&>(force.widget());
  return dynamic_cast<tk::Slider&>(column.children_.at(1).widget());
}

TEST(GraphForceSlider, RangeStepAndClampedValue) {
  struct Case {
    GraphForceKind kind;
    float stored;
    float min, max, shown;
  };
  // A stored value outside the range is shown at the nearest end: 2000 becomes 1200 and 10 becomes
  // 40. Values inside it, such as 60 in 20 to 200, stay as they are.
  const std::vector<Case> cases = {
      {GraphForceKind::Repel, 2000, 40, 1200, 1200},
      {GraphForceKind::Repel, 10, 40, 1200, 40},
      {GraphForceKind::Center, 0.05f, 0, 0.1f, 0.05f},
      {GraphForceKind::Link, 0.06f, 0, 0.3f, 0.06f},
      {GraphForceKind::LinkDist, 60, 20, 200, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    GraphForcesConfig forces;
    // Sets just the field that belongs to the kind and leaves the others at their defaults, so a
    // slider reading the wrong field shows a wrong value.
    switch (c.kind) {
      case GraphForceKind::Center: forces.center = c.stored; break;
      case GraphForceKind::Repel: forces.repel = c.stored; break;
      case GraphForceKind::Link: forces.link = c.stored; break;
      case GraphForceKind::LinkDist: forces.link_dist = c.stored; break;
    }
    tk::Element element = graph_force_slider("Force", c.kind, forces);
    const tk::Slider& slider = slider_of(element);
    EXPECT_FLOAT_EQ(slider.min_, c.min);
    EXPECT_FLOAT_EQ(slider.max_, c.max);
    EXPECT_FLOAT_EQ(slider.value_, c.shown);
    // The step is a hundredth of the range: for Repel (1200 - 40) / 100 = 11.6, for Center 0.001.
    EXPECT_NEAR(slider.step_, (c.max - c.min) / 100, 1e-6);
    EXPECT_FLOAT_EQ(slider.height_px_, 16);
  }
}

TEST(GraphForceSlider, MovingItSendsRepelValuesOnSteps) {
  GraphForcesConfig forces;
  forces.repel = 2000;
  tk::testing::Simulator sim([&] { return graph_force_slider("Repel", GraphForceKind::Repel, forces); }, {500, 100});
  const auto label = sim.find_text("Repel");
  ASSERT_TRUE(label);
  // The middle of the slider: 2 below the label, then half of its height of 16.
  const float y = label->bounds.y + label->bounds.height + 2 + 8;
  std::vector<float> values;
  // Starts at the left edge for the minimum; 250 and 251 are neighbours, so nearly equal places
  // must also land on steps.
  for (float x : {0.f, 3.f, 77.f, 250.f, 251.f, 412.f, 480.f}) {
    sim.click_at({x, y});
    for (const Message& sent : app_messages(sim)) {
      const auto* force = sent.get_if<m::GraphForce>();
      ASSERT_TRUE(force) << debug_text(sent);
      EXPECT_EQ(force->v0, GraphForceKind::Repel);
      values.push_back(force->v1);
    }
  }
  ASSERT_FALSE(values.empty());
  for (float v : values) {
    SCOPED_TRACE(v);
    EXPECT_GE(v, 40);
    EXPECT_LE(v, 1200);
    // Steps count from the minimum, not from 0: 620 is valid because (620 - 40) / 11.6 = 50,
    // although 620 is no multiple of 11.6.
    const float steps = (v - 40) / 11.6f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << "on a step of 11.6";
  }
  EXPECT_FLOAT_EQ(*std::min_element(values.begin(), values.end()), 40);

  // The first part starts above the range and so is shown at 1200. From 320 a click near the right
  // end is a real move up to the maximum. The view reads forces by reference, and the rebuild
  // makes the simulator take the new value.
  forces.repel = 320;
  sim.rebuild();
  sim.click_at({499, y});
  std::vector<Message> sent = app_messages(sim);
  ASSERT_FALSE(sent.empty());
  for (const Message& each : sent) {
    const auto* top = each.get_if<m::GraphForce>();
    ASSERT_TRUE(top);
    // The top is reached by adding up steps in float, so it may miss 1200 by a hair.
    EXPECT_NEAR(top->v1, 1200, 1e-3);
  }
}

TEST(PanelKitControls, EachSendsItsMessage) {
  set_locale("en");
  std::map<std::string, EditState> editing;
  // Only this id has an entry in the edit states; the other row has none. The entry itself is left
  // at its defaults.
  editing.emplace("@I2@", EditState{});
  struct Case {
    const char* name;
    tk::Element view;
    std::string press;
    Message expected;
  };
  std::vector<Case> cases;
  cases.push_back({"chip", tk::element(chip_button("Recent", 1, m::PeopleScope{ListScope::Recent})), "Recent", m::PeopleScope{ListScope::Recent}});
  cases.push_back({"deep search", tk::element(deep_search_link(QueryEntityKind::People)), "Detailed search →",
                   m::ShowQuery{QueryEntityKind::People}});
  cases.push_back({"list entry", panel_list_entry("Open map", tk::text("3 places"), m::GoHome{}), "Open map",
                   m::GoHome{}});
  cases.push_back({"empty card action",
                   panel_section_card("people", "No people yet", std::pair<std::string, Message>("Add", m::NewPerson{})),
                   "Add", m::NewPerson{}});
  cases.push_back({"row without edits", tk::element(person_row_button(editing, row("@I1@", "Anna", "Anna"), false)),
                   "Anna", m::GoToDetail{"@I1@"}});
  // The pressed text includes the mark before the name, so a successful click also shows that the
  // mark is there. The message is the same as for a row without edits.
  cases.push_back({"row with unsaved edits",
                   tk::element(person_row_button(editing, row("@I2@", "Jan", "Jan"), true)), "\xE2\x9C\x8E Jan",
                   m::GoToDetail{"@I2@"}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::Element view = c.view;
    tk::testing::Simulator sim([&] { return view; }, {400, 300});
    // Stops when the text is not found, so a control with a wrong label is told apart from one
    // that sends nothing.
    ASSERT_TRUE(sim.click(c.press));
    std::vector<Message> sent = app_messages(sim);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
  }
}

TEST(PanelKitControls, MapPackFieldSendsItsKindAndText) {
  tk::testing::Simulator sim([] {
    // The field starts empty, so it gets an id to be found by instead of a text.
    return tk::element(map_pack_field_input("From", "", MapPackFieldKind::From).id("pack-from"));
  });
  // The click gives the field the focus; typed characters would otherwise have nowhere to go.
  ASSERT_TRUE(sim.click_id("pack-from"));
  sim.type("1");
  std::vector<Message> sent = app_messages(sim);
  ASSERT_FALSE(sent.empty());
  // Compares the last message, since others may come before it. It carries the field's text as
  // typed, not a parsed number.
  EXPECT_EQ(sent.back(), Message(m::MapPackField{MapPackFieldKind::From, "1"}));
}

TEST(PanelSectionCard, ActionOnlyWhenGiven) {
  tk::testing::Simulator bare([] { return panel_section_card("people", "No people yet", std::nullopt); });
  std::vector<std::string> texts;
  for (const auto& found : bare.all_texts()) texts.push_back(found.text);
  // Compares the whole list of texts, so an empty or leftover button label would fail as well.
  EXPECT_EQ(texts, std::vector<std::string>{"No people yet"});
  tk::testing::Simulator with_action([] {
    return panel_section_card("people", "No people yet", std::pair<std::string, Message>("Add", m::NewPerson{}));
  });
  const auto text = with_action.find_text("No people yet");
  const auto button = with_action.find_text("Add");
  ASSERT_TRUE(text && button);
  EXPECT_GT(button->bounds.y, text->bounds.y + text->bounds.height);
}

// The buttons and the column fill the width, so the width of the rows shows how much room the
// frame has left them.
tk::Column many_rows(int n) {
  std::vector<tk::Element> rows;
  for (int i = 0; i < n; ++i) {
    rows.push_back(tk::element(tk::button(tk::text("Row " + std::to_string(i))).width(tk::fill())));
  }
  return tk::column(std::move(rows)).width(tk::fill());
}

TEST(PanelListFrame, ScrollingFillsAndLeavesRoomForTheBar) {
  // Without scrolling the card shrinks to its three rows even though 900 is offered; with
  // scrolling it takes the full height.
  const tk::Node fixed = tk::testing::layout_of(panel_list_frame("places", "Places", many_rows(3), false), {300, 900});
  EXPECT_LT(fixed.size.height, 300) << "takes its rows' height";
  const tk::Node scrolling =
      tk::testing::layout_of(panel_list_frame("places", "Places", many_rows(60), true), {300, 900});
  EXPECT_FLOAT_EQ(scrolling.size.height, 900);

  tk::testing::Simulator sim([] { return panel_list_frame("places", "Places", many_rows(60), true); }, {300, 400});
  const auto first = sim.find_text("Row 0");
  ASSERT_TRUE(first);
  // Card padding 12, the column, then the rows end 14 before the scroll area's edge.
  tk::Node node = tk::testing::layout_of(panel_list_frame("places", "Places", many_rows(60), true), {300, 400});
  // The path runs from the card to its column, whose second child after the heading is the scroll
  // area, then to the padded box and the rows. These are references into node, which must stay
  // alive while they are used.
  const tk::Node& scroll = node.children.at(0).children.at(1);
  const tk::Node& padded = scroll.children.at(0);
  const tk::Node& rows = padded.children.at(0);
  EXPECT_FLOAT_EQ(padded.size.width - rows.size.width, 14);
  // A negative amount moves the content up. The first row may leave the view altogether, so not
  // finding it counts as scrolled too.
  sim.scroll_at({first->bounds.x + 5, first->bounds.y + 5}, -5);
  const auto after = sim.find_text("Row 0");
  EXPECT_TRUE(!after || after->bounds.y < first->bounds.y) << "the list scrolls inside the card";
}

TEST(PanelHeaderCard, TitleAndOptionalSubtitle) {
  for (const bool with_subtitle : {false, true}) {
    std::optional<std::string> subtitle;
    if (with_subtitle) subtitle = "12 persons";
    tk::testing::Simulator sim([&] { return panel_header_card("Places", subtitle); });
    EXPECT_TRUE(sim.find_text("Places"));
    // Checked both ways, so a card that shows a subtitle it was not given fails as well.
    EXPECT_EQ(sim.find_text("12 persons").has_value(), with_subtitle);
  }
  const tk::Node chip = tk::testing::layout_of(tk::element(chip_button("All", 0, m::GoHome{})), {300, 100});
  // The label's position inside the chip is the chip's padding: 8 across and 3 down.
  EXPECT_FLOAT_EQ(chip.children.at(0).position.x, 8);
  EXPECT_FLOAT_EQ(chip.children.at(0).position.y, 3);
}

TEST(ControlCallbacks, ValuesBecomeTheirMessages) {
  EXPECT_EQ(tree_filter_tag_input("war"), Message(m::TreeFilterTag{"war"}));
  // The slider's float is rounded, not cut off: 3.6 becomes 4, where truncation would give 3.
  EXPECT_EQ(tree_depth_change(3.6f), Message(m::TreeSetDepth{4}));
  // A depth below 0 is held at 0, so the message never carries a negative one.
  EXPECT_EQ(graph_depth_change(-2), Message(m::GraphDepth{0}));
  // A force goes through as the float it is, without the rounding used for depths.
  EXPECT_EQ(graph_force_change(GraphForceKind::Link, 0.12f), Message(m::GraphForce{GraphForceKind::Link, 0.12f}));
  EXPECT_EQ(map_pack_field_change(MapPackFieldKind::To, "1900"), Message(m::MapPackField{MapPackFieldKind::To, "1900"}));
  EXPECT_EQ(resize_move_message({3, 4}), Message(m::PanelResizeMove{tk::Point{3, 4}}));
  EXPECT_EQ(people_search_input("kow"), Message(m::SearchChanged{"kow"}));
}

}  // namespace
}  // namespace corvane::ui

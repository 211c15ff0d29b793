// tk::map: a subtree's messages reach the application in the parent's type.
#include <gtest/gtest.h>

#include "tk/canvas.hpp"
#include "tk/map.hpp"
#include "tk/testing.hpp"
#include "tk/text_editor.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using tk::testing::Simulator;

namespace {
// A toolbar owns Edit; the panel around it owns Panel; the window owns Window.
enum class Edit { Add, Remove };
// Each level wraps the one below in a type of its own, so a message's type tells which maps it has
// passed through.
struct Panel { Edit edit; };
struct Window { Panel panel; };
enum class Chrome { Refresh };

// Publishes plain Edit messages and knows nothing of Panel; the conversion is left to the map put
// around it.
Element toolbar() {
  return element(row({button(text("Add")).on_press(msg(Edit::Add)), button(text("Remove")).on_press(msg(Edit::Remove))}));
}

// One message type for a form of many controls: which control, and its value as text.
struct Field {
  std::string control;
  std::string value;
};
// Adds nothing to Field but a new type, by which a mapped message is told from a raw one.
struct Form { Field field; };

// Makes the raw message, as a control publishes it before any map.
Message field(std::string control, std::string value = {}) { return msg(Field{std::move(control), std::move(value)}); }

// Every message that reached the application came out of the map: a Form.
const Field* converted(const Message& m) {
  // A message of another type is recorded as a failure without ending the test, and null lets the
  // caller skip it. The pointer leads into the message, so it must not outlive it.
  const Form* f = as<Form>(m);
  if (!f) ADD_FAILURE() << "a message reached the application without being mapped";
  return f ? &f->field : nullptr;
}
std::vector<Field> fields(const std::vector<Message>& ms) {
  std::vector<Field> out;
  // Unmapped messages are left out, so the later counts and indices cover converted ones only.
  for (const auto& m : ms) if (const Field* f = converted(m)) out.push_back(*f);
  return out;
}
// Names alone, in order of arrival, so that a test can compare the whole sequence at once.
std::vector<std::string> controls(const std::vector<Field>& fs) {
  std::vector<std::string> out;
  for (const auto& f : fs) out.push_back(f.control);
  return out;
}

struct Presses { int count = 0; };
class PressCounter : public canvas::Program {
 public:
  // Must hold a Presses: the any_cast in update throws on another type. The count lives in this
  // state because update is const.
  std::any create_state() const override { return Presses{}; }
  std::optional<canvas::Action> update(std::any& state, const Event& e, Rect bounds, Cursor c) const override {
    // Releases and presses elsewhere give no action, so one click counts once.
    if (!std::holds_alternative<event::ButtonPressed>(e) || !c.is_over(bounds)) return std::nullopt;
    // The cast to a reference changes the stored count in place; a cast by value would count on a
    // copy.
    int n = ++std::any_cast<Presses&>(state).count;
    return canvas::Action::publish(field("canvas", std::to_string(n))).and_capture();
  }
  std::vector<Geometry> draw(const std::any&, const Theme&, Rect, Cursor) const override { return {}; }
};
}  // namespace

TEST(Map, APressInsideAMappedSubtreeReachesTheApplicationInTheParentType) {
  Simulator sim([] {
    return element(column({button(text("Refresh")).on_press(msg(Chrome::Refresh)),
                           tk::map(toolbar(), [](Edit e) { return Panel{e}; })}));
  });
  // Clicked in the opposite order to the toolbar's, so the checks below also show that messages
  // keep the order of the clicks.
  ASSERT_TRUE(sim.click("Remove"));
  ASSERT_TRUE(sim.click("Add"));
  ASSERT_TRUE(sim.click("Refresh"));  // outside the map: untouched
  auto ms = sim.take_messages();
  // Asserted, not expected, because the lines below index the vector and read through the
  // pointers.
  ASSERT_EQ(ms.size(), 3u);
  ASSERT_NE(as<Panel>(ms[0]), nullptr);
  ASSERT_NE(as<Panel>(ms[1]), nullptr);
  ASSERT_NE(as<Chrome>(ms[2]), nullptr);
  EXPECT_EQ(as<Panel>(ms[0])->edit, Edit::Remove);
  EXPECT_EQ(as<Panel>(ms[1])->edit, Edit::Add);
  EXPECT_EQ(*as<Chrome>(ms[2]), Chrome::Refresh);
}

TEST(Map, AMapOfAMapConvertsInnerFirstThenOuter) {
  Simulator sim([] {
    auto panel = tk::map(toolbar(), [](Edit e) { return Panel{e}; });
    // This function takes a Panel, so it can only work on what the inner map has already
    // converted. The container between them lets the message through.
    return tk::map(container(panel).padding(10), [](Panel p) { return Window{p}; });
  });
  ASSERT_TRUE(sim.click("Remove"));
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  ASSERT_NE(as<Window>(ms[0]), nullptr);
  EXPECT_EQ(as<Window>(ms[0])->panel.edit, Edit::Remove);
  // The function may name its type explicitly and return a Message itself.
  Simulator explicit_type([] {
    // A generic lambda has no single parameter type to deduce, hence the explicit Edit. The
    // Message it returns is delivered as it is, not wrapped again.
    return tk::map<Edit>(toolbar(), [](auto e) { return msg(Panel{e}); });
  });
  ASSERT_TRUE(explicit_type.click("Add"));
  ms = explicit_type.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  ASSERT_NE(as<Panel>(ms[0]), nullptr);
  EXPECT_EQ(as<Panel>(ms[0])->edit, Edit::Add);
}

TEST(Map, AMappedSubtreeKeepsItsStateAndIdsAndItsTextInputSendsConvertedEdits) {
  std::string name;
  bool mapped = true;
  // The view captures name and mapped by reference, so each rebuild shows their current values.
  Simulator sim([&] {
    auto input = element(text_input("Name", name)
                             .id("name")
                             .on_input([](std::string s) { return field("name", std::move(s)); })
                             .on_submit(field("submit")));
    if (!mapped) return element(column({input}));
    return element(column({tk::map(input, [](Field f) { return Form{std::move(f)}; })}));
  });
  std::vector<Field> seen;
  sim.set_update([&](const Message& m) {
    const Field* f = mapped ? converted(m) : as<Field>(m);
    // Inside a lambda the assertion leaves only this call, not the test.
    ASSERT_NE(f, nullptr);
    // The edit is written back for the next view to show, so that later letters extend it.
    if (f->control == "name") name = f->value;
    seen.push_back(*f);
  });
  ASSERT_TRUE(sim.click_id("name"));
  sim.type("Ada");
  EXPECT_EQ(name, "Ada");
  // The map adds nothing to the state tree: taking it away keeps focus and caret.
  mapped = false;
  // Changing mapped alone does nothing to the tree on screen; the view has to run again.
  sim.rebuild();
  EXPECT_TRUE(sim.ui().is_focused("name"));
  sim.type("m");
  mapped = true;
  sim.rebuild();
  EXPECT_TRUE(sim.ui().is_focused("name"));
  sim.type("s");
  sim.tap_key(NamedKey::Enter);
  // "Ada", then "m" without the map and "s" with it again: each letter landed at the caret's old
  // place at the end.
  EXPECT_EQ(name, "Adams");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().control, "submit");
}

TEST(Map, TogglesSliderAndRadioInsideAMapAreConverted) {
  Simulator sim([] {
    auto form = column({checkbox("Living", false).on_toggle([](bool b) { return field("living", b ? "yes" : "no"); }),
                        slider(0, 100, 0, [](float v) { return field("age", std::to_string(int(v))); })
                            .step(10)
                            .width(fixed(200)),
                        radio("Male", false, field("sex", "male")),
                        toggler("Public", false).on_toggle([](bool b) { return field("public", b ? "on" : "off"); })});
    return tk::map(form, [](Field f) { return Form{std::move(f)}; });
  });
  ASSERT_TRUE(sim.click("Living"));
  auto living = sim.find_text("Living");
  // 150 of the 200-wide track is about 75 of 100, which the step of 10 turns into 80.
  sim.click_at({150, living->bounds.bottom() + 11});  // 3/4 along the slider's track
  ASSERT_TRUE(sim.click("Male"));
  ASSERT_TRUE(sim.click("Public"));
  auto fs = fields(sim.take_messages());
  // At least four, as the slider may report more than once per click. The later controls are
  // therefore counted from the end.
  ASSERT_GE(fs.size(), 4u);
  EXPECT_EQ(fs.front().control, "living");
  EXPECT_EQ(fs.front().value, "yes");
  EXPECT_EQ(fs[1].control, "age");
  EXPECT_EQ(fs[1].value, "80");
  EXPECT_EQ(fs[fs.size() - 2].control, "sex");
  EXPECT_EQ(fs.back().control, "public");
  EXPECT_EQ(fs.back().value, "on");
}

TEST(Map, MenusOfPickListsAndComboBoxesInsideAMapAreConverted) {
  std::string typed;
  Simulator sim([&] {
    // The callback gets the option's index, so "Elm" arrives as "2".
    auto form = column({pick_list({"Oak", "Ash", "Elm"}, std::nullopt,
                                  [](std::size_t i) { return field("tree", std::to_string(i)); })
                            .placeholder("Choose a tree"),
                        combo_box({"London", "Lisbon", "Paris"}, "City", typed,
                                  [](std::size_t i) { return field("city", std::to_string(i)); })
                            .id("city")
                            .on_input([](std::string s) { return field("typed", std::move(s)); })});
    return tk::map(form, [](Field f) { return Form{std::move(f)}; });
  });
  sim.set_update([&](const Message& m) {
    // Only typed text is fed back into the view; the choices are just collected for the checks
    // below.
    if (const Field* f = converted(m); f && f->control == "typed") typed = f->value;
  });
  // The menu is an overlay placed at the window's root, outside the subtree.
  ASSERT_TRUE(sim.select("Choose a tree", "Elm"));
  ASSERT_TRUE(sim.click_id("city"));
  sim.type("l");
  // The typed letter must have opened the menu, or there would be no "Lisbon" to click.
  ASSERT_TRUE(sim.ui().has_overlay());
  ASSERT_TRUE(sim.click("Lisbon"));
  auto fs = fields(sim.take_messages());
  ASSERT_EQ(controls(fs), (std::vector<std::string>{"tree", "typed", "city"}));
  EXPECT_EQ(fs[0].value, "2");
  EXPECT_EQ(fs[2].value, "1");
}

TEST(Map, MouseAreaCanvasScrollAreaAndTextEditorInsideAMapAreConverted) {
  editor::Content notes("first");
  Simulator sim(
      [&] {
        std::vector<Element> rows;
        for (int i = 0; i < 20; ++i) rows.push_back(element(text("row " + std::to_string(i)).height(fixed(20))));
        // The column has no spacing, so the area spans y 0 to 50, the canvas 50 to 100 and the
        // list 100 to 200. The fixed click points below rely on these heights.
        auto form = column({mouse_area(Space(fixed(100), fixed(50)))
                                .on_press(field("area", "press"))
                                .on_release(field("area", "release")),
                            canvas::Canvas(std::make_shared<PressCounter>()).width(fixed(100)).height(fixed(50)),
                            scrollable(column(std::move(rows)).width(fill()))
                                .id("list")
                                .height(fixed(100))
                                .on_scroll([](float y) { return field("scroll", std::to_string(int(y))); }),
                            text_editor(notes).id("notes").height(fixed(60)).on_action([](editor::Action a) {
                              return field("notes", a.text);
                            })});
        return tk::map(form, [](Field f) { return Form{std::move(f)}; });
      },
      {400, 400});
  // One click is a press and a release, hence two "area" messages.
  sim.click_at({50, 25});   // mouse area
  sim.click_at({50, 75});   // canvas
  sim.scroll_at({50, 150}, -1);
  ASSERT_TRUE(sim.click_id("notes"));
  sim.type("!");
  auto fs = fields(sim.take_messages());
  auto names = controls(fs);
  // The editor may report the focusing click as well as the typing, so only the first four names
  // and the last are fixed.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"area", "area", "canvas", "scroll"}));
  EXPECT_EQ(fs[2].value, "1");
  // One step of the wheel moves the list by 60, well inside its range of 400 - 100 = 300.
  EXPECT_EQ(fs[3].value, "60");
  EXPECT_EQ(names.back(), "notes");
  EXPECT_EQ(fs.back().value, "!");
}

TEST(MapDeathTest, AControlInsideAMapPublishingAnotherTypeStopsTheProgram) {
  // The child process then runs the test program afresh up to the death check, which is sounder
  // than a bare fork once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The Remove button was left with a message of the window's type.
  Simulator sim([] {
    // This compiles because on_press takes a Message whatever it holds; the mismatch shows only
    // when the button publishes.
    auto bar = row({button(text("Add")).on_press(msg(Edit::Add)), button(text("Remove")).on_press(msg(Chrome::Refresh))});
    return tk::map(bar, [](Edit e) { return Panel{e}; });
  });
  // The wrong button does no harm until it is pressed: its neighbour still works.
  ASSERT_TRUE(sim.click("Add"));
  // The click happens in the child process. The ".*" before each name lets the pattern match with
  // or without a namespace in front.
  EXPECT_DEATH(sim.click("Remove"), "tk::map: wrong message type: expected .*Edit, got .*Chrome");
}

/*
 * Plays clicks, keys, wheel turns and clipboard use into a simulated window and checks that focus,
 * caret, selection, scroll offset and canvas state outlive the widget tree they arose in. A test
 * hands the Simulator a view function, sends input, then reads the messages taken from it, the
 * focus, or the bounds of a text or id. The view functions capture the test's own values by
 * reference, so a rebuild picks up what has changed in them. Where set_update is installed,
 * reported edits flow back into those values; elsewhere the messages alone show what was typed.
 */
#include <gtest/gtest.h>

#include "tk/canvas.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using tk::testing::Simulator;

namespace {
struct Edited { std::string text; };
struct Submitted {};

// The input reports typing as Edited and leaves value alone; value changes only when a test's
// update writes the edit back.
struct StateForm {
  std::string value;
  int rebuilds = 0;
  Element view() {
    // Counts up before fmt_count reads it, so the first tree says "rebuild 1" and each later one
    // differs.
    ++rebuilds;
    // A fresh tree each time, with a changing sibling in front to prove state follows the id.
    std::vector<Element> kids;
    kids.push_back(element(text(fmt_count())));
    kids.push_back(element(text_input("Name", value)
                               .id("name")
                               .on_input([](std::string s) { return msg(Edited{std::move(s)}); })
                               .on_submit(msg(Submitted{}))));
    return element(column(std::move(kids)).padding(10).width(fill()));
  }
  std::string fmt_count() const { return "rebuild " + std::to_string(rebuilds); }
};

// Keeps the order of arrival and skips other messages, such as Submitted. Each entry is the whole
// text after an edit, not the character typed.
std::vector<std::string> edits(const std::vector<Message>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) if (auto* e = as<Edited>(m)) out.push_back(e->text);
  return out;
}
}  // namespace

TEST(WidgetState, TextInputKeepsFocusCaretAndSelectionAcrossRebuilds) {
  StateForm f;
  f.value = "hello world";
  Simulator sim([&] { return f.view(); });
  ASSERT_TRUE(sim.click_id("name"));
  EXPECT_TRUE(sim.ui().is_focused("name"));
  sim.tap_key(NamedKey::End);
  // The caret goes from 11 back to 9 while the other end stays at 11, which selects "ld".
  sim.tap_key(NamedKey::ArrowLeft, Modifiers{Modifiers::kShift});
  sim.tap_key(NamedKey::ArrowLeft, Modifiers{Modifiers::kShift});
  for (int i = 0; i < 10; ++i) sim.rebuild();
  EXPECT_TRUE(sim.ui().is_focused("name"));
  // The selection ("ld") survived: typing replaces it.
  sim.type("X");
  // Nothing writes edits back here, so f.value is still "hello world". Had the selection been
  // lost, the X would have been added without replacing anything.
  EXPECT_EQ(edits(sim.take_messages()), std::vector<std::string>{"hello worX"});
}

TEST(WidgetState, TypingSelectionCopyPasteAndImeProduceWholeTexts) {
  StateForm f;
  Simulator sim([&] { return f.view(); });
  // Feeds each edit back into value, so a rebuilt input is given the text it has just reported.
  sim.set_update([&](const Message& m) { if (auto* e = as<Edited>(m)) f.value = e->text; });
  ASSERT_TRUE(sim.click_id("name"));
  sim.type("abc");
  EXPECT_EQ(edits(sim.take_messages()), (std::vector<std::string>{"a", "ab", "abc"}));
  sim.tap_key(NamedKey::Backspace);
  EXPECT_EQ(f.value, "ab");
  // Select all, copy, move to the end, paste twice.
  sim.tap_char("a", Modifiers{Modifiers::kControl});
  sim.tap_char("c", Modifiers{Modifiers::kControl});
  EXPECT_EQ(sim.clipboard().text, "ab");
  // End drops the selection left by Control+A; with it still in place the first paste would
  // replace "ab" instead of adding to it.
  sim.tap_key(NamedKey::End);
  sim.tap_char("v", Modifiers{Modifiers::kControl});
  EXPECT_EQ(f.value, "abab");
  sim.tap_key(NamedKey::Home);
  sim.ime_commit("日本");
  EXPECT_EQ(f.value, "日本abab");
  // The commit left the caret behind the two characters it put in, so this selects the first "a"
  // of "abab", and the cut leaves "bab" there.
  sim.tap_key(NamedKey::ArrowRight, Modifiers{Modifiers::kShift});
  sim.tap_char("x", Modifiers{Modifiers::kControl});
  EXPECT_EQ(sim.clipboard().text, "a");
  EXPECT_EQ(f.value, "日本bab");
  sim.tap_key(NamedKey::Enter);
  auto ms = sim.take_messages();
  ASSERT_FALSE(ms.empty());
  EXPECT_NE(as<Submitted>(ms.back()), nullptr);
}

TEST(WidgetState, PasteFlattensLineBreaksIntoOneLine) {
  StateForm f;
  Simulator sim([&] { return f.view(); });
  sim.set_update([&](const Message& m) { if (auto* e = as<Edited>(m)) f.value = e->text; });
  sim.click_id("name");
  sim.clipboard().text = "a\nb";
  sim.tap_char("v", Modifiers{Modifiers::kControl});
  // The line break turns into a space rather than vanishing, so the two parts stay separate words.
  EXPECT_EQ(f.value, "a b");
}

TEST(WidgetState, DisabledTextInputEmitsNothing) {
  // It has no on_input, and that is what disables it: neither the click nor the typing gives a
  // message.
  Simulator sim([] { return element(text_input("Locked", "x").id("t")); });
  sim.click_id("t");
  sim.type("abc");
  EXPECT_TRUE(sim.take_messages().empty());
}

TEST(WidgetState, ScrollableKeepsItsOffsetAcrossRebuilds) {
  int generation = 0;
  auto view = [&] {
    std::vector<Element> rows;
    for (int i = 0; i < 100; ++i) rows.push_back(element(text("row " + std::to_string(i) + " g" + std::to_string(generation)).height(fixed(20))));
    // A hundred rows of 20 px make 2000 px in a 200 px viewport, so the offset can reach 1800.
    return element(scrollable(column(std::move(rows)).width(fill())).id("list").height(fixed(200)));
  };
  Simulator sim(view, {400, 300});
  sim.scroll_at({50, 50}, -3);  // three notches down
  auto before = sim.find_text("row 10 g0");
  ASSERT_TRUE(before);
  // Row 10 starts at 200 px in the content, and three notches of 60 px move it up by 180, to 20.
  EXPECT_FLOAT_EQ(before->bounds.y, 200 - 180);
  // The loop leaves generation at 11, but the last rebuild ran at 10, so the rows to look for end
  // in g10.
  for (generation = 1; generation <= 10; ++generation) sim.rebuild();
  auto after = sim.find_text("row 10 g10");
  ASSERT_TRUE(after);
  EXPECT_FLOAT_EQ(after->bounds.y, 20);
  // The offset is clamped at the end of the content.
  sim.ui().scroll_to("list", 1e6);
  EXPECT_FLOAT_EQ(sim.find_text("row 99 g10")->bounds.bottom(), 200);
}

namespace {
struct Clicks { int count = 0; };
// Holds no data of its own. The count lives in the std::any that create_state fills, so a new
// Counter can go on from where the one before it stopped.
class Counter : public canvas::Program {
 public:
  std::any create_state() const override { return Clicks{}; }
  std::optional<canvas::Action> update(std::any& state, const Event& e, Rect bounds, Cursor c) const override {
    if (std::holds_alternative<event::ButtonPressed>(e) && c.is_over(bounds)) {
      // The cast to a reference changes the stored count in place; a cast to a plain value would
      // count up a copy.
      auto& s = std::any_cast<Clicks&>(state);
      ++s.count;
      return canvas::Action::publish(msg(s.count)).and_capture();
    }
    return std::nullopt;
  }
  std::vector<Geometry> draw(const std::any&, const Theme&, Rect, Cursor) const override { return {}; }
};
}  // namespace

TEST(WidgetState, CanvasProgramStateSurvivesRebuildsWithFreshPrograms) {
  Simulator sim([] {
    // Each rebuild makes a new Counter, so a count kept in the program itself would start over.
    return element(column({text("label"), canvas::Canvas(std::make_shared<Counter>()).width(fixed(100)).height(fixed(100))}));
  });
  auto label = sim.find_text("label");
  ASSERT_TRUE(label);
  // Halfway across the 100 by 100 canvas and halfway down it, since it stands right below the
  // label.
  Point inside{50, label->bounds.bottom() + 50};
  sim.click_at(inside);
  sim.rebuild();
  sim.click_at(inside);
  sim.rebuild();
  sim.click_at(inside);
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 3u);
  // A state made anew on each rebuild would publish 1 three times.
  EXPECT_EQ(*as<int>(ms[2]), 3);
}

TEST(WidgetState, WidgetOperationsFocusAndUnfocusById) {
  Simulator sim([] {
    return element(column({text_input("a", "").id("a").on_input([](std::string s) { return msg(s); }),
                           text_input("b", "").id("b").on_input([](std::string s) { return msg(s); })}));
  });
  sim.ui().focus("b");
  EXPECT_TRUE(sim.ui().is_focused("b"));
  // b is the last input, so the next one wraps round to a, and going back from a wraps round to b.
  sim.ui().focus_next();
  EXPECT_TRUE(sim.ui().is_focused("a"));
  sim.ui().focus_previous();
  EXPECT_TRUE(sim.ui().is_focused("b"));
  sim.ui().unfocus();
  EXPECT_FALSE(sim.ui().is_focused("a"));
  EXPECT_FALSE(sim.ui().is_focused("b"));
}

// One caret at a time: a press that gives an input the focus takes it from
// every other, whichever of them the press reached first, and so does Tab.
TEST(WidgetState, OnlyTheLastFocusedInputKeepsTheFocus) {
  Simulator sim([] {
    auto input = [](const char* id) { return element(text_input(id, "").id(id).on_input([](std::string s) { return msg(s); })); };
    return element(column({input("a"), input("b"), element(row({input("c"), input("d")}))}).padding(10).width(fill()));
  });
  // The orders move the focus both forwards and backwards through the tree, and between the column
  // and the row nested in it.
  const std::vector<std::vector<std::string>> orders = {{"b", "a"}, {"d", "c"}, {"a", "d", "b"}, {"d", "a"}};
  for (const auto& order : orders) {
    sim.ui().unfocus();
    for (const auto& id : order) ASSERT_TRUE(sim.click_id(id)) << id;
    for (const char* id : {"a", "b", "c", "d"})
      EXPECT_EQ(sim.ui().is_focused(id), id == order.back()) << id << " after " << order.front() << "…" << order.back();
  }
  ASSERT_TRUE(sim.click_id("d"));
  sim.ui().focus("c");
  sim.tap_key(NamedKey::Tab);
  sim.ui().focus_next();
  int focused = 0;
  // Adds 1 for each focused input, so a sum of 1 rules out a second caret as well as a lost focus.
  for (const char* id : {"a", "b", "c", "d"}) focused += sim.ui().is_focused(id);
  EXPECT_EQ(focused, 1);
}

#include "tk/text_editor.hpp"

TEST(WidgetState, TextEditorSendsActionsTheApplicationApplies) {
  // The text lives outside the view. The editor only reports actions, and the update below has to
  // perform them for anything to change.
  editor::Content content("first\nsecond");
  Simulator sim([&] {
    return element(text_editor(content).id("notes").on_action([](editor::Action a) { return msg(std::move(a)); }));
  });
  sim.set_update([&](const Message& m) { if (auto* a = as<editor::Action>(m)) content.perform(*a); });
  ASSERT_TRUE(sim.click_id("notes"));
  sim.tap_key(NamedKey::End, Modifiers{Modifiers::kControl});
  // From the end of "second" the caret lands at the end of the shorter "first", so the "!" goes
  // behind it and Enter opens an empty line.
  sim.tap_key(NamedKey::ArrowUp);
  sim.type("!");
  sim.tap_key(NamedKey::Enter);
  EXPECT_EQ(content.text(), "first!\n\nsecond");
  sim.tap_key(NamedKey::ArrowDown);
  sim.tap_key(NamedKey::End, Modifiers{Modifiers::kShift});
  sim.tap_char("c", Modifiers{Modifiers::kControl});
  EXPECT_EQ(sim.clipboard().text, "second");
  sim.tap_key(NamedKey::Backspace);
  EXPECT_EQ(content.text(), "first!\n\n");
}

TEST(WidgetState, WordWiseMovesDeletesAndDoubleClickSelection) {
  StateForm f;
  f.value = "John Henry Smith";
  Simulator sim([&] { return f.view(); });
  sim.set_update([&](const Message& m) { if (auto* e = as<Edited>(m)) f.value = e->text; });
  sim.click_id("name");
  sim.tap_key(NamedKey::End);
  sim.tap_key(NamedKey::ArrowLeft, Modifiers{Modifiers::kControl});
  // Control+Left stopped in front of "Smith", so this deletes "Henry" together with the space
  // after it.
  sim.tap_key(NamedKey::Backspace, Modifiers{Modifiers::kControl});
  EXPECT_EQ(f.value, "John Smith");
  sim.tap_key(NamedKey::Home);
  sim.tap_key(NamedKey::Delete, Modifiers{Modifiers::kControl});
  // Deleting forwards takes "John" but leaves the space behind it.
  EXPECT_EQ(f.value, " Smith");
  // Double click on "Smith" selects it; typing replaces the word.
  auto field = sim.find_id("name");
  // Measures where a caret inside the word would stand, so the press hits "Smith" whatever the
  // widths of the letters.
  Point p{field->bounds.x + 5 + caret_x(" Smith", {}, 16, 4), field->bounds.center().y};
  sim.click_at(p);
  sim.click_at(p);
  sim.type("Jones");
  EXPECT_EQ(f.value, " Jones");
}

TEST(WidgetState, WheelScrollsTheInnerScrollableUntilItEndsThenTheOuter) {
  auto view = [] {
    // The inner list has 200 px of rows in 100 px, so it can scroll by 100: one full notch of 60
    // and then 40 more.
    std::vector<Element> inner_rows;
    for (int i = 0; i < 10; ++i) inner_rows.push_back(element(text("in " + std::to_string(i)).height(fixed(20))));
    auto inner = scrollable(column(std::move(inner_rows)).width(fill())).id("inner").height(fixed(100));
    std::vector<Element> outer_rows{element(inner)};
    for (int i = 0; i < 30; ++i) outer_rows.push_back(element(text("out " + std::to_string(i)).height(fixed(20))));
    return element(scrollable(column(std::move(outer_rows)).width(fill())).id("outer").height(fixed(200)));
  };
  Simulator sim(view, {300, 300});
  sim.scroll_at({50, 50}, -1);  // 60 px: the inner one moves
  EXPECT_FLOAT_EQ(sim.find_text("in 3")->bounds.y, 0);
  EXPECT_FLOAT_EQ(sim.find_text("out 0")->bounds.y, 100);
  sim.scroll_at({50, 50}, -1);  // inner reaches its end at 100 px
  EXPECT_FLOAT_EQ(sim.find_text("in 9")->bounds.bottom(), 100);
  sim.scroll_at({50, 50}, -1);  // now the outer one takes the wheel
  // One notch takes the outer list from 100 to 40. The 20 px the inner list could not use of the
  // second notch were not passed on, or this would be 20.
  EXPECT_FLOAT_EQ(sim.find_text("out 0")->bounds.y, 40);
}

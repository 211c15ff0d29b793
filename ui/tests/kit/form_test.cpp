// The form kit driven like a user would: clicks, keys and scrolling through
// the headless simulator, layouts read back where sizes are the point.
#include "gui/kit/form.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "i18n/locale.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"
#include "support/simulated_messages.hpp"

namespace corvane::ui {
namespace {

// Two different ids, so a test can have some other field open while the field under test must stay
// closed.
constexpr ComboId kField = combo_id(ComboTag::ChildAdd);
constexpr ComboId kOtherField = combo_id(ComboTag::BirthPlace);

using testing::app_messages;

// The form in which a chosen option is sent. Actions are sent bare, so comparing with this value
// also tells the two apart.
Message pick(Message inner) { return m::ComboPick{Box<Message>(std::move(inner))}; }

// Options count from 1, both in their labels and in their messages, so the default of -1
// highlights none. Option i carries SearchChanged with "opt" and i, which lets a test see from the
// message which one was picked.
std::vector<ComboOption> numbered_options(int n, int highlighted = -1) {
  std::vector<ComboOption> out;
  for (int i = 1; i <= n; ++i) {
    out.push_back({m::SearchChanged{"opt" + std::to_string(i)}, "Option " + std::to_string(i), i == highlighted});
  }
  return out;
}

// The submit message set here is the caller's own. It differs from every option's message, so a
// test can tell whether the field replaced it.
tk::TextInput named_input() {
  return padded_text_input("type here", "").id("combo-input").on_submit(msg(m::CloseQuickFind{}));
}

// The text under the field shows whether an open dropdown pushes later content down.
tk::Element combo(std::optional<ComboId> open, std::vector<ComboOption> options, std::vector<ComboAction> actions) {
  return tk::element(tk::column({combo_field(kField, open, named_input(), std::move(options), std::move(actions)),
                                 tk::text("below")}));
}

// The parts of the open dropdown: options block, divider, actions.
const tk::Node& dropdown_parts(const tk::Node& combo_root) {
  // Takes the layout of combo_field itself, not of the column that combo builds. Child 1 is the
  // dropdown and the two steps after it pass through wrappers, so a change in that nesting must be
  // followed here. A closed dropdown has no children and makes at throw. The result refers into
  // the given node, which must outlive it.
  return combo_root.children.at(1).children.at(0).children.at(0);
}

TEST(ComboField, EnterPicksTheFirstHighlightedOptionEvenWhenClosed) {
  struct Case {
    const char* name;
    std::vector<ComboOption> options;
    Message expected;
  };
  std::vector<ComboOption> two = numbered_options(3, 2);
  // Index 2 is option 3, as the labels count from 1.
  two[2].highlighted = true;  // options 2 and 3 highlighted: 2 wins
  const std::vector<Case> cases = {
      {"one highlighted", numbered_options(3, 3), pick(m::SearchChanged{"opt3"})},
      {"two highlighted", two, pick(m::SearchChanged{"opt2"})},
      {"none highlighted keeps the caller's submit", numbered_options(3), m::CloseQuickFind{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view passes nullopt at every build, so the field stays closed even after it has asked to
    // open. Enter is therefore tested against a closed dropdown.
    tk::testing::Simulator sim([&] { return combo(std::nullopt, c.options, {}); });
    // The input sits at the top (a mouse area hides it from searches by id).
    sim.click_at({100, 15});
    // Releasing over the input asks to open this field.
    std::vector<Message> opened = app_messages(sim);
    // Taking the open request out here leaves only what Enter sends for the next check.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Message(m::ComboOpen{kField}));
    sim.tap_key(tk::NamedKey::Enter);
    std::vector<Message> sent = app_messages(sim);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
  }
}

TEST(ComboField, DropdownPartsFollowTheLists) {
  std::vector<ComboAction> one_action = {{"New place…", m::NewPerson{}}};
  struct Case {
    const char* name;
    std::optional<ComboId> open;
    int options;
    bool action;
    int parts;  // -1: no dropdown at all
  };
  // The options block is laid out even when it is empty, as long as there are actions, so actions
  // alone give 2 parts. Options alone give 1, and only both lists together add the divider and
  // reach 3. With both lists empty there is no dropdown, though the field is open.
  const std::vector<Case> cases = {
      {"closed", std::nullopt, 3, true, -1},
      {"another field open", kOtherField, 3, true, -1},
      {"open, both lists empty", kField, 0, false, -1},
      {"open, actions only: no divider", kField, 0, true, 2},
      {"open, options only: no divider", kField, 3, false, 1},
      {"open, both: divider between", kField, 3, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ComboAction> actions = c.action ? one_action : std::vector<ComboAction>{};
    tk::Node root = tk::testing::layout_of(
        combo_field(kField, c.open, named_input(), numbered_options(c.options), std::move(actions)), {400, 600});
    const tk::Node& dropdown = root.children.at(1);
    if (c.parts < 0) {
      // The closed dropdown is still child 1 of the field, as a node without size or children, so
      // the field's child positions don't depend on whether it is open.
      EXPECT_EQ(dropdown.size.width, 0);
      EXPECT_EQ(dropdown.size.height, 0);
      EXPECT_TRUE(dropdown.children.empty());
      continue;
    }
    const tk::Node& parts = dropdown_parts(root);
    ASSERT_EQ(parts.children.size(), std::size_t(c.parts));
    // Child 1 is the divider only when there are three parts; with two it is the actions.
    if (c.parts == 3) {
      EXPECT_FLOAT_EQ(parts.children[1].size.height, 1);
    }
    if (c.options == 0) {
      EXPECT_EQ(parts.children[0].size.height, 0) << "an empty options block takes no space";
    }
  }
}

TEST(ComboField, PickingSendsTheWrappedOptionAndTheBareAction) {
  std::vector<ComboAction> actions = {{"New place…", m::NewPerson{}}};
  tk::testing::Simulator sim([&] { return combo(kField, numbered_options(3), actions); });
  ASSERT_TRUE(sim.click("Option 2"));
  std::vector<Message> sent = app_messages(sim);
  ASSERT_FALSE(sent.empty());
  // Only the first message is compared, so others that the same click may send don't matter. The
  // option arrives inside ComboPick, the action further down without it.
  EXPECT_EQ(sent.front(), pick(m::SearchChanged{"opt2"}));
  ASSERT_TRUE(sim.click("New place…"));
  sent = app_messages(sim);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), Message(m::NewPerson{}));
}

TEST(ComboField, EightOptionsScrollInSixRowsWhileActionsStay) {
  std::vector<ComboAction> actions = {{"New place…", m::NewPerson{}}};
  tk::Node root = tk::testing::layout_of(combo_field(kField, kField, named_input(), numbered_options(8), actions),
                                         {400, 800});
  // The space is 800 high, so it is the dropdown's own cap that limits the block and not the
  // window. The small tolerance leaves room for float rounding.
  EXPECT_NEAR(dropdown_parts(root).children.at(0).size.height, 137.4, 0.01);

  tk::testing::Simulator sim([&] { return combo(kField, numbered_options(8), actions); }, {400, 800});
  const auto first = sim.find_text("Option 1");
  const auto action = sim.find_text("New place…");
  const auto below = sim.find_text("below");
  ASSERT_TRUE(first && action && below);
  EXPECT_GT(below->bounds.y, action->bounds.y) << "the dropdown pushes the content below it down";
  // The point lies 5 inside the first option, so the wheel turns over the options block. Over the
  // actions it would not test that block.
  sim.scroll_at({first->bounds.x + 5, first->bounds.y + 5}, -3);
  const auto first_after = sim.find_text("Option 1");
  const auto action_after = sim.find_text("New place…");
  ASSERT_TRUE(first_after && action_after);
  EXPECT_LT(first_after->bounds.y, first->bounds.y) << "the options scrolled";
  // Compared exactly, because the actions lie outside the scrolled block and must not move at all.
  EXPECT_EQ(action_after->bounds.y, action->bounds.y) << "the actions did not";
}

TEST(FormActionBar, CountTextInTheLanguage) {
  struct Case {
    const char* language;
    std::uint64_t count;
    std::string expected;  // empty: no count text
  };
  // Polish has more plural forms than English, so 3 and 5 need different words, "zmiany" and
  // "zmian". Zero leaves the text out altogether instead of saying "0 changes".
  const std::vector<Case> cases = {
      {"en", 0, ""}, {"en", 1, "1 change"}, {"en", 3, "3 changes"}, {"pl", 3, "3 zmiany"}, {"pl", 5, "5 zmian"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
    // Set before the simulator builds the view, since the count text is made in the current
    // language.
    set_locale(c.language);
    tk::testing::Simulator sim(
        [&] { return form_action_bar("Cancel", m::CloseModal{}, "Save", m::NewPerson{}, c.count, std::nullopt); });
    std::vector<std::string> texts;
    for (const auto& found : sim.all_texts()) texts.push_back(found.text);
    const std::vector<std::string> expected =
        c.expected.empty() ? std::vector<std::string>{"Cancel", "Save"}
                           : std::vector<std::string>{"Cancel", "Save", c.expected};
    // The whole list is compared, so a stray text fails too, and so does a count that doesn't come
    // after both buttons.
    EXPECT_EQ(texts, expected);
  }
  // The locale outlives this test, and later ones that compare English texts would fail in Polish.
  set_locale("en");
}

TEST(FormActionBar, SaveWithoutMessageDoesNothingAndTheNoteSitsAboveTheButtons) {
  set_locale("en");
  for (const bool with_save : {false, true}) {
    SCOPED_TRACE(with_save ? "with save" : "without save");
    std::optional<Message> save;
    // An empty optional is how a caller turns Save off; the button is still shown.
    if (with_save) save = m::NewPerson{};
    tk::testing::Simulator sim(
        [&] { return form_action_bar("Cancel", m::CloseModal{}, "Save", save, 0, std::string("Name missing")); });
    // The click succeeds in both rounds, because the label is found even when the button has no
    // message. Only the messages read next tell the two rounds apart.
    ASSERT_TRUE(sim.click("Save"));
    std::vector<Message> sent = app_messages(sim);
    if (with_save) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], Message(m::NewPerson{}));
    } else {
      EXPECT_TRUE(sent.empty());
    }
    // Cancel must work whether or not Save does, so it is pressed in both rounds.
    ASSERT_TRUE(sim.click("Cancel"));
    sent = app_messages(sim);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message(m::CloseModal{}));
    const auto note = sim.find_text("Name missing");
    const auto cancel = sim.find_text("Cancel");
    ASSERT_TRUE(note && cancel);
    EXPECT_GT(note->bounds.y, 1) << "the divider comes first";
    EXPECT_LT(note->bounds.y, cancel->bounds.y);
  }
}

TEST(PanelPageFrame, TitleBodyAndFooter) {
  set_locale("en");
  // Save has no message here, yet the count of 2 must still show in the footer.
  FormActions actions{"Cancel", m::CloseModal{}, "Save", std::nullopt, 2, std::nullopt};
  tk::testing::Simulator sim([&] {
    // The elements are built inside the view function because the frame takes them over by move; a
    // vector built once outside would be empty at the next build.
    std::vector<tk::Element> body;
    body.push_back(tk::element(tk::text("First field")));
    return panel_page_frame("Edit place", std::move(body), actions);
  });
  const auto title = sim.find_text("Edit place");
  const auto field = sim.find_text("First field");
  const auto cancel = sim.find_text("Cancel");
  ASSERT_TRUE(title && field && cancel && sim.find_text("2 changes"));
  EXPECT_NEAR(title->bounds.x, 20, 0.5);
  EXPECT_LT(title->bounds.y, field->bounds.y);
  EXPECT_LT(field->bounds.y, cancel->bounds.y);
  // The sum is 33, so the label may start anywhere from 31.5 to 34.5.
  EXPECT_NEAR(cancel->bounds.x, 20 + 1 + 12, 1.5) << "footer padded 20 at the sides";
}

// However tall the body, the footer stays inside the window and its buttons
// take clicks; the body scrolls in what is left. A short body keeps the
// footer right under it.
TEST(PanelPageFrame, TheFooterStaysInsideTheWindowWhateverTheBodysHeight) {
  set_locale("en");
  // Save and Cancel carry the same message, so the click below proves that a button took it but
  // not which one.
  FormActions actions{"Cancel", m::CloseModal{}, "Save", Message(m::CloseModal{}), 0, std::nullopt};
  struct Case {
    tk::Size window;
    // 80 and 200 rows overflow their windows, down to one of 200 by 200 where little is left
    // beside the footer. The 2 rows in the last case fit easily and check the opposite, that the
    // footer isn't pinned to the window's bottom edge.
    int rows;
  } cases[] = {{{1024, 768}, 80}, {{1200, 900}, 200}, {{400, 300}, 80}, {{200, 200}, 80}, {{1024, 768}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height << ", " << c.rows << " rows");
    tk::testing::Simulator sim(
        [&] {
          std::vector<tk::Element> body;
          for (int i = 0; i < c.rows; ++i) body.push_back(tk::element(tk::text("Field " + std::to_string(i))));
          return panel_page_frame("Edit place", std::move(body), actions);
        },
        c.window);
    const auto save = sim.find_text("Save");
    const auto cancel = sim.find_text("Cancel");
    ASSERT_TRUE(save && cancel);
    // The lower edge is tested, not just the top, so a button cut off by the window fails.
    EXPECT_LE(save->bounds.y + save->bounds.height, c.window.height);
    EXPECT_LE(cancel->bounds.y + cancel->bounds.height, c.window.height);
    ASSERT_TRUE(sim.click("Save"));
    EXPECT_EQ(app_messages(sim).size(), 1u) << "the save button takes the click";
    // The search also finds rows that are scrolled out of view, so the last row is found even in
    // the smallest window.
    const auto last = sim.find_text("Field " + std::to_string(c.rows - 1));
    ASSERT_TRUE(last);
    // Only the short body is compared with the footer. In a tall one the last row's place lies far
    // below the visible part, so it says nothing about where the footer is.
    if (c.rows < 10) {
      EXPECT_LT(last->bounds.y, save->bounds.y);
      EXPECT_LT(save->bounds.y - last->bounds.y, 80) << "the footer follows a short body";
    }
  }
}

TEST(HintRules, SeparatorAndPlainHints) {
  struct Case {
    std::string text;
    std::optional<std::string> after_separator;
    std::optional<std::string> plain;
  };
  // A separator is the marker followed by a blank, which is why "Label·glued" has none. The
  // explanation starts after the first separator, so "A · b · c" gives "b · c". The plain hint
  // keeps the label and drops leading markers only, however many there are: "· · Leading markers"
  // becomes "Leading markers". Text with nothing left after trimming gives no hint at all.
  const std::vector<Case> cases = {
      {"Research · Marks people still to look into", "Marks people still to look into",
       "Research · Marks people still to look into"},
      {"  Label ·   spaced out  ", "spaced out", "Label ·   spaced out"},
      {"No separator here", std::nullopt, "No separator here"},
      {"Label · ", std::nullopt, "Label ·"},
      {"Label ·    ", std::nullopt, "Label ·"},
      {"Label·glued", std::nullopt, "Label·glued"},
      {"· · Leading markers", "· Leading markers", "Leading markers"},
      {"A · b · c", "b · c", "A · b · c"},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      // Trimmed first, a lone marker loses its blank and is no marker any more.
      {"· ", std::nullopt, "·"},
      {"  ·  ·   Both", "·   Both", "Both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(explanation_after_separator(c.text), c.after_separator);
    EXPECT_EQ(plain_hint_text(c.text), c.plain);
    // The functions that build the glyph must agree with the text rules: a glyph exists exactly
    // when there is text to show, so none appears with an empty tooltip.
    EXPECT_EQ(hint_after_separator(c.text).has_value(), c.after_separator.has_value());
    EXPECT_EQ(info_hint_of(c.text).has_value(), c.plain.has_value());
  }
}

TEST(HintRules, TheTooltipHoldsTheExplanationAlone) {
  std::optional<tk::Element> glyph = hint_after_separator("Research · Marks people still to look into");
  ASSERT_TRUE(glyph);
  // The element is copied into each build, so the optional keeps its value when the view is built
  // again for the hover.
  tk::testing::Simulator sim([&] { return tk::element(tk::column({*glyph, tk::text("under")})); });
  const auto mark = sim.find_text("\xE2\x93\x98");
  ASSERT_TRUE(mark);
  EXPECT_FALSE(sim.find_text("Marks people still to look into")) << "hidden until hovered";
  // The pointer goes to the middle of the glyph, so rounding at its edges can't make the hover
  // miss.
  sim.move_to({mark->bounds.x + mark->bounds.width / 2, mark->bounds.y + mark->bounds.height / 2});
  const auto tip = sim.find_text("Marks people still to look into");
  ASSERT_TRUE(tip);
  EXPECT_GE(tip->bounds.y, mark->bounds.y + mark->bounds.height) << "the tip shows below the glyph";
  EXPECT_FALSE(sim.find_text("Research")) << "the part before the separator is not used";
}

TEST(FieldLabelRow, ChangedMarkerIsUpperCaseAndUnchangedKeepsTheHeight) {
  for (const char* language : {"en", "pl"}) {
    SCOPED_TRACE(language);
    set_locale(language);
    // One side is made a std::string so that the text is compared; two plain char pointers would
    // compare addresses.
    const std::string marker = language == std::string("en") ? "CHANGED" : "ZMIENIONE";
    tk::testing::Simulator changed([&] { return field_label_row("Surname", true, std::nullopt); });
    tk::testing::Simulator unchanged([&] { return field_label_row("Surname", false, std::nullopt); });
    EXPECT_TRUE(changed.find_text(marker));
    EXPECT_FALSE(unchanged.find_text(marker));
    const tk::Node a = tk::testing::layout_of(field_label_row("Surname", true, std::nullopt), {400, 100});
    const tk::Node b = tk::testing::layout_of(field_label_row("Surname", false, std::nullopt), {400, 100});
    // Equal heights mean that a form doesn't shift when a field becomes changed and its marker
    // appears.
    EXPECT_FLOAT_EQ(a.size.height, b.size.height);
    tk::testing::Simulator hinted([&] { return field_label_row("Surname", false, std::string("As written")); });
    EXPECT_TRUE(hinted.find_text("\xE2\x93\x98"));
  }
  set_locale("en");
}

TEST(FormButtons, EachSendsItsOwnMessage) {
  set_locale("en");
  struct Case {
    const char* name;
    tk::Element view;
    std::string press;
    Message expected;
  };
  // The two pair cases differ only in the button pressed, so together they show that the messages
  // aren't swapped. The header case passes an empty list and still expects a working close button.
  std::vector<Case> cases;
  cases.push_back({"small text", tk::element(small_text_button("Add", m::NewPerson{})), "Add", m::NewPerson{}});
  cases.push_back({"close", tk::element(close_x_button(m::CloseModal{})), "\xC3\x97", m::CloseModal{}});
  cases.push_back({"pair first", action_button_pair("No", m::CloseModal{}, "Yes", m::NewPerson{}), "No",
                   m::CloseModal{}});
  cases.push_back({"pair second", action_button_pair("No", m::CloseModal{}, "Yes", m::NewPerson{}), "Yes",
                   m::NewPerson{}});
  cases.push_back({"danger", spaced_danger_button("Delete", m::NewPerson{}), "Delete", m::NewPerson{}});
  cases.push_back({"header with nothing but the close button", panel_header_with_close({}, m::CloseModal{}),
                   "\xC3\x97", m::CloseModal{}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view function returns a copy of this element at each build, so the same case can be
    // built repeatedly.
    tk::Element view = c.view;
    tk::testing::Simulator sim([&] { return view; });
    ASSERT_TRUE(sim.click(c.press));
    std::vector<Message> sent = app_messages(sim);
    // Exactly one message: a pair that sent both, or a button that sent on press and again on
    // release, would fail here.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
  }
}

TEST(FormButtons, PairSharesTheRowAndDangerButtonSits20Down) {
  // The container fixes the width at 300, so the row has a known amount to share out.
  tk::Node pair = tk::testing::layout_of(
      tk::element(tk::container(action_button_pair("No", m::CloseModal{}, "Yes", m::NewPerson{})).width(tk::fixed(300))),
      {300, 100});
  const tk::Node& row = pair.children.at(0);
  ASSERT_EQ(row.children.size(), 2u);
  EXPECT_NEAR(row.children[0].size.width, row.children[1].size.width, 0.5);
  // With a gap of 4 the two buttons share 296, which is 148 each.
  EXPECT_NEAR(row.children[0].size.width + row.children[1].size.width + 4, 300, 0.5);
  tk::Node danger = tk::testing::layout_of(spaced_danger_button("Delete", m::NewPerson{}), {300, 100});
  // The button is child 1, so something comes before it in the layout, and its top must be 20
  // down.
  EXPECT_FLOAT_EQ(danger.children.at(1).position.y, 20);
}

}  // namespace
}  // namespace corvane::ui

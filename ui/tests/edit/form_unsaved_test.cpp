// The person form as a person uses it, on a copy of the example vault at
// 1024x768, by clicks and keys through the drawn window: a child being made
// before its save, and a date typed that names no day.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kUsedFormWindow{1024, 768};

std::size_t texts_holding(tk::testing::Simulator& sim, const std::string& part) {
  const std::vector<tk::testing::Found> all = sim.all_texts();
  return static_cast<std::size_t>(
      std::ranges::count_if(all, [&](const tk::testing::Found& f) { return f.text.find(part) != std::string::npos; }));
}

struct FormAsUsed : testing::ExampleVaultWindow {
  tk::testing::Simulator* window = nullptr;
  tk::testing::Simulator& sim() {
    if (!window) window = &d.view(kUsedFormWindow);
    return *window;
  }
  void wait() {
    d.advance(std::chrono::milliseconds(1500));
    sim().rebuild();
  }
  void find(const std::string& name) {
    tk::testing::Simulator& s = sim();
    s.tap_char("p", tk::Modifiers{tk::Modifiers::kControl});
    ASSERT_TRUE(app().quick_find_query);
    s.type(name);
    s.tap_key(tk::NamedKey::Enter);
    wait();
  }
  // The Inspector's Edit button, then the section titled `section` opened.
  void edit_in(const std::string& section) {
    ASSERT_TRUE(sim().click(lookup_text("action.edit")));
    ASSERT_TRUE(ws().edited_person);
    wait();
    ASSERT_TRUE(sim().click(lookup_text(section)));
    wait();
  }
  // A click into the input under the label, as a person does.
  void click_under(const std::string& label) {
    tk::testing::Simulator& s = sim();
    const auto found = s.find_text(label);
    ASSERT_TRUE(found) << label;
    s.click_at({found->bounds.x + 20, found->bounds.bottom() + 16});
  }
  const PersonDraft& draft() { return ws().edit_states.at(*ws().edited_person).draft; }
  // The number drawn over Home's "People".
  std::optional<std::string> home_people_count() {
    sim().tap_char("h", tk::Modifiers{tk::Modifiers::kControl});
    wait();
    d.advance(std::chrono::milliseconds(3000));  // the count-up has run
    tk::testing::Simulator& s = sim();
    s.rebuild();
    const auto label = s.find_text(lookup_text("home.people"));
    if (!label) return std::nullopt;
    std::optional<tk::testing::Found> best;
    for (const tk::testing::Found& f : s.all_texts()) {
      if (f.text.empty() || !std::ranges::all_of(f.text, [](char c) { return c >= '0' && c <= '9'; })) continue;
      if (f.bounds.bottom() > label->bounds.y + 2 || f.bounds.right() < label->bounds.x ||
          f.bounds.x > label->bounds.right())
        continue;
      if (!best || f.bounds.bottom() > best->bounds.bottom()) best = f;
    }
    if (!best) return std::nullopt;
    return best->text;
  }
};

// "+ Child" on Wojciech, pressed with Enter: his page lists the child being
// made as "New person", then by the name typed, never by its id; Home
// counts the persons saved, the new one only after Ctrl+S.
TEST_F(FormAsUsed, AChildBeingMadeIsNamedAsTypedAndCountedOnlyOnceSaved) {
  EXPECT_EQ(home_people_count(), std::optional<std::string>("30"));
  find("Wojciech");
  ASSERT_TRUE(sim().click(lookup_text("ctx.add_child")));
  ASSERT_TRUE(ws().edited_person);
  const std::string id = *ws().edited_person;
  wait();
  tk::testing::Simulator& s = sim();
  EXPECT_EQ(texts_holding(s, id), 0u) << "the child's id is drawn";
  EXPECT_TRUE(s.find_text(lookup_text("label.new_person"))) << "the father's children list it as a new person";

  s.type("Tomasz");
  ASSERT_EQ(draft().given, "Tomasz");
  wait();
  EXPECT_TRUE(sim().find_text("Tomasz")) << "the father's children list the name typed";
  EXPECT_FALSE(sim().find_text(lookup_text("label.new_person")));
  EXPECT_EQ(texts_holding(sim(), id), 0u);
  EXPECT_EQ(home_people_count(), std::optional<std::string>("30")) << "the child is not saved yet";

  sim().tap_char("s", tk::Modifiers{tk::Modifiers::kControl});
  wait();
  EXPECT_EQ(testing::status_text(app()), lookup_text("msg.saved"));
  EXPECT_EQ(home_people_count(), std::optional<std::string>("31"));
}

// A birth date typed that names no day is marked as one that cannot be
// read, in the danger colour under the input; a real one is not.
TEST_F(FormAsUsed, ABirthDateThatNamesNoDayIsMarkedAsOneThatCannotBeRead) {
  find("Wojciech");
  edit_in("section.life");
  const std::string unreadable = lookup_text("hint.date_no_such_day");
  struct Case {
    const char* typed;
    bool marked;
  };
  const Case cases[] = {{"1890-13-45", true}, {"1890-12-31", false}, {"45/13/1890", true}, {"ABT 1890-00", true},
                        {"1890", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    click_under(lookup_text("field.birth_date"));
    tk::testing::Simulator& s = sim();
    s.tap_char("a", tk::Modifiers{tk::Modifiers::kControl});
    s.type(c.typed);
    ASSERT_EQ(draft().birth_date, c.typed);
    s.rebuild();
    EXPECT_EQ(s.find_text(unreadable).has_value(), c.marked);
  }
}

}  // namespace
}  // namespace corvane::ui

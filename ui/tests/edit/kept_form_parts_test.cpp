// The edit form keeps its untouched parts (event rows, family cards, the
// meta section) across frames: whatever the user does, the window draws
// exactly what a form built afresh draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/edit/kept_parts.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/kept.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

constexpr tk::Size kKeptFormWindow{1280, 4200};

struct KeptFormParts : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Example";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        vault.string()));
  }};
  tk::Size window = kKeptFormWindow;

  void SetUp() override {
    set_locale("en");
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().workspace()->selected_person = "@I8@";
    d.send(m::BeginEdit{});
    d.send(m::EditSetAllSections{false});
    for (int i = 0; i < 3; ++i) d.send(m::AddEvent{});
    d.send(m::EditEvent{0, event_edit::Date{"1777"}});
    d.send(m::EditEvent{2, event_edit::Date{"1888"}});
    d.send(m::AddTag{});
    d.send(m::EditTag{0, "alpha"});
    d.send(m::AddRelation{});
  }
  void TearDown() override { set_locale("en"); }

  // The same frame built with nothing kept, drawn in a new interface.
  tk::testing::Simulator fresh(const tk::Theme& theme) {
    return tk::testing::Simulator(
        [this] {
          FreshEditFormScope scope;
          return d.app().view();
        },
        window, theme);
  }
};

std::vector<std::string> placed_texts(tk::testing::Simulator& sim) {
  std::vector<std::string> out;
  for (const tk::testing::Found& f : sim.all_texts())
    out.push_back(fmt::format("{} @{},{} {}x{}", f.text, f.bounds.x, f.bounds.y, f.bounds.width, f.bounds.height));
  return out;
}

TEST_F(KeptFormParts, TheFormDrawsWhatAFreshBuildDrawsAfterEveryChange) {
  tk::testing::Simulator& sim = d.view(window);
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  auto type_after = [&sim](std::string_view shown, std::string_view typed) {
    const auto field = sim.find_text(shown);
    ASSERT_TRUE(field) << shown;
    sim.click_at({field->bounds.x + 2, field->bounds.y + field->bounds.height / 2});
    sim.tap_key(tk::NamedKey::End);
    sim.type(typed);
  };
  const Step steps[] = {
      {"as opened", [] {}},
      {"typing in the first event's date", [&] { type_after("1777", "1"); }},
      {"typing in the third event's date", [&] { type_after("1888", "2"); }},
      {"a tag changed (the meta part's own input)", [&] { d.send(m::EditTag{0, "beta"}); }},
      {"a relation's kind (a family card's input)", [&] { d.send(m::EditRelationKind{0, "godparent"}); }},
      {"an event removed", [&] { d.send(m::RemoveEvent{1}); }},
      {"the window resized", [&] {
         window = {1000, 4200};
         sim.resize(window);
       }},
      {"the dark theme", [&] {
         d.send(m::SetTheme{ThemeChoice::Dark});
         sim.set_theme(d.app().theme());
       }},
      {"another language", [&] { set_locale("pl"); }},
      {"typing again", [&] { type_after("17771", "9"); }},
  };
  for (const Step& step : steps) {
    step.act();
    sim.rebuild();
    sim.ui().unfocus();
    sim.send(tk::event::CursorLeft{});
    tk::testing::Simulator reference = fresh(sim.theme());
    ASSERT_EQ(placed_texts(sim), placed_texts(reference)) << step.name;
    const tk::Snapshot drawn = sim.snapshot();
    const tk::Snapshot expected = reference.snapshot();
    ASSERT_EQ(drawn.width, expected.width) << step.name;
    EXPECT_TRUE(drawn.rgba == expected.rgba) << step.name << ": the pixels differ";
  }
}

TEST_F(KeptFormParts, TypingInOneRowLaysOutOnlyThatRowAgain) {
  tk::testing::Simulator& sim = d.view(window);
  sim.rebuild();
  const auto field = sim.find_text("1777");
  ASSERT_TRUE(field);
  sim.click_at({field->bounds.x + 2, field->bounds.y + field->bounds.height / 2});
  sim.tap_key(tk::NamedKey::End);
  sim.rebuild();
  const std::size_t before = tk::kept_layout_count();
  sim.type("1");
  // The typed row (loose, then at the column's width); nothing else.
  EXPECT_LE(tk::kept_layout_count() - before, 2u);
  EXPECT_TRUE(sim.find_text("17771"));
}

}  // namespace
}  // namespace corvane::ui

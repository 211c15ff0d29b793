// The keys of an open list, pressed as a person does on a copy of the
// example vault: one Escape closes an open combo's list and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "gui/panels/sources.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

struct ComboKeys : ::testing::Test {
  testing::Driver d{[](testing::ScratchHome& home) { home.copy_example_vault(); }};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::TogglePanel{PanelId::Sources});
    d.advance(std::chrono::milliseconds(1000));
  }
};

TEST_F(ComboKeys, OneEscapeClosesTheOpenListAndLeavesTheForm) {
  tk::testing::Simulator& sim = d.view({1280, 4000});
  ASSERT_TRUE(sim.click(lookup_text("sources.new")));
  const auto label = sim.find_text(lookup_text("sources.field.category"));
  ASSERT_TRUE(label);
  sim.click_at({label->bounds.x + 20, label->bounds.y + label->bounds.height + 16});
  sim.type("Cen");
  ASSERT_TRUE(d.app().open_combo);
  sim.tap_key(tk::NamedKey::Escape);
  EXPECT_FALSE(d.app().open_combo) << "the list stays open after one Escape";
  EXPECT_TRUE(d.app().workspace()->sources.draft) << "the Escape that closes the list leaves the form open";
  // With the list closed, Escape goes on to what it did before.
  sim.tap_key(tk::NamedKey::Escape);
  EXPECT_FALSE(d.app().open_combo);
}

}  // namespace
}  // namespace corvane::ui

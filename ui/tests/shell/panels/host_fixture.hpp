#pragma once
// An open vault with the side-panel host drawn through the headless
// simulator: what the panels show for a state, and what their controls
// send back into App::update.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/shell/panels/host.hpp"
#include "i18n/locale.hpp"
#include "panels/panel_fixture.hpp"
#include "support/simulated_messages.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui::host_testing {

struct HostTest : panels_testing::OpenVault {
  // Applied to every frame's context (states the App does not hold yet).
  std::function<void(ShellViewContext&)> adjust;
  // Messages the controls sent; with `dispatch` they also go to App::update.
  bool dispatch = false;

  void SetUp() override {
    OpenVault::SetUp();
    set_locale("en");
  }

  ShellViewContext context() const {
    ShellViewContext c = shell_view_context(app, 1.0f);
    if (adjust) adjust(c);
    return c;
  }

  tk::Element body(PanelId kind) const { return side_panel_host_view(kind, context()); }

  std::unique_ptr<tk::testing::Simulator> simulate(PanelId kind, tk::Size window = {360, 4000}) {
    auto sim = std::make_unique<tk::testing::Simulator>([this, kind] { return body(kind); }, window);
    return sim;
  }

  // Every text the body lays out, in drawing order.
  static std::vector<std::string> texts(tk::testing::Simulator& sim) { return ui::testing::texts_of(sim); }
  static bool has_text(tk::testing::Simulator& sim, const std::string& text) {
    return sim.find_text(text).has_value();
  }
  // Presses the control labelled `text` and gives what it sent.
  static std::vector<Message> press(tk::testing::Simulator& sim, const std::string& text) {
    sim.take_messages();
    EXPECT_TRUE(sim.click(text)) << text;
    return testing::app_messages(sim);
  }
};

// Each widget of the tree, depth first.
template <class F>
void walk(const tk::Element& e, const F& visit) {
  visit(e.widget());
  for (tk::Element* child : e->children()) walk(*child, visit);
}

template <class W>
std::vector<const W*> widgets_of(const tk::Element& root) {
  std::vector<const W*> out;
  walk(root, [&](const tk::Widget& w) {
    if (const auto* typed = dynamic_cast<const W*>(&w)) out.push_back(typed);
  });
  return out;
}

}  // namespace corvane::ui::host_testing

#pragma once
// The side-panel layouts the workspace remembers per screen (the rules are
// gui/state/panels).
#include <optional>
#include <vector>

#include "gui/app/panel_id.hpp"
#include "gui/app/view_kind.hpp"

namespace corvane::ui {

// The screen a panel layout was applied for: a view key, or none for home.
struct LayoutKey {
  std::optional<ViewKind> view;
  bool operator==(const LayoutKey&) const = default;
};

// The view panels that were visible when the user left a screen.
struct RememberedLayout {
  ViewKind key;
  std::vector<PanelId> visible_panels;
  bool operator==(const RememberedLayout&) const = default;
};

}  // namespace corvane::ui

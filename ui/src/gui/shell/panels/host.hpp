#pragma once
// The side-panel host: the body of each of the twelve side panels, drawn
// from a read-only view of the App assembled once per frame.
#include <cstdint>

#include "gui/app/panel_id.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct App;

// References into the App for one frame; nothing is copied.
struct ShellViewContext {
  const App* app = nullptr;
  // The root view's fade progress, 0..1.
  float fade = 1.0f;
};

// The context for one frame of the App.
ShellViewContext shell_view_context(const App& app, float fade);

// The body of the panel of `kind`; an empty column for a panel whose
// contents are not drawn yet.
tk::Element side_panel_host_view(PanelId kind, const ShellViewContext& context);

}  // namespace corvane::ui

#pragma once
// The main frame around an open vault: panel rails, side-panel cards, and
// the drag, context-menu and overlay layers above everything.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/view_kind.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct ShellViewContext;

// Where the person context menu opened.
struct ContextMenuAt {
  std::string person;
  float x = 0.0f;
  float y = 0.0f;
};

// Built by the root view for one call; every pointer lives for that call.
struct ShellFrameInput {
  tk::Element content;
  // The active screen; none while the home screen is shown.
  std::optional<ViewKind> view_kind;
  const std::vector<corvane::PanelSlot>* panels = nullptr;
  // Kinds whose open or close animation was sampled for this frame.
  std::map<PanelId, float> panel_openness;
  bool has_edit_states = false;
  const struct App* app = nullptr;
  std::optional<ContextMenuAt> context_menu;
  bool resizing = false;
  const corvane::FamilyTree* family = nullptr;
  const ShellViewContext* host = nullptr;
};

tk::Element shell_frame_view(ShellFrameInput input);

}  // namespace corvane::ui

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
#include "gui/shell/frame/overlay.hpp"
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
  // The App's panel list in rail order; null reads as an empty list.
  const std::vector<corvane::PanelSlot>* panels = nullptr;
  // Kinds whose open or close animation was sampled for this frame.
  std::map<PanelId, float> panel_openness;
  bool has_edit_states = false;
  const struct App* app = nullptr;
  std::optional<ContextMenuAt> context_menu;
  bool resizing = false;
  const corvane::FamilyTree* family = nullptr;
  const ShellViewContext* host = nullptr;
  // The modal slot; null when it is empty.
  const Overlay* overlay = nullptr;
  OverlayInputs overlay_inputs;
};

tk::Element shell_frame_view(ShellFrameInput input);

// --- The frame's pieces, each a function of the input alone.

// The left rail (always) and the right rail (only when a slot is docked right).
struct PanelRails {
  tk::Element left;
  std::optional<tk::Element> right;
};
PanelRails panel_rail(const ShellFrameInput& input);

// The openness a slot is drawn with, or none when its card is not drawn:
// a panel the active screen does not admit never is; a sampled animation
// hides a closed slot at 0.005 or less; a settled slot shows when open.
std::optional<float> shown_panel_openness(const corvane::PanelSlot& slot, const ShellFrameInput& input);

// The card of a shown slot with its grip on the side facing the body.
tk::Element side_panel_card(const corvane::PanelSlot& slot, float openness, const ShellFrameInput& input);

// The transparent layer laid over the main row while a panel's width is
// dragged: reports moves and the release, and swallows presses.
tk::Element panel_drag_layer();

// The context menu's card for `input.context_menu` (which must be present).
tk::Element person_context_menu(const ShellFrameInput& input);

// "panel-scroll-" and the kind's name: the scroll area of the panels whose
// body the card scrolls; none for the panels that scroll themselves.
std::optional<std::string> panel_scroll_id(PanelId kind);

}  // namespace corvane::ui

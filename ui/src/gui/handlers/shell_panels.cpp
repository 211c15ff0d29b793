/*
 * Turns the side panels' messages into edits of the open vault's slot list, whose order is the
 * rail order. handle_panel_message picks a helper by message, and the helpers look up the vault
 * and hand its list to the plain list operations further down. An edge drag runs through
 * app.panel_resize: idle, pressed, dragging and back to idle. Widths change in memory during the
 * drag and are saved once, when it ends.
 */
#include "gui/handlers/shell_panels.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "gui/state/panels.hpp"
#include "gui/window_size.hpp"

namespace corvane::ui {

namespace {

std::uint8_t code(PanelId kind) { return static_cast<std::uint8_t>(kind); }

// Gives panels.end() when the kind has no slot; move_panel_before relies on this to insert at the
// end.
std::vector<PanelSlot>::iterator slot_of(std::vector<PanelSlot>& panels, PanelId kind) {
  return std::ranges::find_if(panels, [&](const PanelSlot& slot) { return slot.kind == code(kind); });
}

// The kind at a rail position; positions hold the twelve kinds only.
PanelId kind_at(const std::vector<PanelSlot>& panels, std::size_t i) { return static_cast<PanelId>(panels[i].kind); }

void save(App& app) { app.save_panel_layout(); }

void toggle(App& app, PanelId kind) {
  if (VaultWorkspace* ws = app.workspace()) toggle_side_panel(ws->panel_layout, kind);
  // The refreshes come after the flip, and run for hiding as well as for showing.
  if (kind == PanelId::MapPacks) app.refresh_map_pack_list();
  if (kind == PanelId::Health) refresh_health_scans(app);
  save(app);
}

void move(App& app, PanelId kind, PanelSide side) {
  // The inspector no longer stands in for the panel it displaced once
  // either of them has been placed by hand.
  if (kind == PanelId::Inspector || app.panel_before_inspector == kind) app.panel_before_inspector.reset();
  if (VaultWorkspace* ws = app.workspace()) move_side_panel(ws->panel_layout, kind, side);
  save(app);
}

void resize_move(App& app, tk::Point at) {
  const float x = at.x;
  // A pointer move with no press before it changes nothing.
  if (std::holds_alternative<PanelResizeIdle>(app.panel_resize)) return;
  const PanelResize before = app.panel_resize;
  const PanelId kind = std::holds_alternative<PanelResizePressed>(before)
                           ? std::get<PanelResizePressed>(before).panel
                           : std::get<PanelResizeDragging>(before).panel;
  // The pointer is recorded before the vault and the slot are looked up, so the next delta is
  // measured from this move even when no width changes.
  app.panel_resize = PanelResizeDragging{kind, x, at.y};
  // The first move of a drag only records where the pointer is.
  if (std::holds_alternative<PanelResizePressed>(before)) return;
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  PanelSlot* slot = find_panel(ws->panel_layout, kind);
  if (!slot) return;
  // The delta is the step since the last move, not since the press. With last_x 900 and x 880, a
  // right panel of 300 becomes 320 and a left one 280, if the limits allow it.
  float delta = x - std::get<PanelResizeDragging>(before).last_x;
  // A right panel's edge is its left one: dragging it leftwards widens it.
  if (slot->right) delta = -delta;
  slot->width = clamp_panel_width(slot->width + delta, panel_width_cap(app.window.size.width));
}

void restore_layout(App& app) {
  if (VaultWorkspace* ws = app.workspace()) {
    ws->panel_layout = default_panel_layout();
    // The key and the remembered layouts are dropped before apply_view_panel_layout runs, so it
    // cannot find the old arrangement in them.
    ws->last_layout_key.reset();
    ws->remembered_layouts.clear();
  }
  app.apply_view_panel_layout();
  save(app);
}

void rail_move(App& app, PanelId kind, bool up) {
  if (VaultWorkspace* ws = app.workspace()) {
    if (up) rail_move_up(ws->panel_layout, kind);
    else rail_move_down(ws->panel_layout, kind);
  }
  save(app);
}

}  // namespace

void toggle_side_panel(std::vector<PanelSlot>& panels, PanelId kind) {
  PanelSlot* slot = find_panel(panels, kind);
  if (!slot) return;
  if (slot->open) slot->open = false;
  else open_side_panel_exclusive(panels, kind);
}

void move_side_panel(std::vector<PanelSlot>& panels, PanelId kind, PanelSide side) {
  PanelSlot* slot = find_panel(panels, kind);
  if (!slot) return;
  // The side is set before opening, because opening hides the other panels on the side the slot
  // then has.
  slot->right = side == PanelSide::Right;
  open_side_panel_exclusive(panels, kind);
}

void move_panel_before(std::vector<PanelSlot>& panels, PanelId kind, PanelId other) {
  auto it = slot_of(panels, kind);
  if (it == panels.end()) return;
  // The slot is copied because erase removes it, and `other` is looked up after the erase because
  // its place may have shifted. In [A, B, C], moving C before A first leaves [A, B], then gives
  // [C, A, B].
  const PanelSlot moved = *it;
  panels.erase(it);
  panels.insert(slot_of(panels, other), moved);
}

void rail_move_up(std::vector<PanelSlot>& panels, PanelId kind) {
  auto it = slot_of(panels, kind);
  if (it == panels.end() || it == panels.begin()) return;
  const auto i = static_cast<std::size_t>(std::distance(panels.begin(), it));
  move_panel_before(panels, kind, kind_at(panels, i - 1));
}

void rail_move_down(std::vector<PanelSlot>& panels, PanelId kind) {
  auto it = slot_of(panels, kind);
  if (it == panels.end() || std::next(it) == panels.end()) return;
  const auto i = static_cast<std::size_t>(std::distance(panels.begin(), it));
  // Moving down lifts the next slot over this one: for B in [A, B, C], C goes before B, giving [A,
  // C, B].
  move_panel_before(panels, kind_at(panels, i + 1), kind);
}

// std::clamp is undefined when its upper bound lies below the lower one, hence the callers' duty
// to pass a large enough `upper`.
float clamp_panel_width(float width, float upper) { return std::clamp(width, kPanelMinWidth, upper); }

std::optional<tk::Task> handle_panel_message(App& app, const Message& message) {
  if (const auto* m = message.get_if<m::TogglePanel>()) {
    toggle(app, m->v0);
  } else if (const auto* m = message.get_if<m::MovePanel>()) {
    move(app, m->v0, m->v1);
  } else if (const auto* m = message.get_if<m::PanelResizeStart>()) {
    app.panel_resize = PanelResizePressed{m->v0};
  } else if (const auto* m = message.get_if<m::PanelResizeMove>()) {
    resize_move(app, m->v0);
  } else if (message.get_if<m::PanelResizeEnd>()) {
    app.panel_resize = PanelResizeIdle{};
    save(app);
  } else if (message.get_if<m::RestorePanelLayout>()) {
    restore_layout(app);
  } else if (const auto* m = message.get_if<m::RailMoveUp>()) {
    rail_move(app, m->v0, true);
  } else if (const auto* m = message.get_if<m::RailMoveDown>()) {
    rail_move(app, m->v0, false);
  } else {
    return std::nullopt;
  }
  // An empty task says the message was taken, while nullopt says it was not a panel message.
  return tk::Task{};
}

void refresh_health_scans(App& app) {
  app.refresh_quality_audit();
  app.refresh_duplicate_scan();
}


}  // namespace corvane::ui

#pragma once
// The side panels' shell messages: showing and hiding a panel, docking it
// on an edge, dragging its edge, the rail order and the default layout. The
// slot-list operations below do the work on a plain list; the handler adds
// the App's part (the open vault, the drag state, saving the layout).
#include <optional>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/panel_id.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// Each operation changes nothing when `kind` has no slot in the list.

// Flips the slot's visibility. A panel that becomes visible hides every
// other visible panel on its side and takes the width of the last one so
// hidden (its own when none was); a panel that becomes hidden changes
// nothing else.
void toggle_side_panel(std::vector<PanelSlot>& panels, PanelId kind);

// Docks the panel on `side` and shows it there, hiding the other visible
// panel of that side (whose width it takes).
void move_side_panel(std::vector<PanelSlot>& panels, PanelId kind, PanelSide side);

// Moves the slot of `kind` just before the slot of `other`; to the end when
// `other` has no slot once `kind` is taken out.
void move_panel_before(std::vector<PanelSlot>& panels, PanelId kind, PanelId other);

// One place up or down in the rail; the first and the last stay put.
void rail_move_up(std::vector<PanelSlot>& panels, PanelId kind);
void rail_move_down(std::vector<PanelSlot>& panels, PanelId kind);

// `width` within [200, upper]; callers pass an upper bound of 200 or more.
float clamp_panel_width(float width, float upper);

// TogglePanel, MovePanel, PanelResizeStart, PanelResizeMove,
// PanelResizeEnd, RestorePanelLayout, RailMoveUp and RailMoveDown; none for
// any other message. Every one but the resize start and move saves the
// layout (which does nothing without a vault).
std::optional<tk::Task> handle_panel_message(App& app, const Message& message);

// What showing or hiding the Health panel asks of its scans: those of the
// tab now in view are to be run again, the others are dropped. The scans'
// own rules join here when the background scans exist.
void refresh_health_scans(App& app);

}  // namespace corvane::ui

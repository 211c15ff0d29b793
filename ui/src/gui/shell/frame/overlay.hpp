#pragma once
// The modal overlay's card: what the App's overlay slot holds, drawn in the
// one card look that every overlay kind shares.
#include <string>

#include "gui/app/status.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct App;

// What the overlay kinds read besides the slot and the family graph.
struct OverlayInputs {
  const App* app = nullptr;
};

struct OverlayBody {
  tk::Element body;
  // Only a photo fills the window's height; every other card is centred.
  bool full_size = false;
};

// The card of the overlay in the slot. Kinds whose screens are not built yet
// give an empty element; the frame's backdrop still closes them.
OverlayBody overlay_view(const Overlay& overlay, const corvane::FamilyTree* family, const OverlayInputs& inputs);

// The common card: `content` and, when `close_button`, the "Close" pill under
// it, at the kind's fixed width.
tk::Element overlay_card(tk::Element content, float width, bool close_button);

inline constexpr std::size_t kSettingsSectionCount = 9;
// The rail label of a settings section.
std::string settings_section_label(SettingsSection section);

// The overlay cards' look: paper, 1 px border, radius 16, a soft drop shadow.
tk::ContainerStyle modal_card_style(const tk::Theme& theme);
// The primary pill in the danger colours: the one button that confirms a
// destructive question.
tk::ButtonStyle danger_filled_pill_style(const tk::Theme& theme, tk::Status status);

}  // namespace corvane::ui

#pragma once
// What the map's side panel reads, and the small builders and pill styles
// its tabs are made of. Pure views: every control carries the message it
// sends.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/combo_id.hpp"
#include "gui/app/message.hpp"
#include "gui/app/screens/map_view.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"
#include "tk/text_input.hpp"
#include "tk/text_widget.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

struct MapLayout;
struct Portrait;

enum class ReliefState : std::uint8_t { Installed, Downloading, NotInstalled };

// Everything the panel reads; the pointers live for the call.
struct MapPanelInputs {
  // The App's copy of the setting; none until the user first picks a tab.
  std::optional<MapFiltersSection> tab;
  const MapFilterState* filters = nullptr;
  const MapViewState* view = nullptr;
  const MapLayout* layout = nullptr;
  std::vector<LookSwitch> look_layers = {LookSwitch::Waterlines, LookSwitch::Lakes, LookSwitch::Graticule,
                                         LookSwitch::Paper,      LookSwitch::Names, LookSwitch::Relief};
  std::optional<std::string> focus_person;
  ReliefState relief = ReliefState::Installed;
  std::uint8_t family_rings = 0;
  std::optional<ComboId> open_combo;
  // The density fields' texts as typed.
  std::string label_limit_text;
  std::string cluster_above_text;
  std::string recent_life_text;
  std::string recent_text;
  const corvane::SoundConfig* sound = nullptr;
  std::optional<double> earth_radius_km;
  // The film person's portrait cut-outs (none: no portrait), and the
  // folder the user's own sound files are looked for in.
  const Portrait* portrait = nullptr;
  std::filesystem::path sounds_folder;
};

// --- Building blocks ---

// A panel text with the line height of 1.3; the muted 13-point form; a
// full-width column.
tk::Text map_panel_text(std::string content, float size);
tk::Element map_panel_muted(std::string content);
tk::Element map_panel_column(std::vector<tk::Element> children, float spacing);
// The small "×" that clears a field.
tk::Element map_panel_clear_x(Message message);

tk::ButtonStyle tab_pill_style(const tk::Theme& theme, tk::Status status, bool selected);
tk::ButtonStyle muted_pill_style(const tk::Theme& theme, tk::Status status, bool active);
tk::ContainerStyle tab_strip_style(const tk::Theme& theme);

// A pill; without a message it is inactive but still shows its selection.
tk::Element option_pill(std::string text, bool selected, std::optional<Message> message);
tk::Element pill_row(std::vector<tk::Element> pills);
tk::Element labelled_checkbox(bool selected, std::string_view key, std::optional<std::function<Message(bool)>> toggle);
// "0".."3"; the current value has no action.
tk::Element number_choice_row(std::uint8_t current, std::function<Message(std::uint8_t)> choose);
tk::Element panel_section_with_child(std::string_view icon, std::string title, tk::Element child);
tk::Element filter_combo_field(std::optional<ComboId> open, ComboId id, std::string placeholder, const std::string& value,
                               std::span<const std::string> candidates, std::function<Message(std::string)> make);
tk::Element filter_suggestions(std::optional<ComboId> open, ComboId id, tk::TextInput input, const std::string& typed,
                               std::span<const std::string> candidates, const std::function<Message(std::string)>& make);
tk::Element number_text_input(std::string text, std::function<Message(std::string)> make);
tk::Element labelled_text_input(std::string_view label_key, std::string_view placeholder_key, std::string text, bool enabled,
                                std::function<Message(std::string)> make);
struct PillEntry {
  std::string_view key;
  bool selected = false;
  std::optional<Message> message;
};
void option_pills_from_list(std::vector<tk::Element>& out, std::span<const PillEntry> entries);
tk::Element option_group(std::string label, std::vector<tk::Element> pills);

}  // namespace corvane::ui

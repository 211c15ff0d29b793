#pragma once
// The "On this day" side panel: a month's day grid, the births, deaths and
// weddings and the feasts of the chosen day, and a typed year's movable
// feasts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/calendar_editor.hpp"
#include "gui/app/derived_records.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct App;

// The year of the movable-feast input: trimmed, digits with at most one
// leading sign, within 32 bits; none otherwise.
std::optional<std::int32_t> feast_year_of(std::string_view text);

struct AnniversariesPanelInputs {
  const FamilyTree* tree = nullptr;
  const AnniversaryCalendar* index = nullptr;
  std::uint8_t month = 0, day = 0;
  std::string feast_year_text;
  bool invented_world = false;
  bool church_feasts = true;
  std::int32_t current_year = 1970;
  // Drawn as the last fold when `invented_world`; none draws no fold.
  const CalendarEditorState* calendar_editor = nullptr;
};

tk::Element anniversaries_panel(const AnniversariesPanelInputs& in);

// The anniversaries slot of the side-panel host.
tk::Element anniversaries_slot_view(const App& app);

}  // namespace corvane::ui

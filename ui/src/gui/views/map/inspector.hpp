#pragma once
// The map area's top layer in the life-story film: the date pill and the
// bar of the pinned person, at the top centre of the title-safe frame.
#include <cstdint>
#include <optional>
#include <string>

#include "tk/element.hpp"
#include "tk/geometry.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct PinnedInspectorInput {
  const FamilyTree* vault = nullptr;
  std::optional<std::string> pinned_person_id;
  bool date_pill = false;
  std::int32_t year = 0;
  std::uint8_t month = 1;  // 1..12
  std::uint8_t day = 1;
  std::uint16_t text_scale = 100;
};

// The safe frame's margins as the layer uses them: each at least 12.
struct InspectorMargins {
  float top = 0, side = 0, bottom = 0;
  bool operator==(const InspectorMargins&) const = default;
};
InspectorMargins inspector_margins(float width, float height);

// "1850  ·  08  ·  03", or the custom calendar's month name when it has
// that month.
std::string date_pill_text(std::int32_t year, std::uint8_t month, std::uint8_t day);

// The pill's font size for the text at this width: 24·s, shrunk to fit
// the room, never below 8.
float date_pill_font_size(std::string_view text, float width, float height, std::uint16_t text_scale);

tk::Element pinned_inspector_card(const PinnedInspectorInput& input, float width, float height);

}  // namespace corvane::ui

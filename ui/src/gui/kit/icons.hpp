#pragma once
// The kit's line icons, addressed by name, and the small builders around
// them: the heading row of a card, the titled card and the rail's icon.
// Each icon is a complete SVG document compiled into the program; the black
// stroke is replaced by a tint where a view asks for one.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tk/image.hpp"
#include "tk/image_widget.hpp"
#include "tk/text_widget.hpp"

namespace corvane::ui {

// The names of the table, in table order (the dot has no name).
std::span<const std::string_view> icon_names();

// The SVG text of the named icon, a constant (never copied). Names match
// exactly, case and blanks included; any other name gives the dot.
std::string_view icon_svg_by_name(std::string_view name);

// One handle per icon, made once per process, so the painter's raster cache
// keeps each icon's pixels from frame to frame. Unknown names share the dot's.
const tk::SvgHandle& icon_handle(std::string_view name);

// The icon drawn 15 x 15 in the primary colour, then the title (Inter
// semibold 15); spacing 8, centred vertically.
tk::Element icon_title_row(std::string_view icon, std::string title);

// A card (padding 12, card look) of a column (spacing 6): the heading row,
// with the count right-aligned in faint 12 when one is given, then the
// children in order.
tk::Element icon_titled_card(std::string_view icon, std::string title, std::optional<std::uint64_t> count,
                             std::vector<tk::Element> children);
tk::Element icon_titled_card_single(std::string_view icon, std::string title, tk::Element body);
tk::Element icon_titled_card_text(std::string_view icon, std::string title, tk::Text body);

// The named icon 21 x 21, tinted for the rail by the selected flag.
tk::Svg rail_icon(std::string_view icon, bool selected);

}  // namespace corvane::ui

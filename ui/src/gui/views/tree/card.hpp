#pragma once
// The texts of a card and of a partner connector's label, counted in
// characters so that the canvas and the exported image agree, and the SVG
// document of a laid-out tree.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gui/views/tree/records.hpp"

namespace corvane::ui {

// fmt's "{:.1f}" of the value (NaN and infinities as 0), appended: the
// writer's numbers. Exact: v x 10 is exact in a double, so rounding it is
// the correct rounding; exact halves, rare, go to fmt for its tie rule.
void append_one_decimal(std::string& out, float v);

// More than 18 characters: the first 17 and "…".
std::string shorten_card_line(std::string_view text);
// One line, or up to max_lines filled greedily by words, the last carrying
// the rest; each line shortened. Never empty.
std::vector<std::string> wrap_card_name(std::string_view name, std::uint8_t max_lines);

struct CoupleLabelText {
  std::string text;
  float x = 0;
  bool operator==(const CoupleLabelText&) const = default;
};
struct CoupleLabelSymbol {
  float x = 0;
  bool operator==(const CoupleLabelSymbol&) const = default;
};
// x: the item's centre relative to the connector's label_x.
using CoupleLabelItem = std::variant<CoupleLabelText, CoupleLabelSymbol>;

struct CoupleLabelLine {
  float y_offset = 0;  // from label_y; further lines go upwards
  std::vector<CoupleLabelItem> items;
  bool operator==(const CoupleLabelLine&) const = default;
};

// "n.", the union symbol, the label: centred on the anchor; empty without
// a union number and a label.
std::vector<CoupleLabelItem> couple_label_line(const CoupleConnector& connector);
// Line 0, then one line per further label above it; empty when line 0 is.
std::vector<CoupleLabelLine> layout_couple_label(const CoupleConnector& connector);

// The whole SVG document (no declaration, no white space between elements).
// A card whose id `links` holds is wrapped in <a href>. Texts and targets
// are escaped; characters XML forbids become U+FFFD; a number that is not
// finite is written as 0. Never fails; an empty model gives a 32 x 32 image.
std::string render_tree_card_svg(const TreeModel& model, const std::unordered_map<std::string, std::string>& links,
                                 bool relation_colors, bool relation_labels);

// A card's link target, unescaped, or none; the view may end at the next call.
using TreeCardLinkOf = std::function<std::optional<std::string_view>(const std::string& person_id)>;
// render_tree_card_svg with each card's link asked of `link_of` (once per
// card) instead of read from a map: the same document for the same links.
std::string render_linked_tree_card_svg(const TreeModel& model, const TreeCardLinkOf& link_of, bool relation_colors,
                                        bool relation_labels);
// The same document appended to `out`: a page that holds the image is
// spared a copy of it.
void append_linked_tree_card_svg(std::string& out, const TreeModel& model, const TreeCardLinkOf& link_of,
                                 bool relation_colors, bool relation_labels);

}  // namespace corvane::ui

#pragma once
// The panel kit: titled cards, the frame and entries of panel lists, chips,
// the detailed-search link, the empty-state notice, the header card, the
// people-list row and its order, the force slider and the map-pack input;
// and the callbacks that turn a control's new value into one message.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gui/app/message.hpp"
#include "tk/button.hpp"
#include "tk/column.hpp"
#include "tk/element.hpp"
#include "tk/text_input.hpp"
#include "tk/text_widget.hpp"

namespace corvane {
struct FamilyTree;
struct GraphForcesConfig;
}  // namespace corvane

namespace corvane::ui {

struct EditState;
struct PersonListRow;

// A small pill: plain when `selected` is 0, filled with the primary colour otherwise.
tk::Button chip_button(std::string label, std::uint8_t selected, Message message);
// The person's name (or the id without its at-signs) and "(b. year)" when the
// birth date gives a year.
std::string person_label_with_birth(const FamilyTree& tree, std::string_view person_id);
// The empty-state notice of a panel, with at most one action below the text.
tk::Element panel_section_card(std::string icon, std::string message,
                               std::optional<std::pair<std::string, Message>> action);
tk::Element panel_list_entry(std::string label, tk::Text detail, Message message);
// A titled card around rows; scrolling, it fills the height and scrolls
// inside, telling `on_scroll` (when given) each new offset.
tk::Element panel_list_frame(std::string icon, std::string title, tk::Column rows, bool scrolling,
                             std::function<tk::Message(float)> on_scroll = {});
// Rows in a vertical scroll area, 14 free on the right for the bar.
tk::Element scroll_list(tk::Column rows, std::function<tk::Message(float)> on_scroll = {});
tk::Button deep_search_link(QueryEntityKind kind);
tk::Element panel_header_card(std::string title, std::optional<std::string> subtitle);
// One people-list row: "✎ " while the person has unsaved edits, the name and
// the life span; zebra striped on odd rows; sends GoToDetail.
tk::Button person_row_button(const std::map<std::string, EditState>& edit_states, const PersonListRow& row,
                             bool odd);
// Recently modified notes first (a note with a time before one without);
// otherwise by sort text, byte by byte.
std::weak_ordering people_recency_order(const FamilyTree& tree, const PersonListRow& a, const PersonListRow& b);

// The value range of a network force and its slider step (a hundredth of it).
struct ForceRange {
  float min = 0, max = 0;
  float step() const { return (max - min) / 100; }
};
ForceRange graph_force_range(GraphForceKind kind);
// The label over a slider of one force; the stored value is shown clamped
// into the force's range.
tk::Element graph_force_slider(std::string label, GraphForceKind kind, const GraphForcesConfig& forces);
tk::TextInput map_pack_field_input(std::string placeholder, std::string value, MapPackFieldKind field);

// Control callbacks: the new value in, the one message out.
Message tree_filter_tag_input(std::string text);
Message tree_filter_surname_input(std::string text);
Message tree_relation_labels_toggle(bool on);
Message tree_relation_colors_toggle(bool on);
Message tree_show_relations_toggle(bool on);
Message tree_dim_dead_ends_toggle(bool on);
Message tree_show_all_spouses_toggle(bool on);
Message tree_birthplace_toggle(bool on);
Message tree_occupation_toggle(bool on);
Message tree_portraits_toggle(bool on);
Message tree_orientation_toggle(bool on);
// Depth controls give a number; it is rounded, and never below 0.
Message tree_depth_change(float depth);
Message graph_depth_change(float depth);
Message graph_places_toggle(bool on);
Message graph_relations_toggle(bool on);
Message graph_marriages_toggle(bool on);
Message graph_family_nodes_toggle(bool on);
Message graph_force_change(GraphForceKind kind, float value);
Message timeline_bands_toggle(bool on);
Message people_search_input(std::string text);
Message map_pack_field_change(MapPackFieldKind field, std::string text);
Message resize_move_message(tk::Point position);

}  // namespace corvane::ui

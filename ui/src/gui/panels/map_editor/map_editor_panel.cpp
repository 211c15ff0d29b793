/*
 * Builds the map editor's side panel as a fresh element tree from the editor's record and the
 * overlay that is current at that moment. map_editor_slot_view finds the open vault's record and
 * hands it to map_editor_panel_view, which stacks the tool palette, one block chosen by the active
 * tool, and the list of drawn elements. Nothing here changes state: the controls wrap a map_edit
 * action with edit_msg, and an effect shows once the view is built again. Delete actions carry an
 * index into the overlay, so the rows and the indices must come from the same snapshot.
 */
#include "gui/panels/map_editor/map_editor_panel.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using Kind = MapEditTool::Kind;

// The action sits behind a shared pointer to const, so copies of the message share one payload
// that cannot be changed on the way to its handler.
tk::Message edit_msg(MapEditAction a) {
  return msg(m::MapEdit{std::make_shared<const MapEditMsg>(MapEditMsg{std::move(a)})});
}

tk::Text editor_bold(std::string content, float size) {
  return sized_text(std::move(content), size).font(tk::Font::named("Inter", tk::Weight::Bold));
}

// No background and no border; the ordinary text colour, fainter when
// hovered (0.8) and disabled (0.5).
tk::ButtonStyle editor_plain_style(const tk::Theme& theme, tk::Status status) {
  tk::ButtonStyle s;
  s.text_color = theme.palette().text;
  if (status == tk::Status::Hovered) s.text_color.a = 0.8f;
  if (status == tk::Status::Disabled) s.text_color.a = 0.5f;
  return s;
}

// An empty press leaves the button disabled, which is how a caller shows an action that does not
// apply yet, such as finishing a drawing that has no points.
tk::Element editor_button(std::string label, float size, tk::Padding pad,
                          tk::ButtonStyle (*style)(const tk::Theme&, tk::Status), std::optional<tk::Message> press) {
  return tk::element(tk::button(sized_text(std::move(label), size)).padding(pad).style(style).on_press_maybe(std::move(press)));
}

// The text key is built from the symbol's code, so a symbol added to the palette also needs its
// own "mapedit.poi_" text.
std::string poi_label(PoiSymbol s) { return lookup_text(fmt::format("mapedit.poi_{}", poi_symbol_code(s))); }

std::string kind_label(const OverlayFeature& f) {
  return std::visit(
      [](const auto& v) -> std::string {
        using F = std::decay_t<decltype(v)>;
        // The last branch takes any shape not named before it and reads its symbol, so a new shape
        // without that member fails to compile here instead of getting a wrong label.
        if constexpr (std::is_same_v<F, OverlayFeature::Land>) return lookup_text("mapedit.land");
        else if constexpr (std::is_same_v<F, OverlayFeature::Country>) return lookup_text("mapedit.country");
        else if constexpr (std::is_same_v<F, OverlayFeature::River>) return lookup_text("mapedit.river");
        else return poi_label(v.symbol);
      },
      f.shape);
}

std::string element_name(const OverlayFeature& f) {
  // The visitor returns a pointer into the feature, or null for land, which has no name, and for a
  // river whose optional name is absent. No string is copied until the return below.
  const std::string* name = std::visit(
      [](const auto& v) -> const std::string* {
        using F = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<F, OverlayFeature::Land>) return nullptr;
        else if constexpr (std::is_same_v<F, OverlayFeature::River>) return v.name ? &*v.name : nullptr;
        else return &v.name;
      },
      f.shape);
  // A missing name and an empty one get the same placeholder, so a list row does not start with a
  // blank.
  return name && !name->empty() ? *name : lookup_text("mapedit.unnamed");
}

// Disabled while the drawing's file cannot be read: nothing drawn could be saved.
tk::Element tool_button(const MapEditTool& current, std::string label, MapEditTool tool, bool enabled) {
  // The highlight compares whole tools, not kinds, because the point buttons share Kind::Poi and
  // differ by symbol. A disabled button is not highlighted even when its tool is still the current
  // one.
  return tk::element(tk::button(sized_text(std::move(label), 11))
                         .padding(tk::Padding(3, 8))
                         .style(enabled && current == tool ? primary_pill_style : pill_button_style)
                         .on_press_maybe(enabled ? std::optional(edit_msg(map_edit::Tool{tool})) : std::nullopt));
}

void drawing_block(const MapEditorState& s, std::vector<tk::Element>& out) {
  // Country and land share the polygon hint; points and rivers have their own.
  const char* hint = s.tool.kind == Kind::Poi ? "mapedit.hint_poi" : s.tool.kind == Kind::River ? "mapedit.hint_line" : "mapedit.hint_poly";
  out.push_back(tk::element(sized_text(lookup_text(hint), 11)));
  out.push_back(tk::element(sized_text(lookup_plural_text("mapedit.points", s.vertices.size()), 11)));
  // Land has no name, so it gets no field. The field shows pending_name from the record, and
  // typing is sent out as an action instead of being kept here.
  if (s.tool.kind != Kind::Land)
    out.push_back(tk::element(padded_text_input(lookup_text("mapedit.name_ph"), s.pending_name)
                                  .size(12)
                                  .padding(tk::Padding(4))
                                  .id("mapedit-name")
                                  .on_input([](std::string t) { return edit_msg(map_edit::Name{std::move(t)}); })));
  const bool placed = !s.vertices.empty();
  std::vector<tk::Element> buttons;
  // Finish keeps its place but is disabled until a point is placed, while undo and cancel appear
  // only from the first point on. One point is enough to enable it, whatever the kind.
  buttons.push_back(editor_button(lookup_text("mapedit.finish"), 13, tk::Padding(5, 10), primary_pill_style,
                                  placed ? std::optional(edit_msg(map_edit::Finish{})) : std::nullopt));
  if (placed) {
    buttons.push_back(editor_button(lookup_text("mapedit.undo_point"), 11, tk::Padding(5, 10), editor_plain_style,
                                    edit_msg(map_edit::PopVertex{})));
    buttons.push_back(editor_button(lookup_text("mapedit.cancel"), 11, tk::Padding(5, 10), editor_plain_style,
                                    edit_msg(map_edit::Cancel{})));
  }
  out.push_back(tk::element(tk::row(std::move(buttons)).spacing(6)));
}

void selection_block(const MapEditorState& s, const MapOverlay* list, std::vector<tk::Element>& out) {
  out.push_back(tk::element(sized_text(lookup_text("mapedit.hint_select"), 11)));
  // The selection is an index stored apart from the overlay, so it may no longer match an element.
  // With 3 elements, an index of 3 or more stops here, before the subscript below could read past
  // the end, and only the hint remains.
  if (!list || !s.selected || *s.selected >= list->size()) return;
  const std::size_t i = *s.selected;
  const OverlayFeature& f = (*list)[i];
  out.push_back(tk::element(editor_bold(fmt::format("{} · {}", lookup_text("mapedit.selected"), kind_label(f)), 12)));
  // Typing sends RenameInput and saving sends a separate RenameCommit, so typing alone does not
  // ask for the element to be renamed.
  if (!std::holds_alternative<OverlayFeature::Land>(f.shape)) {
    std::vector<tk::Element> rename;
    rename.push_back(tk::element(padded_text_input(lookup_text("mapedit.name_ph"), s.rename_text)
                                     .size(12)
                                     .padding(tk::Padding(4))
                                     .id("mapedit-rename")
                                     .on_input([](std::string t) { return edit_msg(map_edit::RenameInput{std::move(t)}); })));
    rename.push_back(editor_button(lookup_text("mapedit.rename_save"), 11, tk::Padding(3, 8), pill_button_style,
                                   edit_msg(map_edit::RenameCommit{})));
    out.push_back(tk::element(tk::row(std::move(rename)).spacing(4)));
  }
  std::vector<tk::Element> acts;
  // The lit button and the hint at the end of this block both follow move_armed, so they appear
  // and vanish together.
  acts.push_back(editor_button(lookup_text("mapedit.move"), 11, tk::Padding(3, 8),
                               s.move_armed ? primary_pill_style : pill_button_style, edit_msg(map_edit::ArmMove{})));
  acts.push_back(editor_button(lookup_text("mapedit.delete"), 11, tk::Padding(3, 8), editor_plain_style,
                               edit_msg(map_edit::Delete{i})));
  acts.push_back(editor_button(lookup_text("mapedit.deselect"), 11, tk::Padding(3, 8), editor_plain_style,
                               edit_msg(map_edit::Select{std::nullopt})));
  out.push_back(tk::element(tk::row(std::move(acts)).spacing(4)));
  if (s.move_armed) out.push_back(tk::element(sized_text(lookup_text("mapedit.hint_move"), 11)));
}

}  // namespace

tk::Element map_editor_panel_view(const MapEditorState& s, std::span<const PoiSymbol> offered) {
  // The shared pointer keeps this overlay alive for the whole build, so the raw pointer given to
  // selection_block and the references taken in the loop below stay valid even if another overlay
  // becomes current.
  const std::shared_ptr<const MapOverlay> list = current_map_overlay();
  const std::optional<std::string> problem = map_overlay_problem();
  const bool tools = !problem;
  std::vector<tk::Element> items;
  items.push_back(tk::element(editor_bold(lookup_text("mapedit.tools"), 12)));
  // Rows of three, with std::min cutting the last one short: the 12 kinds of kOfferedPoiKinds give
  // four full rows, while 7 would give rows of 3, 3 and 1. An empty span adds no row.
  for (std::size_t at = 0; at < offered.size(); at += 3) {
    std::vector<tk::Element> row;
    for (std::size_t k = at; k < std::min(at + 3, offered.size()); ++k)
      row.push_back(tool_button(s.tool, poi_label(offered[k]), {Kind::Poi, offered[k]}, tools));
    items.push_back(tk::element(tk::row(std::move(row)).spacing(4)));
  }
  {
    std::vector<tk::Element> row;
    row.push_back(tool_button(s.tool, lookup_text("mapedit.river"), {Kind::River}, tools));
    row.push_back(tool_button(s.tool, lookup_text("mapedit.country"), {Kind::Country}, tools));
    row.push_back(tool_button(s.tool, lookup_text("mapedit.land"), {Kind::Land}, tools));
    row.push_back(tool_button(s.tool, lookup_text("mapedit.select"), {Kind::Select}, tools));
    items.push_back(tk::element(tk::row(std::move(row)).spacing(4)));
  }
  switch (s.tool.kind) {
    case Kind::None: break;
    case Kind::Select: selection_block(s, list.get(), items); break;
    default: drawing_block(s, items); break;
  }
  // The error belongs to drawing, so with no tool or with Select it stays hidden even if the
  // record still holds one.
  if (s.tool.kind != Kind::None && s.tool.kind != Kind::Select && s.error_key)
    items.push_back(tk::element(sized_text(lookup_text(*s.error_key), 11).style(danger_text_style)));
  items.push_back(tk::element(editor_bold(lookup_text("mapedit.elements"), 12)));
  if (problem) {
    // Not "Nothing drawn yet": the drawing is in a file that does not read.
    items.push_back(tk::element(
        tk::container(tk::element(sized_text(lookup_text_with_args("mapedit.file_unreadable", {{"why", *problem}}), 12)
                                      .style(danger_text_style)))
            .width(tk::fill())
            .id("map-editor-unreadable")));
  } else if (!list || list->empty()) {
    items.push_back(panel_section_card("map_editor", lookup_text("mapedit.empty"), std::nullopt));
  } else {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const OverlayFeature& f = (*list)[i];
      std::vector<tk::Element> row;
      row.push_back(tk::element(sized_text(fmt::format("{} · {}", element_name(f), kind_label(f)), 12).width(tk::fill())));
      // The index is the position in this overlay, the same numbering that selection_block uses
      // for its delete button.
      row.push_back(editor_button("✕", 11, tk::Padding(2), editor_plain_style, edit_msg(map_edit::Delete{i})));
      items.push_back(tk::element(tk::row(std::move(row)).spacing(4)));
    }
  }
  return tk::element(tk::scrollable(tk::column(std::move(items)).spacing(6).width(tk::fill()))
                         .width(tk::fill())
                         .height(tk::fill()));
}

tk::Element map_editor_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  // The editor's record lives in the workspace, so without one there is nothing to pass on and the
  // overlay is not queried.
  if (!ws) return tk::element(tk::column({}));
  return map_editor_panel_view(ws->map_editor, kOfferedPoiKinds);
}

}  // namespace corvane::ui

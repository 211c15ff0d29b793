/*
 * Draws the list of installed map packs, the form for adding one, and the button that installs the
 * era maps. map_packs_panel_view stacks these from the given state, and whether a file has been
 * picked decides between the add button and the form. Input texts, errors and the busy flag all
 * come from the caller, and each press only sends a message.
 */
#include "gui/shell/panels/map_packs.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/map_packs_panel_state.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text map_packs_text(std::string content, float size) {
  return tk::text(std::move(content)).size(size).line_height(tk::LineHeight::factor(1.3f));
}

// The titles take the spare width, which keeps both buttons at the row's end. Preview sends the
// pack's years, while remove sends its folder name, so two packs with the same display name are
// still told apart.
tk::Element map_pack_row(const InstalledMapPack& pack) {
  // The escapes are an en dash and a middle dot: a pack from 1815 to 1871 in the folder "europe"
  // reads "1815–1871 · europe".
  std::string years = fmt::format("{}\u2013{} \u00b7 {}", pack.manifest.from, pack.manifest.to, pack.folder_name);
  tk::Column titles = tk::column({map_packs_text(pack.manifest.name, 14), map_packs_text(std::move(years), 11)})
                          .spacing(1)
                          .width(tk::fill());
  tk::Button preview = tk::button(map_packs_text(lookup_text("mappacks.preview"), 12))
                           .padding(tk::Padding(3, 8))
                           .style(pill_button_style)
                           .on_press(msg(m::MapPackPreview{pack.manifest.from, pack.manifest.to}));
  tk::Button remove = tk::button(tk::text(lookup_text("mappacks.remove")).size(12))
                          .padding(tk::Padding(3, 8))
                          .style(ghost_button_style)
                          .on_press(msg(m::MapPackRemove{pack.folder_name}));
  return tk::element(
      tk::row({std::move(titles), std::move(preview), std::move(remove)}).spacing(6).align_y(tk::Alignment::Center));
}

tk::Element install_eras_button(bool busy) {
  return tk::element(tk::button(tk::text(lookup_text(busy ? "mappacks.downloading" : "settings.install_maps")).size(13))
                         .padding(tk::Padding(3, 8))
                         .style(pill_button_style)
                         .on_press_maybe(busy ? std::nullopt : std::optional(msg(m::InstallEraPacks{}))));
}

// The picked file's last component; empty when it has none or it is not text.
std::string picked_file_name(const std::filesystem::path& path) {
  // "/maps/europe.geojson" gives "europe.geojson", while a path that ends in a separator gives an
  // empty name.
  std::string name = path.filename().string();
  // File names may hold bytes that are not UTF-8 on some platforms, and such a name is dropped
  // here before it reaches the text widget.
  return text::is_valid_utf8(name) ? name : std::string();
}

// state.pack_file must hold a value, as it is dereferenced at once; map_packs_panel_view calls
// this only in that case. The fields show the state's input strings as they are, years included,
// with no parsing here.
tk::Element map_pack_form(const MapPacksPanelState& state) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(map_packs_text(picked_file_name(*state.pack_file), 11)));
  items.push_back(tk::element(
      map_pack_field_input(lookup_text("mappacks.name"), state.pack_name_input, MapPackFieldKind::Name)));
  items.push_back(tk::element(
      tk::row({tk::element(map_pack_field_input(lookup_text("mappacks.from"), state.pack_from_input,
                                                MapPackFieldKind::From)),
               tk::element(map_pack_field_input(lookup_text("mappacks.to"), state.pack_to_input, MapPackFieldKind::To))})
          .spacing(6)));
  // Cancel sends the file-picked message with no file instead of a message of its own. That fits
  // the panel's rule that the form is open exactly while pack_file holds a value.
  items.push_back(tk::element(
      tk::row({tk::element(tk::button(map_packs_text(lookup_text("mappacks.create"), 13))
                               .padding(tk::Padding(5, 10))
                               .style(primary_pill_style)
                               .on_press(msg(m::MapPackCreate{}))),
               tk::element(tk::button(map_packs_text(lookup_text("action.cancel"), 13))
                               .padding(tk::Padding(5, 10))
                               .style(ghost_button_style)
                               .on_press(msg(m::MapPackFilePicked{std::nullopt})))})
          .spacing(8)));
  return tk::element(tk::column(std::move(items)).spacing(6).width(tk::fill()));
}

}  // namespace

tk::Element map_packs_panel_view(const MapPacksPanelState& state, bool busy) {
  std::vector<tk::Element> items;
  // The card stands only in an empty list. With packs installed and a download running, the button
  // at the bottom is the one place that tells of it.
  if (state.installed_packs.empty())
    items.push_back(
        panel_section_card("map_packs", lookup_text(busy ? "mappacks.downloading_note" : "mappacks.empty"), std::nullopt));
  for (const InstalledMapPack& pack : state.installed_packs) items.push_back(map_pack_row(pack));
  // An error text is drawn only together with the form, so one left in the state while no file is
  // picked stays unseen.
  if (!state.pack_file) {
    items.push_back(tk::element(tk::button(map_packs_text(lookup_text("mappacks.add"), 13))
                                    .padding(tk::Padding(5, 10))
                                    .style(pill_button_style)
                                    .on_press(msg(m::MapPackPickFile{}))));
  } else {
    items.push_back(map_pack_form(state));
    if (state.pack_form_error)
      items.push_back(tk::element(map_packs_text(*state.pack_form_error, 11).style(danger_text_style)));
  }
  // Added whatever the list and the form show, so the era maps can be installed beside packs that
  // are already there.
  items.push_back(install_eras_button(busy));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()));
}

}  // namespace corvane::ui

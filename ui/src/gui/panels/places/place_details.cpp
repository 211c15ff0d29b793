/*
 * Draws a place as a scrolling list of cards from two sources that have to describe the same
 * place. The panel's editor state supplies the texts: coordinate, region, names. The row found by
 * name supplies the use count, the map flags and the enclosing place. Nothing here checks that the
 * editor holds the place called name, so it must be loaded before this view is built.
 */
#include "gui/panels/places/place_details.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/places/places_panel.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Text details_muted(std::string content, float size) {
  return sized_text(std::move(content), size).style(muted_text_style);
}

bool details_blank(std::string_view text) { return corvane::text::is_blank(text); }

}  // namespace

tk::Element place_details_view(const PlacesPanelState& panel, const PlaceDerivedState& places, std::string_view name) {
  const PlaceEditorState& e = panel.editor;
  // The row can be null; the use count then falls back to 0 and the coordinate card to its "no
  // coordinates" text.
  const PlaceUse* row = find_place_row(panel, places, name);
  std::vector<tk::Element> items;
  items.push_back(action_button_pair(lookup_text("action.back"), m::MapCancelManual{}, lookup_text("action.edit"),
                                     m::MapEditSelectedPlace{}));
  items.push_back(panel_header_card(std::string(name), lookup_plural_text("map.used_by", row ? row->uses : 0)));

  // The fallback line, replaced below when there is a coordinate to show. A row marked off_map
  // gets its own wording, so a place parked on purpose reads differently from one merely lacking a
  // position.
  tk::Element coords = tk::element(details_muted(lookup_text(row && row->off_map ? "places_review.parked_off_map"
                                                                                 : "map.no_coords"),
                                                 12));
  // The row must report a coordinate and the editor must hold a latitude text. The texts are
  // printed as they stand, without parsing: "59.3" and "18.1" show as "59.3, 18.1".
  if (row && row->has_map_coord && !details_blank(e.lat_input)) {
    tk::Text point = sized_text(fmt::format("{}, {}", e.lat_input, e.lon_input), 12);
    if (row->within)
      coords = tk::element(tk::column({tk::element(std::move(point)),
                                       tk::element(details_muted(
                                           lookup_text_with_args("map.within", {{"place", *row->within}}), 11))})
                               .spacing(2));
    else
      coords = tk::element(std::move(point));
  }
  items.push_back(icon_titled_card_single("places", lookup_text("map.coords_title"), std::move(coords)));

  std::vector<tk::Element> detail_rows;
  // The first entry spells out std::pair so that the list's element type can be deduced; the bare
  // braces after it rely on that. Pointers avoid copying the strings.
  for (auto [key, value] : {std::pair{"map.region", &e.region_input}, {"map.country", &e.country_input},
                            {"place.parish", &e.parish_input}, {"place.county", &e.county_input}}) {
    if (details_blank(*value)) continue;
    detail_rows.push_back(tk::element(tk::row({tk::element(details_muted(lookup_text(key), 11)),
                                               tk::element(sized_text(std::string(corvane::text::trim(*value)), 12))})
                                          .spacing(6)));
  }
  // Blank fields were skipped above, so with all four blank the whole card is left out instead of
  // showing a bare title.
  if (!detail_rows.empty())
    items.push_back(icon_titled_card_single("inspector", lookup_text("place.details"),
                                            tk::element(tk::column(std::move(detail_rows)).spacing(2))));

  if (!e.historical_names.empty()) {
    std::vector<tk::Element> names;
    for (const HistoricalNameRow& h : e.historical_names) {
      std::string line = h.name;
      // One known end is enough for the brackets: from "1890" with a blank end adds " (1890–)".
      // With both blank the name stands alone.
      if (!details_blank(h.from) || !details_blank(h.to))
        line += fmt::format(" ({}–{})", corvane::text::trim(h.from), corvane::text::trim(h.to));
      names.push_back(tk::element(sized_text(std::move(line), 12)));
    }
    items.push_back(icon_titled_card_single("history", lookup_text("map.hist_title"),
                                            tk::element(tk::column(std::move(names)).spacing(2))));
  }
  if (!e.aliases.empty())
    items.push_back(icon_titled_card_text("map", lookup_text("map.alias_title"),
                                          sized_text(fmt::format("{}", fmt::join(e.aliases, " · ")), 12)));
  // The delete message carries the name it was drawn for, so it does not depend on what the panel
  // has selected when it is handled.
  items.push_back(spaced_danger_button(lookup_text("map.delete_place"), m::MapRemovePlace{std::string(name)}));
  return scroll_list(tk::column(std::move(items)).spacing(8).width(tk::fill()));
}

}  // namespace corvane::ui

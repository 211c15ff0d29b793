#pragma once
// The places side panel's share of the workspace: its filter chip and
// search text, and the place editor's record (the place it is on, its
// inputs as typed, the copy taken when it was filled, its pick lists and
// web candidates).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/app/map_options.hpp"
#include "gui/app/place_field.hpp"
#include "places/web_geocode.hpp"

namespace corvane::ui {

struct HistoricalNameRow {
  std::string name;
  std::string from;
  std::string to;
  bool operator==(const HistoricalNameRow&) const = default;
};

// The editable fields when the editor was filled: what the view compares
// the live fields with to mark unsaved changes.
struct PlaceEditorSnapshot {
  std::string name_input;
  std::string lat_input;
  std::string lon_input;
  std::string region_input;
  std::string country_input;
  std::string parish_input;
  std::string county_input;
  std::vector<std::string> aliases;
  std::vector<HistoricalNameRow> historical_names;
  bool operator==(const PlaceEditorSnapshot&) const = default;
};

// A typed coordinate: white space trimmed, commas read as points, a decimal
// number whose magnitude is at most `bound` (90 for latitude, 180 for
// longitude); none otherwise.
std::optional<double> parse_coordinate_text(std::string_view text, double bound);

// Open while `record_name` is present; `is_new` only ever with `editing`.
struct PlaceEditorState {
  std::optional<PlaceField> return_field;  // none: the editor serves no form field
  std::string name_input;
  std::string lat_input;
  std::string lon_input;
  std::string region_input;
  std::string country_input;
  std::string parish_input;
  std::string county_input;
  std::vector<std::string> aliases;
  std::vector<HistoricalNameRow> historical_names;
  std::string geocode_lang;  // sent as accept-language; blank: "pl"
  std::vector<std::string> country_choices;
  std::vector<std::string> region_choices;
  std::vector<std::string> name_suggestions;
  std::optional<std::string> record_name;
  std::optional<std::string> record_id;
  std::optional<std::vector<PlaceCandidate>> candidates;
  std::optional<PlaceEditorSnapshot> baseline;
  std::optional<std::string> resolved_country_code;
  std::optional<std::pair<std::string, std::string>> last_country_region;  // (country, region)
  bool editing = false;
  bool is_new = false;
  bool picking_coord = false;
  bool searching = false;

  PlaceEditorSnapshot snapshot() const;
  // Fields that differ from the baseline (0 without one), of the nine.
  std::uint64_t changed_count() const;
  // The pick lists and name suggestions anew from the inputs, out of the
  // installed place-data pack (the built-in name table without one; name
  // suggestions need a pack). `resolved_country_code` changes only when
  // the country text names exactly one country.
  void refresh_offline_choices();
  // A new country text: a region of the old country that the new one lacks
  // is emptied; then the lists are refreshed.
  void set_country(std::string text);
};

// What a search of the list needs of every row, made once per set of
// place uses: each row's name with its diacritics stripped, and every
// row's position in the list's order (filters and searches only pick from
// it: the order is a stable sort, so any subset keeps its order in it).
struct PlaceRowsIndex {
  std::vector<std::string> folded;
  std::vector<std::size_t> order;
  std::size_t unused = 0;
};

// The rows the list showed last, by position in the place uses, and what
// they were chosen for: a redraw with the same places, filter and search
// reuses them; a new filter or search with the same places reuses the index.
struct PlaceRowsMemo {
  std::uint64_t place_revision = 0;
  std::uint64_t data_revision = 0;
  std::size_t row_count = 0;
  PlaceListFilter filter = PlaceListFilter::Missing;
  std::string search;
  bool valid = false;
  bool index_valid = false;
  PlaceRowsIndex index;
  std::vector<std::size_t> shown;
  std::size_t unused = 0;
  // The list's scroll area clamps its offset when the rows get fewer: the
  // lowest list height since the last reported scroll bounds where it can be.
  std::uint64_t scroll_serial = 0;
  float scroll_cap = 0;
};

struct PlacesPanelState {
  std::string place_search;
  PlaceListFilter place_filter = PlaceListFilter::Missing;
  PlaceEditorState editor;
  // The list's scroll offset as its scroll area last reported it, and a
  // count of those reports: the list makes only the rows near it.
  float list_scroll = 0;
  std::uint64_t list_scroll_serial = 0;
  // Filled by the view (a cache, no state of the panel).
  std::shared_ptr<PlaceRowsMemo> rows_memo = std::make_shared<PlaceRowsMemo>();
};

}  // namespace corvane::ui

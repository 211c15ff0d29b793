/*
 * Builds the places side panel and picks what it shows: the busy view, the list, the editor or one
 * place's details. places_slot_view makes that choice and hands places_panel_view pointers to the
 * workspace's places along with their revisions. The list gets its row positions from a memo kept
 * in the panel state, so a redraw with the same revisions, filter and search neither filters nor
 * sorts again. Of those positions, only the ones near the top and near the scroll offset become
 * widgets; space of equal height stands for the rest. The widgets answer with messages, and the
 * memo is the one thing written while drawing.
 */
#include "gui/panels/places/places_panel.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/places/place_details.hpp"
#include "gui/panels/places/place_editor.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/search_key.hpp"
#include "i18n/text_args.hpp"
#include "model/place_name_key.hpp"
#include "places/place_choices.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Bare digits with no grouping: 12345 gives "12345".
std::string places_plain_count(std::uint64_t n) { return fmt::format("{}", n); }

tk::Text places_muted(std::string content, float size) { return sized_text(std::move(content), size).style(muted_text_style); }

bool passes_filter(const PlaceDerivedState& places, const PlaceUse& row, PlaceListFilter filter) {
  switch (filter) {
    // A row marked off_map does not count as missing. Without a coordinate it passes neither this
    // filter nor Placed, and is found under All, or under Unused when that applies.
    case PlaceListFilter::Missing: return !row.has_map_coord && !row.off_map;
    case PlaceListFilter::All: return true;
    case PlaceListFilter::Placed: return row.has_map_coord;
    case PlaceListFilter::Unused: return place_is_unused(places, row);
  }
  // Reached only by a value with no case above; the row is then shown rather than hidden.
  return true;
}

// Every word in the folded name or in one of the row's former names.
bool matches_search(const PlaceDerivedState& places, const PlaceUse& row, std::string_view folded,
                    const SearchKey& key) {
  // An empty search has no words and lets the row through before any look-up.
  if (key.words.empty()) return true;
  // Looked up by the name as written, not by the folded one. The former names are compared as
  // stored, with no folding here.
  auto former = places.historical_name_variants.find(row.name);
  for (const std::string& word : key.words) {
    // Words are matched one by one and anywhere inside a name, so they may come from different
    // names. With the folded name "gdansk" and the former name "danzig", the search words "gda"
    // and "zig" both match.
    if (folded.find(word) != std::string_view::npos) continue;
    if (former == places.historical_name_variants.end()) return false;
    const bool in_former = std::any_of(former->second.begin(), former->second.end(),
                                       [&](const std::string& name) { return name.find(word) != std::string::npos; });
    if (!in_former) return false;
  }
  return true;
}

// Counts over all the rows, whatever the filter or search, because the number stands on the Unused
// chip even when another chip is chosen.
std::size_t count_unused(const PlaceDerivedState& places) {
  return static_cast<std::size_t>(std::count_if(places.place_uses.begin(), places.place_uses.end(),
                                                [&](const PlaceUse& row) { return place_is_unused(places, row); }));
}

// Works at two levels. If nothing changed, the memo is returned as it is; if only the filter or
// search changed, as on each typed letter, the index is kept and just filtered again; if the
// places changed, the index is rebuilt too. The result refers to the panel's own memo, so the next
// call may change it under the caller.
const PlaceRowsMemo& memo_rows(const PlacesPanelInputs& in) {
  PlaceRowsMemo& memo = *in.panel->rows_memo;
  const PlacesPanelState& panel = *in.panel;
  // memo.shown holds positions into place_uses, so the row count is compared as well as the
  // revisions: positions from a longer list would read past the end of a shorter one.
  const bool fits = memo.valid && memo.place_revision == in.place_revision && memo.data_revision == in.data_revision &&
                    memo.row_count == in.places->place_uses.size() && memo.filter == panel.place_filter &&
                    memo.search == panel.place_search;
  if (fits) return memo;
  // The filter and the search are left out here because the index does not depend on them.
  const bool same_places = memo.index_valid && memo.place_revision == in.place_revision &&
                           memo.data_revision == in.data_revision && memo.row_count == in.places->place_uses.size();
  if (!same_places) {
    memo.index = index_place_rows(*in.places);
    memo.index_valid = true;
  }
  memo.shown = filter_indexed_place_rows(*in.places, memo.index, panel.place_filter, panel.place_search);
  memo.unused = memo.index.unused;
  // The key is stored after the work, since same_places above had to compare against the old one.
  // A new input that affects the rows needs a field here and in the tests above, or stale rows
  // would be shown.
  memo.place_revision = in.place_revision;
  memo.data_revision = in.data_revision;
  memo.row_count = in.places->place_uses.size();
  memo.filter = panel.place_filter;
  memo.search = panel.place_search;
  memo.valid = true;
  return memo;
}

// off_map is tested first, so an off-map row without a coordinate gets the muted colour and not
// the warning one.
tk::ContainerStyle place_dot_style(const tk::Theme& theme, const PlaceUse& row) {
  tk::ContainerStyle style;
  tk::Color color = theme.palette().success;
  if (row.off_map)
    color = theme.is_dark() ? tk::Color::from_hex(0x837665) : tk::Color::from_hex(0xA79A87);
  else if (!row.has_map_coord)
    color = theme.palette().warning;
  style.background = color;
  // Half the side of the 8 by 8 box in place_dot, which makes the dot round.
  style.border.radius = 4;
  return style;
}

tk::Element place_dot(const PlaceUse& row) {
  const bool off_map = row.off_map, placed = row.has_map_coord;
  // The style function captures the two flags by value instead of the row, so it does not depend
  // on how long the row lives. It fills a blank PlaceUse with just these flags; if place_dot_style
  // starts to read another field, that field must be passed along here too.
  return tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                         .width(tk::fixed(8))
                         .height(tk::fixed(8))
                         .style([off_map, placed](const tk::Theme& t) {
                           PlaceUse r;
                           r.off_map = off_map;
                           r.has_map_coord = placed;
                           return place_dot_style(t, r);
                         }));
}

// Every row is one line of this height, so that the rows out of view can
// be left as space of their height: the label does not wrap.
constexpr float kPlaceRowHeight = 5 * 2 + 12 * 1.3f;
// The list column in places_panel_view must use this same spacing, or the spaces would no longer
// match the rows they replace.
constexpr float kPlaceRowSpacing = 2;
// From the top of one row to the top of the next: 10 + 15.6 + 2 = 27.6.
constexpr float kPlaceRowPitch = kPlaceRowHeight + kPlaceRowSpacing;
// Rows made on each side of the scroll offset: more than the tallest list
// a screen shows.
constexpr std::size_t kPlaceRowsAround = 100;

// The height of this many rows with the gaps between them, less the last gap, which the column
// adds itself after the space. Ten rows give 10 * 27.6 - 2 = 274. The count must be at least 1, as
// zero would give a negative height; the callers test for that.
tk::Element place_rows_space(std::size_t rows) {
  return tk::element(tk::Space(tk::fill(), tk::fixed(static_cast<float>(rows) * kPlaceRowPitch - kPlaceRowSpacing)));
}

// The runs of rows to make, in order and apart; the rest is space.
struct PlaceRowSpans {
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // [begin, end)
};

// The scroll area keeps its own offset: as reported, lower when fewer rows
// clamped it since (the memo keeps the lowest list height since the last
// report), or 0 when the list was shown anew. The rows around the first and
// the top rows cover all three.
PlaceRowSpans place_rows_in_view(const PlacesPanelState& panel, const PlaceRowsMemo& rows) {
  // This is the same object that `rows` refers to. Only its scroll fields are written here, so the
  // shown positions stay as they are.
  PlaceRowsMemo& memo = *panel.rows_memo;
  const float height = static_cast<float>(rows.shown.size()) * kPlaceRowPitch;
  // A new serial means a new report, and the cap starts again from the present height. Until then
  // the cap can only fall. Say the offset was 5520, near row 200, and a search leaves 50 rows: the
  // cap drops to 1380. When the search is cleared and 1000 rows return, the cap is still 1380, so
  // rows are made around row 50, where the clamped scroll area stands.
  if (memo.scroll_serial != panel.list_scroll_serial) {
    memo.scroll_serial = panel.list_scroll_serial;
    memo.scroll_cap = height;
  } else {
    memo.scroll_cap = std::min(memo.scroll_cap, height);
  }
  // Kept at 0 or above because converting a negative float to an unsigned size is undefined.
  const float offset = std::max(0.f, std::min(panel.list_scroll, memo.scroll_cap));
  const std::size_t n = rows.shown.size();
  const std::size_t first = std::min(n, static_cast<std::size_t>(offset / kPlaceRowPitch));
  const std::size_t top_end = std::min(n, kPlaceRowsAround);
  // Compared before subtracting, as the unsigned difference would wrap round for a row near the
  // top.
  const std::size_t begin = first > kPlaceRowsAround ? first - kPlaceRowsAround : 0;
  const std::size_t end = std::min(n, first + kPlaceRowsAround);
  PlaceRowSpans out;
  // Runs that overlap or touch are joined, so that no row is made twice. With 1000 rows and first
  // = 150, begin is 50 and the single run is [0, 250). With first = 500 there are two runs, [0,
  // 100) and [400, 600). An empty list gives the one empty run [0, 0).
  if (begin <= top_end) {
    out.spans.emplace_back(0, std::max(top_end, end));
  } else {
    out.spans.emplace_back(0, top_end);
    out.spans.emplace_back(begin, end);
  }
  return out;
}

// `position` is the row's place in the shown list, not among the rows made, so the stripes stay
// with their rows while scrolling. `namesake` adds the chip for places that share a name.
tk::Element place_list_row(const PlaceUse& row, std::size_t position, bool namesake) {
  // A row with a note is selected by its id, which tells namesakes apart; a row without one has
  // only its name to go by.
  Message select = row.note_id ? Message(m::MapSelectPlaceRecord{*row.note_id}) : Message(m::MapSelectUnresolved{row.name});
  tk::Row content = tk::row({place_dot(row),
                             tk::element(sized_text(place_label_with_region(row), 12).wrapping(tk::Wrapping::None)),
                             tk::element(places_muted(fmt::format("· {}", row.uses), 11).wrapping(tk::Wrapping::None))})
                        .spacing(4)
                        .align_y(tk::Alignment::Center);
  std::vector<tk::Element> parts;
  parts.push_back(tk::element(tk::button(std::move(content))
                                  .padding(tk::Padding(5, 10))
                                  .width(tk::fill())
                                  .height(tk::fixed(kPlaceRowHeight))
                                  .style(position % 2 == 1 ? zebra_row_style : soft_tinted_style)
                                  .on_press(msg(std::move(select)))));
  // The chip stands beside the row's button, not inside it, so it has its own press. It must stay
  // no taller than kPlaceRowHeight, or this row would break the fixed pitch that the scroll
  // arithmetic relies on.
  if (namesake)
    parts.push_back(tk::element(tk::button(sized_text(lookup_text("places_dups.chip"), 11).style([](const tk::Theme& t) {
                                             return std::optional<tk::Color>(t.palette().warning);
                                           }))
                                    .padding(tk::Padding(3, 8))
                                    .style(pill_button_style)
                                    .on_press(msg(m::OpenPlaceDups{}))));
  return tk::element(tk::row(std::move(parts)).spacing(4).align_y(tk::Alignment::Center).width(tk::fill()));
}

// Uses the same texts and numbers as the chips, so the title reads like the chosen chip. The
// numbers are for the whole filter and do not shrink with the search.
std::string filter_title(PlaceListFilter filter, const PlaceCounts& counts, std::size_t unused) {
  switch (filter) {
    case PlaceListFilter::All: return lookup_text_with_args("map.filter_all", {{"n", places_plain_count(counts.total)}});
    case PlaceListFilter::Placed:
      return lookup_text_with_args("map.filter_placed", {{"n", places_plain_count(counts.located)}});
    case PlaceListFilter::Unused: return lookup_text_with_args("map.filter_unused", {{"n", places_plain_count(unused)}});
    case PlaceListFilter::Missing:
      return lookup_text_with_args("map.filter_missing", {{"n", places_plain_count(counts.unlocated)}});
  }
  return {};
}

}  // namespace

std::string places_placed_summary(const PlaceCounts& counts) {
  // With no places at all, 0 equals 0 and this branch is taken as well.
  if (counts.located == counts.total) return lookup_plural_text("map.all_placed", counts.total);
  return lookup_text_with_args("map.placed_summary", {{"placed", places_plain_count(counts.located)},
                                                      {"total", places_plain_count(counts.total)},
                                                      {"missing", places_plain_count(counts.unlocated)}});
}

// A row without a note id is never unused, however few uses it has.
bool place_is_unused(const PlaceDerivedState& places, const PlaceUse& row) {
  return row.note_id && !places.used_place_ids.contains(*row.note_id);
}

// Does the whole job in one call without a memo. The cheap filter is tested before the name is
// folded for the search.
std::vector<std::size_t> filtered_place_rows(const PlaceDerivedState& places, PlaceListFilter filter,
                                             std::string_view search) {
  const SearchKey key(search);
  std::vector<std::size_t> shown;
  // One slot for each place, filled only for the rows that pass, so the sort can look labels up by
  // the same positions it sorts.
  std::vector<std::string> labels(places.place_uses.size());
  for (std::size_t i = 0; i < places.place_uses.size(); ++i) {
    const PlaceUse& row = places.place_uses[i];
    if (!passes_filter(places, row, filter) || !matches_search(places, row, strip_diacritics(row.name), key)) continue;
    labels[i] = place_label_with_region(row);
    shown.push_back(i);
  }
  // The order must stay the same as in index_place_rows; a change to one comparison has to be made
  // in both, or the two ways of filtering would disagree.
  std::stable_sort(shown.begin(), shown.end(), [&](std::size_t a, std::size_t b) {
    const PlaceUse& ra = places.place_uses[a];
    const PlaceUse& rb = places.place_uses[b];
    if (ra.uses != rb.uses) return ra.uses > rb.uses;
    return labels[a] < labels[b];
  });
  return shown;
}

// Does the costly part, folding, labelling and sorting, once for each state of the places.
// `folded` goes by position in place_uses, while `order` lists those positions in display order.
PlaceRowsIndex index_place_rows(const PlaceDerivedState& places) {
  // The order of filtered_place_rows over every row: a stable sort of all
  // rows by the same keys, so that each filtered list is a subsequence.
  PlaceRowsIndex index;
  const std::size_t n = places.place_uses.size();
  index.folded.reserve(n);
  // Needed just for the sort, so the labels are not kept in the index.
  std::vector<std::string> labels;
  labels.reserve(n);
  for (const PlaceUse& row : places.place_uses) {
    index.folded.push_back(strip_diacritics(row.name));
    labels.push_back(place_label_with_region(row));
  }
  index.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) index.order[i] = i;
  std::stable_sort(index.order.begin(), index.order.end(), [&](std::size_t a, std::size_t b) {
    const PlaceUse& ra = places.place_uses[a];
    const PlaceUse& rb = places.place_uses[b];
    if (ra.uses != rb.uses) return ra.uses > rb.uses;
    return labels[a] < labels[b];
  });
  index.unused = count_unused(places);
  return index;
}

// Walks the rows in their sorted order and keeps those that pass, so no sort is needed: from the
// order 2, 0, 1, dropping row 0 leaves 2, 1. The index must come from these same places, since its
// positions are used without a range check.
std::vector<std::size_t> filter_indexed_place_rows(const PlaceDerivedState& places, const PlaceRowsIndex& index,
                                                   PlaceListFilter filter, std::string_view search) {
  const SearchKey key(search);
  std::vector<std::size_t> shown;
  for (std::size_t i : index.order) {
    const PlaceUse& row = places.place_uses[i];
    if (passes_filter(places, row, filter) && matches_search(places, row, index.folded[i], key)) shown.push_back(i);
  }
  return shown;
}

// The result points into place_uses and holds only as long as that list is not changed.
const PlaceUse* find_place_row(const PlacesPanelState& panel, const PlaceDerivedState& places,
                               std::string_view name) {
  if (const auto& id = panel.editor.record_id) {
    for (const PlaceUse& row : places.place_uses)
      if (row.note_id == *id) return &row;
    // No fallback to the name: an id that is not listed must not end up on a namesake's row.
    return nullptr;
  }
  // Both names are compared by key, not as written. Rows with a note are passed over even when
  // their name fits, because those are reached by id.
  const std::string key = place_name_key(name);
  for (const PlaceUse& row : places.place_uses)
    if (!row.note_id && place_name_key(row.name) == key) return &row;
  return nullptr;
}

std::optional<tk::Element> review_places_button(std::uint64_t count, Message open) {
  if (count == 0) return std::nullopt;
  return tk::element(tk::button(sized_text(lookup_text_with_args("places_review.open", {{"n", format_count(count)}}), 13))
                         .padding(tk::Padding(5, 10))
                         .style(pill_button_style)
                         .on_press(msg(std::move(open))));
}

tk::Element places_panel_view(const PlacesPanelInputs& in) {
  const PlacesPanelState& panel = *in.panel;
  const PlaceDerivedState& places = *in.places;
  const PlaceCounts& counts = places.place_counts;
  // Fetched first, as the chips already need its unused count.
  const PlaceRowsMemo& rows = memo_rows(in);

  std::vector<tk::Element> items;
  // An empty name and no id make this a new place.
  items.push_back(panel_list_entry(lookup_text("map.add_place"), places_muted(in.summary, 12),
                                   m::OpenPlaceEditor{std::string(), std::nullopt}));

  // The chip of the filter in force is drawn as chosen.
  auto chip = [&](const char* key, std::uint64_t n, PlaceListFilter filter) {
    return tk::element(chip_button(lookup_text_with_args(key, {{"n", places_plain_count(n)}}),
                                   panel.place_filter == filter ? 1 : 0, m::MapPlaceFilter{filter}));
  };
  tk::Row chips = tk::row({chip("map.filter_all", counts.total, PlaceListFilter::All),
                           chip("map.filter_missing", counts.unlocated, PlaceListFilter::Missing),
                           chip("map.filter_placed", counts.located, PlaceListFilter::Placed),
                           chip("map.filter_unused", rows.unused, PlaceListFilter::Unused)})
                      .spacing(4);
  tk::TextInput search = padded_text_input(lookup_text("map.search_place"), panel.place_search)
                             .id("places-search")
                             .on_input([](std::string typed) { return msg(m::MapPlaceSearch{std::move(typed)}); });
  items.push_back(icon_titled_card_single("filters", lookup_text("frame.filters"),
                                          tk::element(tk::column({tk::element(std::move(chips)),
                                                                  tk::element(std::move(search))})
                                                          .spacing(6))));

  // Holds views of the ids inside namesake_groups, so no id is copied; the set must not outlive
  // this call's `places`.
  std::unordered_set<std::string_view> namesake_ids;
  for (const PlaceDisplayGroup& group : places.namesake_groups)
    for (const PlaceGroupMember& member : group.members) namesake_ids.insert(member.id);
  std::vector<tk::Element> list;
  const PlaceRowSpans spans = place_rows_in_view(panel, rows);
  // The position up to which the list is filled, by rows or by space. For 1000 rows with the runs
  // [0, 100) and [400, 600), the children are 100 rows, one space for 300, 200 rows and one space
  // for 400, so the total height is that of all 1000.
  std::size_t made = 0;
  for (const auto& [begin, end] : spans.spans) {
    if (begin > made) list.push_back(place_rows_space(begin - made));
    for (std::size_t i = begin; i < end; ++i) {
      const PlaceUse& row = places.place_uses[rows.shown[i]];
      list.push_back(place_list_row(row, i, row.note_id && namesake_ids.contains(*row.note_id)));
    }
    made = end;
  }
  if (made < rows.shown.size()) list.push_back(place_rows_space(rows.shown.size() - made));
  // Without shown rows the loop adds neither row nor space, so the note stands alone.
  if (list.empty()) list.push_back(tk::element(places_muted(lookup_text("map.no_match"), 11)));
  // The offset sent here is the one place_rows_in_view starts from when the panel is built again.
  items.push_back(panel_list_frame("places", filter_title(panel.place_filter, counts, rows.unused),
                                   tk::column(std::move(list)).spacing(kPlaceRowSpacing).width(tk::fill()), true,
                                   [](float offset) { return msg(m::MapPlaceListScroll{offset}); }));

  // Offered only while the unused places are the ones listed. The count ignores the search, so the
  // button stays even when the search hides them all.
  if (panel.place_filter == PlaceListFilter::Unused && rows.unused != 0)
    items.push_back(tk::element(tk::button(sized_text(lookup_text("map.delete_unused"), 12))
                                    .padding(tk::Padding(3, 8))
                                    .style(pill_button_style)
                                    .on_press(msg(m::DeleteUnusedPlaces{}))));
  items.push_back(tk::element(deep_search_link(QueryEntityKind::Places)));

  std::vector<tk::Element> actions;
  // This count is unlocated_resolved, a different one from the unlocated count that brings up the
  // fetch button below.
  if (in.review_open)
    if (auto review = review_places_button(counts.unlocated_resolved, *in.review_open)) actions.push_back(std::move(*review));
  if (counts.unlocated != 0)
    actions.push_back(tk::element(tk::button(sized_text(lookup_text("map.fetch_all"), 13))
                                      .padding(tk::Padding(5, 10))
                                      .style(primary_pill_style)
                                      .on_press(msg(m::MapFetchOnline{}))));
  if (!actions.empty()) items.push_back(tk::element(tk::column(std::move(actions)).spacing(6)));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()).height(tk::fill()));
}

tk::Element places_busy_view(const GeocodeProgress& progress) {
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(lookup_text("places.busy_title"), 14)));
  // The offline look-up gets neither a progress bar nor a stop button.
  if (progress.kind == GeocodeProgress::Kind::OfflineLookup) {
    items.push_back(tk::element(sized_text(lookup_text("places.busy_offline"), 13)));
    items.push_back(tk::element(places_muted(lookup_text("places.busy_note"), 11)));
  } else {
    // A total of 0 would give the bar an empty range, so it runs from 0 to 1 instead. The value is
    // capped at the end: 12 done of 10 draws a full bar, while the text below still shows the
    // numbers as they are.
    const float end = progress.total == 0 ? 1.0f : static_cast<float>(progress.total);
    const float done = std::min(static_cast<float>(progress.done), end);
    items.push_back(tk::element(tk::progress_bar(0, end, done).width(tk::fill()).height(tk::fixed(30))));
    items.push_back(tk::element(sized_text(lookup_text_with_args("places.busy_progress",
                                                                 {{"done", places_plain_count(progress.done)},
                                                                  {"total", places_plain_count(progress.total)},
                                                                  {"found", places_plain_count(progress.found)}}),
                                           13)));
    items.push_back(tk::element(places_muted(lookup_text("places.busy_note"), 11)));
    items.push_back(tk::element(tk::button(sized_text(lookup_text("places.stop"), 13))
                                    .padding(tk::Padding(3, 8))
                                    .style(pill_button_style)
                                    .on_press(msg(m::MapCancelGeocode{}))));
  }
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()));
}

// The order of the tests is the priority. A running geocoding activity covers an open editor or
// details page, whose state is left untouched and shows again afterwards.
tk::Element places_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return tk::element(tk::column({}));
  if (!app.geocode_progress.none()) return places_busy_view(app.geocode_progress);
  const PlacesPanelState& panel = ws->places_panel;
  // Having a name, even an empty one, is what leaves the list; `editing` is looked at only after
  // that.
  if (!panel.editor.record_name) {
    PlacesPanelInputs in;
    in.panel = &panel;
    in.places = &ws->place_state;
    // The revisions are what memo_rows uses to notice changed places; without the current values
    // it would go on showing old rows.
    in.place_revision = ws->place_revision;
    in.data_revision = ws->data_revision;
    in.summary = places_placed_summary(ws->place_state.place_counts);
    in.review_open = place_review_message(place_review::Open{});
    return places_panel_view(in);
  }
  if (panel.editor.editing) return place_editor_view(app, panel);
  return place_details_view(panel, ws->place_state, *panel.editor.record_name);
}

}  // namespace corvane::ui

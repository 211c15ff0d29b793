/*
 * Decides which entries the map legend has and builds the box that shows them. build_map_legend
 * returns lineage entries when the layout has routes and event groups otherwise; during playback
 * it admits only lines and groups with a fully revealed event. Its result goes to
 * map_legend_layer, where no value means no layer and an empty list means an empty element.
 * map_legend_height repeats the box's measures as plain arithmetic, so the two have to change
 * together.
 */
#include "gui/views/map/legend.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "config/style.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/settings/cards.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/reveal.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

constexpr std::array<std::array<float, 3>, 6> kLegendLinePalette{{{0.13f, 0.58f, 0.60f},
                                                                  {0.25f, 0.55f, 0.30f},
                                                                  {0.27f, 0.45f, 0.78f},
                                                                  {0.74f, 0.32f, 0.55f},
                                                                  {0.55f, 0.50f, 0.18f},
                                                                  {0.55f, 0.38f, 0.24f}}};

// Lines past the sixth reuse the palette, mixed with white by 0.22 per round: k = 7 takes the
// second colour with u = 0.22, so its red is 0.25 + 0.75 × 0.22 = 0.415. The mix stops at 0.6, so
// from k = 18 on the colours repeat unchanged every six lines.
Rgba legend_line_colour(std::uint8_t k) {
  const auto& c = kLegendLinePalette[k % 6];
  const float u = std::min(0.22f * static_cast<float>(k / 6), 0.6f);
  return {c[0] + (1 - c[0]) * u, c[1] + (1 - c[1]) * u, c[2] + (1 - c[2]) * u, 0.9f};
}

// Falls back to the general descendants text when the line has no root in branch_roots, there is
// no vault, the person is not in it or the formatted name is empty. Without names the number shown
// starts at 1.
std::string legend_line_label(const MapLegendInputs& in, std::uint8_t k, bool names) {
  if (!names) return lookup_text_with_args("map.legend_branch", {{"n", std::to_string(k + 1)}});
  if (k < in.layout->branch_roots.size() && in.vault) {
    auto it = in.vault->persons.find(in.layout->branch_roots[k]);
    if (it != in.vault->persons.end()) {
      std::string name = format_person_name_global(it->second);
      if (!name.empty()) return name;
    }
  }
  return lookup_text("map.legend_descendants");
}

}  // namespace

float map_legend_height(std::size_t n) {
  if (n == 0) return 0;
  constexpr float line = 15.6f;
  // One line more than entries, for the heading. 15.6 is the text size 12 times the line height
  // 1.3, and 4 the spacing between rows in map_legend_layer: three entries give 62.4 + 12 + 28 =
  // 102.4.
  return static_cast<float>(n + 1) * line + 4.0f * static_cast<float>(n) + 28.0f;
}

std::optional<std::vector<MapLegendEntry>> build_map_legend(const MapLegendInputs& in) {
  if (!in.view || !in.layout || !in.view->legend || in.clean_frame) return std::nullopt;
  const MapLayout& layout = *in.layout;
  // Both the run and a playback time are needed to filter; with either missing, every event counts
  // as shown.
  const bool filter = in.run && in.playback_time;
  auto shown = [&](const LaidOutEvent& e) {
    return !filter || event_reveal_progress(*in.run, e, *in.playback_time) >= 1.0f;
  };
  std::vector<MapLegendEntry> out;
  if (!layout.routes.empty()) {
    out.push_back({lookup_text("map.legend_focus"), {0.9f, 0.45f, 0.2f, 0.95f}});
    const bool simplified = std::any_of(layout.routes.begin(), layout.routes.end(), [](const MapRoute& r) {
      return r.role.kind == MapRole::Kind::Partner && r.dashed;
    });
    out.push_back({lookup_text(simplified ? "map.legend_spouse_simplified" : "map.legend_spouse"),
                   {0.62f, 0.48f, 0.85f, 0.95f}});
    std::vector<std::uint8_t> lines;
    if (filter) {
      std::set<std::string> persons;
      // One fully revealed event is enough for a person, so those already found skip the reveal
      // calculation.
      for (const LaidOutEvent& e : layout.events)
        if (!persons.contains(e.person_id) && shown(e)) persons.insert(e.person_id);
      lines = legend_line_numbers(layout, &persons);
    } else {
      lines = legend_line_numbers(layout, nullptr);
    }
    // std::unique drops only neighbouring duplicates, hence the sort first; it also puts the
    // entries in line order.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // In a life story with the riddle title card the lines are numbered instead of named.
    const bool names = !(in.life_story_mode && in.film && in.film->title_card == TitleCard::Riddle);
    for (std::uint8_t k : lines) out.push_back({legend_line_label(in, k, names), legend_line_colour(k)});
    out.push_back({lookup_text("map.legend_event"), {0.3f, 0.45f, 0.8f, 1.0f}});
    return out;
  }
  std::set<EventColorGroup> groups;
  for (const LaidOutEvent& e : layout.events) {
    const auto g = static_cast<EventColorGroup>(map_event_group(static_cast<EventKind>(e.kind)));
    if (!groups.contains(g) && shown(e)) groups.insert(g);
  }
  return event_group_legend_entries(kMapEventGroups, groups);
}

std::optional<tk::Element> map_legend_layer(const std::optional<std::vector<MapLegendEntry>>& entries) {
  if (!entries) return std::nullopt;
  // An empty legend still gives an element, so callers can tell it from a legend that is switched
  // off.
  if (entries->empty()) return tk::element(tk::Space(tk::shrink(), tk::shrink()));
  auto text12 = [](std::string s) {
    tk::Text t = sized_text(std::move(s), 12);
    t.line_height(tk::LineHeight::factor(1.3f));
    return t;
  };
  std::vector<tk::Element> rows;
  rows.push_back(tk::element(text12(lookup_text("filters.legend"))));
  for (const MapLegendEntry& e : *entries) {
    rows.push_back(tk::element(
        tk::row({colour_swatch(e.colour), tk::element(text12(e.label))}).spacing(6).align_y(tk::Alignment::Center)));
  }
  tk::Element box = tk::element(tk::container(tk::element(tk::column(std::move(rows)).spacing(4).padding(8)))
                                    .style(tk::style::bordered_box));
  return tk::element(tk::container(std::move(box))
                         .width(tk::fill())
                         .height(tk::fill())
                         .padding(12)
                         .align_x(tk::Alignment::Start)
                         .align_y(tk::Alignment::End)
                         .id("map-legend"));
}

}  // namespace corvane::ui

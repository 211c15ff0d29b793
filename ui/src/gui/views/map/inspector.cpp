/*
 * Builds the layer at the top centre of the map area, which holds an optional date pill and an
 * optional bar for the pinned person. pinned_inspector_card gathers whichever pieces the input
 * asks for into a column and pads it by the margins of the safe frame. The pill's size comes first
 * from measuring its text against the room between those margins, and its padding and corner
 * radius then shrink by the same factor. Nothing is kept between calls, so the input and the
 * area's size decide the result.
 */
#include "gui/views/map/inspector.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "dates/custom.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/map/render/card.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {
constexpr tk::Color kInspectorInk{0.14f, 0.12f, 0.10f, 1.0f};

// The 1.3 line height is the factor date_pill_font_size measures with, so measured and drawn pill
// text agree.
tk::Text inspector_text(std::string s, float size) {
  tk::Text t = sized_text(std::move(s), size);
  t.line_height(tk::LineHeight::factor(1.3f));
  return t;
}
}  // namespace

InspectorMargins inspector_margins(float width, float height) {
  const tk::Rect f = card_safe_frame(width, height);
  // A negative height counts as 0 here, and the 12 floor below then covers a bottom margin that
  // comes out small or negative.
  const float h = std::max(height, 0.0f);
  const float bottom = h - f.y - f.height;
  return {std::max(f.y, 12.0f), std::max(f.x, 12.0f), std::max(bottom, 12.0f)};
}

std::string date_pill_text(std::int32_t year, std::uint8_t month, std::uint8_t day) {
  const auto calendar = current_custom_calendar();
  // The month >= 1 test comes first because month - 1 would be a bad index for month 0. Without a
  // calendar, or with a month beyond its list, the number is printed instead.
  if (calendar && month >= 1 && static_cast<std::size_t>(month - 1) < calendar->month.size())
    return fmt::format("{}  ·  {}  ·  {:02}", year, calendar->month[month - 1].name, day);
  return fmt::format("{}  ·  {:02}  ·  {:02}", year, month, day);
}

float date_pill_font_size(std::string_view text, float width, float height, std::uint16_t text_scale) {
  const float s = static_cast<float>(text_scale) / 100.0f;
  const float k = 24 * s;
  const float t = tk::measure_line(text, tk::Font::named("Inter"), k, tk::LineHeight::factor(1.3f)).width;
  const float w = std::max(width, 0.0f);
  // A very narrow area makes this room negative; the ratio n / m is then negative too and the
  // lower limit on f decides.
  const float n = (w - 2 * inspector_margins(width, height).side) * 0.96f;
  // The 14·s on each side must match the pill's horizontal padding in pinned_inspector_card, or
  // the fit is computed for another width.
  const float m = 2 * (14 * s) + t;
  float f = 1;
  // With scale 100, room 321 and a text 400 wide, m is 428, f is 0.75 and the size 18. The term 8
  // / k stops shrinking at size 8, and the outer min keeps f from enlarging text that starts
  // smaller than that.
  if (m > n && m > 0) f = std::min(1.0f, std::max(n / m, 8 / k));
  return k * f;
}

tk::Element pinned_inspector_card(const PinnedInspectorInput& in, float width, float height) {
  std::vector<tk::Element> pieces;
  if (in.date_pill) {
    const std::string text = date_pill_text(in.year, in.month, in.day);
    const float s = static_cast<float>(in.text_scale) / 100.0f;
    const float size = date_pill_font_size(text, width, height, in.text_scale);
    // Recovers the shrink factor from the size: 18 at scale 100 gives 0.75, so the padding becomes
    // 4.5 by 10.5 and the radius 7.5.
    const float f = size / (24 * s);
    tk::Text label = inspector_text(text, size);
    label.font(tk::Font::named("Inter"));
    pieces.push_back(tk::element(tk::container(tk::element(std::move(label)))
                                     .padding(tk::Padding(6 * s * f, 14 * s * f))
                                     .style([radius = 10 * s * f](const tk::Theme&) {
                                       tk::ContainerStyle st;
                                       st.background = tk::Color{1.0f, 0.99f, 0.965f, 0.82f};
                                       st.text_color = kInspectorInk;
                                       st.border = {tk::Color::transparent, 0, radius};
                                       return st;
                                     })
                                     .id("map-date-pill")));
  }
  if (in.pinned_person_id) {
    const std::string& id = *in.pinned_person_id;
    std::string name;
    if (in.vault) {
      // A missing tree, an id the tree lacks and an empty formatted name all leave the name empty
      // and end in the same fallback text.
      auto it = in.vault->persons.find(id);
      if (it != in.vault->persons.end()) name = format_person_name_global(it->second);
    }
    if (name.empty()) name = lookup_text("relation.unknown");
    auto bar_button = [](std::string label, Message m) {
      return tk::element(tk::button(inspector_text(std::move(label), 13))
                             .padding(tk::Padding(3, 8))
                             .style(pill_button_style)
                             .on_press(msg(std::move(m))));
    };
    tk::Element row = tk::element(tk::row({tk::element(inspector_text(name, 14)),
                                           bar_button(lookup_text("map.pinned_inspector"), m::GoToDetail{id}),
                                           bar_button("✕", m::MapPin{std::nullopt})})
                                      .spacing(6)
                                      .align_y(tk::Alignment::Center));
    pieces.push_back(tk::element(tk::container(std::move(row))
                                     .padding(tk::Padding(4, 6))
                                     .style([](const tk::Theme&) {
                                       tk::ContainerStyle st;
                                       st.background = tk::Color{1.0f, 0.99f, 0.965f, 0.94f};
                                       st.text_color = kInspectorInk;
                                       st.border = {tk::Color{0.95f, 0.55f, 0.10f, 1.0f}, 1.5f, 10};
                                       return st;
                                     })
                                     .id("map-pinned-bar")));
  }
  const InspectorMargins mg = inspector_margins(width, height);
  // The container fills the whole area, so the margins apply to its edges; with neither piece
  // requested the column is simply empty.
  return tk::element(tk::container(tk::element(tk::column(std::move(pieces)).spacing(6).align_x(tk::Alignment::Center)))
                         .width(tk::fill())
                         .height(tk::fill())
                         .padding(tk::Padding(mg.top, mg.side, mg.bottom, mg.side))
                         .align_x(tk::Alignment::Center)
                         .align_y(tk::Alignment::Start));
}

}  // namespace corvane::ui

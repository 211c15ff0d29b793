#include "reports/fan/fan_chart.hpp"

#include <bit>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "model/labels.hpp"
#include "reports/numbering.hpp"
#include "text.hpp"

namespace corvane {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kCentreX = 148.5f;
constexpr float kCentreY = 8;
constexpr float kCoreRadius = 20;
constexpr float kBand = 30.125f;
// A wedge's label runs along its middle ray from 2 mm inside one arc to
// 2 mm inside the other; across the ray it has room for three lines in
// every band. The person's label stays inside the half circle.
constexpr float kWedgeTextLength = kBand - 4;
constexpr std::size_t kWedgeLines = 3;
constexpr float kWedgeSmallest = 4.5f;  // points: a label shrinks at most to this
constexpr float kCoreTextWidth = 32;  // from 132.5 mm
constexpr float kFanTitleWidth = 281;    // 8 mm to 289 mm, the baseline's ends

PdfPathPoint polar(float radius, float angle, bool control = false) {
  return {mm_to_points(kCentreX + radius * std::cos(angle)), mm_to_points(kCentreY + radius * std::sin(angle)),
          control};
}

// Cubic segments of at most a quarter turn along the circle of `radius`.
void append_arc(std::vector<PdfPathPoint>& points, float radius, float a0, float a1) {
  auto segments = static_cast<int>(std::ceil(std::fabs(a1 - a0) / 0.7853982f));
  if (segments < 1) segments = 1;
  const float step = (a1 - a0) / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float s = a0 + static_cast<float>(i) * step;
    const float e = s + step;
    const float kappa = 1.3333334f * std::tan((e - s) * 0.25f);
    const float reach = kappa * radius;
    // P(s) + κr(−sin s, cos s) and P(e) − κr(−sin e, cos e): computed in
    // millimetres, converted once.
    const float c1x = kCentreX + radius * std::cos(s) + reach * -std::sin(s);
    const float c1y = kCentreY + radius * std::sin(s) + reach * std::cos(s);
    const float c2x = kCentreX + radius * std::cos(e) - reach * -std::sin(e);
    const float c2y = kCentreY + radius * std::sin(e) - reach * std::cos(e);
    points.push_back({mm_to_points(c1x), mm_to_points(c1y), true});
    points.push_back({mm_to_points(c2x), mm_to_points(c2y), true});
    points.push_back(polar(radius, e));
  }
}

}  // namespace

std::vector<FanWedge> fan_wedges(const FamilyTree& tree, std::string_view root_id) {
  std::vector<FanWedge> wedges;
  for (AhnentafelEntry& entry : ahnentafel_numbers(tree, root_id, 4)) {
    FanWedge w{std::move(entry.id), entry.number, 0, kCoreRadius, kPi, 0};
    if (entry.number >= 2) {
      const int generation = std::bit_width(entry.number) - 1;
      const auto k = static_cast<float>(entry.number - (std::uint64_t{1} << generation));
      const float sweep = std::ldexp(kPi, -generation);  // exact: only the exponent changes
      w.start = kPi - k * sweep;
      w.end = w.start - sweep;
      w.inner = kCoreRadius + static_cast<float>(generation - 1) * kBand;
      w.outer = kCoreRadius + static_cast<float>(generation) * kBand;
    }
    wedges.push_back(std::move(w));
  }
  return wedges;
}

std::string fan_label(const FamilyTree& tree, std::string_view id) {
  std::string name = person_label_or_id(tree, id);
  auto it = tree.persons.find(std::string(id));
  if (it == tree.persons.end()) return name;
  const Person& person = it->second;
  std::string years = person_life_span_label(person);
  if (text::char_count(years) > 16) {
    auto year_text = [](std::optional<std::int32_t> year) -> std::optional<std::string> {
      if (!year) return std::nullopt;
      return fmt::format("{}", *year);
    };
    years = life_span_label(year_text(person.birth_year()), year_text(person.death_year()));
  }
  return years.empty() ? name : fmt::format("{} {}", name, years);
}

PdfPage fan_chart_page(const FamilyTree& tree, std::string_view root_id, ReportFonts fonts) {
  std::vector<FanWedge> wedges = fan_wedges(tree, root_id);
  PdfOps ops;
  add_op(ops, pdf::StrokeColor{0.45f, 0.45f, 0.45f});
  add_op(ops, pdf::LineWidth{0.7f});
  for (const FanWedge& w : wedges) {
    pdf::StrokePath outer_and_far{{polar(w.outer, w.start)}, false};
    append_arc(outer_and_far.points, w.outer, w.start, w.end);
    outer_and_far.points.push_back(polar(w.inner, w.end));
    add_op(ops, std::move(outer_and_far));
    add_op(ops, pdf::StrokePath{{polar(w.outer, w.start), polar(w.inner, w.start)}, false});
  }
  add_op(ops, pdf::StrokePath{{{mm_to_points(8), mm_to_points(8), false}, {mm_to_points(289), mm_to_points(8), false}},
                                false});
  add_op(ops, pdf::BeginText{});
  const std::string title = fmt::format("Fan chart — {}", report_title_of_person(tree, root_id));
  place_report_lines(ops, fonts.bold, fit_report_text(title, true, 13, 9, kFanTitleWidth, 2), 8, 198);
  for (const FanWedge& w : wedges) {
    std::string label = fan_label(tree, w.id);
    if (w.number == 1) {
      place_report_lines(ops, fonts.bold, fit_report_text(label, true, 9, 6, kCoreTextWidth, 2), 132.5f, 17);
      continue;
    }
    const float mid = (w.start + w.end) * 0.5f;
    const float degrees = mid * 57.29578f;
    const bool right = mid < 1.5707964f;
    // Right of the vertical a label runs outward from the inner arc; left
    // of it inward from the outer arc, turned half a turn: none upside down.
    const float radius = right ? w.inner + 2.0f : w.outer - 2.0f;
    const float rotation = right ? degrees : degrees - 180.0f;
    const int generation = std::bit_width(w.number) - 1;
    const float size = 10.0f - static_cast<float>(generation);  // 9, 8, 7, 6 points
    const FittedText fitted = fit_report_text(label, false, size, kWedgeSmallest, kWedgeTextLength, kWedgeLines);
    // Several lines stand side by side across the ray, centred on it.
    const float turn = rotation * 0.017453292f;
    const float up_x = -std::sin(turn);
    const float up_y = std::cos(turn);
    const float leading = report_box_leading(fitted.size);
    const float first = static_cast<float>(fitted.lines.size() - 1) * 0.5f;
    for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
      const float across = (first - static_cast<float>(i)) * leading;
      const float x = kCentreX + radius * std::cos(mid) + across * up_x;
      const float y = kCentreY + radius * std::sin(mid) + across * up_y;
      add_op(ops, pdf::TextMatrix{mm_to_points(x), mm_to_points(y), rotation});
      add_op(ops, pdf::SetFont{fonts.regular, fitted.size});
      add_op(ops, pdf::ShowText{fitted.lines[i]});
    }
  }
  add_op(ops, pdf::EndText{});
  return PdfPage{kA4Long, kA4Short, std::move(ops)};
}

Result<std::string> render_fan_chart(const FamilyTree& tree, std::string_view root_id, std::string title) {
  PdfDocument document(std::move(title));
  auto fonts = register_report_fonts(document);
  if (!fonts) return std::unexpected(fonts.error());
  document.add_page(fan_chart_page(tree, root_id, *fonts));
  return document.save();
}

}  // namespace corvane

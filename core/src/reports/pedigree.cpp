#include "reports/pedigree.hpp"

#include <bit>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "model/labels.hpp"
#include "reports/numbering.hpp"

namespace corvane {
namespace {

constexpr float kBoxWidth = 63.25f;
constexpr float kBoxHeight = 17;
constexpr float kBoxTextWidth = kBoxWidth - 4;  // 2 mm inside either side
constexpr float kPedigreeTitleWidth = 277;              // 10 mm to 287 mm, the right end of the last column

PdfPathPoint at(float x_mm, float y_mm) { return {mm_to_points(x_mm), mm_to_points(y_mm), false}; }

// A box's name (bold, 8.5 points, its first baseline 5 mm below the top)
// and life line (regular, 7.5 points, 5.5 mm under the name's last line),
// wrapped at the box's width and shrunk together, in steps of 5 %, until
// both fit the box's height without cutting a word. At half the size they
// take what they need.
struct BoxLabel {
  FittedText name;
  FittedText life;
  float first = 5;  // mm below the top: the name's first baseline
  float gap = 5.5f;  // mm from the name's last baseline to the life line's first
};

BoxLabel fit_box_label(std::string_view name, std::string_view life) {
  for (int step = 0;; ++step) {
    const float scale = 1.0f - 0.05f * static_cast<float>(step);
    BoxLabel label{{8.5f * scale, wrap_report_text(name, true, 8.5f * scale, kBoxTextWidth)},
                   {7.5f * scale, {}},
                   5.0f * scale,
                   5.5f * scale};
    if (!life.empty()) label.life.lines = wrap_report_text(life, false, label.life.size, kBoxTextWidth);
    if (scale <= 0.5f) return label;
    float depth = label.first + static_cast<float>(label.name.lines.size() - 1) * report_box_leading(label.name.size);
    float lowest = label.name.size;
    if (!label.life.lines.empty()) {
      depth = depth + label.gap + static_cast<float>(label.life.lines.size() - 1) * report_box_leading(label.life.size);
      lowest = label.life.size;
    }
    const bool fits = depth + lowest * 0.3528f * 0.3f <= kBoxHeight - 0.5f;  // room for the descenders
    if (fits && report_words_fit(name, true, label.name.size, kBoxTextWidth) &&
        report_words_fit(life, false, label.life.size, kBoxTextWidth))
      return label;
  }
}

}  // namespace

std::vector<PedigreeBox> pedigree_boxes(const FamilyTree& tree, std::string_view root_id) {
  std::vector<PedigreeBox> boxes;
  for (AhnentafelEntry& entry : ahnentafel_numbers(tree, root_id, 3)) {
    const auto generation = static_cast<unsigned>(std::bit_width(entry.number) - 1);
    const auto slots = static_cast<float>(std::uint64_t{1} << generation);
    const auto k = static_cast<float>(entry.number - (std::uint64_t{1} << generation));
    const float centre = 186.0f + (k + 0.5f) * (-176.0f / slots);
    boxes.push_back({std::move(entry.id), entry.number, 10.0f + 71.25f * static_cast<float>(generation),
                     centre - 8.5f, kBoxWidth, kBoxHeight});
  }
  return boxes;
}

PdfPage pedigree_chart_page(const FamilyTree& tree, std::string_view root_id, ReportFonts fonts) {
  std::vector<PedigreeBox> boxes = pedigree_boxes(tree, root_id);
  auto box_of = [&boxes](std::uint64_t number) -> const PedigreeBox* {
    for (const PedigreeBox& b : boxes)
      if (b.number == number) return &b;
    return nullptr;
  };
  PdfOps ops;
  add_op(ops, pdf::StrokeColor{0.55f, 0.55f, 0.55f});
  add_op(ops, pdf::LineWidth{0.8f});
  for (const PedigreeBox& c : boxes) {
    for (std::uint64_t parent : {2 * c.number, 2 * c.number + 1}) {
      const PedigreeBox* p = box_of(parent);
      if (!p) continue;
      const float right = c.x + c.width;
      const float stub = right + 4.0f;
      const float child_mid = c.y + c.height / 2.0f;
      const float parent_mid = p->y + p->height / 2.0f;
      add_op(ops, pdf::StrokePath{
          {at(right, child_mid), at(stub, child_mid), at(stub, parent_mid), at(p->x, parent_mid)}, false});
    }
  }
  add_op(ops, pdf::StrokeColor{0.35f, 0.35f, 0.35f});
  for (const PedigreeBox& b : boxes) {
    const float right = b.x + b.width;
    const float top = b.y + b.height;
    // Not marked closed: the fifth point closes the outline.
    add_op(ops, pdf::StrokePath{{at(b.x, b.y), at(right, b.y), at(right, top), at(b.x, top), at(b.x, b.y)}, false});
  }
  add_op(ops, pdf::BeginText{});
  const std::string title = fmt::format("Pedigree — {}", report_title_of_person(tree, root_id));
  place_report_lines(ops, fonts.bold, fit_report_text(title, true, 14, 10, kPedigreeTitleWidth, 2), 10, 196);
  for (const PedigreeBox& b : boxes) {
    const float top = b.y + b.height;
    std::string life;
    if (auto person = tree.persons.find(b.id); person != tree.persons.end())
      life = fmt::format("{}", fmt::join(person_life_lines(person->second), " · "));
    const BoxLabel label = fit_box_label(fmt::format("{}. {}", b.number, person_label_or_id(tree, b.id)), life);
    // Offsets from the top, so that one-line labels stand at top − 5 and top − 10.5.
    float below = label.first;
    for (std::size_t i = 0; i < label.name.lines.size(); ++i) {
      if (i > 0) below = below + report_box_leading(label.name.size);
      place_report_text(ops, fonts.bold, label.name.size, b.x + 2.0f, top - below, label.name.lines[i]);
    }
    below = below + label.gap;
    for (std::size_t i = 0; i < label.life.lines.size(); ++i) {
      if (i > 0) below = below + report_box_leading(label.life.size);
      place_report_text(ops, fonts.regular, label.life.size, b.x + 2.0f, top - below, label.life.lines[i]);
    }
  }
  add_op(ops, pdf::EndText{});
  return PdfPage{kA4Long, kA4Short, std::move(ops)};
}

}  // namespace corvane

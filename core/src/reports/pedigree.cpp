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

PdfPathPoint at(float x_mm, float y_mm) { return {mm_to_points(x_mm), mm_to_points(y_mm), false}; }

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
  place_report_text(ops, fonts.bold, 14, 10, 196, fmt::format("Pedigree — {}", report_title_of_person(tree, root_id)));
  for (const PedigreeBox& b : boxes) {
    const float top = b.y + b.height;
    place_report_text(ops, fonts.bold, 8.5f, b.x + 2.0f, top - 5.0f,
                      fmt::format("{}. {}", b.number, person_label_or_id(tree, b.id)));
    auto person = tree.persons.find(b.id);
    if (person == tree.persons.end()) continue;
    std::string life = fmt::format("{}", fmt::join(person_life_lines(person->second), " · "));
    if (!life.empty()) place_report_text(ops, fonts.regular, 7.5f, b.x + 2.0f, top - 10.5f, std::move(life));
  }
  add_op(ops, pdf::EndText{});
  return PdfPage{kA4Long, kA4Short, std::move(ops)};
}

}  // namespace corvane

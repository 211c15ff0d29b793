#pragma once
// The pedigree chart: a person and three generations of ancestors as boxes
// on one A4 landscape page, joined by elbow connectors.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "reports/page_kit.hpp"

namespace corvane {

struct PedigreeBox {
  std::string id;
  std::uint64_t number = 1;
  float x = 0, y = 0, width = 0, height = 0;  // mm, bottom-left corner
  bool operator==(const PedigreeBox&) const = default;
};

// The boxes of ahnentafel numbers 1 to 15 that the person's ancestry fills.
std::vector<PedigreeBox> pedigree_boxes(const FamilyTree& tree, std::string_view root_id);

// The chart page (841.8898 × 595.2756 points) drawn with the document's fonts.
PdfPage pedigree_chart_page(const FamilyTree& tree, std::string_view root_id, ReportFonts fonts);

}  // namespace corvane

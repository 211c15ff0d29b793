#pragma once
// The fan chart: a person and four generations of ancestors as a half disc
// on one A4 landscape page, each ancestor in a wedge half as wide as its
// child's, its name and years written along the wedge.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "reports/page_kit.hpp"
#include "result.hpp"

namespace corvane {

struct FanWedge {
  std::string id;
  std::uint64_t number = 1;
  float inner = 0, outer = 0;  // mm
  float start = 0, end = 0;    // radians, counter-clockwise from the x axis; start is the larger
  bool operator==(const FanWedge&) const = default;
};

// One wedge per ahnentafel number 1 to 31 that the ancestry fills.
std::vector<FanWedge> fan_wedges(const FamilyTree& tree, std::string_view root_id);

// "Name 1850–1920"; the years alone when the life-span label is longer
// than 16 characters; the bare id for an id that is no person.
std::string fan_label(const FamilyTree& tree, std::string_view id);

// The chart page drawn with the document's fonts.
PdfPage fan_chart_page(const FamilyTree& tree, std::string_view root_id, ReportFonts fonts);

// The whole document: its fonts, the one page, saved.
Result<std::string> render_fan_chart(const FamilyTree& tree, std::string_view root_id, std::string title);

}  // namespace corvane

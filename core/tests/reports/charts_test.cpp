// The two drawn pages: pedigree chart and fan chart.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "reports/fan/fan_chart.hpp"
#include "reports/pdf_tools.hpp"
#include "reports/pedigree.hpp"
#include "text.hpp"

namespace corvane::charts_test {
namespace {

using testing::add_family;
using testing::full_ancestry;
using testing::texts_of;
using testing::add_person;
using testing::person_of;

constexpr float kMm = 2.834646f;


std::vector<const pdf::StrokePath*> paths_of(const PdfOps& ops, std::size_t points) {
  std::vector<const pdf::StrokePath*> out;
  for (const auto& op : ops)
    if (const auto* p = std::get_if<pdf::StrokePath>(&op); p && p->points.size() == points) out.push_back(p);
  return out;
}

TEST(PedigreeChart, FullChartHasFifteenBoxesAndFourteenConnectors) {
  FamilyTree t = full_ancestry(4);
  auto boxes = pedigree_boxes(t, "@A1@");
  ASSERT_EQ(boxes.size(), 15u);
  EXPECT_EQ(boxes.back(), (PedigreeBox{"@A15@", 15, 223.75f, 12.5f, 63.25f, 17}));
  EXPECT_EQ(boxes.front(), (PedigreeBox{"@A1@", 1, 10, 89.5f, 63.25f, 17}));
  PdfPage page = pedigree_chart_page(t, "@A1@", ReportFonts{0, 1});
  EXPECT_EQ(page.width, 841.8898f);
  EXPECT_EQ(page.height, 595.2756f);
  EXPECT_EQ(paths_of(page.ops, 4).size(), 14u);
  EXPECT_EQ(paths_of(page.ops, 5).size(), 15u);
  // The first connector: from the person's box to the father's, with a 4 mm stub.
  const auto* first = paths_of(page.ops, 4).front();
  EXPECT_EQ(first->points[0], (PdfPathPoint{73.25f * kMm, 98 * kMm, false}));
  EXPECT_EQ(first->points[1], (PdfPathPoint{77.25f * kMm, 98 * kMm, false}));
  EXPECT_EQ(first->points[3].x, 81.25f * kMm);
  EXPECT_FALSE(first->closed);
  EXPECT_EQ(page.ops[0], PdfOp(pdf::StrokeColor{0.55f, 0.55f, 0.55f}));
  EXPECT_EQ(page.ops[1], PdfOp(pdf::LineWidth{0.8f}));
  EXPECT_EQ(page.ops[16], PdfOp(pdf::StrokeColor{0.35f, 0.35f, 0.35f}));
}

TEST(PedigreeChart, LoneMotherMissingPersonAndBoxTexts) {
  FamilyTree t;
  Person root = person_of("@I1@", "Jan", "Kowalski", Sex::Male, "1850", "1920");
  add_person(t, root);
  add_person(t, person_of("@I3@", "Ewa", "Kowalska", Sex::Female));
  add_family(t, "@F1@", "@I3@", std::nullopt, {"@I1@"});
  PdfPage page = pedigree_chart_page(t, "@I1@", ReportFonts{0, 1});
  auto boxes = pedigree_boxes(t, "@I1@");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].number, 3u);
  EXPECT_EQ(boxes[1].y, 54 - 8.5f);  // the lower half of the second column
  EXPECT_EQ(paths_of(page.ops, 4).size(), 1u);
  EXPECT_EQ(texts_of(page.ops), (std::vector<std::string>{"Pedigree — Jan Kowalski (b. 1850 – d. 1920)",
                                                          "1. Jan Kowalski", "b. 1850 · d. 1920", "3. Ewa Kowalska"}));
  // The name line sits 5 mm below the box top, the life line 10.5 mm.
  auto it = std::find(page.ops.begin(), page.ops.end(), PdfOp(pdf::ShowText{"b. 1850 · d. 1920"}));
  ASSERT_GE(it - page.ops.begin(), 2);
  EXPECT_EQ(*(it - 2), PdfOp(pdf::TextMatrix{12 * kMm, (106.5f - 10.5f) * kMm, std::nullopt}));
  EXPECT_EQ(*(it - 1), PdfOp(pdf::SetFont{0, 7.5f}));

  // A parent id that is no person still gets a box, named by its bare id.
  t.families.at("@F1@").partner2 = "@I99@";
  EXPECT_EQ(texts_of(pedigree_chart_page(t, "@I1@", ReportFonts{0, 1}).ops).at(3), "2. I99");

  // Alone: the title and one box, no connector.
  FamilyTree alone;
  add_person(alone, person_of("@I1@", "Solo", "S", Sex::Male));
  PdfPage single = pedigree_chart_page(alone, "@I1@", ReportFonts{0, 1});
  EXPECT_TRUE(paths_of(single.ops, 4).empty());
  EXPECT_EQ(texts_of(single.ops), (std::vector<std::string>{"Pedigree — Solo S", "1. Solo S"}));
}

TEST(FanChart, ThirtyOneWedgesInFourBands) {
  FamilyTree t = full_ancestry(5);
  auto wedges = fan_wedges(t, "@A1@");
  ASSERT_EQ(wedges.size(), 31u);
  EXPECT_EQ(wedges[0], (FanWedge{"@A1@", 1, 0, 20, 3.1415927f, 0}));
  const FanWedge& w16 = wedges[15];
  const FanWedge& w31 = wedges[30];
  EXPECT_EQ(w16.number, 16u);
  EXPECT_EQ(w16.inner, 110.375f);
  EXPECT_EQ(w16.outer, 140.5f);
  EXPECT_EQ(w16.start, 3.1415927f);
  EXPECT_NEAR(w31.end, 0.0f, 1e-6);  // π − 15 × sweep − sweep in single precision
  // Each parent takes half of its child's wedge, the father the half towards π.
  for (const FanWedge& w : wedges) {
    if (w.number == 1 || w.number > 15) continue;
    const FanWedge& father = wedges[2 * w.number - 1];
    const FanWedge& mother = wedges[2 * w.number];
    EXPECT_NEAR(father.start, w.start, 1e-6) << w.number;
    EXPECT_NEAR(mother.end, w.end, 1e-6) << w.number;
    EXPECT_NEAR(father.end, mother.start, 1e-6) << w.number;
    EXPECT_EQ(father.inner, w.outer);
  }
}

TEST(FanChart, LabelsRunAlongTheirWedgesNoneUpsideDown) {
  FamilyTree t = full_ancestry(4);
  PdfPage page = fan_chart_page(t, "@A1@", ReportFonts{0, 1});
  EXPECT_EQ(page.width, 841.8898f);
  auto wedges = fan_wedges(t, "@A1@");
  // Begin text, the title's three operations, then three per label.
  auto bt = std::find(page.ops.begin(), page.ops.end(), PdfOp(pdf::BeginText{}));
  ASSERT_NE(bt, page.ops.end());
  EXPECT_EQ(*(bt + 1), PdfOp(pdf::TextMatrix{8 * kMm, 198 * kMm, std::nullopt}));
  EXPECT_EQ(*(bt + 2), PdfOp(pdf::SetFont{1, 13}));
  EXPECT_EQ(*(bt + 3), PdfOp(pdf::ShowText{"Fan chart — P 1 (b. 1975)"}));
  auto label = bt + 4;
  EXPECT_EQ(*label, PdfOp(pdf::TextMatrix{132.5f * kMm, 17 * kMm, std::nullopt}));
  EXPECT_EQ(*(label + 1), PdfOp(pdf::SetFont{1, 9}));
  for (std::size_t i = 1; i < wedges.size(); ++i) {
    const FanWedge& w = wedges[i];
    const auto& m = std::get<pdf::TextMatrix>(*(label + 3 * i));
    const auto& f = std::get<pdf::SetFont>(*(label + 3 * i + 1));
    const float mid = (w.start + w.end) * 0.5f;
    ASSERT_TRUE(m.rotation_degrees.has_value());
    const float radius = mid < 1.5707964f ? w.inner + 2 : w.outer - 2;
    EXPECT_EQ(m.x, (148.5f + radius * std::cos(mid)) * kMm) << w.number;
    EXPECT_EQ(m.y, (8 + radius * std::sin(mid)) * kMm) << w.number;
    if (mid < 1.5707964f) {
      EXPECT_GT(*m.rotation_degrees, 0.0f) << w.number;
      EXPECT_LT(*m.rotation_degrees, 90.0f) << w.number;
    } else {
      EXPECT_GT(*m.rotation_degrees, -90.0f) << w.number;
      EXPECT_LT(*m.rotation_degrees, 0.0f) << w.number;
    }
    EXPECT_EQ(f.font, 0u);
    EXPECT_EQ(f.size, 10.0f - static_cast<float>(std::bit_width(w.number) - 1)) << w.number;
  }
  // Number 2 spans 90° to 180°: its label starts 2 mm inside the outer arc at −45°.
  EXPECT_EQ(std::get<pdf::TextMatrix>(*(label + 3)).rotation_degrees, 135.0f - 180.0f);
  // Two paths a wedge and the baseline; the person's half circle in four quarter arcs.
  std::size_t paths = 0;
  for (const auto& op : page.ops) paths += std::holds_alternative<pdf::StrokePath>(op);
  EXPECT_EQ(paths, 2 * 31 + 1u);
  const auto& half_circle = std::get<pdf::StrokePath>(page.ops[2]);
  EXPECT_EQ(half_circle.points.size(), 1 + 3 * 4 + 1u);
  EXPECT_EQ(half_circle.points.back(), (PdfPathPoint{148.5f * kMm, 8 * kMm, false}));
}

TEST(FanChart, LabelTexts) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Jan", "Kowalski", Sex::Male, "1850", "1920"));
  add_person(t, person_of("@I2@", "Ewa", "Lis", Sex::Female));
  add_person(t, person_of("@I3@", "Long", "Span", Sex::Male, "ABT 1850", "ABT 1920"));
  EXPECT_EQ(fan_label(t, "@I1@"), "Jan Kowalski 1850–1920");
  EXPECT_EQ(fan_label(t, "@I2@"), "Ewa Lis");
  EXPECT_EQ(fan_label(t, "@I99@"), "I99");
  // 17 characters or more: the bare years instead.
  ASSERT_GE(text::char_count(person_life_span_label(t.persons.at("@I3@"))), 17u);
  EXPECT_EQ(fan_label(t, "@I3@"), "Long Span 1850–1920");
  // Without ancestors: the half circle, the baseline, the title and the person's label.
  PdfPage page = fan_chart_page(t, "@I2@", ReportFonts{0, 1});
  EXPECT_EQ(texts_of(page.ops), (std::vector<std::string>{"Fan chart — Ewa Lis", "Ewa Lis"}));
  std::size_t paths = 0;
  for (const auto& op : page.ops) paths += std::holds_alternative<pdf::StrokePath>(op);
  EXPECT_EQ(paths, 3u);
}

}  // namespace
}  // namespace corvane::charts_test

#include "reports/page_kit.hpp"

#include <gtest/gtest.h>

#include "reports/pdf_tools.hpp"

namespace corvane {
namespace {

ReportLine text_line(std::string text, float size, float indent = 0, bool bold = false) {
  return ReportLine{std::move(text), std::nullopt, size, indent, bold};
}

TEST(ReportPageKit, LinesPerPageFollowTheSize) {
  struct Case {
    float size;
    std::size_t per_page;
  };
  for (const Case c : {Case{10, 47}, Case{12, 39}, Case{9.5f, 49}}) {
    std::vector<ReportLine> lines(2 * c.per_page + 1, text_line("x", c.size));
    auto pages = paginate_report_lines(lines);
    ASSERT_EQ(pages.size(), 3u) << c.size;
    EXPECT_EQ(pages[0].size(), c.per_page) << c.size;
    EXPECT_EQ(pages[1].size(), c.per_page) << c.size;
    EXPECT_EQ(pages[2].size(), 1u) << c.size;
  }
  // No lines: one empty page.
  EXPECT_EQ(paginate_report_lines({}), std::vector<std::vector<ReportLine>>(1));
}

TEST(ReportPageKit, LineAdvanceIsSizeTimesPointsToMillimetresTimesLineHeight) {
  EXPECT_NEAR(280 - report_line_below(280, 9), 5.08, 0.0005);
  EXPECT_NEAR(280 - report_line_below(280, 12), 6.77376, 0.0005);
  // A heading may end a page however large: the test comes before a line.
  std::vector<ReportLine> lines(46, text_line("x", 10));
  lines.push_back(text_line("Heading", 40, 0, true));
  lines.push_back(text_line("content", 10));
  auto pages = paginate_report_lines(lines);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].back().text, "Heading");
  EXPECT_EQ(pages[1].front().text, "content");
}

TEST(ReportPageKit, OnePageWithAFooterInPoints) {
  const ReportFonts fonts{3, 5};
  std::vector<ReportLine> lines = {
      text_line("Title", 18, 0, true),
      text_line("", 9),  // draws nothing, still moves down 5.08 mm
      text_line("  ", 10, 4),
      ReportLine{"anchored", std::string("@I1@"), 10, 8, false},
  };
  PdfOps expected = {
      pdf::BeginText{},
      pdf::TextMatrix{20 * 2.834646f, 280 * 2.834646f, std::nullopt},
      pdf::SetFont{5, 18},
      pdf::ShowText{"Title"},
  };
  // 280 − 10.16064 − 5.08032 = 264.75904 mm, then − 5.6448 for the 10-point line.
  float y = 280 - 18 * 0.3528f * 1.6f;
  y = y - 9 * 0.3528f * 1.6f;
  add_op(expected, pdf::TextMatrix{24 * 2.834646f, y * 2.834646f, std::nullopt});
  add_op(expected, pdf::SetFont{3, 10});
  add_op(expected, pdf::ShowText{"  "});
  y = y - 10 * 0.3528f * 1.6f;
  add_op(expected, pdf::TextMatrix{28 * 2.834646f, y * 2.834646f, std::nullopt});
  add_op(expected, pdf::SetFont{3, 10});
  add_op(expected, pdf::ShowText{"anchored"});
  add_op(expected, pdf::TextMatrix{286.29926f, 28.34646f, std::nullopt});
  add_op(expected, pdf::SetFont{3, 9});
  add_op(expected, pdf::ShowText{"— 3 —"});
  add_op(expected, pdf::EndText{});
  EXPECT_EQ(draw_report_page(lines, fonts, "— 3 —"), expected);

  // The same page in the file's own numbers.
  PdfDocument doc("t");
  ASSERT_TRUE(register_report_fonts(doc).has_value());
  std::string stream = doc.content_stream(draw_report_page(lines, ReportFonts{0, 1}, "— 3 —"));
  EXPECT_NE(stream.find("1 0 0 1 56.69292 793.70087 Tm\n/F2 18 Tf\n"), std::string::npos) << stream;
  EXPECT_NE(stream.find("1 0 0 1 286.29926 28.34646 Tm\n/F1 9 Tf\n"), std::string::npos) << stream;

  // A footer is drawn on a page of blank lines too.
  PdfOps blank_page = draw_report_page(std::vector<ReportLine>(3, text_line("", 10)), fonts, "— 9 —");
  ASSERT_EQ(blank_page.size(), 5u);
  EXPECT_EQ(blank_page[3], PdfOp(pdf::ShowText{"— 9 —"}));
}

TEST(ReportPageKit, PlaceReportTextConvertsMillimetres) {
  PdfOps ops;
  place_report_text(ops, 1, 8.5f, 10, 196, "Pedigree");
  EXPECT_EQ(ops, (PdfOps{pdf::TextMatrix{10 * 2.834646f, 196 * 2.834646f, std::nullopt}, pdf::SetFont{1, 8.5f},
                         pdf::ShowText{"Pedigree"}}));
}

TEST(ReportPageKit, AnEmptyReportIsOneBlankA4Page) {
  auto bytes = render_text_report_pdf("Empty", {});
  ASSERT_TRUE(bytes.has_value());
  auto file = testing::fresh_test_dir("page-kit") / "empty.pdf";
  testing::spit(file, *bytes);
  std::string info = testing::tool_output("pdfinfo", {file.string()});
  EXPECT_EQ(testing::pdfinfo_field(info, "Pages"), "1");
  EXPECT_EQ(testing::pdfinfo_field(info, "Title"), "Empty");
  EXPECT_EQ(testing::run_tool("qpdf", {"--check", file.string()}).exit_code, 0);
}

}  // namespace
}  // namespace corvane

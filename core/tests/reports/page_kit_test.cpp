#include "reports/page_kit.hpp"

#include <gtest/gtest.h>

#include "reports/pdf_tools.hpp"
#include "text.hpp"

namespace corvane::page_kit_test {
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

// The widths the file gives its glyphs: Noto Sans has 1000 units to the
// em, so the advances are the font's own.
TEST(ReportTextWrapping, WidthsAreTheFontsAdvances) {
  // "i" advances 258 units in Noto Sans Regular and 305 in Bold, "W" 930 and 967.
  EXPECT_NEAR(report_text_width("i", false, 10), 2.58 / 2.834646, 1e-5);
  EXPECT_NEAR(report_text_width("i", true, 10), 3.05 / 2.834646, 1e-5);
  EXPECT_NEAR(report_text_width("W", true, 10), 9.67 / 2.834646, 1e-5);
  EXPECT_NEAR(report_text_width("iW", false, 20), 2 * (2.58 + 9.30) / 2.834646, 1e-4);
  EXPECT_GT(report_text_width("Łukasiewicz", true, 10), report_text_width("Łukasiewicz", false, 10));
  EXPECT_EQ(report_text_width("", false, 10), 0.0f);
}

TEST(ReportTextWrapping, BreaksAtSpacesAndCutsOnlyWordsWiderThanALine) {
  const std::string sentence = "the spring flood of 1884 carried away the wheel and the dam of the mill";
  const float width = report_text_width("the spring flood of 1884", false, 10);
  struct Case {
    std::string text;
    float width_mm;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"fits", 100, {"fits"}},
      {"", 10, {""}},
      {"  two  spaces inside  ", 100, {"  two  spaces inside  "}},  // fits: unchanged
      {sentence, width, {"the spring flood of 1884", "carried away the wheel", "and the dam of the mill"}},
      // Breaks drop their spaces; leading spaces and spaces inside a line stay.
      {"   the spring flood    of 1884", width, {"   the spring flood    of", "1884"}},
      // A word wider than the line is cut between characters.
      {"ab " + std::string(30, 'x') + " cd", report_text_width("xxxxxxxxxx", false, 10),
       {"ab", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx", "cd"}},
      // Never before a combining mark; at least one character a line.
      {"e\u0301e\u0301e\u0301", report_text_width("e", false, 10), {"e\u0301", "e\u0301", "e\u0301"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_report_text(c.text, false, 10, c.width_mm), c.lines) << c.text;
    for (const std::string& line : wrap_report_text(c.text, false, 10, c.width_mm)) {
      if (text::char_count(line) > 2) {
        EXPECT_LE(report_text_width(line, false, 10), c.width_mm) << line;
      }
      // Wrapped once, a line stays as it is.
      EXPECT_EQ(wrap_report_text(line, false, 10, c.width_mm), std::vector<std::string>{line});
    }
  }
}

TEST(ReportTextWrapping, LinesWiderThanThePageBecomeSeveralOfTheSameStyle) {
  const std::string long_text(60, 'W');
  std::vector<ReportLine> lines = {
      ReportLine{"short", std::string("@I1@"), 10, 0, false},
      ReportLine{"", std::nullopt, 9, 0, false},
      ReportLine{"1.2 " + long_text + " end", std::string("@I2@"), 12, 8, true},
  };
  auto wrapped = wrap_report_lines(lines);
  ASSERT_GE(wrapped.size(), 4u);
  EXPECT_EQ(wrapped[0], lines[0]);
  EXPECT_EQ(wrapped[1], lines[1]);
  EXPECT_EQ(wrapped[2].index_anchor, std::optional<std::string>("@I2@"));
  std::string joined;  // the pieces without the spaces at their breaks
  std::string shown = "short";  // as text extraction gives them
  for (std::size_t i = 2; i < wrapped.size(); ++i) {
    const ReportLine& l = wrapped[i];
    EXPECT_EQ(l.size, 12);
    EXPECT_EQ(l.indent, 8);
    EXPECT_TRUE(l.bold);
    if (i > 2) {
      EXPECT_FALSE(l.index_anchor.has_value());
    }
    EXPECT_LE(report_text_width(l.text, true, 12), kReportTextWidth - 8) << l.text;
    joined += l.text;
    shown += " " + l.text;
  }
  std::erase(joined, ' ');
  EXPECT_EQ(joined, "1.2" + long_text + "end");
  // The renderer wraps too: every word of the file comes back.
  auto bytes = render_text_report_pdf("Wrapped", lines);
  ASSERT_TRUE(bytes.has_value());
  auto file = testing::fresh_test_dir("page-kit") / "wrapped.pdf";
  testing::spit(file, *bytes);
  EXPECT_EQ(testing::collapse_white_space(testing::tool_output("pdftotext", {file.string(), "-"})), shown);
}

TEST(ReportTextWrapping, BoxLabelsShrinkBeforeTheyTakeMoreLines) {
  const std::string name = "12. Maria Magdalena Aleksandra Wiśniewska-Łukasiewicz";
  const float at_size = report_text_width(name, true, 8.5f);
  // Fits: the size and one line.
  EXPECT_EQ(fit_report_text(name, true, 8.5f, 5, at_size, 2).lines, std::vector<std::string>{name});
  EXPECT_EQ(fit_report_text(name, true, 8.5f, 5, at_size, 2).size, 8.5f);
  // Two lines allowed: wrapped at the size.
  FittedText two = fit_report_text(name, true, 8.5f, 5, at_size * 0.6f, 2);
  EXPECT_EQ(two.size, 8.5f);
  EXPECT_EQ(two.lines.size(), 2u);
  // One line allowed: the largest half-point size at which it fits.
  FittedText one = fit_report_text(name, true, 8.5f, 5, at_size * 0.8f, 1);
  EXPECT_EQ(one.lines, std::vector<std::string>{name});
  EXPECT_EQ(one.size, 6.5f);
  // Nothing fits above the smallest size: the lines it needs at that size.
  FittedText smallest = fit_report_text(name, true, 8.5f, 5, at_size * 0.3f, 1);
  EXPECT_EQ(smallest.size, 5.0f);
  EXPECT_GT(smallest.lines.size(), 1u);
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
}  // namespace corvane::page_kit_test

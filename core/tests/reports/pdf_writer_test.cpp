/*
 * Tests the PDF writer from its number formatting up to whole files. The first tests compare
 * results in memory, with no outside program: numbers, the operator text of hand-built operation
 * lists, and the errors for bytes that are no font. The fixture's test saves a two-page document
 * and has qpdf and poppler read it back, so it needs those tools installed. In every document a
 * font is registered first, because operations name it by the id that registering returns.
 */
#include "reports/pdf_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assets.hpp"
#include "reports/pdf_tools.hpp"

namespace corvane::pdf_writer_test {
namespace {

using testing::tool_output;

// Both fonts must be among the embedded assets, as the lookup's result is dereferenced here
// without a check. The functions hand out views; a test that alters the bytes copies them into a
// string first.
std::string_view regular_font() { return *assets::embedded_asset("fonts/NotoSans-Regular.ttf"); }
std::string_view bold_font() { return *assets::embedded_asset("fonts/NotoSans-Bold.ttf"); }

TEST(PdfWriter, NumbersArePlainShortestDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  // The text is the shortest that still names the same float: 595.2756f is not exactly 595.2756,
  // but the digits beyond that are not written. Negative zero loses its sign, and NaN and infinity
  // become 0, since PDF has no notation for them.
  const Case cases[] = {
      {100, "100"},
      {1.5f, "1.5"},
      {-3.25f, "-3.25"},
      {595.2756f, "595.2756"},
      {0.55f, "0.55"},
      {4e-08f, "0.00000004"},  // a rotation's cosine: never an exponent
      {-0.0f, "0"},
      {std::numeric_limits<float>::quiet_NaN(), "0"},
      {std::numeric_limits<float>::infinity(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_number(c.value), c.text) << c.text;
}

TEST(PdfWriter, ContentStreamOfASmallOperationList) {
  PdfDocument doc("t");
  // The order of registering sets the resource names: the regular font gets id 0 and is written as
  // /F1, the bold one comes second and is written as /F2.
  PdfFontId regular = *doc.register_font(regular_font());
  PdfFontId bold = *doc.register_font(bold_font());
  // In a path, the third value of a point marks a curve's control point: the second path has two
  // of them between its end points, which gives one "c" with six numbers. The last value of the
  // path closes it, "s" instead of "S". A text matrix without an angle is written as 1 0 0 1.
  PdfOps ops = {
      pdf::StrokeColor{0.55f, 0.55f, 0.55f},
      pdf::LineWidth{0.8f},
      pdf::StrokePath{{{10, 20, false}, {30, 20, false}, {30, 40, false}}, false},
      pdf::StrokePath{{{0, 0, false}, {1, 2, true}, {3, 4, true}, {5, 6, false}}, true},
      pdf::BeginText{},
      pdf::TextMatrix{56.69292f, 793.70087f, std::nullopt},
      pdf::SetFont{bold, 18},
      pdf::ShowText{"Ab"},
      pdf::TextMatrix{10, 20, 90.0f},
      pdf::SetFont{regular, 9.5f},
      pdf::ShowText{"Ł\U0010FFFD"},  // the second is in no font at all
      pdf::EndText{},
  };
  // Each glyph id takes four hex digits, so "Ab" is 0024 and 0045. The character that no font has
  // stays in the string as glyph 0000. At 90 degrees the matrix is cosine, sine, minus sine,
  // cosine, and the float cosine is about -4.37e-08 rather than 0.
  EXPECT_EQ(doc.content_stream(ops),
            "0.55 0.55 0.55 RG\n"
            "0.8 w\n"
            "10 20 m\n30 20 l\n30 40 l\nS\n"
            "0 0 m\n1 2 3 4 5 6 c\ns\n"
            "BT\n"
            "1 0 0 1 56.69292 793.70087 Tm\n"
            "/F2 18 Tf\n"
            "<00240045> Tj\n"
            "-0.00000004371139 1 -1 -0.00000004371139 10 20 Tm\n"
            "/F1 9.5 Tf\n"
            "<01020000> Tj\n"
            "ET\n");
}

TEST(PdfWriter, TextWithoutAFontAndUnknownFontsAreLeftOut) {
  PdfDocument doc("t");
  PdfFontId regular = *doc.register_font(regular_font());
  // An id that was not registered must not become the current font: the operator is dropped, and
  // so is the text after it, as if no font had been set. A path without points writes nothing, not
  // even its "S".
  PdfOps ops = {pdf::BeginText{},         pdf::ShowText{"no font yet"}, pdf::SetFont{regular + 7, 10},
                pdf::ShowText{"unknown"}, pdf::StrokePath{{}, false},    pdf::EndText{}};
  EXPECT_EQ(doc.content_stream(ops), "BT\nET\n");
}

TEST(PdfWriter, BytesThatAreNoTrueTypeFontGiveTheFontError) {
  std::string font(regular_font());
  std::string no_glyf = font;
  // The replacement has the same length, so the offsets in the table directory still hold and the
  // font only seems to lack its glyph outlines.
  no_glyf.replace(no_glyf.find("glyf"), 4, "xxxx");  // the table directory's tag
  // Nothing at all, too short for a header, zeros only, cut off after 2000 bytes, and one table
  // missing. The five lengths differ, so the size printed on failure tells which case it was.
  const std::string cases[] = {"", "hello", std::string(4096, '\0'), font.substr(0, 2000), no_glyf};
  PdfDocument doc("t");
  for (const auto& bytes : cases) {
    auto registered = doc.register_font(bytes);
    // Stops the test here on a font that was taken, because the next line may read the error only
    // if there is one.
    ASSERT_FALSE(registered.has_value()) << bytes.size();
    EXPECT_EQ(registered.error().message, "font");
  }
  // The document still takes a real font afterwards, as its first.
  EXPECT_EQ(doc.register_font(font), PdfFontId{0});
}

class PdfWriterFile : public ::testing::Test {
 protected:
  std::filesystem::path dir_ = testing::fresh_test_dir("pdf-writer");

  // Two pages, both fonts, a Polish title and text the fonts partly lack:
  // "一" a font of the system has, U+10FFFD no font.
  static std::string two_page_document() {
    // Each call builds a new document, so comparing two results covers registering and page
    // building as well as saving.
    PdfDocument doc("Corvane — Łódź & <Zażółć>");
    PdfFontId regular = *doc.register_font(regular_font());
    PdfFontId bold = *doc.register_font(bold_font());
    // A4 in points, 210 × 297 mm; the second page swaps the two numbers for landscape.
    doc.add_page({595.2756f, 841.8898f,
                  {pdf::BeginText{}, pdf::TextMatrix{56.7f, 790, std::nullopt}, pdf::SetFont{bold, 16},
                   pdf::ShowText{"Łukasz Æsir Straße · <a & b>"}, pdf::TextMatrix{56.7f, 760, std::nullopt},
                   pdf::SetFont{regular, 10}, pdf::ShowText{"missing \xE4\xB8\x80 \U0010FFFD here"}, pdf::EndText{}}});
    doc.add_page({841.8898f, 595.2756f,
                  {pdf::StrokeColor{0.35f, 0.35f, 0.35f}, pdf::LineWidth{0.8f},
                   pdf::StrokePath{{{28, 28, false}, {100, 28, false}, {100, 80, false}}, true}, pdf::BeginText{},
                   pdf::TextMatrix{300, 300, 90.0f}, pdf::SetFont{regular, 12}, pdf::ShowText{"rotated"},
                   pdf::EndText{}}});
    return doc.save();
  }
};

TEST_F(PdfWriterFile, TwoSavesAreByteIdenticalAndTheToolsReadTheFile) {
  std::string bytes = two_page_document();
  // A time stamp or a random id in the file would show here as a difference.
  EXPECT_EQ(bytes, two_page_document());
  EXPECT_TRUE(bytes.starts_with("%PDF-1.7\n"));
  EXPECT_TRUE(bytes.ends_with("%%EOF\n"));
  auto file = dir_ / "two.pdf";
  testing::spit(file, bytes);

  EXPECT_NE(tool_output("qpdf", {"--check", file.string()}).find("No syntax or stream encoding errors"),
            std::string::npos);
  std::string info = tool_output("pdfinfo", {file.string()});
  EXPECT_EQ(testing::pdfinfo_field(info, "Title"), "Corvane — Łódź & <Zażółć>");
  EXPECT_EQ(testing::pdfinfo_field(info, "Pages"), "2");
  EXPECT_EQ(testing::pdfinfo_field(info, "PDF version"), "1.7");
  // pdfinfo_field also returns an empty string when the key is absent, which is what a file
  // without a creation date gives.
  EXPECT_EQ(testing::pdfinfo_field(info, "CreationDate"), "");

  // Both fonts: embedded CID TrueType subsets with ToUnicode.
  std::string fonts = tool_output("pdffonts", {file.string()});
  // A subset's name is a tag, "+" and the font's name. The blank at the end keeps a longer name
  // from matching.
  for (std::string_view name : {"+NotoSans-Regular ", "+NotoSans-Bold "}) {
    auto at = fonts.find(name);
    ASSERT_NE(at, std::string::npos) << fonts;
    std::string row = fonts.substr(at, fonts.find('\n', at) - at);
    // The three "yes" are the columns for embedded, subset and ToUnicode. The blanks follow
    // pdffonts' table, so the comparison depends on its column widths.
    EXPECT_NE(row.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << row;
  }

  std::string text = tool_output("pdftotext", {"-layout", file.string(), "-"});
  EXPECT_NE(text.find("Łukasz Æsir Straße · <a & b>"), std::string::npos) << text;
  EXPECT_NE(text.find("missing \xE4\xB8\x80 \xEF\xBF\xBD here"), std::string::npos) << text;  // U+FFFD, nothing dropped
  EXPECT_NE(tool_output("pdftotext", {"-raw", "-f", "2", file.string(), "-"}).find("rotated"), std::string::npos);

  // Every page has all three boxes, the whole page.
  std::string boxes = tool_output("pdfinfo", {"-box", "-f", "1", "-l", "2", file.string()});
  // pdfinfo rounds to two decimals: 595.2756 is printed as 595.28.
  EXPECT_NE(boxes.find("Page    1 MediaBox:      0.00     0.00   595.28   841.89"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("Page    1 TrimBox:       0.00     0.00   595.28   841.89"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("Page    2 CropBox:       0.00     0.00   841.89   595.28"), std::string::npos) << boxes;

  // The subset keeps glyph ids: far fewer bytes than the two fonts.
  EXPECT_LT(bytes.size(), 60000u);
}

}  // namespace
}  // namespace corvane::pdf_writer_test

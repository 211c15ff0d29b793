#include "reports/page_kit.hpp"

#include <utility>

#include "assets.hpp"

namespace corvane {

float report_line_below(float y, float size) {
  // size × 0.3528 (points to mm) × 1.6 (line height), then subtracted.
  float advance = size * 0.3528f;
  advance = advance * 1.6f;
  return y - advance;
}

float report_position_after(std::span<const ReportLine> lines) {
  float y = kReportTop;
  for (const ReportLine& line : lines) {
    if (y < kReportLowest) y = kReportTop;
    y = report_line_below(y, line.size);
  }
  return y;
}

Result<ReportFonts> register_report_fonts(PdfDocument& document) {
  ReportFonts fonts;
  for (auto [path, id] : {std::pair{"fonts/NotoSans-Regular.ttf", &fonts.regular},
                          std::pair{"fonts/NotoSans-Bold.ttf", &fonts.bold}}) {
    auto bytes = assets::embedded_asset(path);
    if (!bytes) return fail("font");
    auto registered = document.register_font(*bytes);
    if (!registered) return std::unexpected(registered.error());
    *id = *registered;
  }
  return fonts;
}

std::vector<std::vector<ReportLine>> paginate_report_lines(std::span<const ReportLine> lines) {
  std::vector<std::vector<ReportLine>> pages(1);
  float y = kReportTop;
  for (const ReportLine& line : lines) {
    if (y < kReportLowest) {
      pages.emplace_back();
      y = kReportTop;
    }
    pages.back().push_back(line);
    y = report_line_below(y, line.size);
  }
  return pages;
}

void place_report_text(PdfOps& ops, PdfFontId font, float size, float x_mm, float y_mm, std::string text) {
  add_op(ops, pdf::TextMatrix{mm_to_points(x_mm), mm_to_points(y_mm), std::nullopt});
  add_op(ops, pdf::SetFont{font, size});
  add_op(ops, pdf::ShowText{std::move(text)});
}

PdfOps draw_report_page(std::span<const ReportLine> lines, ReportFonts fonts,
                        std::optional<std::string_view> footer) {
  PdfOps ops;
  add_op(ops, pdf::BeginText{});
  float y = kReportTop;
  for (const ReportLine& line : lines) {
    if (!line.text.empty())
      place_report_text(ops, line.bold ? fonts.bold : fonts.regular, line.size, kReportLeft + line.indent, y,
                        line.text);
    y = report_line_below(y, line.size);
  }
  if (footer) place_report_text(ops, fonts.regular, 9, 101, 10, std::string(*footer));
  add_op(ops, pdf::EndText{});
  return ops;
}

Result<std::string> render_text_report_pdf(std::string title, std::span<const ReportLine> lines) {
  PdfDocument document(std::move(title));
  auto fonts = register_report_fonts(document);
  if (!fonts) return std::unexpected(fonts.error());
  for (const auto& page : paginate_report_lines(lines))
    document.add_page({kA4Short, kA4Long, draw_report_page(page, *fonts, std::nullopt)});
  return document.save();
}

}  // namespace corvane

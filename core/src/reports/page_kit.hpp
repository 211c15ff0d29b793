#pragma once
// Text reports on paper: the report line, the two report fonts, pagination
// of a line list on A4 portrait pages and the drawing of one page.
//
// Layout is in millimetres from the bottom-left corner of the page, in
// single precision and in the order written here; a coordinate becomes
// points only when it is handed to the PDF writer. The family book predicts
// page numbers with the same arithmetic, so any change here must keep
// paginate_report_lines, draw_report_page and report_position_after equal.
//
// Text never runs past the page's text width (or a box's): every text
// block is wrapped at spaces by wrap_report_text, measured with the
// embedded fonts' advances, and the line builders' lines are wrapped by
// wrap_report_lines before they are paginated.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports/pdf_writer.hpp"
#include "result.hpp"

namespace corvane {

struct ReportLine {
  std::string text;                         // empty: draws nothing, still takes its height
  std::optional<std::string> index_anchor;  // the person the line is about (the book's name index)
  float size = 10;                          // points; also the line's height
  float indent = 0;                         // millimetres added to the left margin
  bool bold = false;
  bool operator==(const ReportLine&) const = default;
};

struct ReportFonts {
  PdfFontId regular = 0;
  PdfFontId bold = 0;
  bool operator==(const ReportFonts&) const = default;
};

inline constexpr float kMillimetreInPoints = 2.834646f;  // 72 / 25.4
inline constexpr float kA4Short = 595.2756f;             // points
inline constexpr float kA4Long = 841.8898f;
inline constexpr float kReportTop = 280;                 // mm: the first line of a page
inline constexpr float kReportLowest = 18;               // mm: the lowest start of a line
inline constexpr float kReportLeft = 20;                 // mm
inline constexpr float kReportTextWidth = 170;           // mm from the left margin: 20 mm on the right too

inline float mm_to_points(float mm) { return mm * kMillimetreInPoints; }

// The position after a line of `size` points written at `y` (mm).
float report_line_below(float y, float size);

// The position after all `lines`, paginated from the top of a page.
float report_position_after(std::span<const ReportLine> lines);

// The width of `text` in the regular or bold report font at `size` points,
// in millimetres: the advances a saved document gives its glyphs.
float report_text_width(std::string_view text, bool bold, float size);

// The text cut into lines no wider than `width_mm` in the report font:
// breaks at spaces (dropped there; leading spaces stay), but not after a
// short abbreviation such as "d." while the word after it fits on the
// line with it; a word wider than a line is cut between characters, never
// before a combining mark. A text that fits is one line, unchanged; an
// empty text is one empty line.
std::vector<std::string> wrap_report_text(std::string_view text, bool bold, float size, float width_mm);

// Each line wider than the text width left of its indent becomes several
// lines of its size, indent and font; the first keeps its index anchor.
std::vector<ReportLine> wrap_report_lines(std::span<const ReportLine> lines);
void append_wrapped_line(std::vector<ReportLine>& out, ReportLine line);

// Whether every word (a run between spaces) is at most `width_mm` wide,
// so that wrapping breaks only at spaces.
bool report_words_fit(std::string_view text, bool bold, float size, float width_mm);

// A label for a fixed box: at `size`, or at the largest smaller size (in
// steps of half a point, down to `min_size`) at which it wraps into at
// most `max_lines` lines of `width_mm` without cutting a word. At
// `min_size` it takes the lines it needs.
struct FittedText {
  float size = 0;
  std::vector<std::string> lines;
};
FittedText fit_report_text(std::string_view text, bool bold, float size, float min_size, float width_mm,
                           std::size_t max_lines);

// Registers the built-in Noto Sans Regular and Bold; the error "font" when
// either does not parse.
Result<ReportFonts> register_report_fonts(PdfDocument& document);

// The lines split into pages: a line starts a new page when the position
// has fallen below 18 mm. Always at least one page.
std::vector<std::vector<ReportLine>> paginate_report_lines(std::span<const ReportLine> lines);

// One text object with every non-empty line at its absolute position, and
// the footer at (101 mm, 10 mm) in the regular font at 9 points.
PdfOps draw_report_page(std::span<const ReportLine> lines, ReportFonts fonts,
                        std::optional<std::string_view> footer);

// Text matrix at (x, y) mm, font and size, the text.
void place_report_text(PdfOps& ops, PdfFontId font, float size, float x_mm, float y_mm, std::string text);

// Lines of a box or a chart title: baseline after baseline, each
// size × 0.3528 × 1.25 mm below the last; the first at (x, y) mm. Returns
// the last baseline.
float report_box_leading(float size);
float place_report_lines(PdfOps& ops, PdfFontId font, const FittedText& text, float x_mm, float y_mm);

// A document of the lines on A4 portrait pages, without footers.
Result<std::string> render_text_report_pdf(std::string title, std::span<const ReportLine> lines);

}  // namespace corvane

#include "reports/page_kit.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "assets.hpp"
#include "text.hpp"

namespace corvane {
namespace {

// The advances of the two report fonts, read once per process from the
// same assets that every document embeds.
struct ReportMetrics {
  std::optional<PdfFontMetrics> regular;
  std::optional<PdfFontMetrics> bold;
};

const ReportMetrics& report_metrics() {
  static const ReportMetrics metrics = [] {
    ReportMetrics m;
    if (auto bytes = assets::embedded_asset("fonts/NotoSans-Regular.ttf")) m.regular = PdfFontMetrics::parse(*bytes);
    if (auto bytes = assets::embedded_asset("fonts/NotoSans-Bold.ttf")) m.bold = PdfFontMetrics::parse(*bytes);
    return m;
  }();
  return metrics;
}

const PdfFontMetrics* metrics_of(bool bold) {
  const auto& font = bold ? report_metrics().bold : report_metrics().regular;
  return font ? &*font : nullptr;
}

// 1000ths of an em at `size` points, in millimetres.
float units_to_mm(std::uint64_t units, float size) {
  float points = static_cast<float>(units) * size;
  points = points * 0.001f;
  return points / kMillimetreInPoints;
}

// The end of the character at `pos` with the combining marks after it:
// a cut inside a word never parts a letter from its accents.
std::size_t cluster_end(std::string_view s, std::size_t pos) {
  text::next_char(s, pos);
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!text::is_combining_mark(text::next_char(s, next))) break;
    pos = next;
  }
  return pos;
}

std::size_t word_end(std::string_view text, std::size_t pos) { return std::min(text.find(' ', pos), text.size()); }

// The end of the run from `pos` (not a space) that a line break does not
// part: a word, and after a short abbreviation or number with a full stop
// ("b.", "d.", "m.", "1.") the word that follows it, so that "d. 1920"
// and "1. Jan" stay on one line.
std::size_t unbreakable_end(std::string_view text, std::size_t pos) {
  for (;;) {
    const std::size_t end = word_end(text, pos);
    const std::string_view word = text.substr(pos, end - pos);
    if (!word.ends_with('.') || text::char_count(word) > 3) return end;
    const std::size_t next = text.find_first_not_of(' ', end);
    if (next == std::string_view::npos) return end;
    pos = next;
  }
}

}  // namespace

float report_text_width(std::string_view text, bool bold, float size) {
  const PdfFontMetrics* metrics = metrics_of(bold);
  return metrics ? units_to_mm(metrics->advance(text), size) : 0.0f;
}

std::vector<std::string> wrap_report_text(std::string_view text, bool bold, float size, float width_mm) {
  const PdfFontMetrics* metrics = metrics_of(bold);
  auto fits = [size, width_mm](std::uint64_t units) { return units_to_mm(units, size) <= width_mm; };
  if (!metrics || fits(metrics->advance(text))) return {std::string(text)};

  const std::uint64_t space = metrics->advance(U' ');
  std::vector<std::string> lines;
  std::string line;         // the line being filled
  std::uint64_t units = 0;  // its advance
  bool has_word = false;
  auto next_line = [&] {
    lines.push_back(std::move(line));
    line.clear();
    units = 0;
    has_word = false;
  };
  // The text's leading spaces stay on its first line, as many as fit.
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ' && fits(units + space)) {
    line += ' ';
    units += space;
    ++pos;
  }
  std::size_t gap_start = pos;
  bool glue = true;  // off for one retry of a run too wide for any line
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    const std::size_t end = glue ? unbreakable_end(text, pos) : word_end(text, pos);
    glue = true;
    const std::string_view word = text.substr(pos, end - pos);
    const std::string_view gap = text.substr(gap_start, pos - gap_start);
    const std::uint64_t word_units = metrics->advance(word);
    if (has_word) {
      if (fits(units + space * gap.size() + word_units)) {
        line += gap;
        line += word;
        units += space * gap.size() + word_units;
        pos = gap_start = end;
        continue;
      }
      next_line();  // the spaces at a break go
    }
    if (fits(units + word_units)) {
      line += word;
      units += word_units;
      has_word = true;
      pos = gap_start = end;
      continue;
    }
    if (end != word_end(text, pos)) {  // "b. 1850" wider than a line: its words one by one
      glue = false;
      continue;
    }
    pos = gap_start = end;
    if (!line.empty()) {  // leading spaces give way to a word that needs the whole line
      line.clear();
      units = 0;
      if (fits(word_units)) {
        line += word;
        units += word_units;
        has_word = true;
        continue;
      }
    }
    // A word wider than a line: cut between characters, at least one a line.
    for (std::size_t at = 0; at < word.size();) {
      const std::size_t cut = cluster_end(word, at);
      const std::string_view piece = word.substr(at, cut - at);
      const std::uint64_t piece_units = metrics->advance(piece);
      if (has_word && !fits(units + piece_units)) next_line();
      line += piece;
      units += piece_units;
      has_word = true;
      at = cut;
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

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

void append_wrapped_line(std::vector<ReportLine>& out, ReportLine line) {
  if (line.text.empty()) {
    out.push_back(std::move(line));
    return;
  }
  std::vector<std::string> pieces = wrap_report_text(line.text, line.bold, line.size, kReportTextWidth - line.indent);
  if (pieces.size() == 1) {
    out.push_back(std::move(line));
    return;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    out.push_back({std::move(pieces[i]), i == 0 ? line.index_anchor : std::nullopt, line.size, line.indent, line.bold});
}

std::vector<ReportLine> wrap_report_lines(std::span<const ReportLine> lines) {
  std::vector<ReportLine> out;
  out.reserve(lines.size());
  for (const ReportLine& line : lines) append_wrapped_line(out, line);
  return out;
}

bool report_words_fit(std::string_view text, bool bold, float size, float width_mm) {
  const PdfFontMetrics* metrics = metrics_of(bold);
  if (!metrics) return true;
  for (std::size_t pos = 0; (pos = text.find_first_not_of(' ', pos)) != std::string_view::npos;) {
    const std::size_t end = word_end(text, pos);
    if (units_to_mm(metrics->advance(text.substr(pos, end - pos)), size) > width_mm) return false;
    pos = end;
  }
  return true;
}

FittedText fit_report_text(std::string_view text, bool bold, float size, float min_size, float width_mm,
                           std::size_t max_lines) {
  for (int step = 0;; ++step) {
    const float at = size - 0.5f * static_cast<float>(step);
    std::vector<std::string> lines = wrap_report_text(text, bold, at, width_mm);
    if (at - 0.5f < min_size) return {at, std::move(lines)};
    if (lines.size() <= max_lines && (lines.size() == 1 || report_words_fit(text, bold, at, width_mm)))
      return {at, std::move(lines)};
  }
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

float report_box_leading(float size) {
  float leading = size * 0.3528f;
  return leading * 1.25f;
}

float place_report_lines(PdfOps& ops, PdfFontId font, const FittedText& text, float x_mm, float y_mm) {
  float y = y_mm;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (i > 0) y = y - report_box_leading(text.size);
    place_report_text(ops, font, text.size, x_mm, y, text.lines[i]);
  }
  return y;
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
  for (const auto& page : paginate_report_lines(wrap_report_lines(lines)))
    document.add_page({kA4Short, kA4Long, draw_report_page(page, *fonts, std::nullopt)});
  return document.save();
}

}  // namespace corvane

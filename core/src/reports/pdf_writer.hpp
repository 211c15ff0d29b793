#pragma once
// A small PDF writer for the reports: a document of pages, each a list of
// drawing operations, with TrueType fonts embedded as subsets. Text in the
// font alone is set glyph by glyph from its cmap (no kerning); a character
// the font lacks is drawn in a font of the system that has it (embedded as
// a subset too), and such text, or text written right to left, is shaped
// with HarfBuzz and ordered with ICU's bidi in a line that runs left to
// right. Equal documents save to equal bytes on one system: no dates, no
// random subset tags.
// PdfFontMetrics measures text with the advances the file gives its glyphs,
// so that layout can wrap and fit text before anything is drawn.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "result.hpp"

namespace corvane {

// The handle of a font registered in one document; valid only there.
using PdfFontId = std::uint32_t;

// A point of a stroked path, in points from the bottom-left corner of the
// page. Two control points before an on-curve point make a cubic curve to
// it; an on-curve point after no control point is a straight line.
struct PdfPathPoint {
  float x = 0;
  float y = 0;
  bool control = false;
  bool operator==(const PdfPathPoint&) const = default;
};

namespace pdf {

struct StrokeColor {  // RG, fractions 0 to 1
  float r = 0, g = 0, b = 0;
  bool operator==(const StrokeColor&) const = default;
};
struct LineWidth {  // w, points
  float width = 1;
  bool operator==(const LineWidth&) const = default;
};
struct StrokePath {  // m, l, c, then S (open) or s (closed)
  std::vector<PdfPathPoint> points;
  bool closed = false;
  bool operator==(const StrokePath&) const = default;
};
struct BeginText {  // BT
  bool operator==(const BeginText&) const = default;
};
struct EndText {  // ET
  bool operator==(const EndText&) const = default;
};
struct TextMatrix {  // Tm: a translation, optionally with a rotation (degrees, counter-clockwise)
  float x = 0, y = 0;
  std::optional<float> rotation_degrees;
  bool operator==(const TextMatrix&) const = default;
};
struct SetFont {  // Tf
  PdfFontId font = 0;
  float size = 0;
  bool operator==(const SetFont&) const = default;
};
struct ShowText {  // Tj, UTF-8
  std::string text;
  bool operator==(const ShowText&) const = default;
};

}  // namespace pdf

using PdfOp = std::variant<pdf::StrokeColor, pdf::LineWidth, pdf::StrokePath, pdf::BeginText, pdf::EndText,
                           pdf::TextMatrix, pdf::SetFont, pdf::ShowText>;
using PdfOps = std::vector<PdfOp>;

// Appends one operation, constructed in place: g++ 12 takes a moved
// temporary variant for uninitialised (-Wmaybe-uninitialized).
template <class Op>
void add_op(PdfOps& ops, Op op) {
  ops.emplace_back(std::in_place_type<Op>, std::move(op));
}

struct PdfPage {
  float width = 0;   // points; media, trim and crop box are the whole page
  float height = 0;
  PdfOps ops;
  bool operator==(const PdfPage&) const = default;
};

class PdfDocument {
 public:
  explicit PdfDocument(std::string title);
  ~PdfDocument();
  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;

  // Parses TrueType bytes (copied) and registers the font. Bytes that are
  // not a TrueType font with glyph outlines give the error "font".
  Result<PdfFontId> register_font(std::string_view truetype_bytes);

  void add_page(PdfPage page);
  std::size_t page_count() const;

  // The whole file: %PDF-1.7, a classic xref table, Flate-compressed
  // streams, each font as Type0/Identity-H with ToUnicode and its glyphs
  // used on the pages as the embedded subset.
  std::string save() const;

  // The uncompressed content stream of `ops`, as save() writes it. A text
  // shown before any font is selected, or in a font this document does not
  // have, is left out; a character that neither the font nor any font of
  // the system has is glyph 0.
  std::string content_stream(const PdfOps& ops) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The advances of a TrueType font as a saved document sets them: each
// character is the glyph of the font's cmap, its advance rounded to the
// 1000 units per em of PDF glyph space; a text with a character the font
// lacks, or written right to left, is measured shaped, as it is drawn. A text
// shown at size s is then units × s / 1000 points wide. Read only once
// made, so any thread may measure with it.
class PdfFontMetrics {
 public:
  // Nothing when the bytes are not a font register_font accepts.
  static std::optional<PdfFontMetrics> parse(std::string_view truetype_bytes);
  ~PdfFontMetrics();
  PdfFontMetrics(PdfFontMetrics&&) noexcept;
  PdfFontMetrics& operator=(PdfFontMetrics&&) noexcept;

  // One character's advance, in 1000ths of an em.
  std::uint32_t advance(char32_t c) const;
  // The sum of the advances of the UTF-8 text's characters.
  std::uint64_t advance(std::string_view utf8) const;

 private:
  PdfFontMetrics();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A number as the file writes it: the shortest round-trip form in plain
// decimal, never an exponent; -0 and non-finite values are 0.
std::string pdf_number(float value);

}  // namespace corvane

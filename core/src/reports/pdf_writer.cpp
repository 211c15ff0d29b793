#include "reports/pdf_writer.hpp"

#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

// One loaded font. Named, not file-local: the metrics and the document hold
// fonts in their state, which is declared outside this file.
namespace pdf_writer_fonts {

struct Font {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  std::string postscript_name;
  unsigned upem = 1000;
  std::array<int, 4> bbox{};  // font units
  int ascent = 0, descent = 0, cap_height = 0, weight = 400;
  float italic_angle = 0;

  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }

  std::uint16_t glyph_of(char32_t c) const {
    hb_codepoint_t gid = 0;
    if (!hb_font_get_nominal_glyph(font, c, &gid) || gid > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(gid);
  }
  // PDF glyph space is 1000 units to the em.
  long to_pdf_units(long font_units) const {
    return std::lround(static_cast<double>(font_units) * 1000.0 / static_cast<double>(upem));
  }
};

}  // namespace pdf_writer_fonts

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// --- Font tables ---------------------------------------------------------

std::uint16_t be16(std::string_view t, std::size_t at) {
  if (at + 2 > t.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
}
std::int16_t be16s(std::string_view t, std::size_t at) { return static_cast<std::int16_t>(be16(t, at)); }

struct BlobRef {
  hb_blob_t* blob = nullptr;
  explicit BlobRef(hb_blob_t* b) : blob(b) {}
  ~BlobRef() { hb_blob_destroy(blob); }
  BlobRef(const BlobRef&) = delete;
  BlobRef& operator=(const BlobRef&) = delete;
  std::string_view bytes() const {
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return data ? std::string_view(data, length) : std::string_view();
  }
};

std::string table_of(hb_face_t* face, const char (&tag)[5]) {
  BlobRef table(hb_face_reference_table(face, HB_TAG(tag[0], tag[1], tag[2], tag[3])));
  return std::string(table.bytes());
}

using pdf_writer_fonts::Font;

bool has_table(hb_face_t* face, hb_tag_t tag) {
  BlobRef table(hb_face_reference_table(face, tag));
  return hb_blob_get_length(table.blob) > 0;
}

// Reads what the file needs of a TrueType font; nothing when the bytes are
// not one (harfbuzz accepts any bytes as an empty face).
std::unique_ptr<Font> parse_font(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.size() > 0x7FFFFFFF) return nullptr;
  auto f = std::make_unique<Font>();
  f->blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                           nullptr);
  f->face = hb_face_create(f->blob, 0);
  for (hb_tag_t tag : {HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
                       HB_TAG('m', 'a', 'x', 'p'), HB_TAG('c', 'm', 'a', 'p'), HB_TAG('g', 'l', 'y', 'f'),
                       HB_TAG('l', 'o', 'c', 'a')})
    if (!has_table(f->face, tag)) return nullptr;
  if (hb_face_get_glyph_count(f->face) == 0) return nullptr;
  std::string head = table_of(f->face, "head");
  if (head.size() < 54) return nullptr;
  f->upem = be16(head, 18);
  if (f->upem < 16 || f->upem > 16384) return nullptr;
  f->bbox = {be16s(head, 36), be16s(head, 38), be16s(head, 40), be16s(head, 42)};
  std::string hhea = table_of(f->face, "hhea");
  f->ascent = be16s(hhea, 4);
  f->descent = be16s(hhea, 6);
  std::string os2 = table_of(f->face, "OS/2");
  f->weight = os2.size() >= 6 ? be16(os2, 4) : 400;
  f->cap_height = (os2.size() >= 90 && be16(os2, 0) >= 2) ? be16s(os2, 88) : f->ascent;
  std::string post = table_of(f->face, "post");
  if (post.size() >= 8) {
    auto fixed = static_cast<std::int32_t>((static_cast<std::uint32_t>(be16(post, 4)) << 16) | be16(post, 6));
    f->italic_angle = static_cast<float>(fixed) / 65536.0f;
  }
  char name[128];
  unsigned int size = sizeof name;
  if (hb_ot_name_get_utf8(f->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
    f->postscript_name.assign(name, size);
  // A PDF name: keep the printable characters that need no escape.
  std::erase_if(f->postscript_name, [](char c) {
    return c <= ' ' || c > '~' || std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos;
  });
  if (f->postscript_name.empty()) f->postscript_name = "Font";
  f->font = hb_font_create(f->face);  // scale = units per em
  return f;
}

// --- Writing -------------------------------------------------------------

void put_number(std::string& out, float value) {
  if (!std::isfinite(value) || value == 0.0f) {
    out += '0';
    return;
  }
  char buffer[128];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, written.ptr);
}

void put_hex4(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char four[4] = {kDigits[(value >> 12) & 0xF], kDigits[(value >> 8) & 0xF], kDigits[(value >> 4) & 0xF],
                  kDigits[value & 0xF]};
  out.append(four, 4);
}

void put_utf16_hex(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    put_hex4(out, 0xD800 + (c >> 10));
    put_hex4(out, 0xDC00 + (c & 0x3FF));
  } else {
    put_hex4(out, static_cast<unsigned>(c));
  }
}

// The glyphs of one font that the pages show, each with the first
// character shown with it (for ToUnicode).
using GlyphUse = std::map<std::uint16_t, char32_t>;

std::string deflate_bytes(std::string_view raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION);
  out.resize(size);
  return out;
}

// Six capital letters from the glyph set, so that equal subsets get equal tags.
std::string subset_tag(const GlyphUse& glyphs) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& [gid, c] : glyphs) {
    for (unsigned shift : {0u, 8u}) {
      h ^= (gid >> shift) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

std::string subset_font(const Font& font, const GlyphUse& glyphs) {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return {};
  hb_set_t* gids = hb_subset_input_glyph_set(input);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  hb_set_add(gids, 0);
  for (const auto& [gid, c] : glyphs) {
    hb_set_add(gids, gid);
    if (gid != 0) hb_set_add(unicodes, c);
  }
  // Text is set glyph by glyph: layout tables are of no use, and without
  // them no substitution adds glyphs to the subset.
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F')})
    hb_set_add(drop, tag);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* subset = hb_subset_or_fail(font.face, input);
  hb_subset_input_destroy(input);
  if (!subset) {  // then the whole font: larger, still right
    BlobRef whole(hb_face_reference_blob(font.face));
    return std::string(whole.bytes());
  }
  BlobRef blob(hb_face_reference_blob(subset));
  std::string bytes(blob.bytes());
  hb_face_destroy(subset);
  return bytes;
}

std::string to_unicode_cmap(const GlyphUse& glyphs) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, char32_t>> all(glyphs.begin(), glyphs.end());
  for (std::size_t start = 0; start < all.size(); start += 100) {
    std::size_t end = std::min(all.size(), start + 100);
    out += fmt::format("{} beginbfchar\n", end - start);
    for (std::size_t i = start; i < end; ++i) {
      out += fmt::format("<{:04X}> <", all[i].first);
      put_utf16_hex(out, all[i].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

std::string widths_array(const Font& font, const GlyphUse& glyphs) {
  std::string out = "[";
  std::optional<std::uint16_t> previous;
  for (const auto& [gid, c] : glyphs) {
    long width = font.to_pdf_units(hb_font_get_glyph_h_advance(font.font, gid));
    if (previous && *previous + 1 == gid) {
      out += fmt::format(" {}", width);
    } else {
      if (previous) out += "]";
      out += fmt::format(" {} [{}", gid, width);
    }
    previous = gid;
  }
  if (previous) out += "]";
  out += " ]";
  return out;
}

// A PDF file under construction: objects by number, then the xref table.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::size_t objects) : offsets_(objects + 1, 0) {
    out_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  }
  void object(std::size_t number, std::string_view body) {
    offsets_[number] = out_.size();
    out_ += fmt::format("{} 0 obj\n", number);
    out_ += body;
    out_ += "\nendobj\n";
  }
  void stream(std::size_t number, std::string_view raw, std::string_view extra_keys = {}) {
    std::string packed = deflate_bytes(raw);
    std::string body = fmt::format("<< /Length {} /Filter /FlateDecode{} >>\nstream\n", packed.size(), extra_keys);
    body += packed;
    body += "\nendstream";
    object(number, body);
  }
  std::string finish(std::size_t root, std::size_t info) {
    std::size_t xref = out_.size();
    out_ += fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets_.size());
    for (std::size_t i = 1; i < offsets_.size(); ++i) out_ += fmt::format("{:010} 00000 n \n", offsets_[i]);
    out_ += fmt::format("trailer\n<< /Size {} /Root {} 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n", offsets_.size(),
                        root, info, xref);
    return std::move(out_);
  }

 private:
  std::string out_;
  std::vector<std::size_t> offsets_;
};

std::string text_string(std::string_view utf8) {
  std::string out = "<FEFF";
  for (std::size_t pos = 0; pos < utf8.size();) put_utf16_hex(out, text::next_char(utf8, pos));
  out += ">";
  return out;
}

}  // namespace

// Characters below this get their advance from a table made once: the
// Latin, Greek and Cyrillic letters and the punctuation of report texts.
constexpr char32_t kTabled = 0x2100;

struct PdfFontMetrics::Impl {
  std::unique_ptr<Font> font;
  std::vector<std::uint16_t> tabled;  // advance by character, below kTabled

  std::uint32_t lookup(char32_t c) const {
    return static_cast<std::uint32_t>(font->to_pdf_units(hb_font_get_glyph_h_advance(font->font, font->glyph_of(c))));
  }
};

PdfFontMetrics::PdfFontMetrics() : impl_(std::make_unique<Impl>()) {}
PdfFontMetrics::~PdfFontMetrics() = default;
PdfFontMetrics::PdfFontMetrics(PdfFontMetrics&&) noexcept = default;
PdfFontMetrics& PdfFontMetrics::operator=(PdfFontMetrics&&) noexcept = default;

std::optional<PdfFontMetrics> PdfFontMetrics::parse(std::string_view truetype_bytes) {
  auto font = parse_font(truetype_bytes);
  if (!font) return std::nullopt;
  hb_font_make_immutable(font->font);  // measured from any thread
  PdfFontMetrics metrics;
  metrics.impl_->font = std::move(font);
  metrics.impl_->tabled.resize(kTabled);
  for (char32_t c = 0; c < kTabled; ++c)
    metrics.impl_->tabled[c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(metrics.impl_->lookup(c), 0xFFFF));
  return metrics;
}

std::uint32_t PdfFontMetrics::advance(char32_t c) const {
  return c < kTabled ? impl_->tabled[c] : impl_->lookup(c);
}

std::uint64_t PdfFontMetrics::advance(std::string_view utf8) const {
  std::uint64_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII, the bulk of report texts, without the decoder.
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      units += impl_->tabled[byte];
      ++pos;
    } else {
      units += advance(text::next_char(utf8, pos));
    }
  }
  return units;
}

std::string pdf_number(float value) {
  std::string out;
  put_number(out, value);
  return out;
}

struct PdfDocument::Impl {
  std::string title;
  std::vector<std::unique_ptr<Font>> fonts;
  std::vector<PdfPage> pages;

  // Writes the operations; every glyph shown is recorded in `use`.
  std::string encode(const PdfOps& ops, std::vector<GlyphUse>& use) const {
    std::string out;
    const Font* current = nullptr;
    std::size_t current_index = 0;
    auto numbers = [&out](std::initializer_list<float> values) {
      for (float v : values) {
        put_number(out, v);
        out += ' ';
      }
    };
    for (const PdfOp& op : ops) {
      if (const auto* c = std::get_if<pdf::StrokeColor>(&op)) {
        numbers({c->r, c->g, c->b});
        out += "RG\n";
      } else if (const auto* w = std::get_if<pdf::LineWidth>(&op)) {
        numbers({w->width});
        out += "w\n";
      } else if (const auto* path = std::get_if<pdf::StrokePath>(&op)) {
        if (path->points.empty()) continue;
        std::vector<const PdfPathPoint*> controls;
        bool first = true;
        for (const PdfPathPoint& p : path->points) {
          if (p.control) {
            controls.push_back(&p);
            continue;
          }
          if (first) {
            numbers({p.x, p.y});
            out += "m\n";
            first = false;
          } else if (controls.size() == 2) {
            numbers({controls[0]->x, controls[0]->y, controls[1]->x, controls[1]->y, p.x, p.y});
            out += "c\n";
          } else {
            numbers({p.x, p.y});
            out += "l\n";
          }
          controls.clear();
        }
        if (first) continue;  // only control points: nothing to stroke
        out += path->closed ? "s\n" : "S\n";
      } else if (std::holds_alternative<pdf::BeginText>(op)) {
        out += "BT\n";
      } else if (std::holds_alternative<pdf::EndText>(op)) {
        out += "ET\n";
      } else if (const auto* m = std::get_if<pdf::TextMatrix>(&op)) {
        if (m->rotation_degrees) {
          float radians = *m->rotation_degrees * 0.017453292f;
          float cos = std::cos(radians);
          float sin = std::sin(radians);
          numbers({cos, sin, -sin, cos, m->x, m->y});
        } else {
          numbers({1, 0, 0, 1, m->x, m->y});
        }
        out += "Tm\n";
      } else if (const auto* f = std::get_if<pdf::SetFont>(&op)) {
        if (f->font >= fonts.size()) {
          current = nullptr;
          continue;
        }
        current = fonts[f->font].get();
        current_index = f->font;
        out += fmt::format("/F{} ", f->font + 1);
        numbers({f->size});
        out += "Tf\n";
      } else if (const auto* t = std::get_if<pdf::ShowText>(&op)) {
        if (!current) continue;
        out += '<';
        GlyphUse& glyphs = use[current_index];
        for (std::size_t pos = 0; pos < t->text.size();) {
          char32_t c = text::next_char(t->text, pos);
          std::uint16_t gid = current->glyph_of(c);
          glyphs.emplace(gid, gid == 0 ? kReplacement : c);
          put_hex4(out, gid);
        }
        out += "> Tj\n";
      }
    }
    return out;
  }
};

PdfDocument::PdfDocument(std::string title) : impl_(std::make_unique<Impl>()) { impl_->title = std::move(title); }
PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;

Result<PdfFontId> PdfDocument::register_font(std::string_view truetype_bytes) {
  auto font = parse_font(truetype_bytes);
  if (!font) return fail("font");
  impl_->fonts.push_back(std::move(font));
  return static_cast<PdfFontId>(impl_->fonts.size() - 1);
}

void PdfDocument::add_page(PdfPage page) { impl_->pages.push_back(std::move(page)); }

std::size_t PdfDocument::page_count() const { return impl_->pages.size(); }

std::string PdfDocument::content_stream(const PdfOps& ops) const {
  std::vector<GlyphUse> use(impl_->fonts.size());
  return impl_->encode(ops, use);
}

std::string PdfDocument::save() const {
  const auto& fonts = impl_->fonts;
  const auto& pages = impl_->pages;
  // Numbers: catalog, page tree, info; five objects per font (Type0,
  // CIDFont, descriptor, font file, ToUnicode); two per page.
  constexpr std::size_t kCatalog = 1, kPages = 2, kInfo = 3, kFirstFont = 4;
  const std::size_t first_page = kFirstFont + 5 * fonts.size();
  const std::size_t objects = first_page - 1 + 2 * pages.size();

  std::vector<GlyphUse> use(fonts.size());
  for (GlyphUse& u : use) u.emplace(0, kReplacement);
  std::vector<std::string> contents;
  contents.reserve(pages.size());
  for (const PdfPage& page : pages) contents.push_back(impl_->encode(page.ops, use));

  ObjectWriter file(objects);
  file.object(kCatalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", kPages));
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i)
    kids += fmt::format("{}{} 0 R", i ? " " : "", first_page + 2 * i);
  file.object(kPages, fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
  file.object(kInfo, fmt::format("<< /Title {} >>", text_string(impl_->title)));

  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const Font& font = *fonts[i];
    const std::size_t base = kFirstFont + 5 * i;
    const std::string name = subset_tag(use[i]) + "+" + font.postscript_name;
    file.object(base, fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H "
                                  "/DescendantFonts [{} 0 R] /ToUnicode {} 0 R >>",
                                  name, base + 1, base + 4));
    file.object(base + 1, fmt::format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{} "
                                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                      "/FontDescriptor {} 0 R /CIDToGIDMap /Identity /W {} >>",
                                      name, base + 2, widths_array(font, use[i])));
    file.object(base + 2,
                fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{} {} {} {}] "
                            "/ItalicAngle {} /Ascent {} /Descent {} /CapHeight {} /StemV {} /FontWeight {} "
                            "/FontFile2 {} 0 R >>",
                            name, font.to_pdf_units(font.bbox[0]), font.to_pdf_units(font.bbox[1]),
                            font.to_pdf_units(font.bbox[2]), font.to_pdf_units(font.bbox[3]),
                            pdf_number(font.italic_angle), font.to_pdf_units(font.ascent),
                            font.to_pdf_units(font.descent), font.to_pdf_units(font.cap_height),
                            // No stem width in a TrueType font; the usual estimate from the weight.
                            50 + font.weight * font.weight / 6250, font.weight, base + 3));
    std::string subset = subset_font(font, use[i]);
    file.stream(base + 3, subset, fmt::format(" /Length1 {}", subset.size()));
    file.stream(base + 4, to_unicode_cmap(use[i]));
  }

  std::string font_resources;
  for (std::size_t i = 0; i < fonts.size(); ++i)
    font_resources += fmt::format("{}/F{} {} 0 R", i ? " " : "", i + 1, kFirstFont + 5 * i);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const PdfPage& page = pages[i];
    std::string box = fmt::format("[0 0 {} {}]", pdf_number(page.width), pdf_number(page.height));
    const std::size_t number = first_page + 2 * i;
    file.object(number, fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox {} /TrimBox {} /CropBox {} "
                                    "/Resources << /Font << {} >> >> /Contents {} 0 R >>",
                                    kPages, box, box, box, font_resources, number + 1));
    file.stream(number + 1, contents[i]);
  }
  return file.finish(kCatalog, kInfo);
}

}  // namespace corvane

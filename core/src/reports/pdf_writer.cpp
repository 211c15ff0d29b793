#include "reports/pdf_writer.hpp"

#include <hb-subset.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "platform/system_fonts.hpp"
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
  bool cff = false;  // outlines in a CFF table (OpenType), not glyf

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
  bool bold() const { return weight >= 600; }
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

// Reads what the file needs of a font; nothing when the face is not a
// TrueType font (nor, with `cff_too`, an OpenType font with CFF outlines).
// HarfBuzz accepts any bytes as an empty face. Takes the blob.
std::unique_ptr<Font> read_face(hb_blob_t* blob, unsigned index, bool cff_too) {
  auto f = std::make_unique<Font>();
  f->blob = blob;
  f->face = hb_face_create(f->blob, index);
  for (hb_tag_t tag : {HB_TAG('h', 'e', 'a', 'd'), HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'),
                       HB_TAG('m', 'a', 'x', 'p'), HB_TAG('c', 'm', 'a', 'p')})
    if (!has_table(f->face, tag)) return nullptr;
  const bool glyf = has_table(f->face, HB_TAG('g', 'l', 'y', 'f')) && has_table(f->face, HB_TAG('l', 'o', 'c', 'a'));
  f->cff = !glyf && cff_too && has_table(f->face, HB_TAG('C', 'F', 'F', ' '));
  if (!glyf && !f->cff) return nullptr;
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

// A TrueType font from bytes (copied).
std::unique_ptr<Font> parse_font(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.size() > 0x7FFFFFFF) return nullptr;
  return read_face(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_DUPLICATE,
                                  nullptr, nullptr),
                   0, /*cff_too=*/false);
}

// --- Text in scripts the report fonts lack -------------------------------

// The system's font for a character the report font lacks, of the report
// font's weight, loaded once per process and shared, read only, by every
// document and every thread. Null when the system has none.
std::shared_ptr<const Font> fallback_font(char32_t c, bool bold) {
  const auto face = platform::system_font_for(c, bold);
  if (!face) return nullptr;
  static std::mutex mutex;
  static std::map<std::pair<std::string, unsigned>, std::shared_ptr<const Font>> loaded;
  std::lock_guard lock(mutex);
  auto [it, added] = loaded.try_emplace({face->file, face->index});
  if (added) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(face->file.c_str());
    std::unique_ptr<Font> font = blob ? read_face(blob, face->index, /*cff_too=*/true) : nullptr;
    if (font) {
      hb_font_make_immutable(font->font);
      it->second = std::move(font);
    }
  }
  const std::shared_ptr<const Font>& font = it->second;
  return font && font->glyph_of(c) != 0 ? font : nullptr;
}

bool is_right_to_left(char32_t c) {
  const auto direction = u_charDirection(static_cast<UChar32>(c));
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER ||
         direction == U_RIGHT_TO_LEFT_EMBEDDING || direction == U_RIGHT_TO_LEFT_OVERRIDE ||
         direction == U_RIGHT_TO_LEFT_ISOLATE;
}

// Marks and invisible joiners go with the character before them, in its font.
bool follows_its_base(char32_t c) {
  const auto category = u_charType(static_cast<UChar32>(c));
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Whether the text is set glyph by glyph in the font alone: every
// character in it (or, with `in_no_font_is_plain`, in no font of the
// system either: glyph 0 then), none written right to left nor invisible.
// Anything else is shaped.
bool plain_in(const Font& font, std::string_view utf8, bool in_no_font_is_plain) {
  auto lacks = [&](char32_t c) {
    return font.glyph_of(c) == 0 && (!in_no_font_is_plain || fallback_font(c, font.bold()) != nullptr);
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      ++pos;
      if (byte >= 0x20 && byte != 0x7F && lacks(byte)) return false;
      continue;
    }
    const char32_t c = text::next_char(utf8, pos);
    if (lacks(c) || is_right_to_left(c) ||
        u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
      return false;
  }
  return true;
}

// One glyph of shaped text, in PDF glyph space (1000 units to the em).
struct ShapedGlyph {
  std::uint16_t gid = 0;
  long advance = 0;
  long x_offset = 0, y_offset = 0;
  std::u32string text;  // the characters it stands for; empty for the later glyphs of a cluster
};
// A run of one font, its glyphs in the order they are drawn, left to right.
struct ShapedRun {
  const Font* font = nullptr;
  std::vector<ShapedGlyph> glyphs;
};
// A stretch of one direction: its runs in the order they are drawn.
struct ShapedStretch {
  bool rtl = false;
  std::vector<ShapedRun> runs;
};

// A line of text as it is drawn: its runs in order from the left, each in
// the report font or in the system font that has its characters, shaped
// with HarfBuzz (Arabic letters join, Devanagari and Thai marks combine);
// a right-to-left stretch (Arabic, Hebrew) reads from the right while the
// line runs left to right, so that a row keeps its order: name, then dates.
// Fallback fonts are kept alive by the process-wide cache.
std::vector<ShapedStretch> shape_line(const Font& primary, std::string_view utf8) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < utf8.size();) chars += text::next_char(utf8, pos);
  std::vector<ShapedStretch> shaped;
  if (chars.empty()) return shaped;

  // The font of each character.
  std::vector<const Font*> font_of(chars.size(), &primary);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const bool invisible = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    if (i > 0 && follows_its_base(c) && (invisible || font_of[i - 1]->glyph_of(c) != 0)) {
      font_of[i] = font_of[i - 1];
      continue;
    }
    if (primary.glyph_of(c) != 0 || c < 0x20) continue;
    if (auto fallback = fallback_font(c, primary.bold())) font_of[i] = fallback.get();
  }
  // What the text layer gives back: a character that no font has is drawn
  // as glyph 0 and given back as U+FFFD, as in text set from the cmap.
  std::u32string shown = chars;
  for (std::size_t i = 0; i < chars.size(); ++i)
    if (chars[i] >= 0x20 && font_of[i]->glyph_of(chars[i]) == 0 &&
        !u_hasBinaryProperty(static_cast<UChar32>(chars[i]), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
      shown[i] = kReplacement;

  // The direction of each stretch, in a line that runs left to right.
  // A name written right to left is set apart from what follows it (an
  // isolate around its words), so that the dates after it keep their own
  // order and place: "דוד כהן 1850–1900" reads name, then "1850–1900".
  std::vector<char> isolate_start(chars.size() + 1), isolate_end(chars.size() + 1);
  {
    auto strong_rtl = [](char32_t c) {
      const auto d = u_charDirection(static_cast<UChar32>(c));
      return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
    };
    constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);
    std::size_t group_start = kNoGroup;
    std::size_t group_end = 0;
    auto close_group = [&] {
      if (group_start == kNoGroup) return;
      isolate_start[group_start] = 1;
      isolate_end[group_end] = 1;
      group_start = kNoGroup;
    };
    for (std::size_t i = 0; i < chars.size();) {
      if (chars[i] == U' ') {
        ++i;
        continue;
      }
      std::size_t end = i;
      bool rtl = false;
      while (end < chars.size() && chars[end] != U' ') rtl |= strong_rtl(chars[end++]);
      if (rtl) {
        if (group_start == kNoGroup) group_start = i;
        group_end = end;
      } else {
        close_group();
      }
      i = end;
    }
    close_group();
  }
  constexpr std::size_t kInserted = static_cast<std::size_t>(-1);
  std::u16string units;
  std::vector<std::size_t> char_at;  // the character of each UTF-16 unit; kInserted for an isolate's marks
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (isolate_end[i]) {
      units += u'\u2069';  // POP DIRECTIONAL ISOLATE
      char_at.push_back(kInserted);
    }
    if (isolate_start[i]) {
      units += u'\u2067';  // RIGHT-TO-LEFT ISOLATE
      char_at.push_back(kInserted);
    }
    if (i == chars.size()) break;
    const char32_t c = chars[i];
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      char_at.push_back(i);
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    char_at.push_back(i);
  }
  struct Stretch {
    std::size_t begin = 0, end = 0;
    bool rtl = false;
  };
  std::vector<Stretch> stretches;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
  if (U_SUCCESS(status))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), UBIDI_LTR,
                  nullptr, &status);
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t r = 0; U_SUCCESS(status) && r < count; ++r) {
    int32_t start = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi, r, &start, &length);
    std::optional<Stretch> stretch;  // the run's characters, without the isolates' marks
    for (auto u = static_cast<std::size_t>(start); u < static_cast<std::size_t>(start + length); ++u) {
      if (char_at[u] == kInserted) continue;
      if (!stretch) stretch = Stretch{char_at[u], char_at[u] + 1, direction == UBIDI_RTL};
      stretch->begin = std::min(stretch->begin, char_at[u]);
      stretch->end = std::max(stretch->end, char_at[u] + 1);
    }
    if (stretch) stretches.push_back(*stretch);
  }
  if (bidi) ubidi_close(bidi);
  if (!U_SUCCESS(status) || stretches.empty()) stretches = {{0, chars.size(), false}};

  hb_buffer_t* buffer = hb_buffer_create();
  for (const Stretch& stretch : stretches) {
    ShapedStretch& out = shaped.emplace_back();
    out.rtl = stretch.rtl;
    std::vector<ShapedRun>& runs = out.runs;
    // Runs of one font, in reading order; drawn from the right in a
    // right-to-left stretch.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t i = stretch.begin; i < stretch.end;) {
      std::size_t j = i + 1;
      while (j < stretch.end && font_of[j] == font_of[i]) ++j;
      pieces.emplace_back(i, j);
      i = j;
    }
    if (stretch.rtl) std::reverse(pieces.begin(), pieces.end());
    for (const auto& [begin, end] : pieces) {
      const Font& font = *font_of[begin];
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(chars.data()), static_cast<int>(chars.size()),
                          static_cast<unsigned>(begin), static_cast<int>(end - begin));
      hb_buffer_set_direction(buffer, stretch.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font.font, buffer, nullptr, 0);
      unsigned length = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &length);
      const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &length);
      ShapedRun run{&font, {}};
      run.glyphs.reserve(length);
      // Each cluster's characters go with its first glyph drawn; a cluster
      // runs to the next larger cluster value (or the piece's end).
      std::vector<std::uint32_t> starts;
      for (unsigned g = 0; g < length; ++g) starts.push_back(info[g].cluster);
      std::sort(starts.begin(), starts.end());
      starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
      std::optional<std::uint32_t> previous;
      for (unsigned g = 0; g < length; ++g) {
        ShapedGlyph glyph;
        glyph.gid = info[g].codepoint > 0xFFFF ? 0 : static_cast<std::uint16_t>(info[g].codepoint);
        glyph.advance = font.to_pdf_units(position[g].x_advance);
        glyph.x_offset = font.to_pdf_units(position[g].x_offset);
        glyph.y_offset = font.to_pdf_units(position[g].y_offset);
        const std::uint32_t cluster = info[g].cluster;
        if (cluster != previous) {
          auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
          const std::size_t stop = next == starts.end() ? end : *next;
          glyph.text = shown.substr(cluster, stop - cluster);
          previous = cluster;
        }
        run.glyphs.push_back(std::move(glyph));
      }
      runs.push_back(std::move(run));
    }
  }
  hb_buffer_destroy(buffer);
  return shaped;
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
// characters shown with it (for ToUnicode): one character for a glyph set
// from the cmap; a shaped cluster's characters for its first glyph, none
// for the others.
using GlyphUse = std::map<std::uint16_t, std::u32string>;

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
  for (const auto& [gid, chars] : glyphs) {
    hb_set_add(gids, gid);
    if (gid != 0 && chars.size() == 1) hb_set_add(unicodes, chars.front());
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
  std::vector<std::pair<std::uint16_t, std::u32string>> all;
  for (const auto& [gid, chars] : glyphs)
    if (!chars.empty()) all.emplace_back(gid, chars);
  for (std::size_t start = 0; start < all.size(); start += 100) {
    std::size_t end = std::min(all.size(), start + 100);
    out += fmt::format("{} beginbfchar\n", end - start);
    for (std::size_t i = start; i < end; ++i) {
      out += fmt::format("<{:04X}> <", all[i].first);
      for (char32_t c : all[i].second) put_utf16_hex(out, c);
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
  std::vector<bool> plain;            // by character below kTabled: set from the cmap, not shaped

  std::uint32_t lookup(char32_t c) const {
    return static_cast<std::uint32_t>(font->to_pdf_units(hb_font_get_glyph_h_advance(font->font, font->glyph_of(c))));
  }
  bool is_plain(char32_t c) const {
    if (c < kTabled) return plain[c];
    return font->glyph_of(c) != 0 && !is_right_to_left(c) &&
           !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
  }
  // The text as the document draws it: shaped, in the fonts that have it.
  std::uint64_t shaped(std::string_view utf8) const {
    std::uint64_t units = 0;
    for (const ShapedStretch& stretch : shape_line(*font, utf8))
      for (const ShapedRun& run : stretch.runs)
        for (const ShapedGlyph& glyph : run.glyphs) units += static_cast<std::uint64_t>(std::max(0L, glyph.advance));
    return units;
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
  metrics.impl_->plain.resize(kTabled);
  const Font& f = *metrics.impl_->font;
  for (char32_t c = 0; c < kTabled; ++c) {
    metrics.impl_->tabled[c] = static_cast<std::uint16_t>(std::min<std::uint32_t>(metrics.impl_->lookup(c), 0xFFFF));
    metrics.impl_->plain[c] = c < 0x20 || c == 0x7F || plain_in(f, text::from_char(c), /*in_no_font_is_plain=*/false);
  }
  return metrics;
}

std::uint32_t PdfFontMetrics::advance(char32_t c) const {
  if (!impl_->is_plain(c)) return static_cast<std::uint32_t>(impl_->shaped(text::from_char(c)));
  return c < kTabled ? impl_->tabled[c] : impl_->lookup(c);
}

std::uint64_t PdfFontMetrics::advance(std::string_view utf8) const {
  std::uint64_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII, the bulk of report texts, without the decoder.
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      if (!impl_->plain[byte]) return impl_->shaped(utf8);
      units += impl_->tabled[byte];
      ++pos;
    } else {
      const char32_t c = text::next_char(utf8, pos);
      // A text with a character in another font, or shaped, is measured as drawn.
      if (!impl_->is_plain(c)) return impl_->shaped(utf8);
      units += c < kTabled ? impl_->tabled[c] : impl_->lookup(c);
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
  // The registered fonts, then the system fonts that text in them needed,
  // in the order the pages first showed them (so equal documents number
  // them alike). Those are added while pages are encoded.
  mutable std::vector<std::shared_ptr<const Font>> fonts;
  mutable std::map<const Font*, std::size_t> index_of_fallback;
  std::vector<PdfPage> pages;

  bool is_fallback_slot(std::size_t index) const {
    return std::any_of(index_of_fallback.begin(), index_of_fallback.end(),
                       [index](const auto& entry) { return entry.second == index; });
  }

  std::size_t index_of(const Font* font, std::size_t current_index, std::vector<GlyphUse>& use) const {
    if (font == fonts[current_index].get()) return current_index;
    auto [it, added] = index_of_fallback.try_emplace(font, fonts.size());
    if (added) {
      // The cache that made it keeps it for the process; the document shares it.
      fonts.push_back(std::shared_ptr<const Font>(std::shared_ptr<const Font>(), font));
    }
    if (use.size() < fonts.size()) use.resize(fonts.size(), GlyphUse{{0, std::u32string(1, kReplacement)}});
    return it->second;
  }

  // The glyphs of one run: the advance HarfBuzz gave each glyph, where it
  // differs from the glyph's width in the file, and its offset are TJ
  // moves; a glyph raised or lowered (a mark) is set with the text rise.
  static void encode_run(std::string& out, const ShapedRun& run, float size, GlyphUse& glyphs) {
    long rise = 0;
    bool open = false;
    auto shift = [&out](long units) {  // a TJ move, in 1000ths of an em: positive goes left
      if (units != 0) out += fmt::format(" {} ", units);
    };
    for (const ShapedGlyph& glyph : run.glyphs) {
      if (glyph.y_offset != rise) {
        if (open) out += "] TJ\n";
        open = false;
        rise = glyph.y_offset;
        put_number(out, static_cast<float>(rise) * size / 1000.0f);
        out += " Ts\n";
      }
      if (!open) out += "[";
      open = true;
      auto [at, added] = glyphs.try_emplace(glyph.gid, glyph.text);
      if (!added && at->second.empty()) at->second = glyph.text;
      const long width = run.font->to_pdf_units(hb_font_get_glyph_h_advance(run.font->font, glyph.gid));
      shift(-glyph.x_offset);
      out += '<';
      put_hex4(out, glyph.gid);
      out += '>';
      shift(width + glyph.x_offset - glyph.advance);
    }
    if (open) out += "] TJ\n";
    if (rise != 0) out += "0 Ts\n";
  }

  // A text that needs more than its font's cmap: the shaped runs, each in
  // its font, with the offsets and advances HarfBuzz gave its glyphs (TJ
  // moves and the text rise). A left-to-right run in a system font is
  // marked with the characters it shows, so that copying and search give
  // them in their order where vowel signs were reordered (Devanagari); a
  // right-to-left one is given back glyph by glyph, as readers expect of
  // it: they take its glyphs, drawn from the left, in reverse.
  void encode_shaped(std::string& out, const std::string& text, std::size_t current_index, float size,
                     std::vector<GlyphUse>& use) const {
    auto number = [&out](float v) {
      put_number(out, v);
      out += ' ';
    };
    std::size_t shown = current_index;
    for (const ShapedStretch& stretch : shape_line(*fonts[current_index], text)) {
      for (const ShapedRun& run : stretch.runs) {
        const std::size_t index = index_of(run.font, current_index, use);
        if (index != shown) {
          out += fmt::format("/F{} ", index + 1);
          number(size);
          out += "Tf\n";
          shown = index;
        }
        const bool marked = !stretch.rtl && index != current_index;
        if (marked) {
          std::string characters;
          for (const ShapedGlyph& glyph : run.glyphs)
            for (char32_t c : glyph.text) text::append_char(characters, c);
          out += "/Span << /ActualText ";
          out += text_string(characters);
          out += " >> BDC\n";
        }
        encode_run(out, run, size, use[index]);
        if (marked) out += "EMC\n";
      }
    }
    if (shown != current_index) {
      out += fmt::format("/F{} ", current_index + 1);
      number(size);
      out += "Tf\n";
    }
  }

  // Writes the operations; every glyph shown is recorded in `use`.
  std::string encode(const PdfOps& ops, std::vector<GlyphUse>& use) const {
    std::string out;
    const Font* current = nullptr;
    std::size_t current_index = 0;
    float current_size = 0;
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
        if (f->font >= fonts.size() || is_fallback_slot(f->font)) {
          current = nullptr;
          continue;
        }
        current = fonts[f->font].get();
        current_index = f->font;
        current_size = f->size;
        out += fmt::format("/F{} ", f->font + 1);
        numbers({f->size});
        out += "Tf\n";
      } else if (const auto* t = std::get_if<pdf::ShowText>(&op)) {
        if (!current) continue;
        if (!plain_in(*current, t->text, /*in_no_font_is_plain=*/true)) {
          encode_shaped(out, t->text, current_index, current_size, use);
          continue;
        }
        out += '<';
        GlyphUse& glyphs = use[current_index];
        for (std::size_t pos = 0; pos < t->text.size();) {
          char32_t c = text::next_char(t->text, pos);
          std::uint16_t gid = current->glyph_of(c);
          auto [at, added] = glyphs.try_emplace(gid, 1, gid == 0 ? kReplacement : c);
          if (!added && at->second.empty()) at->second.assign(1, gid == 0 ? kReplacement : c);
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
  // Fonts are registered before any page is saved: the system fonts come after them.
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
  // The pages first: they add the system fonts their text needs.
  std::vector<GlyphUse> use(fonts.size());
  for (GlyphUse& u : use) u.emplace(0, std::u32string(1, kReplacement));
  std::vector<std::string> contents;
  contents.reserve(pages.size());
  for (const PdfPage& page : pages) contents.push_back(impl_->encode(page.ops, use));
  use.resize(fonts.size(), GlyphUse{{0, std::u32string(1, kReplacement)}});

  // Numbers: catalog, page tree, info; five objects per font (Type0,
  // CIDFont, descriptor, font file, ToUnicode); two per page.
  constexpr std::size_t kCatalog = 1, kPages = 2, kInfo = 3, kFirstFont = 4;
  const std::size_t first_page = kFirstFont + 5 * fonts.size();
  const std::size_t objects = first_page - 1 + 2 * pages.size();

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
    // CFF outlines: a CIDFontType0 whose codes are the glyphs' CIDs, which
    // the identity-ordered CID fonts of the system give their glyphs.
    file.object(base + 1, fmt::format("<< /Type /Font /Subtype /{} /BaseFont /{} "
                                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                      "/FontDescriptor {} 0 R{} /W {} >>",
                                      font.cff ? "CIDFontType0" : "CIDFontType2", name, base + 2,
                                      font.cff ? "" : " /CIDToGIDMap /Identity", widths_array(font, use[i])));
    file.object(base + 2,
                fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags 4 /FontBBox [{} {} {} {}] "
                            "/ItalicAngle {} /Ascent {} /Descent {} /CapHeight {} /StemV {} /FontWeight {} "
                            "/FontFile{} {} 0 R >>",
                            name, font.to_pdf_units(font.bbox[0]), font.to_pdf_units(font.bbox[1]),
                            font.to_pdf_units(font.bbox[2]), font.to_pdf_units(font.bbox[3]),
                            pdf_number(font.italic_angle), font.to_pdf_units(font.ascent),
                            font.to_pdf_units(font.descent), font.to_pdf_units(font.cap_height),
                            // No stem width in a TrueType font; the usual estimate from the weight.
                            50 + font.weight * font.weight / 6250, font.weight, font.cff ? "3" : "2", base + 3));
    std::string subset = subset_font(font, use[i]);
    file.stream(base + 3, subset,
                font.cff ? std::string(" /Subtype /OpenType") : fmt::format(" /Length1 {}", subset.size()));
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

#pragma once
// Fonts and text measurement. Measuring is safe from any thread once the
// platform is up (tk::init_platform or a running application).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tk/geometry.hpp"

namespace tk {

enum class Weight : std::uint16_t {
  Thin = 100, ExtraLight = 200, Light = 300, Normal = 400, Medium = 500, Semibold = 600, Bold = 700,
  ExtraBold = 800, Black = 900,
};

struct Font {
  std::string family;  // empty: the default family ("Inter" unless changed)
  Weight weight = Weight::Normal;
  bool italic = false;
  static Font named(std::string family, Weight w = Weight::Normal) { return {std::move(family), w, false}; }
  friend bool operator==(const Font&, const Font&) = default;
};

// A font at a pixel size, as a text is drawn in it, with the characters
// beyond ASCII drawn in it (UTF-8, each once): one the font lacks is drawn
// with another font, which a thread also loads the first time it meets it.
struct SizedFont {
  Font font;
  float size = 14;
  std::string characters;
  friend bool operator==(const SizedFont&, const SizedFont&) = default;
};

struct LineHeight {
  bool relative = true;
  float value = 1.3f;  // a factor of the size, or pixels when not relative
  static LineHeight factor(float f) { return {true, f}; }
  static LineHeight pixels(float px) { return {false, px}; }
  float to_pixels(float size) const { return relative ? value * size : value; }
  friend bool operator==(LineHeight, LineHeight) = default;
};

enum class Wrapping : std::uint8_t { None, Word, Glyph, WordOrGlyph };

// Registers a font (TTF/OTF bytes); returns false when the bytes are not a font.
bool register_font(std::span<const std::uint8_t> bytes);
// The same for bytes that live as long as the program (embedded data):
// read in place, never copied.
bool register_static_font(std::span<const std::uint8_t> bytes);
void set_default_font_family(std::string family);
// Forgets remembered measurements (done by register_font too, as a new font can change them).
void clear_measure_cache();
std::string default_font_family();
// Families tried, in order, for characters the text's own family lacks
// (after it, before the system's fonts). Clears remembered measurements.
void set_fallback_font_families(std::vector<std::string> families);
std::vector<std::string> fallback_font_families();

// Width and height of one line (no wrapping, line breaks ignored).
Size measure_line(std::string_view text, const Font& font, float size, LineHeight line_height = {});
// Size of a paragraph broken into lines no wider than max_width.
Size measure_paragraph(std::string_view text, const Font& font, float size, LineHeight line_height,
                       float max_width, Wrapping wrapping);
// Loads the calling thread's engines for these fonts: Qt keeps its font
// engines per thread, and the first text a thread lays out in a font first
// waits for that font's lookup (a millisecond or more each). Texts measured
// elsewhere are found in the shared measurements, but a text new to them
// is laid out in the engines of the thread that measures it.
void warm_fonts(const std::vector<SizedFont>& fonts);
// Caret position helpers for a single line: x of the caret before byte `index`,
// and the byte index nearest to x.
float caret_x(std::string_view text, const Font& font, float size, std::size_t index);
std::size_t index_at_x(std::string_view text, const Font& font, float size, float x);
// Byte offsets of the word boundaries before and after `index` (for word-wise caret moves).
std::size_t previous_word_boundary(std::string_view text, std::size_t index);
std::size_t next_word_boundary(std::string_view text, std::size_t index);

}  // namespace tk

#pragma once
// The fonts of the system, for text in a script the shipped fonts lack: a
// name in Chinese, Arabic or Devanagari is drawn in a font that has it,
// found through fontconfig, rather than as an empty box.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::platform {

struct SystemFontFace {
  std::string file;    // a TrueType or OpenType file (or a collection of them)
  unsigned index = 0;  // the face in a collection
  bool operator==(const SystemFontFace&) const = default;
};

// A sans-serif face of the system that has a glyph for `c`, of the weight
// asked for where the system has one; none when no font has it (or on a
// system without fontconfig). Answers are kept for the life of the
// process; any thread may ask.
std::optional<SystemFontFace> system_font_for(char32_t c, bool bold);

}  // namespace corvane::platform

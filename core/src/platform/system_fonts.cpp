/*
 * Asks fontconfig for an installed sans-serif face containing one character and remembers the
 * answer, a miss included. The public function takes the lock, looks in the cache, loads the
 * configuration at most once and passes the query to a helper that walks fontconfig's sorted list.
 * The lock is held throughout, so a slow first call holds up the other callers. On Windows nothing
 * is ever found.
 */
#include "platform/system_fonts.hpp"

#include <map>
#include <mutex>
#include <utility>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace corvane::platform {

#ifdef _WIN32

std::optional<SystemFontFace> system_font_for(char32_t, bool) { return std::nullopt; }

#else

namespace {

// Outlines the PDF writer can embed: glyf (TrueType) or CFF (OpenType).
bool embeddable(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return false;
  const std::string name(reinterpret_cast<const char*>(format));
  return name == "TrueType" || name == "CFF";
}

std::optional<SystemFontFace> ask_fontconfig(FcConfig* config, char32_t c, bool bold) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  if (!pattern) return std::nullopt;
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse leaves the list untrimmed. Trimming drops a font that adds no characters to those
  // ranked before it, yet that font may be the first embeddable one.
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  std::optional<SystemFontFace> found;
  // The best match that really has the character: fontconfig ranks by
  // family first, so the first fonts may lack it.
  for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file || !embeddable(font)) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index < 0) index = 0;
    // The path is copied here because file points into the pattern, which goes with the set below.
    // Fontconfig keeps a variable font's named instance in the upper 16 bits of the index, so
    // 0x20001 becomes face 1.
    found = SystemFontFace{reinterpret_cast<const char*>(file), static_cast<unsigned>(index & 0xFFFF)};
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

struct Lookup {
  std::mutex mutex;
  FcConfig* config = nullptr;
  bool tried = false;
  std::map<std::pair<char32_t, bool>, std::optional<SystemFontFace>> answers;
};

}  // namespace

std::optional<SystemFontFace> system_font_for(char32_t c, bool bold) {
  static Lookup lookup;  // kept to the end: fontconfig's configuration lives as long
  std::lock_guard lock(lookup.mutex);
  if (auto it = lookup.answers.find({c, bold}); it != lookup.answers.end()) return it->second;
  // Set before loading, so a failed load is not repeated: config stays null and every later
  // character gets an empty answer.
  if (!lookup.tried) {
    lookup.tried = true;
    lookup.config = FcInitLoadConfigAndFonts();
  }
  std::optional<SystemFontFace> answer;
  if (lookup.config) answer = ask_fontconfig(lookup.config, c, bold);
  lookup.answers.emplace(std::pair{c, bold}, answer);
  return answer;
}

#endif

}  // namespace corvane::platform

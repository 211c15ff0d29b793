#pragma once
// The fallback glyph fonts: Inter lacks some symbols the views draw as text
// (ⓘ ✎ ⇄ ✕ ⋮), so two fonts carrying them are shipped and registered after
// the named families, and every text falls back to them in this order.
#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui {

// Paths inside the embedded assets, in fallback order.
inline constexpr std::string_view kGlyphFallbackFontAssets[] = {
    "fonts/DejaVuSans.ttf",
    "fonts/NotoSansSymbols-Regular.ttf",
};

// Their family names, in the same order.
std::vector<std::string> glyph_fallback_families();

// Registers the fallback fonts from the embedded assets (the platform must be
// up) and makes them the toolkit's fallback list. False when a font is
// missing or does not load; the list is set either way.
bool install_glyph_fallback_fonts();

}  // namespace corvane::ui

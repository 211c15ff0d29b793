/*
 * Registers the embedded symbol fonts, then names their families as the toolkit's fallbacks.
 */
#include "gui/kit/glyph_fonts.hpp"

#include <cstdint>
#include <span>

#include "assets.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

std::vector<std::string> glyph_fallback_families() { return {"DejaVu Sans", "Noto Sans Symbols"}; }

bool install_glyph_fallback_fonts() {
  bool all = true;
  for (std::string_view path : kGlyphFallbackFontAssets) {
    auto bytes = assets::embedded_asset(path);
    // `all` comes last on purpose: placed first, one failure would short-circuit and skip
    // registering the remaining fonts.
    all = bytes && tk::register_static_font({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}) && all;
  }
  tk::set_fallback_font_families(glyph_fallback_families());
  return all;
}

}  // namespace corvane::ui

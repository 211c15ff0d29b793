// The fallback glyph fonts, end to end: in a child process whose fontconfig
// knows no fonts at all, the symbols the views draw as text must render
// with the shipped fallbacks, not as the missing-glyph box.
#include "gui/kit/glyph_fonts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "assets.hpp"
#include "i18n/locale.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"
#include "tk/widgets.hpp"
#include "run_in_child.hpp"

namespace corvane::ui {
namespace {

const char* const kGlyphs[] = {"ⓘ", "✎", "⇄", "✕", "⋮"};
const char* const kMissing = "\U0010FFFD";  // in no font: always the box

tk::Snapshot draw(const char* glyph) {
  auto t = tk::text(glyph).size(40.0f).color(tk::Color::black);
  return tk::render_element(tk::element(tk::container(std::move(t)).padding(tk::Padding(4))), {64, 64},
                            tk::Theme::light());
}

bool inked(const tk::Snapshot& s) {
  for (std::uint32_t y = 0; y < s.height; ++y)
    for (std::uint32_t x = 0; x < s.width; ++x)
      if (s.pixel(x, y).r < 0.5f) return true;
  return false;
}

// Runs in the child only (the parent test below starts it).
TEST(GlyphFallbackChild, SymbolsRenderWithTheShippedFonts) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside GlyphFallback.EmptyFontconfig";
  tk::init_platform(true);
  auto inter = assets::embedded_asset("fonts/Inter-Regular.otf");
  ASSERT_TRUE(inter);
  ASSERT_TRUE(tk::register_font({reinterpret_cast<const std::uint8_t*>(inter->data()), inter->size()}));
  tk::set_default_font_family("Inter");

  const tk::Snapshot box = draw(kMissing);
  ASSERT_TRUE(inked(box)) << "the missing-glyph box should show";
  // The sandbox holds: without the fallbacks Inter's box is all there is.
  EXPECT_EQ(draw("ⓘ").rgba, box.rgba) << "fontconfig still finds system fonts";

  ASSERT_TRUE(install_glyph_fallback_fonts());
  for (const char* glyph : kGlyphs) {
    const tk::Snapshot s = draw(glyph);
    EXPECT_TRUE(inked(s)) << glyph;
    EXPECT_NE(s.rgba, box.rgba) << glyph << " renders as the missing-glyph box";
  }
  // Ordinary text keeps its own family.
  EXPECT_NE(draw("a").rgba, box.rgba);

  // Every character of every language's texts is drawn by the shipped
  // fonts: a label whose symbol only some system font has shows a box on
  // the others.
  std::set<std::string> characters;
  for (const char* code : {"en", "de", "es", "fr", "pl"}) {
    auto document = embedded_locale_documents()(code);
    ASSERT_TRUE(document) << code;
    for (const auto& [key, value] : parse_locale_toml(*document)) {
      for (std::size_t at = 0; at < value.size();) {
        const auto lead = static_cast<unsigned char>(value[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (lead >= 0x80) characters.insert(value.substr(at, length));
        at += length;
      }
    }
  }
  ASSERT_GT(characters.size(), 20u);
  for (const std::string& character : characters)
    EXPECT_NE(draw(character.c_str()).rgba, box.rgba) << character << " renders as the missing-glyph box";
}

TEST(GlyphFallback, EmptyFontconfig) {
  if (testing::in_child()) GTEST_SKIP();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("glyph-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "cache");
  const std::filesystem::path conf = dir / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << (dir / "cache").string()
                      << "</cachedir></fontconfig>\n";
  const int status = testing::run_in_child(
      "GlyphFallbackChild.*", {"FONTCONFIG_FILE=" + conf.string(), "FONTCONFIG_PATH=" + dir.string(),
                               "QT_QPA_PLATFORM=offscreen"});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << "the child's failures are printed above";
}

}  // namespace
}  // namespace corvane::ui

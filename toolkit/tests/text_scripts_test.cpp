// A name in any script draws: a character that the chosen family and its
// fallbacks lack is drawn with a font of the system that has it, never as
// the empty box of a missing glyph. Each name is laid out as painting lays
// it out, and every glyph of every run is looked at.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <string>
#include <vector>

#include "internal/qt_text.hpp"
#include "tk/draw.hpp"
#include "tk/text.hpp"

namespace {

struct ScriptName {
  const char* script;
  QFontDatabase::WritingSystem system;
  const char* name;
};

// The glyphs of `text` laid out in `font` that are the missing glyph (index
// 0 of the font the layout took for them).
int missing_glyphs(const std::string& text, const tk::Font& font) {
  QTextLayout layout(QString::fromStdString(text), tk::qt::make_font(font, 14));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
  int missing = 0;
  for (const QGlyphRun& run : layout.glyphRuns())
    for (quint32 glyph : run.glyphIndexes()) missing += glyph == 0 ? 1 : 0;
  return missing;
}

TEST(TextScripts, ANameInEveryScriptDrawsWithoutEmptyBoxes) {
  const std::vector<ScriptName> names = {
      {"Chinese", QFontDatabase::SimplifiedChinese, "王秀英"},
      {"Japanese", QFontDatabase::Japanese, "渡辺 さくら"},
      {"Korean", QFontDatabase::Korean, "김민준"},
      {"Arabic", QFontDatabase::Arabic, "محمد بن علي"},
      {"Hebrew", QFontDatabase::Hebrew, "שרה כהן"},
      {"Greek", QFontDatabase::Greek, "Ελένη Παπαδοπούλου"},
      {"Cyrillic", QFontDatabase::Cyrillic, "Иван Петров"},
      {"Devanagari", QFontDatabase::Devanagari, "राम प्रसाद"},
      {"Thai", QFontDatabase::Thai, "สมชาย ใจดี"},
  };
  // As the window sets them: its own families first, the glyph fallbacks
  // after them.
  const std::vector<std::string> kept = tk::fallback_font_families();
  tk::set_fallback_font_families({"DejaVu Sans", "Noto Sans Symbols"});
  for (const tk::Font& font : {tk::Font::named("Inter"), tk::Font{"Fraunces", tk::Weight::Semibold, true},
                               tk::Font::named("Inter", tk::Weight::Bold)}) {
    for (const ScriptName& n : names) {
      SCOPED_TRACE(std::string(n.script) + " in " + font.family);
      // The machine's fonts come from scripts/bootstrap; one that has none
      // for a script is set up wrong, not a pass.
      if (QFontDatabase::families(n.system).isEmpty()) {
        ADD_FAILURE() << "no font of the system writes " << n.script;
        continue;
      }
      EXPECT_EQ(missing_glyphs(n.name, font), 0) << n.name;
    }
  }
  tk::set_fallback_font_families(kept);
}

}  // namespace

#include "tk/text.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "internal/qt_text.hpp"

namespace tk {

namespace {
std::shared_mutex g_family_mutex;
std::string g_default_family = "Inter";
std::vector<std::string> g_fallback_families;

struct Key {
  std::string text, family;
  int weight;
  bool italic;
  float size, line_height, max_width;
  int wrapping;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    auto mixin = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mixin(std::hash<std::string>{}(k.family));
    mixin(std::hash<int>{}(k.weight * 2 + k.italic));
    mixin(std::hash<float>{}(k.size));
    mixin(std::hash<float>{}(k.line_height));
    mixin(std::hash<float>{}(k.max_width));
    mixin(std::hash<int>{}(k.wrapping));
    return h;
  }
};

// Measurements are pure functions of their inputs; remember them.
std::shared_mutex g_cache_mutex;
std::unordered_map<Key, Size, KeyHash> g_cache;

QTextOption::WrapMode wrap_mode(Wrapping w) {
  switch (w) {
    case Wrapping::None: return QTextOption::NoWrap;
    case Wrapping::Word: return QTextOption::WordWrap;
    case Wrapping::Glyph: return QTextOption::WrapAnywhere;
    case Wrapping::WordOrGlyph: return QTextOption::WrapAtWordBoundaryOrAnywhere;
  }
  return QTextOption::WordWrap;
}
}  // namespace

namespace {
bool add_font(const QByteArray& data) {
  const bool ok = QFontDatabase::addApplicationFontFromData(data) != -1;
  if (ok) clear_measure_cache();
  return ok;
}
}  // namespace

bool register_font(std::span<const std::uint8_t> bytes) {
  return add_font(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

bool register_static_font(std::span<const std::uint8_t> bytes) {
  return add_font(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

void clear_measure_cache() {
  std::unique_lock lock(g_cache_mutex);
  g_cache.clear();
}

void set_default_font_family(std::string family) {
  {
    std::unique_lock lock(g_family_mutex);
    g_default_family = std::move(family);
  }
  clear_measure_cache();
}

std::string default_font_family() {
  std::shared_lock lock(g_family_mutex);
  return g_default_family;
}

void set_fallback_font_families(std::vector<std::string> families) {
  {
    std::unique_lock lock(g_family_mutex);
    g_fallback_families = std::move(families);
  }
  clear_measure_cache();
}

std::vector<std::string> fallback_font_families() {
  std::shared_lock lock(g_family_mutex);
  return g_fallback_families;
}

namespace qt {

QFont make_font(const Font& font, float size) {
  QStringList families{QString::fromStdString(font.family.empty() ? default_font_family() : font.family)};
  for (const std::string& fallback : fallback_font_families()) families.push_back(QString::fromStdString(fallback));
  QFont f;
  f.setFamilies(families);
  f.setPixelSize(std::max(1, int(std::lround(size))));
  f.setWeight(QFont::Weight(int(font.weight)));
  f.setItalic(font.italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

float lay_out(QTextLayout& layout, const TextPrimitive& t, float max_width, std::vector<float>* widths) {
  QTextOption opt;
  opt.setWrapMode(t.wrapping == Wrapping::None ? QTextOption::NoWrap : wrap_mode(t.wrapping));
  layout.setTextOption(opt);
  const float lh = t.line_height.to_pixels(t.size);
  float y = 0;
  float widest = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    if (t.wrapping != Wrapping::None && !std::isinf(max_width)) line.setLineWidth(std::max(0.f, max_width));
    else line.setLineWidth(1e7);
    // Centre the font's own line inside the requested line height.
    line.setPosition(QPointF(0, y + (lh - float(line.height())) / 2));
    float w = float(line.naturalTextWidth());
    widest = std::max(widest, w);
    if (widths) widths->push_back(w);
    y += lh;
  }
  layout.endLayout();
  return widest;
}

}  // namespace qt

Size measure_line(std::string_view text, const Font& font, float size, LineHeight line_height) {
  return measure_paragraph(text, font, size, line_height, kInfinity, Wrapping::None);
}

Size measure_paragraph(std::string_view text, const Font& font, float size, LineHeight lh, float max_width,
                       Wrapping wrapping) {
  Key key{std::string(text), font.family.empty() ? default_font_family() : font.family, int(font.weight),
          font.italic, size, lh.to_pixels(size), wrapping == Wrapping::None ? kInfinity : max_width, int(wrapping)};
  {
    std::shared_lock lock(g_cache_mutex);
    if (auto it = g_cache.find(key); it != g_cache.end()) return it->second;
  }
  Size result;
  if (text.empty()) {
    result = {0, lh.to_pixels(size)};
  } else {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(s, qt::make_font(font, size));
    TextPrimitive t;
    t.size = size;
    t.line_height = lh;
    t.wrapping = wrapping;
    float w = qt::lay_out(layout, t, key.max_width, nullptr);
    result = {std::ceil(w), float(layout.lineCount()) * lh.to_pixels(size)};
  }
  std::unique_lock lock(g_cache_mutex);
  if (g_cache.size() > 200000) g_cache.clear();
  g_cache.emplace(std::move(key), result);
  return result;
}

float caret_x(std::string_view text, const Font& font, float size, std::size_t index) {
  if (index == 0 || text.empty()) return 0;
  index = std::min(index, text.size());
  QString prefix = QString::fromUtf8(text.data(), qsizetype(index));
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  QTextLayout layout(s, qt::make_font(font, size));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  layout.endLayout();
  return float(line.cursorToX(int(prefix.size())));
}

std::size_t index_at_x(std::string_view text, const Font& font, float size, float x) {
  if (text.empty() || x <= 0) return 0;
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  QTextLayout layout(s, qt::make_font(font, size));
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e7);
  layout.endLayout();
  int u16 = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
  return std::size_t(s.left(u16).toUtf8().size());
}

namespace {
// Word starts and ends, skipping the spaces between words.
std::size_t word_boundary(std::string_view text, std::size_t index, bool forward) {
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  int u16 = int(QString::fromUtf8(text.data(), qsizetype(std::min(index, text.size()))).size());
  QTextBoundaryFinder f(QTextBoundaryFinder::Word, s);
  f.setPosition(u16);
  for (;;) {
    qsizetype p = forward ? f.toNextBoundary() : f.toPreviousBoundary();
    if (p < 0) return forward ? text.size() : 0;
    auto reasons = f.boundaryReasons();
    bool wanted = forward ? bool(reasons & QTextBoundaryFinder::EndOfItem) : bool(reasons & QTextBoundaryFinder::StartOfItem);
    if (wanted || p == 0 || p == s.size()) return std::size_t(s.left(p).toUtf8().size());
  }
}
}  // namespace

std::size_t previous_word_boundary(std::string_view text, std::size_t index) { return word_boundary(text, index, false); }
std::size_t next_word_boundary(std::string_view text, std::size_t index) { return word_boundary(text, index, true); }

}  // namespace tk

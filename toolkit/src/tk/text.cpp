#include "tk/text.hpp"
#include "tk/text_layouts.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

#include "internal/qt_text.hpp"

namespace tk {

namespace {
std::shared_mutex g_family_mutex;
std::string g_default_family = "Inter";
std::vector<std::string> g_fallback_families;

// What a measurement or a layout depends on. The family is the one asked
// for (empty: the default), as a new default or new fallbacks drop every
// kept measurement and layout.
struct LayoutKeyView {
  std::string_view text, family;
  int weight;
  bool italic;
  float size, line_height, max_width;
  int wrapping;
  bool operator==(const LayoutKeyView&) const = default;
};
struct LayoutKey {
  std::string text, family;
  int weight;
  bool italic;
  float size, line_height, max_width;
  int wrapping;
};
LayoutKeyView view_of(const LayoutKeyView& k) { return k; }
LayoutKeyView view_of(const LayoutKey& k) {
  return {k.text, k.family, k.weight, k.italic, k.size, k.line_height, k.max_width, k.wrapping};
}
struct LayoutKeyHash {
  using is_transparent = void;
  template <class K>
  std::size_t operator()(const K& key) const {
    const LayoutKeyView k = view_of(key);
    std::size_t h = std::hash<std::string_view>{}(k.text);
    auto mixin = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mixin(std::hash<std::string_view>{}(k.family));
    mixin(std::hash<int>{}(k.weight * 2 + k.italic));
    mixin(std::hash<float>{}(k.size));
    mixin(std::hash<float>{}(k.line_height));
    mixin(std::hash<float>{}(k.max_width));
    mixin(std::hash<int>{}(k.wrapping));
    return h;
  }
};
struct LayoutKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const { return view_of(a) == view_of(b); }
};
LayoutKey key_of(const LayoutKeyView& k) {
  return {std::string(k.text), std::string(k.family), k.weight, k.italic, k.size, k.line_height, k.max_width, k.wrapping};
}

// Bumped whenever a font may resolve differently: every painting thread
// then drops the layouts it keeps before its next text.
std::atomic<std::uint64_t> g_font_generation{0};

// Measurements are pure functions of their inputs; remember them.
std::shared_mutex g_cache_mutex;
std::unordered_map<LayoutKey, Size, LayoutKeyHash, LayoutKeyEqual> g_cache;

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

namespace {
std::atomic<bool> g_keep_layouts{true};
std::atomic<std::uint64_t> g_layouts_made{0}, g_layouts_reused{0};
}  // namespace

void clear_measure_cache() {
  std::unique_lock lock(g_cache_mutex);
  g_font_generation.fetch_add(1, std::memory_order_relaxed);
  g_cache.clear();
}

bool set_keep_text_layouts(bool on) { return g_keep_layouts.exchange(on); }

TextLayoutCounts text_layout_counts() {
  return {g_layouts_made.load(std::memory_order_relaxed), g_layouts_reused.load(std::memory_order_relaxed)};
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

namespace {

using KeptLayouts = std::unordered_map<LayoutKey, qt::LaidOutText, LayoutKeyHash, LayoutKeyEqual>;

// Each painting thread keeps its own layouts: a layout holds the font
// engines of the thread that made it, and Qt's font engines and glyph
// caches belong to one thread. The layouts drawn since the last turn stay
// in `recent`; when those pass the budget they become `older` and the
// older ones go, so what is drawn every frame stays and what was drawn
// once leaves within two turns.
struct ThreadLayouts {
  std::uint64_t generation = 0;
  KeptLayouts recent, older;
  std::size_t recent_bytes = 0;
};
constexpr std::size_t kKeptLayoutBytes = std::size_t(4) << 20;  // each of the two halves
constexpr std::size_t kLargestKeptLayout = kKeptLayoutBytes / 4;

// Only the global pool's threads keep layouts: every frame is painted on
// one of them (paint_frame) and they live as long as the program. Their
// layouts are never destroyed: at the program's end a thread's font caches
// are gone before its thread-local objects, and a layout destroyed then
// would release font faces already freed.
ThreadLayouts* this_threads_layouts() {
  thread_local const bool painting_thread = [] {
    QThreadPool* pool = QThreadPool::globalInstance();
    return pool && pool->contains(QThread::currentThread());
  }();
  if (!painting_thread) return nullptr;
  thread_local ThreadLayouts* layouts = [] {
    // Listed where a leak checker sees them held, as they are meant to be.
    static std::mutex every_mutex;
    static auto* every = new std::vector<ThreadLayouts*>;
    auto* mine = new ThreadLayouts;
    std::lock_guard lock(every_mutex);
    every->push_back(mine);
    return mine;
  }();
  return layouts;
}

void make_layout(qt::LaidOutText& out, const TextPrimitive& t, float max_width) {
  QString s = QString::fromUtf8(t.content.data(), qsizetype(t.content.size()));
  s.replace(QLatin1Char('\n'), QChar::LineSeparator);
  out.layout = std::make_unique<QTextLayout>(s, qt::make_font(t.font, t.size));
  // Else the layout drops its glyphs once broken into lines and shapes the
  // text again to draw it.
  out.layout->setCacheEnabled(true);
  out.widths.clear();
  out.widest = qt::lay_out(*out.layout, t, max_width, &out.widths);
  // The shaped glyphs and their per-character tables, the lines, the engine.
  out.bytes = std::size_t(s.size()) * 64 + std::size_t(out.layout->lineCount()) * 96 + 1024;
  g_layouts_made.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace qt {

LaidOutText& text_layout(const TextPrimitive& t, float max_width, LaidOutText& fresh) {
  if (t.wrapping == Wrapping::None) max_width = kInfinity;  // breaks only at line separators
  ThreadLayouts* kept = this_threads_layouts();
  if (kept) {
    const std::uint64_t generation = g_font_generation.load(std::memory_order_relaxed);
    if (kept->generation != generation) {
      kept->recent.clear();
      kept->older.clear();
      kept->recent_bytes = 0;
      kept->generation = generation;
      // Qt tells only the thread that registers a font to forget the fonts
      // it resolved; a painting thread would go on drawing with the old.
      QFont::cleanup();
    }
  }
  if (!kept || !g_keep_layouts.load(std::memory_order_relaxed)) {
    make_layout(fresh, t, max_width);
    return fresh;
  }
  const LayoutKeyView probe{t.content,   t.font.family, int(t.font.weight),   t.font.italic, t.size,
                            t.line_height.to_pixels(t.size), max_width, int(t.wrapping)};
  if (auto it = kept->recent.find(probe); it != kept->recent.end()) {
    g_layouts_reused.fetch_add(1, std::memory_order_relaxed);
    return it->second;
  }
  // Room for `bytes` more in the recent half, turning the halves when full.
  auto make_room = [kept](std::size_t bytes) {
    if (kept->recent_bytes + bytes > kKeptLayoutBytes) {
      kept->older = std::move(kept->recent);
      kept->recent.clear();
      kept->recent_bytes = 0;
    }
    kept->recent_bytes += bytes;
  };
  if (auto it = kept->older.find(probe); it != kept->older.end()) {
    g_layouts_reused.fetch_add(1, std::memory_order_relaxed);
    KeptLayouts::node_type node = kept->older.extract(it);
    make_room(node.mapped().bytes);
    return kept->recent.insert(std::move(node)).position->second;
  }
  LaidOutText made;
  make_layout(made, t, max_width);
  if (made.bytes > kLargestKeptLayout) {
    fresh = std::move(made);
    return fresh;
  }
  make_room(made.bytes);
  return kept->recent.emplace(key_of(probe), std::move(made)).first->second;
}

}  // namespace qt

Size measure_line(std::string_view text, const Font& font, float size, LineHeight line_height) {
  return measure_paragraph(text, font, size, line_height, kInfinity, Wrapping::None);
}

Size measure_paragraph(std::string_view text, const Font& font, float size, LineHeight lh, float max_width,
                       Wrapping wrapping) {
  const LayoutKeyView key{text, font.family, int(font.weight), font.italic, size, lh.to_pixels(size),
                          wrapping == Wrapping::None ? kInfinity : max_width, int(wrapping)};
  {
    std::shared_lock lock(g_cache_mutex);
    if (auto it = g_cache.find(key); it != g_cache.end()) return it->second;
  }
  const std::uint64_t generation = g_font_generation.load(std::memory_order_relaxed);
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
    // A wrapped text is drawn at the width measured here, and Qt breaks a
    // line whose last glyph overhangs its advance (Fraunces' letters do)
    // before the natural width: widen to the first whole pixel at which the
    // lines stay as they are, else the text drawn takes a line more than
    // the box laid out for it.
    if (wrapping != Wrapping::None) {
      const int lines = layout.lineCount();
      for (int extra = 0; extra < 8 && result.width < key.max_width; ++extra) {
        QTextLayout again(s, qt::make_font(font, size));
        qt::lay_out(again, t, result.width, nullptr);
        if (again.lineCount() <= lines) break;
        result.width = std::min(key.max_width, result.width + 1);
      }
    }
  }
  std::unique_lock lock(g_cache_mutex);
  // Measured with fonts that changed meanwhile: not kept.
  if (generation != g_font_generation.load(std::memory_order_relaxed)) return result;
  if (g_cache.size() > 200000) g_cache.clear();
  g_cache.emplace(key_of(key), result);
  return result;
}

void warm_fonts(const std::vector<SizedFont>& fonts) {
  for (const SizedFont& f : fonts) {
    const QString sample = QStringLiteral("Aa0") + QString::fromUtf8(f.characters.data(), qsizetype(f.characters.size()));
    QTextLayout layout(sample, qt::make_font(f.font, f.size));
    TextPrimitive t;
    t.size = f.size;
    qt::lay_out(layout, t, kInfinity, nullptr);
  }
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

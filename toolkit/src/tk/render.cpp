/*
 * Paints draw lists into memory images through QPainter and hands the pixels out as straight-alpha
 * RGBA snapshots. An element tree goes through a temporary UserInterface that turns it into a
 * DrawList, which qt::paint_frame then paints at the wanted scale. Surface keeps its image between
 * frames, while the render functions make a new one for each call. prepare_frame runs the same
 * path without returning pixels, so that fonts, icons and pictures are ready before the real
 * frame.
 */
#include "tk/render.hpp"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "internal/qt_paint.hpp"
#include "tk/platform.hpp"

namespace tk {

// Outside the image the answer is transparent, not an error. Inside, rows follow each other
// without gaps: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Color Snapshot::pixel(std::uint32_t x, std::uint32_t y) const {
  if (x >= width || y >= height) return Color::transparent;
  const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
  return Color::rgb8(p[0], p[1], p[2], p[3] / 255.f);
}

// Scales first and then truncates to a whole pixel: at scale 2 the point (10.5, 3) reads pixel
// (21, 6).
Color Snapshot::at(Point logical, float scale) const {
  return pixel(std::uint32_t(logical.x * scale), std::uint32_t(logical.y * scale));
}

namespace {
// The conversion also undoes the premultiplied alpha of the painted images, which Snapshot does
// not use.
Snapshot to_snapshot(const QImage& img) {
  QImage rgba = img.convertToFormat(QImage::Format_RGBA8888);
  Snapshot s;
  s.width = std::uint32_t(rgba.width());
  s.height = std::uint32_t(rgba.height());
  s.rgba.resize(std::size_t(s.width) * s.height * 4);
  // Copies row by row because the image's own line stride need not equal width * 4, while the
  // snapshot's rows are tightly packed.
  for (std::uint32_t y = 0; y < s.height; ++y)
    std::memcpy(&s.rgba[std::size_t(y) * s.width * 4], rgba.constScanLine(int(y)), std::size_t(s.width) * 4);
  return s;
}

template <class F>
Snapshot paint_into(Size size, Color background, float scale, F&& body) {
  // Sizes are rounded to the nearest pixel and kept at 1 or more, since a QImage with a zero side
  // is null and cannot be painted on. A width of 33.3 at scale 1.5 is 49.95 and gives 50.
  int w = std::max(1, int(std::lround(size.width * scale))), h = std::max(1, int(std::lround(size.height * scale)));
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor::fromRgbF(background.r, background.g, background.b, background.a));
  {
    // The inner block ends the painter before the image is read, so all drawing is finished by
    // then.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Lets `body` draw in logical units; the painter maps them to physical pixels.
    p.scale(scale, scale);
    body(p);
  }
  return to_snapshot(img);
}
}  // namespace

Snapshot render_list(const DrawList& list, Size size, Color background, float scale) {
  return paint_into(size, background, scale, [&](QPainter& p) { qt::paint_frame(p, list); });
}

Snapshot render(const UserInterface& ui, const Theme& theme, float scale) {
  DrawList list;
  ui.draw(list, theme);
  return render_list(list, ui.window_size(), theme.palette().background, scale);
}

// rebuild() has to come before render(), which only draws what the interface already holds.
Snapshot render_element(Element root, Size size, const Theme& theme, float scale) {
  UserInterface ui(size);
  ui.rebuild(std::move(root));
  return render(ui, theme, scale);
}

namespace {
// Adds the characters beyond ASCII of `text` that `into` lacks.
void add_characters(std::string& into, std::string_view text) {
  // The limit is tested before a character is added, so the result can pass it by the last
  // character's few bytes.
  constexpr std::size_t kMostBytes = 256;  // a sample, not a copy of every text
  for (std::size_t i = 0; i < text.size() && into.size() < kMostBytes;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Continuation bytes have the form 10xxxxxx, so the loop below finds the whole character: "é"
    // is C3 A9 and gives n = 2. Cutting inside it would store a broken sequence.
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    const std::string_view one = text.substr(i, n);
    if (lead >= 0x80 && into.find(one) == std::string::npos) into.append(one);
    i += n;
  }
}

// The texts and icons of a draw list and of the kept drawings in it (where
// a kept card's texts are), and the fonts they are drawn in.
void collect_marks(const DrawList& list, DrawList& marks, std::vector<SizedFont>& fonts, int depth = 0) {
  for (const DrawOp& op : list.ops()) {
    if (const auto* t = std::get_if<op::Text>(&op)) {
      marks.push(*t);
      // One entry per font and size: texts at 14, 14 and 18 in one font give two entries, and the
      // second text at 14 only adds its characters.
      auto same = [&](const SizedFont& f) { return f.font == t->text.font && f.size == t->text.size; };
      auto it = std::find_if(fonts.begin(), fonts.end(), same);
      if (it == fonts.end()) it = fonts.insert(fonts.end(), SizedFont{t->text.font, t->text.size, {}});
      add_characters(it->characters, t->text.content);
    } else if (std::holds_alternative<op::Svg>(op)) {
      marks.push(op);
    } else if (const auto* g = std::get_if<op::DrawGeometry>(&op)) {
      // Kept drawings can hold further ones; the depth limit bounds the recursion.
      if (g->geometry && depth < 8) collect_marks(*g->geometry, marks, fonts, depth + 1);
    }
  }
}
}  // namespace

std::vector<SizedFont> prepare_frame(Element root, Size size, const Theme& theme, float scale) {
  UserInterface ui(size);
  ui.rebuild(std::move(root));
  DrawList list;
  ui.draw(list, theme);
  DrawList marks;
  std::vector<SizedFont> fonts;
  collect_marks(list, marks, fonts);
  // The pictures drawn where they were laid out: none inside a transform,
  // where their device size is another.
  std::vector<const op::Image*> pictures;
  // Number of open transforms. For push, image, pop, image only the second image is collected.
  // Images inside kept drawings are not looked at here.
  int moved = 0;
  for (const DrawOp& op : list.ops()) {
    if (const auto* im = std::get_if<op::Image>(&op)) {
      if (moved == 0) pictures.push_back(im);
    } else if (std::holds_alternative<op::PushTransform>(op)) {
      ++moved;
    } else if (std::holds_alternative<op::PopTransform>(op)) {
      moved = std::max(0, moved - 1);
    } else if (moved == 0 && (std::holds_alternative<op::Translate>(op) || std::holds_alternative<op::Rotate>(op) ||
                              std::holds_alternative<op::Scale>(op))) {
      // So large that the pops that follow cannot bring the count back to 0.
      moved = 1 << 20;  // moved outside any push: the rest is not placed as laid out
    }
  }
  {
    QImage scratch(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    qt::paint_frame(p, marks);
  }
  // `pictures` points into list's operations, so `list` must stay alive and unchanged up to here.
  for (const op::Image* im : pictures) qt::prepare_scaled(im->handle, im->bounds, scale);
  return fonts;
}

struct Surface::Impl {
  QImage image;
  float scale;
};

// QImage leaves new pixels uninitialised, so paint() has to run before snapshot() means anything.
Surface::Surface(Size size, float scale) : impl_(std::make_unique<Impl>()) {
  impl_->scale = scale;
  impl_->image = QImage(std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale))),
                        QImage::Format_ARGB32_Premultiplied);
}
Surface::~Surface() = default;

void Surface::paint(const DrawList& list, Color bg) {
  // A frame that starts with an opaque layer or fill over the whole image
  // overwrites every pixel: clearing it first would only cost the time.
  if (!qt::list_covers_opaque(list, impl_->image.size(), impl_->scale))
    impl_->image.fill(QColor::fromRgbF(bg.r, bg.g, bg.b, bg.a));
  QPainter p(&impl_->image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(impl_->scale, impl_->scale);
  qt::paint_frame(p, list);
}

Snapshot Surface::snapshot() const { return to_snapshot(impl_->image); }

// The QImage borrows the snapshot's bytes without copying them, so `s` must outlive the save. The
// result is false when the file cannot be written.
bool save_png(const Snapshot& s, const std::filesystem::path& path) {
  QImage img(s.rgba.data(), int(s.width), int(s.height), int(s.width) * 4, QImage::Format_RGBA8888);
  return img.save(QString::fromStdString(path.string()), "PNG");
}

}  // namespace tk

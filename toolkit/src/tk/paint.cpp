#include <algorithm>
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSemaphore>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <exception>
#include <optional>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "internal/qt_paint.hpp"
#include "internal/qt_text.hpp"
#include "internal/direct_paint.hpp"
#include "internal/coverage_paint.hpp"
#include "internal/kept_cards.hpp"
#include "internal/layer_blend.hpp"

namespace tk::qt {

void add_rounded_rect(QPainterPath& path, const Rect& r, const Radius& rad) {
  float lim = std::min(r.width, r.height) / 2;
  float tl = std::min(rad.top_left, lim), tr = std::min(rad.top_right, lim);
  float br = std::min(rad.bottom_right, lim), bl = std::min(rad.bottom_left, lim);
  if (tl <= 0 && tr <= 0 && br <= 0 && bl <= 0) { path.addRect(QRectF(r.x, r.y, r.width, r.height)); return; }
  path.moveTo(r.x + tl, r.y);
  path.lineTo(r.right() - tr, r.y);
  if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.y, 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.x + bl, r.bottom());
  if (bl > 0) path.arcTo(QRectF(r.x, r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.x, r.y + tl);
  if (tl > 0) path.arcTo(QRectF(r.x, r.y, 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
}

namespace {
QColor qcolor(Color c) {
  return QColor::fromRgbF(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                          std::clamp(c.a, 0.f, 1.f));
}
QPointF qp(Point p) { return {p.x, p.y}; }
QRectF qr(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

QBrush brush_for(const Background& bg, const Rect& r) {
  if (bg.kind == Background::Kind::Solid) return QBrush(qcolor(bg.color));
  if (bg.kind == Background::Kind::Gradient) {
    // The gradient line runs through the centre at the given angle, across the whole rectangle.
    float a = bg.gradient.angle_radians;
    float dx = std::cos(a), dy = std::sin(a);
    float half = (std::abs(dx) * r.width + std::abs(dy) * r.height) / 2;
    Point c = r.center();
    QLinearGradient g(QPointF(c.x - dx * half, c.y - dy * half), QPointF(c.x + dx * half, c.y + dy * half));
    for (const auto& s : bg.gradient.stops) g.setColorAt(std::clamp(s.offset, 0.f, 1.f), qcolor(s.color));
    return QBrush(g);
  }
  return QBrush(Qt::NoBrush);
}

QPainterPath to_qpath(const Path& path, FillRule rule) {
  QPainterPath p;
  p.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const auto& cmd : path.commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Path::MoveTo>) p.moveTo(qp(c.p));
          else if constexpr (std::is_same_v<T, Path::LineTo>) p.lineTo(qp(c.p));
          else if constexpr (std::is_same_v<T, Path::QuadTo>) p.quadTo(qp(c.c), qp(c.p));
          else if constexpr (std::is_same_v<T, Path::CubicTo>) p.cubicTo(qp(c.c1), qp(c.c2), qp(c.p));
          else if constexpr (std::is_same_v<T, Path::Arc>) {
            // Qt measures angles counter-clockwise in degrees; ours run clockwise (y down) in radians.
            QRectF box(c.center.x - c.radius, c.center.y - c.radius, 2 * c.radius, 2 * c.radius);
            double start = -c.start * 180.0 / M_PI, sweep = -(c.end - c.start) * 180.0 / M_PI;
            QPointF first(c.center.x + c.radius * std::cos(c.start), c.center.y + c.radius * std::sin(c.start));
            if (p.elementCount() == 0) p.moveTo(first);
            else p.lineTo(first);
            p.arcTo(box, start, sweep);
          } else if constexpr (std::is_same_v<T, Path::Circle>) {
            p.addEllipse(qp(c.center), c.radius, c.radius);
          } else if constexpr (std::is_same_v<T, Path::RectangleCmd>) {
            p.addRect(qr(c.r));
          } else if constexpr (std::is_same_v<T, Path::RoundedRect>) {
            add_rounded_rect(p, c.r, c.radius);
          } else if constexpr (std::is_same_v<T, Path::Close>) {
            p.closeSubpath();
          }
        },
        cmd);
  }
  return p;
}

std::mutex g_image_mutex;
std::unordered_map<std::uint64_t, QImage> g_images;
// The handles of pictures made from pixels: nothing else can ask for such
// a picture, so its decoded form goes once its handle has (a view that
// paints a picture of its own for each frame would fill the table).
std::unordered_map<std::uint64_t, std::weak_ptr<const ImageHandle::Data>> g_image_owners;

struct SvgKey {
  std::uint64_t id;
  int w, h;
  std::uint32_t tint;
  bool operator==(const SvgKey&) const = default;
};
struct SvgKeyHash {
  std::size_t operator()(const SvgKey& k) const {
    return std::hash<std::uint64_t>{}(k.id) ^ (std::size_t(k.w) << 20) ^ (std::size_t(k.h) << 40) ^ k.tint;
  }
};
std::unordered_map<SvgKey, QImage, SvgKeyHash> g_svgs;

QImage render_svg(const SvgHandle& h, int w, int hgt, std::optional<Color> tint) {
  const auto* d = h.data();
  if (!d || w <= 0 || hgt <= 0) return {};
  std::uint32_t tint_key = tint ? (qcolor(*tint).rgba() | 1u) : 0u;
  SvgKey key{d->id, w, hgt, tint_key};
  {
    std::lock_guard lock(g_image_mutex);
    if (auto it = g_svgs.find(key); it != g_svgs.end()) return it->second;
  }
  QSvgRenderer r;
  if (d->kind == ImageHandle::Kind::Path) r.load(QString::fromStdString(d->path.string()));
  else r.load(QByteArray(reinterpret_cast<const char*>(d->bytes.data()), qsizetype(d->bytes.size())));
  QImage img(w, hgt, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (r.isValid()) {
    QPainter p(&img);
    r.render(&p);
    if (tint) {
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(img.rect(), qcolor(*tint));
    }
  }
  std::lock_guard lock(g_image_mutex);
  if (g_svgs.size() > 512) g_svgs.clear();
  g_svgs.emplace(key, img);
  return img;
}

// The device pixels an opaque solid card surely paints over whole: its
// bounds less its largest corner and one pixel more, under a plain
// transform. Empty when the card lets what is under it show.
QRect covered_by_card(const QPainter& p, const op::Quad& q) {
  if (q.background.kind != Background::Kind::Solid || q.background.color.a < 1.f || p.opacity() < 1.0 ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver || p.transform().type() > QTransform::TxScale)
    return {};
  const Radius& rad = q.border.radius;
  const float corner = std::max({rad.top_left, rad.top_right, rad.bottom_right, rad.bottom_left, 0.f});
  const Rect& r = q.bounds;
  const QRectF d = p.transform().mapRect(QRectF(r.x + corner, r.y + corner, r.width - 2 * corner, r.height - 2 * corner));
  if (d.width() <= 2 || d.height() <= 2) return {};
  const int left = int(std::ceil(d.left())) + 1, top = int(std::ceil(d.top())) + 1;
  const int right = int(std::floor(d.right())) - 1, bottom = int(std::floor(d.bottom())) - 1;
  if (right <= left || bottom <= top) return {};
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void paint_quad(QPainter& p, const op::Quad& q) {
  const Rect& r = q.bounds;
  if (r.width <= 0 || r.height <= 0) return;
  if (paint_kept_card(p, q)) return;
  const std::vector<CardPiece> pieces = card_pieces(q);
  std::size_t i = 0;
  if (!pieces.empty() && pieces.front().shadow) {
    // A large card's shadow is a dozen translucent layers the card then
    // covers: skip the part the opaque card paints over anyway (most of an
    // overlay frame's time went there).
    const QRect covered = covered_by_card(p, q);
    p.save();
    if (!covered.isEmpty()) {
      const QTransform t = p.transform();
      constexpr int kFar = 1 << 24;  // beyond any window
      p.resetTransform();
      p.setClipRegion(QRegion(QRect(-kFar, -kFar, 2 * kFar, 2 * kFar)) - QRegion(covered),
                      p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
      p.setTransform(t);
    }
    for (; i < pieces.size() && pieces[i].shadow; ++i) paint_card_piece(p, pieces[i]);
    p.restore();
  }
  for (; i < pieces.size(); ++i) paint_card_piece(p, pieces[i]);
}

// A translucent wash over the window (a dialog's scrim) just before an
// opaque card: painted only around the device pixels the card surely
// paints over, which on a large dialog are most of the window. False,
// painting nothing, where the pair is no such wash and card.
bool paint_wash_around_card(QPainter& p, const DrawOp& a, const DrawOp& b) {
  const auto* wash = std::get_if<op::Quad>(&a);
  const auto* card = std::get_if<op::Quad>(&b);
  if (!wash || !card || wash->background.kind != Background::Kind::Solid || wash->shadow.color.a > 0 ||
      !wash->border.radius.is_zero() || (wash->border.width > 0 && wash->border.color.a > 0) ||
      wash->bounds.width <= 0 || wash->bounds.height <= 0)
    return false;
  const QRect covered = covered_by_card(p, *card);
  const QRectF device = p.transform().mapRect(qr(wash->bounds));
  if (covered.isEmpty() || !device.intersects(QRectF(covered))) return false;
  const qreal left = covered.left(), top = covered.top(), right = covered.right() + 1, bottom = covered.bottom() + 1;
  const qreal band_top = std::max(device.top(), top), band_bottom = std::min(device.bottom(), bottom);
  const QRectF pieces[] = {
      QRectF(QPointF(device.left(), device.top()), QPointF(device.right(), std::min(device.bottom(), top))),
      QRectF(QPointF(device.left(), std::max(device.top(), bottom)), QPointF(device.right(), device.bottom())),
      QRectF(QPointF(device.left(), band_top), QPointF(std::min(device.right(), left), band_bottom)),
      QRectF(QPointF(std::max(device.left(), right), band_top), QPointF(device.right(), band_bottom)),
  };
  const QTransform t = p.transform();
  p.resetTransform();
  const QColor colour = qcolor(wash->background.color);
  for (const QRectF& piece : pieces)
    if (piece.width() > 0 && piece.height() > 0) p.fillRect(piece, colour);
  p.setTransform(t);
  return true;
}

void paint_text(QPainter& p, const op::Text& t) {
  const TextPrimitive& tp = t.text;
  if (tp.content.empty() || tp.color.a <= 0) return;
  // Shaping is most of a text's cost: the same text is laid out once and
  // then only placed and drawn.
  LaidOutText fresh;
  LaidOutText& laid = text_layout(tp, tp.anchored ? kInfinity : tp.bounds.width, fresh);
  QTextLayout& layout = *laid.layout;
  const std::vector<float>& widths = laid.widths;
  const float widest = laid.widest;
  float lh = tp.line_height.to_pixels(tp.size);
  float total_h = float(layout.lineCount()) * lh;
  float x = tp.bounds.x, y = tp.bounds.y;
  float box_w = std::isinf(tp.bounds.width) ? widest : tp.bounds.width;
  if (tp.anchored) {
    x = tp.anchor.x - (tp.align_x == Alignment::Center ? widest / 2 : tp.align_x == Alignment::End ? widest : 0);
    y = tp.anchor.y - (tp.align_y == Alignment::Center ? total_h / 2 : tp.align_y == Alignment::End ? total_h : 0);
    box_w = widest;
  } else if (!std::isinf(tp.bounds.height)) {
    y += tp.align_y == Alignment::Center ? (tp.bounds.height - total_h) / 2
         : tp.align_y == Alignment::End  ? tp.bounds.height - total_h
                                         : 0;
  }
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    float w = widths[std::size_t(i)];
    float off = tp.align_x == Alignment::Center ? (box_w - w) / 2 : tp.align_x == Alignment::End ? box_w - w : 0;
    line.setPosition(QPointF(off, line.position().y()));
  }
  p.setPen(qcolor(tp.color));
  layout.draw(&p, QPointF(x, y));
}

struct ScaledKey {
  std::uint64_t id;
  int w, h;
  bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
  std::size_t operator()(const ScaledKey& k) const {
    return std::hash<std::uint64_t>{}(k.id) ^ (std::size_t(k.w) << 20) ^ (std::size_t(k.h) << 40);
  }
};
std::unordered_map<ScaledKey, QImage, ScaledKeyHash> g_scaled;
std::size_t g_scaled_bytes = 0;
// The sized copies kept: a list of a few hundred thumbnails fits, a window
// resized by dragging (many sizes of one backdrop) empties it now and then.
constexpr std::size_t kScaledBudgetBytes = std::size_t(192) << 20;
std::atomic<std::uint64_t> g_decodes{0};
std::atomic<std::uint64_t> g_scalings{0};

// Copies made ahead of the frame that first shows them (prepare_scaled),
// by picture, a few each. Where the picture is placed can move by a part of
// a pixel between the layout they were made for and the frame's (a panel
// sliding in beside it), which changes its whole-pixel size by one: such a
// copy serves a size one pixel off, drawn at its own, rather than the frame
// scaling the picture again.
std::unordered_map<std::uint64_t, std::vector<QImage>> g_prepared;
constexpr std::size_t kPreparedPerPicture = 4;

// A copy made ahead within a pixel of `w` x `h`; the image mutex held.
std::optional<QImage> near_prepared(std::uint64_t id, int w, int h) {
  const auto it = g_prepared.find(id);
  if (it == g_prepared.end()) return std::nullopt;
  for (const QImage& img : it->second)
    if (std::abs(img.width() - w) <= 1 && std::abs(img.height() - h) <= 1) return img;
  return std::nullopt;
}

void keep_scaled(const ScaledKey& key, const QImage& img) {
  const std::size_t bytes = std::size_t(img.sizeInBytes());
  if (g_scaled_bytes + bytes > kScaledBudgetBytes) {
    g_scaled.clear();
    g_scaled_bytes = 0;
  }
  if (g_scaled.emplace(key, img).second) g_scaled_bytes += bytes;
}

// The image at exactly `w` x `h` device pixels, scaled once: smooth scaling
// of a large picture (a backdrop) on every frame costs more than the rest
// of the frame, and Qt spreads it over threads the frame then waits for.
QImage scaled_image(const ImageHandle& handle, const QImage& img, int w, int h) {
  const auto* d = handle.data();
  if (!d || (img.width() == w && img.height() == h)) return img;
  const ScaledKey key{d->id, w, h};
  {
    std::lock_guard lock(g_image_mutex);
    if (auto it = g_scaled.find(key); it != g_scaled.end()) return it->second;
    if (std::optional<QImage> near = near_prepared(d->id, w, h)) return *near;
  }
  g_scalings.fetch_add(1, std::memory_order_relaxed);
  QImage out = img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::lock_guard lock(g_image_mutex);
  keep_scaled(key, out);
  return out;
}

// A picture file or buffer much larger than where it is shown (a scanned
// page as a thumbnail) is decoded straight at the shown size and only that
// copy is kept: never the full scan, which at 6000 x 4000 is 96 MB.
std::optional<QImage> decode_at_shown_size(const ImageHandle& handle, int w, int h) {
  const auto* d = handle.data();
  if (!d || d->kind == ImageHandle::Kind::Rgba || w <= 0 || h <= 0) return std::nullopt;
  const ScaledKey key{d->id, w, h};
  {
    std::lock_guard lock(g_image_mutex);
    if (auto it = g_scaled.find(key); it != g_scaled.end()) return it->second;
    if (std::optional<QImage> near = near_prepared(d->id, w, h)) return near;
    if (g_images.contains(d->id)) return std::nullopt;  // already whole: scale that
  }
  const ImageSize natural = image_dimensions(handle);
  if (natural.width < 2 * std::uint32_t(w) || natural.height < 2 * std::uint32_t(h)) return std::nullopt;
  QImage img;
  QByteArray ba;
  QBuffer buf;
  QImageReader reader;
  if (d->kind == ImageHandle::Kind::Path) {
    reader.setFileName(QString::fromStdString(d->path.string()));
  } else {
    ba = QByteArray::fromRawData(reinterpret_cast<const char*>(d->bytes.data()), qsizetype(d->bytes.size()));
    buf.setBuffer(&ba);
    buf.open(QIODevice::ReadOnly);
    reader.setDevice(&buf);
  }
  // Twice the shown size, then a smooth scale down: the reader's own
  // scaling of JPEG is coarse. Only JPEG is decoded smaller by its reader;
  // the others decode whole whatever is asked, and the PNG reader's own
  // scaling of a 1-bit palette picture gives grey noise: those are scaled
  // here alone.
  if (reader.format() == "jpeg") reader.setScaledSize(QSize(2 * w, 2 * h));
  g_decodes.fetch_add(1, std::memory_order_relaxed);
  if (!reader.read(&img) || img.isNull()) img = QImage();
  if (!img.isNull()) {
    g_scalings.fetch_add(1, std::memory_order_relaxed);
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
              .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  std::lock_guard lock(g_image_mutex);
  keep_scaled(key, img);
  return img;
}

// A picture without rounded corners under a transform of a translation and
// a scale: as paint_image draws it, at its device size with its top left
// corner on a whole device pixel. None for any other picture, or one that
// does not decode.
struct PlainImage {
  QImage sized;
  QPoint at;
};
std::optional<PlainImage> plain_image(QPainter& p, const op::Image& im) {
  if (im.bounds.width <= 0 || im.bounds.height <= 0 || !im.radius.is_zero()) return std::nullopt;
  const QTransform t = p.transform();
  if (t.type() > QTransform::TxScale) return std::nullopt;
  const QRect device = t.mapRect(qr(im.bounds)).toAlignedRect();
  std::optional<QImage> shown = decode_at_shown_size(im.handle, device.width(), device.height());
  QImage img = shown ? *shown : decode(im.handle);
  if (img.isNull()) return std::nullopt;
  return PlainImage{shown ? img : scaled_image(im.handle, img, device.width(), device.height()), device.topLeft()};
}

// Pictures at an opacity, each in a clip of its own rectangle, one after
// another (a map's relief tiles): blended by our own as one batch, its rows
// shared with a pool thread. How many drawings it painted; none when fewer
// than two such pictures start at `i` or the first is left to Qt.
std::size_t paint_faded_images(QPainter& p, const std::vector<DrawOp>& ops, std::size_t i) {
  // At least two pictures in their clips, before any picture is made ready.
  const auto faded_in_clip = [&](std::size_t k) {
    if (k + 2 >= ops.size() || !std::holds_alternative<op::PushClip>(ops[k])) return false;
    const auto* im = std::get_if<op::Image>(&ops[k + 1]);
    return im && im->opacity < 1 && std::holds_alternative<op::PopClip>(ops[k + 2]);
  };
  if (!faded_in_clip(i) || !faded_in_clip(i + 3)) return 0;
  thread_local std::vector<FadedImage> batch;
  batch.clear();
  std::size_t k = i;
  for (; k + 2 < ops.size(); k += 3) {
    const auto* clip = std::get_if<op::PushClip>(&ops[k]);
    const auto* im = std::get_if<op::Image>(&ops[k + 1]);
    if (!clip || !im || !std::holds_alternative<op::PopClip>(ops[k + 2]) || !(im->opacity < 1)) break;
    p.save();
    p.setClipRect(qr(clip->bounds), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setOpacity(p.opacity() * std::clamp(im->opacity, 0.f, 1.f));
    std::optional<FadedImage> faded;
    if (const std::optional<PlainImage> plain = plain_image(p, *im)) {
      p.resetTransform();
      faded = faded_image(p, plain->at, plain->sized);
    }
    p.restore();
    if (!faded) break;
    batch.push_back(std::move(*faded));
  }
  if (batch.size() < 2) return 0;
  blend_faded_images(batch);
  return k - i;
}

void paint_image(QPainter& p, const op::Image& im) {
  if (im.bounds.width <= 0 || im.bounds.height <= 0) return;
  const QTransform t = p.transform();
  const bool plain = t.type() <= QTransform::TxScale;
  const QRect device = plain ? t.mapRect(qr(im.bounds)).toAlignedRect() : QRect();
  std::optional<QImage> shown;
  if (plain) shown = decode_at_shown_size(im.handle, device.width(), device.height());
  QImage img = shown ? *shown : decode(im.handle);
  if (img.isNull()) return;
  p.save();
  p.setOpacity(p.opacity() * std::clamp(im.opacity, 0.f, 1.f));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!im.radius.is_zero()) {
    QPainterPath clip;
    add_rounded_rect(clip, im.bounds, im.radius);
    p.setClipPath(clip, Qt::IntersectClip);
  }
  if (plain) {
    // Placed on whole device pixels at its device size: a plain copy.
    const QImage sized = shown ? img : scaled_image(im.handle, img, device.width(), device.height());
    p.resetTransform();
    if (im.radius.is_zero() && draw_opaque_image(p, device.topLeft(), sized)) { p.restore(); return; }
    // At an opacity (a map's relief tiles): blended by our own.
    if (im.radius.is_zero() && blend_image_at_opacity(p, device.topLeft(), sized)) { p.restore(); return; }
    p.drawImage(device.topLeft(), sized);
  } else {
    p.drawImage(qr(im.bounds), img);
  }
  p.restore();
}

void paint_svg(QPainter& p, const op::Svg& s) {
  if (s.bounds.width <= 0 || s.bounds.height <= 0) return;
  qreal scale = p.transform().m11();
  if (scale <= 0) scale = 1;
  QImage img = render_svg(s.handle, int(std::ceil(s.bounds.width * scale)), int(std::ceil(s.bounds.height * scale)), s.tint);
  if (img.isNull()) return;
  p.save();
  p.setOpacity(p.opacity() * s.opacity);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(qr(s.bounds), img);
  p.restore();
}

QPen pen_for(const Stroke& s) {
  QPen pen(qcolor(s.color), s.width);
  pen.setCapStyle(s.cap == LineCap::Round ? Qt::RoundCap : s.cap == LineCap::Square ? Qt::SquareCap : Qt::FlatCap);
  pen.setJoinStyle(s.join == LineJoin::Round ? Qt::RoundJoin : s.join == LineJoin::Bevel ? Qt::BevelJoin : Qt::MiterJoin);
  if (!s.dash.empty() && s.width > 0) {
    // Qt counts dashes in pen widths.
    QList<qreal> pattern;
    for (float d : s.dash) pattern.push_back(std::max(0.01f, d) / s.width);
    if (pattern.size() % 2) pattern.append(pattern);
    pen.setDashPattern(pattern);
    pen.setDashOffset(s.dash_offset / s.width);
  }
  return pen;
}
}  // namespace

// The device size paint_image gives a picture at `bounds` under a plain
// scale, decoded and scaled into the caches it looks in.
void prepare_scaled(const ImageHandle& handle, const Rect& bounds, float scale) {
  if (bounds.width <= 0 || bounds.height <= 0 || !(scale > 0)) return;
  const QRect device = QTransform::fromScale(scale, scale).mapRect(qr(bounds)).toAlignedRect();
  if (device.isEmpty()) return;
  std::optional<QImage> sized = decode_at_shown_size(handle, device.width(), device.height());
  if (!sized) {
    const QImage img = decode(handle);
    if (img.isNull()) return;
    sized = scaled_image(handle, img, device.width(), device.height());
  }
  if (sized->isNull()) return;
  std::lock_guard lock(g_image_mutex);
  std::vector<QImage>& kept = g_prepared[handle.id()];
  for (const QImage& img : kept)
    if (img.size() == sized->size()) return;
  if (kept.size() >= kPreparedPerPicture) kept.erase(kept.begin());
  kept.push_back(std::move(*sized));
}

struct Layer {
  std::weak_ptr<const DrawList> owner;
  QImage image;
  qreal scale = 1;
};
std::mutex g_layer_mutex;
std::unordered_map<const DrawList*, Layer> g_layers;

// Whether the list's first drawing is an opaque rectangle over every pixel
// of its layer (`pixels` at `scale`), as a map's sea is: that layer need
// not be cleared before it is painted.
bool layer_starts_opaque(const DrawList& list, QSize pixels, qreal scale) {
  float dx = 0, dy = 0;
  for (const DrawOp& o : list.ops()) {
    if (const auto* t = std::get_if<op::Translate>(&o)) {
      dx += t->v.x, dy += t->v.y;
      continue;
    }
    if (std::holds_alternative<op::PushTransform>(o)) continue;
    const auto* f = std::get_if<op::FillPath>(&o);
    if (!f || f->path.commands().size() != 1 || f->fill.style.kind != Background::Kind::Solid ||
        f->fill.style.color.a < 1.0f)
      return false;
    const auto* r = std::get_if<Path::RectangleCmd>(&f->path.commands()[0]);
    if (!r) return false;
    const double x0 = (double(r->r.x) + dx) * scale, y0 = (double(r->r.y) + dy) * scale;
    const double x1 = (double(r->r.x) + r->r.width + dx) * scale, y1 = (double(r->r.y) + r->r.height + dy) * scale;
    return x0 <= 0 && y0 <= 0 && x1 >= pixels.width() && y1 >= pixels.height();
  }
  return false;
}

// A kept geometry is rasterised once per scale and then only copied. A
// geometry rebuilt at the same size (the view moved) rasterises into the
// image of one that has gone, cleared first: a fresh window-sized image would
// cost the system's new pages on every rebuild.
QImage layer_for(const Geometry& g, qreal scale) {
  const Size sz = *g->layer;
  const QSize pixels(std::max(1, int(std::ceil(sz.width * scale))), std::max(1, int(std::ceil(sz.height * scale))));
  QImage img;
  {
    std::lock_guard lock(g_layer_mutex);
    auto it = g_layers.find(g.get());
    if (it != g_layers.end() && it->second.owner.lock() == g && it->second.scale == scale) return it->second.image;
    for (auto gone = g_layers.begin(); gone != g_layers.end(); ++gone)
      if (gone->second.owner.expired() && gone->second.image.size() == pixels) {
        img = std::move(gone->second.image);
        g_layers.erase(gone);
        break;
      }
  }
  // Still shared with a painter that holds it: leave that one its copy.
  if (img.isNull() || !img.isDetached()) img = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  if (!layer_starts_opaque(*g, pixels, scale)) img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paint(p, *g);
  }
  std::lock_guard lock(g_layer_mutex);
  std::erase_if(g_layers, [](const auto& kv) { return kv.second.owner.expired(); });
  g_layers[g.get()] = Layer{g, img, scale};
  return img;
}

// Whether the list's first drawing leaves every pixel of a `pixels` target
// opaque whatever lay under it: an opaque rectangle over all of it, or a kept
// layer that starts so, laid on whole pixels over all of it. Every later
// drawing blends over, so nothing shows through.
bool list_covers_opaque(const DrawList& list, QSize pixels, qreal scale) {
  if (layer_starts_opaque(list, pixels, scale)) return true;
  double dx = 0, dy = 0;
  for (const DrawOp& o : list.ops()) {
    if (const auto* t = std::get_if<op::Translate>(&o)) {
      dx += t->v.x, dy += t->v.y;
      continue;
    }
    if (std::holds_alternative<op::PushTransform>(o)) continue;
    const auto* g = std::get_if<op::DrawGeometry>(&o);
    if (!g || !g->geometry || !g->geometry->layer) return false;
    if (!std::isinf(g->clip.width)) {
      const double cx0 = (double(g->clip.x) + dx) * scale, cy0 = (double(g->clip.y) + dy) * scale;
      const double cx1 = cx0 + double(g->clip.width) * scale, cy1 = cy0 + double(g->clip.height) * scale;
      if (cx0 > 0 || cy0 > 0 || cx1 < pixels.width() || cy1 < pixels.height()) return false;
    }
    const Size sz = *g->geometry->layer;
    const double x0 = (dx + g->translation.x) * scale, y0 = (dy + g->translation.y) * scale;
    const double w = double(sz.width) * scale, h = double(sz.height) * scale;
    // Copied pixel for pixel: on whole pixels and at the size it was made.
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || w != std::ceil(w) || h != std::ceil(h)) return false;
    if (x0 > 0 || y0 > 0 || x0 + w < pixels.width() || y0 + h < pixels.height()) return false;
    return layer_starts_opaque(*g->geometry, QSize(std::max(1, int(w)), std::max(1, int(h))), scale);
  }
  return false;
}

QImage decode(const ImageHandle& handle) {
  const auto* d = handle.data();
  if (!d) return {};
  {
    std::lock_guard lock(g_image_mutex);
    if (auto it = g_images.find(d->id); it != g_images.end()) return it->second;
  }
  QImage img;
  if (d->kind != ImageHandle::Kind::Rgba) g_decodes.fetch_add(1, std::memory_order_relaxed);
  switch (d->kind) {
    case ImageHandle::Kind::Path: img.load(QString::fromStdString(d->path.string())); break;
    case ImageHandle::Kind::Bytes:
      img.loadFromData(reinterpret_cast<const uchar*>(d->bytes.data()), qsizetype(d->bytes.size()));
      break;
    case ImageHandle::Kind::Rgba:
      img = QImage(d->bytes.data(), int(d->width), int(d->height), int(d->width) * 4, QImage::Format_RGBA8888).copy();
      break;
  }
  if (!img.isNull()) img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::lock_guard lock(g_image_mutex);
  std::erase_if(g_image_owners, [](const auto& kv) {
    if (!kv.second.expired()) return false;
    g_images.erase(kv.first);
    return true;
  });
  if (g_images.size() > 1024) {
    g_images.clear();
    g_image_owners.clear();
  }
  g_images.emplace(d->id, img);
  if (d->kind == ImageHandle::Kind::Rgba) g_image_owners.emplace(d->id, handle.watch());
  return img;
}

namespace {
struct SpriteKey {
  float radius, width;
  QRgb fill, stroke;
  float scale;
  bool operator==(const SpriteKey&) const = default;
};
struct SpriteKeyHash {
  std::size_t operator()(const SpriteKey& k) const {
    std::size_t h = std::hash<float>{}(k.radius) ^ (std::hash<float>{}(k.width) << 1) ^ (std::hash<float>{}(k.scale) << 2);
    return h ^ (std::size_t(k.fill) << 17) ^ std::size_t(k.stroke);
  }
};
std::mutex g_sprite_mutex;
std::unordered_map<SpriteKey, QImage, SpriteKeyHash> g_sprites;

// The sprite of one disc, filled and outlined (`s`) or only filled, and
// its logical half size: many equal pins are drawn once into a sprite and
// then only copied. None where a sprite does not serve (a rotation, an
// uneven scale, a large disc).
std::optional<std::pair<QImage, float>> circle_sprite(QPainter& p, float radius, const Fill& fill, const Stroke* s) {
  const QTransform& t = p.transform();
  qreal scale = std::abs(t.m11());
  if (t.isRotating() || std::abs(t.m22()) != scale || scale <= 0 || radius * scale > 64) return std::nullopt;
  qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const float width = s ? s->width : 0;
  const float r = radius + width / 2 + 1;
  SpriteKey key{radius, width, qcolor(fill.style.color).rgba(), s ? qcolor(s->color).rgba() : 0, float(scale * dpr)};
  QImage sprite;
  {
    std::lock_guard lock(g_sprite_mutex);
    if (auto it = g_sprites.find(key); it != g_sprites.end()) sprite = it->second;
  }
  if (sprite.isNull()) {
    int side = int(std::ceil(2 * r * key.scale));
    sprite = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter sp(&sprite);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.scale(key.scale, key.scale);
    if (s) sp.setPen(pen_for(*s));
    else sp.setPen(Qt::NoPen);
    sp.setBrush(qcolor(fill.style.color));
    sp.drawEllipse(QPointF(r, r), radius, radius);
    sp.end();
    std::lock_guard lock(g_sprite_mutex);
    if (g_sprites.size() > 256) g_sprites.clear();
    g_sprites.emplace(key, sprite);
  }
  return std::pair{sprite, r};
}

// One disc, as a copy of its sprite where one serves.
bool paint_circle_sprite(QPainter& p, const op::FillPath& f, const op::StrokePath* s) {
  const Path::Circle& c = std::get<Path::Circle>(f.path.commands()[0]);
  const auto sprite = circle_sprite(p, c.radius, f.fill, s ? &s->stroke : nullptr);
  if (!sprite) {
    if (s) p.setPen(pen_for(s->stroke));
    else p.setPen(Qt::NoPen);
    p.setBrush(qcolor(f.fill.style.color));
    p.drawEllipse(qp(c.center), c.radius, c.radius);
    return true;
  }
  const float r = sprite->second;
  p.drawImage(QRectF(c.center.x - r, c.center.y - r, 2 * r, 2 * r), sprite->first);
  return true;
}

// Many opaque discs of one colour (a graph's nodes), in order: each run of
// one radius as copies of one sprite, written straight into the image
// where the painter can.
void paint_disc_batch(QPainter& p, const Path& path, const Fill& fill) {
  const auto& cmds = path.commands();
  std::vector<QPointF> tops;
  for (std::size_t k = 0; k < cmds.size();) {
    const float radius = std::get<Path::Circle>(cmds[k]).radius;
    std::size_t end = k;
    while (end < cmds.size() && std::get<Path::Circle>(cmds[end]).radius == radius) ++end;
    const auto sprite = circle_sprite(p, radius, fill, nullptr);
    if (!sprite) {
      p.setPen(Qt::NoPen);
      p.setBrush(qcolor(fill.style.color));
      for (std::size_t i = k; i < end; ++i) p.drawEllipse(qp(std::get<Path::Circle>(cmds[i]).center), radius, radius);
      k = end;
      continue;
    }
    const float r = sprite->second;
    tops.clear();
    for (std::size_t i = k; i < end; ++i) {
      const Point c = std::get<Path::Circle>(cmds[i]).center;
      tops.emplace_back(c.x - r, c.y - r);
    }
    if (!copy_sprites(p, sprite->first, 2 * r, tops))
      for (const QPointF& at : tops) p.drawImage(QRectF(at.x(), at.y(), 2 * r, 2 * r), sprite->first);
    k = end;
  }
}

// A circle filled and then outlined (the usual map pin) is one ellipse with pen and brush.
bool paint_outlined_circle(QPainter& p, const DrawOp& a, const DrawOp& b) {
  auto* f = std::get_if<op::FillPath>(&a);
  auto* s = std::get_if<op::StrokePath>(&b);
  if (!f || !s || f->path.commands().size() != 1 || s->path.commands().size() != 1) return false;
  if (f->fill.style.kind != Background::Kind::Solid || !s->stroke.dash.empty() || s->stroke.width <= 0) return false;
  auto* c1 = std::get_if<Path::Circle>(&f->path.commands()[0]);
  auto* c2 = std::get_if<Path::Circle>(&s->path.commands()[0]);
  if (!c1 || !c2 || c1->center != c2->center || c1->radius != c2->radius) return false;
  return paint_circle_sprite(p, *f, s);
}

// A lone filled circle (a pin without an outline).
bool paint_filled_circle(QPainter& p, const DrawOp& a) {
  auto* f = std::get_if<op::FillPath>(&a);
  if (!f || f->path.commands().size() != 1 || f->fill.style.kind != Background::Kind::Solid) return false;
  if (!std::get_if<Path::Circle>(&f->path.commands()[0])) return false;
  return paint_circle_sprite(p, *f, nullptr);
}
}  // namespace

std::vector<CardPiece> card_pieces(const op::Quad& q) {
  using Kind = CardPiece::Kind;
  std::vector<CardPiece> pieces;
  const Rect& r = q.bounds;
  if (q.shadow.color.a > 0) {
    // A soft shadow: layered translucent outlines spread over the blur radius.
    Rect sr = r.translated(q.shadow.offset);
    int steps = std::max(1, int(std::ceil(q.shadow.blur / 2)));
    pieces.reserve(std::size_t(steps) + 3);
    for (int i = steps; i >= 1; --i) {
      float grow = q.shadow.blur * float(i) / float(steps) / 2;
      Radius rad = q.border.radius;
      Color c = q.shadow.color;
      c.a = c.a / float(steps + 1);
      pieces.push_back({Kind::Path, Rect(sr.x - grow, sr.y - grow, sr.width + 2 * grow, sr.height + 2 * grow),
                        Radius(rad.top_left + grow, rad.top_right + grow, rad.bottom_right + grow, rad.bottom_left + grow),
                        QBrush(qcolor(c)), qcolor(c), 0, true});
    }
    if (q.shadow.blur <= 0)
      pieces.push_back({Kind::Path, sr, q.border.radius, QBrush(qcolor(q.shadow.color)), qcolor(q.shadow.color), 0, true});
  }
  if (q.background.kind != Background::Kind::None) {
    const bool solid = q.background.kind == Background::Kind::Solid;
    if (q.border.radius.is_zero() && solid)
      pieces.push_back({Kind::Rect, r, q.border.radius, QBrush(), qcolor(q.background.color), 0, false});
    else
      pieces.push_back({Kind::Path, r, q.border.radius, brush_for(q.background, r),
                        solid ? qcolor(q.background.color) : QColor(), 0, false});
  }
  if (q.border.width > 0 && q.border.color.a > 0) {
    float w = q.border.width;
    Radius rad = q.border.radius;
    auto shrink = [w](float v) { return std::max(0.f, v - w / 2); };
    pieces.push_back({Kind::Outline,
                      Rect(r.x + w / 2, r.y + w / 2, std::max(0.f, r.width - w), std::max(0.f, r.height - w)),
                      Radius(shrink(rad.top_left), shrink(rad.top_right), shrink(rad.bottom_right), shrink(rad.bottom_left)),
                      QBrush(), qcolor(q.border.color), w, false});
  }
  return pieces;
}

void paint_card_piece(QPainter& p, const CardPiece& piece) {
  switch (piece.kind) {
    case CardPiece::Kind::Path: {
      QPainterPath path;
      add_rounded_rect(path, piece.bounds, piece.radius);
      p.fillPath(path, piece.brush);
      break;
    }
    case CardPiece::Kind::Rect:
      p.fillRect(qr(piece.bounds), piece.colour);
      break;
    case CardPiece::Kind::Outline: {
      QPainterPath inner;
      add_rounded_rect(inner, piece.bounds, piece.radius);
      QPen pen(piece.colour, piece.width);
      pen.setJoinStyle(Qt::MiterJoin);
      p.strokePath(inner, pen);
      break;
    }
  }
}

void paint(QPainter& p, const DrawList& list) {
  const auto& ops = list.ops();
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (i + 1 < ops.size() && paint_outlined_circle(p, ops[i], ops[i + 1])) { ++i; continue; }
    if (paint_filled_circle(p, ops[i])) continue;
    if (i + 1 < ops.size() && paint_wash_around_card(p, ops[i], ops[i + 1])) continue;
    if (const std::size_t painted = paint_faded_images(p, ops, i)) {
      i += painted - 1;
      continue;
    }
    const auto& o = ops[i];
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, op::Quad>) paint_quad(p, x);
          else if constexpr (std::is_same_v<T, op::Text>) paint_text(p, x);
          else if constexpr (std::is_same_v<T, op::Image>) paint_image(p, x);
          else if constexpr (std::is_same_v<T, op::Svg>) paint_svg(p, x);
          else if constexpr (std::is_same_v<T, op::PushClip>) {
            p.save();
            p.setClipRect(qr(x.bounds), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
          } else if constexpr (std::is_same_v<T, op::PopClip> || std::is_same_v<T, op::PopTransform>) {
            p.restore();
          } else if constexpr (std::is_same_v<T, op::PushTransform>) {
            p.save();
          } else if constexpr (std::is_same_v<T, op::Translate>) {
            p.translate(x.v.x, x.v.y);
          } else if constexpr (std::is_same_v<T, op::Rotate>) {
            p.rotate(x.radians * 180.0 / M_PI);
          } else if constexpr (std::is_same_v<T, op::Scale>) {
            p.scale(x.x, x.y);
          } else if constexpr (std::is_same_v<T, op::FillPath>) {
            if (x.path.commands().size() == 1 && x.fill.style.kind == Background::Kind::Solid) {
              if (auto* c = std::get_if<Path::Circle>(&x.path.commands()[0])) {
                p.setPen(Qt::NoPen);
                p.setBrush(qcolor(x.fill.style.color));
                p.drawEllipse(qp(c->center), c->radius, c->radius);
                return;
              }
              if (auto* r = std::get_if<Path::RectangleCmd>(&x.path.commands()[0])) {
                if (fill_own_rectangle(p, qr(r->r), qcolor(x.fill.style.color))) return;
                p.fillRect(qr(r->r), qcolor(x.fill.style.color));
                return;
              }
            }
            // Many opaque discs of one colour filled non-zero (a graph's
            // nodes): drawn one by one, which paints the same pixels as their
            // union and avoids one path of thousands of curves.
            if (x.path.commands().size() > 1 && x.fill.style.kind == Background::Kind::Solid &&
                x.fill.style.color.a >= 1.0f && x.fill.rule == FillRule::NonZero &&
                std::all_of(x.path.commands().begin(), x.path.commands().end(),
                            [](const Path::Command& c) { return std::holds_alternative<Path::Circle>(c); })) {
              // Each disc a copy of one drawn sprite, as equal pins are.
              paint_disc_batch(p, x.path, x.fill);
              return;
            }
            // Opaque polygons of one colour: rasterised by our own where it can.
            if (x.fill.style.kind == Background::Kind::Solid && x.fill.style.color.a >= 1.0f &&
                fill_own_polygons(p, x.path, qcolor(x.fill.style.color), x.fill.rule))
              return;
            QPainterPath qpath = to_qpath(x.path, x.fill.rule);
            QRectF br = qpath.boundingRect();
            p.fillPath(qpath, brush_for(x.fill.style, Rect(float(br.x()), float(br.y()), float(br.width()), float(br.height()))));
          } else if constexpr (std::is_same_v<T, op::StrokePath>) {
            if (x.stroke.width <= 0) return;
            if (x.path.commands().size() == 1 && x.stroke.dash.empty()) {
              if (auto* c = std::get_if<Path::Circle>(&x.path.commands()[0])) {
                p.setPen(pen_for(x.stroke));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(qp(c->center), c->radius, c->radius);
                return;
              }
            }
            // Many opaque straight segments (each a move and a line, a graph's
            // edges): one batch of lines instead of one long path.
            const auto& cmds = x.path.commands();
            if (cmds.size() > 2 && cmds.size() % 2 == 0 && x.stroke.dash.empty() && x.stroke.color.a >= 1.0f) {
              bool segments = true;
              for (std::size_t k = 0; k < cmds.size() && segments; k += 2)
                segments = std::holds_alternative<Path::MoveTo>(cmds[k]) && std::holds_alternative<Path::LineTo>(cmds[k + 1]);
              if (segments) {
                QVector<QLineF> lines;
                lines.reserve(static_cast<qsizetype>(cmds.size() / 2));
                for (std::size_t k = 0; k < cmds.size(); k += 2)
                  lines.append(QLineF(qp(std::get<Path::MoveTo>(cmds[k]).p), qp(std::get<Path::LineTo>(cmds[k + 1]).p)));
                // Flat-ended hairlines: drawn by our own rasteriser where it can.
                if (x.stroke.cap == LineCap::Butt && draw_thin_lines(p, lines, qcolor(x.stroke.color), x.stroke.width)) return;
                // Wider flat- or square-ended ones too.
                if (x.stroke.cap != LineCap::Round &&
                    stroke_own_segments(p, lines, qcolor(x.stroke.color), x.stroke.width, x.stroke.cap == LineCap::Square))
                  return;
                p.setPen(pen_for(x.stroke));
                p.setBrush(Qt::NoBrush);
                p.drawLines(lines);
                return;
              }
            }
            const auto alone = [&](QPainter& q) { q.strokePath(to_qpath(x.path, FillRule::NonZero), pen_for(x.stroke)); };
            if (paint_kept_stroke(p, x, alone)) return;
            p.strokePath(to_qpath(x.path, FillRule::NonZero), pen_for(x.stroke));
          } else if constexpr (std::is_same_v<T, op::DrawGeometry>) {
            if (!x.geometry) return;
            p.save();
            if (!std::isinf(x.clip.width)) p.setClipRect(qr(x.clip), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.translate(x.translation.x, x.translation.y);
            qreal scale = std::abs(p.transform().m11()) * (p.device() ? p.device()->devicePixelRatioF() : 1.0);
            if (x.geometry->layer && !p.transform().isRotating() && scale > 0) {
              QImage img = layer_for(x.geometry, scale);
              if (!blend_large_layer(p, img, QRectF(0, 0, x.geometry->layer->width, x.geometry->layer->height)))
              p.drawImage(QRectF(0, 0, x.geometry->layer->width, x.geometry->layer->height), img);
            } else {
              paint(p, *x.geometry);
            }
            p.restore();
          }
        },
        o);
  }
}

namespace {
// One thread of the global pool paints every frame it can. The pool hands
// work to its idle threads in turn, and what a thread keeps between frames
// (Qt's font and glyph caches, the kept text layouts) is its own: frames
// spread over a dozen threads would find it warm only every dozenth frame.
// It has a place of its own in the pool (the pool is one larger for it). A
// frame asked for while it paints another goes to any other pool thread.
class FrameThread {
 public:
  // Never destroyed: it is stopped before the pool waits for its threads
  // (when the application object goes, or at exit).
  static FrameThread& instance() {
    static FrameThread* const frame_thread = [] {
      auto* t = new FrameThread;
      QThreadPool* pool = QThreadPool::globalInstance();
      pool->setMaxThreadCount(pool->maxThreadCount() + 1);
      pool->start([t] { t->run(); });
      qAddPostRoutine(stop_frame_thread);
      std::atexit(stop_frame_thread);
      std::unique_lock lock(t->mutex_);
      t->changed_.wait_for(lock, std::chrono::seconds(2), [t] { return t->running_; });
      return t;
    }();
    return *frame_thread;
  }

  // Runs `job` on the frame thread and returns once it has run; false,
  // without running it, while the thread is busy or not running.
  bool run_job(const std::function<void()>& job) {
    std::unique_lock lock(mutex_);
    if (!running_ || claimed_ || quit_) return false;
    claimed_ = true;
    job_ = &job;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
    claimed_ = false;
    return true;
  }

 private:
  static void stop_frame_thread() {
    FrameThread& t = instance();
    std::unique_lock lock(t.mutex_);
    t.quit_ = true;
    t.changed_.notify_all();
    t.changed_.wait(lock, [&t] { return !t.running_; });
  }

  void run() {
    std::unique_lock lock(mutex_);
    if (quit_) return;
    running_ = true;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [this] { return job_ != nullptr || quit_; });
      if (job_) {
        const std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        job_ = nullptr;
        changed_.notify_all();
      } else {
        break;
      }
    }
    running_ = false;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
  bool claimed_ = false, running_ = false, quit_ = false;
};
}  // namespace

// Qt cuts every fill taller than about 96 rows into pieces for its global
// thread pool and waits for them. A window frame makes dozens of such fills
// (cards, shadows, panels) and the hand-offs cost more than the fills: on 2
// cores a frame took twice as long, and more with more cores. Fills made on
// one of that pool's own threads stay whole, so the frame is drawn there
// (on the frame thread where it can) while the caller waits. The pool's
// threads are kept: each holds its own font and glyph caches, which an idle
// thread's expiry would throw away.
void paint_frame(QPainter& p, const DrawList& list) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (!pool || pool->contains(QThread::currentThread())) {
    paint(p, list);
    return;
  }
  static std::once_flag keep_threads;
  std::call_once(keep_threads, [pool] { pool->setExpiryTimeout(-1); });
  std::exception_ptr error;
  const std::function<void()> job = [&] {
    try {
      paint(p, list);
    } catch (...) {
      error = std::current_exception();
    }
  };
  if (!FrameThread::instance().run_job(job)) {
    QSemaphore done;
    pool->start([&] {
      job();
      done.release();
    });
    done.acquire();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace tk::qt

namespace tk {

void prepare_image(const ImageHandle& handle) { (void)qt::decode(handle); }

std::uint64_t painted_image_decodes() { return qt::g_decodes.load(std::memory_order_relaxed); }

std::uint64_t painted_image_scalings() { return qt::g_scalings.load(std::memory_order_relaxed); }

std::size_t painter_image_bytes() {
  std::lock_guard lock(qt::g_image_mutex);
  std::size_t bytes = qt::g_scaled_bytes;
  for (const auto& [id, img] : qt::g_images) bytes += std::size_t(img.sizeInBytes());
  // Copies made ahead that the sized cache no longer holds too.
  for (const auto& [id, kept] : qt::g_prepared)
    for (const QImage& img : kept)
      if (!qt::g_scaled.contains(qt::ScaledKey{id, img.width(), img.height()})) bytes += std::size_t(img.sizeInBytes());
  return bytes;
}

}  // namespace tk

// A large card (a dialog, a side panel) is painted again at the same place
// on every frame, and Qt rasterises each of its pieces (a dozen shadow
// layers, the fill, the border) over every row it spans, most of a dialog
// frame's time. What a piece paints does not depend on what lies beneath:
// Qt blends each pixel's colour times its coverage source-over, which is
// what copying that piece painted alone onto a transparent image does. So
// from its second frame on a card is painted from kept parts: the pixels a
// piece surely covers whole (a pixel clear of its edges and corners) as
// plain rectangles of its colour, the rest as copies of it painted once
// alone, and of the shadow nothing where the opaque card paints over it.
#include <QImage>
#include <QPaintEngine>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "internal/direct_paint.hpp"
#include "internal/kept_cards.hpp"

namespace tk::qt {

std::atomic<std::uint64_t> g_kept_cards{0};

namespace {

// Smaller cards are rasterised quickly enough; a kept one costs a dozen
// calls.
constexpr double kMinDeviceSide = 96;
constexpr std::size_t kMaxCards = 48;
constexpr std::size_t kBudgetBytes = std::size_t(24) << 20;

// Everything that decides a card's pixels: its quad and the transform.
struct CardKey {
  std::array<double, 29> v{};
  bool operator==(const CardKey& o) const { return std::memcmp(v.data(), o.v.data(), sizeof v) == 0; }
};
struct CardKeyHash {
  std::size_t operator()(const CardKey& k) const {
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(k.v.data());
    for (std::size_t i = 0; i < sizeof k.v; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return std::size_t(h);
  }
};

CardKey card_key(const op::Quad& q, const QTransform& t) {
  const Rect& r = q.bounds;
  const Radius& rad = q.border.radius;
  const Color& bg = q.background.color;
  const Color& bc = q.border.color;
  const Color& sc = q.shadow.color;
  return CardKey{{r.x, r.y, r.width, r.height, rad.top_left, rad.top_right, rad.bottom_right, rad.bottom_left,
                  double(int(q.background.kind)), bg.r, bg.g, bg.b, bg.a, bc.r, bc.g, bc.b, bc.a, q.border.width, sc.r, sc.g,
                  sc.b, sc.a, q.shadow.offset.x, q.shadow.offset.y, q.shadow.blur, t.m11(), t.m22(), t.dx(), t.dy()}};
}

// One step of a kept card, in device pixels: a rectangle filled with a
// colour, a copy of an image at a point, or a piece painted afresh within
// a rectangle.
struct Step {
  QRect fill;
  QColor colour;
  QPoint at;
  QImage image;
  std::shared_ptr<const CardPiece> piece;
};

struct Steps {
  QTransform transform;  // the card's, for the pieces painted afresh
  std::vector<Step> steps;
  // For an opaque card: the pixels it leaves as its colour (`inside`), the
  // others it paints where what it makes of them depends on what is beneath
  // (`open`: around it and over its antialiased edge) and where it does not
  // (`closed`: its border over the inside).
  bool opaque = false;
  QRegion inside, open, closed;
  std::uint32_t colour = 0;  // premultiplied, as Qt fills it
};

// What an opaque card made of the pixels beneath it when it was last
// painted in full: each pixel it paints depends only on itself, so over the
// same pixels beneath it makes the same pixels again.
struct Memo {
  QRect box;  // the target's pixels that could change then
  std::vector<QRect> open, closed;  // the steps' regions within `box`
  std::vector<std::uint32_t> before, after_open, after_closed;
};

// A card seen once has no steps yet.
struct KeptCard {
  std::shared_ptr<const Steps> steps;
  std::shared_ptr<const Memo> memo;
  std::size_t bytes = 0;
  std::uint64_t used = 0;
};

std::mutex g_cards_mutex;
std::unordered_map<CardKey, KeptCard, CardKeyHash> g_cards;
std::size_t g_cards_bytes = 0;
std::uint64_t g_cards_clock = 0;

// Device pixels [lo, hi) of the columns (rows) lying whole between two
// device coordinates, one pixel clear of each.
int first_inside(double a) { return int(std::ceil(a)) + 1; }
int end_inside(double b) { return int(std::floor(b)) - 1; }

QRect span_rect(int x0, int x1, int y0, int y1) {
  return x1 > x0 && y1 > y0 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}

// A rounded rectangle's pixels clear of its edges and of its corner
// squares (corners clamped as the path clamps them): a cross of two
// rectangles. `inset` moves the edges inwards, `corner` widens the corner
// squares, both in logical units.
QRegion inner_cross(const QTransform& t, const Rect& r, const Radius& rad, float inset, float corner) {
  const float lim = std::min(r.width, r.height) / 2;
  auto clamp = [lim](float v) { return std::max(0.f, std::min(v, lim)); };
  const double sx = t.m11(), sy = t.m22();
  const double left = r.x * sx + t.dx(), right = r.right() * sx + t.dx();
  const double top = r.y * sy + t.dy(), bottom = r.bottom() * sy + t.dy();
  const double in_x = inset * sx, in_y = inset * sy;
  const double top_corner = (std::max(clamp(rad.top_left), clamp(rad.top_right)) + corner) * sy;
  const double bottom_corner = (std::max(clamp(rad.bottom_left), clamp(rad.bottom_right)) + corner) * sy;
  const double left_corner = (std::max(clamp(rad.top_left), clamp(rad.bottom_left)) + corner) * sx;
  const double right_corner = (std::max(clamp(rad.top_right), clamp(rad.bottom_right)) + corner) * sx;
  QRegion cross;
  cross += span_rect(first_inside(left + in_x), end_inside(right - in_x), first_inside(top + top_corner),
                     end_inside(bottom - bottom_corner));
  cross += span_rect(first_inside(left + left_corner), end_inside(right - right_corner), first_inside(top + in_y),
                     end_inside(bottom - in_y));
  return cross;
}

// The device pixels a piece may touch.
QRect piece_box(const QTransform& t, const CardPiece& piece) {
  const float grow = piece.kind == CardPiece::Kind::Outline ? piece.width / 2 : 0;
  const Rect& r = piece.bounds;
  const double left = (r.x - grow) * t.m11() + t.dx(), right = (r.right() + grow) * t.m11() + t.dx();
  const double top = (r.y - grow) * t.m22() + t.dy(), bottom = (r.bottom() + grow) * t.m22() + t.dy();
  const int x0 = int(std::floor(left)) - 2, x1 = int(std::ceil(right)) + 2;
  const int y0 = int(std::floor(top)) - 2, y1 = int(std::ceil(bottom)) + 2;
  return span_rect(x0, x1, y0, y1);
}

// Pixels the piece fills whole, with its colour at full coverage.
QRegion piece_whole(const QTransform& t, const CardPiece& piece) {
  if (piece.kind == CardPiece::Kind::Outline || piece.colour.alpha() == 0) return {};
  return inner_cross(t, piece.bounds, piece.kind == CardPiece::Kind::Rect ? Radius() : piece.radius, 0, 0);
}

// Pixels the piece leaves alone inside its box: the hole of an outline
// (past its inner edge, corners as wide as a corner and the pen).
QRegion piece_untouched(const QTransform& t, const CardPiece& piece) {
  if (piece.kind != CardPiece::Kind::Outline) return {};
  return inner_cross(t, piece.bounds, piece.radius, piece.width / 2, piece.width);
}

// Qt draws an outline at most one device pixel wide with its own line
// stroker, which blends a pixel again where two segments of the flattened
// corners meet: such a pixel is not what a copy of it painted alone would
// give. Its corners (with the joins to the straight edges) are painted
// afresh; each straight edge blends each pixel once.
QRegion thin_outline_corners(const QTransform& t, const CardPiece& piece, const QRect& box) {
  if (piece.kind != CardPiece::Kind::Outline || piece.width * std::max(t.m11(), t.m22()) > 1.01) return {};
  const float lim = std::min(piece.bounds.width, piece.bounds.height) / 2;
  auto clamp = [lim](float v) { return std::max(0.f, std::min(v, lim)); };
  const Radius& rad = piece.radius;
  auto extent = [&](float a, float b, double scale) { return int(std::ceil((std::max(clamp(a), clamp(b)) + piece.width) * scale)) + 5; };
  const int left = extent(rad.top_left, rad.bottom_left, t.m11()), right = extent(rad.top_right, rad.bottom_right, t.m11());
  const int top = extent(rad.top_left, rad.top_right, t.m22()), bottom = extent(rad.bottom_left, rad.bottom_right, t.m22());
  QRegion corners;
  corners += QRect(box.left(), box.top(), left, top);
  corners += QRect(box.right() + 1 - right, box.top(), right, top);
  corners += QRect(box.left(), box.bottom() + 1 - bottom, left, bottom);
  corners += QRect(box.right() + 1 - right, box.bottom() + 1 - bottom, right, bottom);
  return corners & box;
}

// The piece painted alone over the device pixels `area`, with the target's
// transform moved by whole pixels; null where it paints nothing there.
QImage piece_alone(const QTransform& t, const CardPiece& piece, const QRect& area) {
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(QTransform(t.m11(), 0, 0, t.m22(), t.dx() - area.x(), t.dy() - area.y()));
    paint_card_piece(p, piece);
  }
  const auto* bits = reinterpret_cast<const std::uint32_t*>(image.constBits());
  const std::size_t count = std::size_t(image.width()) * std::size_t(image.height());
  return std::any_of(bits, bits + count, [](std::uint32_t px) { return px != 0; }) ? image : QImage();
}

// The card's steps; null where it is not painted so (a gradient).
std::shared_ptr<const Steps> build_card(const QTransform& t, const op::Quad& q, std::size_t& bytes) {
  const std::vector<CardPiece> pieces = card_pieces(q);
  auto steps = std::make_shared<Steps>();
  steps->transform = t;
  bytes = 0;
  // Where the card itself is sure to paint its opaque colour over what is
  // under it, the shadow need not be painted.
  QRegion covered;
  if (q.background.kind == Background::Kind::Solid && q.background.color.a >= 1.f)
    for (const CardPiece& piece : pieces)
      if (!piece.shadow && piece.kind != CardPiece::Kind::Outline) covered = piece_whole(t, piece);
  QRegion painted, outline;
  for (const CardPiece& piece : pieces) {
    if (piece.kind == CardPiece::Kind::Path && piece.brush.style() != Qt::SolidPattern) return nullptr;
    const QRect box = piece_box(t, piece);
    QRegion area = QRegion(box) - piece_untouched(t, piece);
    if (piece.shadow) area -= covered;
    painted += area;
    if (piece.kind == CardPiece::Kind::Outline) outline += area;
    const QRegion afresh = area & thin_outline_corners(t, piece, box);
    if (!afresh.isEmpty()) {
      auto shared = std::make_shared<const CardPiece>(piece);
      for (const QRect& rect : afresh) steps->steps.push_back({rect, {}, {}, {}, shared});
      area -= afresh;
    }
    const QRegion whole = area & piece_whole(t, piece);
    for (const QRect& rect : whole) steps->steps.push_back({rect, piece.colour, {}, {}, {}});
    for (const QRect& rect : area - whole) {
      QImage image = piece_alone(t, piece, rect);
      if (image.isNull()) continue;
      bytes += std::size_t(image.sizeInBytes());
      steps->steps.push_back({{}, {}, rect.topLeft(), std::move(image), {}});
    }
  }
  if (!covered.isEmpty()) {
    steps->opaque = true;
    steps->inside = covered - outline;
    const QRegion edges = painted - steps->inside;
    steps->open = edges - covered;
    steps->closed = edges & covered;
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    {
      QPainter p(&one);
      for (const CardPiece& piece : pieces)
        if (!piece.shadow && piece.kind != CardPiece::Kind::Outline) paint_card_piece(p, {CardPiece::Kind::Rect, Rect(0, 0, 1, 1), {}, {}, piece.colour, 0, false});
    }
    steps->colour = reinterpret_cast<const std::uint32_t*>(one.constBits())[0];
  }
  return steps;
}

void paint_steps(QPainter& p, const Steps& steps) {
  p.save();
  p.resetTransform();
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const Step& step : steps.steps) {
    if (step.piece) {
      p.save();
      p.setClipRect(step.fill, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
      p.setTransform(steps.transform);
      p.setRenderHint(QPainter::Antialiasing);
      paint_card_piece(p, *step.piece);
      p.restore();
    } else if (step.image.isNull()) {
      p.fillRect(step.fill, step.colour);
    } else {
      p.drawImage(step.at, step.image);
    }
  }
  p.restore();
}

QRect box_of(const DirectTarget& t) { return QRect(QPoint(t.x0, t.y0), QPoint(t.x1 - 1, t.y1 - 1)); }

std::uint32_t* row_of(const DirectTarget& t, int x, int y) { return t.bits + std::ptrdiff_t(y) * t.stride + x; }

std::vector<QRect> rects_within(const QRegion& region, const QRect& box) {
  const QRegion within = region & box;
  return {within.begin(), within.end()};
}

std::vector<std::uint32_t> read_pixels(const DirectTarget& t, const std::vector<QRect>& rects) {
  std::vector<std::uint32_t> out;
  for (const QRect& r : rects)
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const std::uint32_t* from = row_of(t, r.left(), y);
      out.insert(out.end(), from, from + r.width());
    }
  return out;
}

// Calls f(rect part within `box`, its first stored pixel, the stored
// row length) for each stored rectangle's part within `box`.
template <class F>
void for_each_part(const std::vector<QRect>& rects, const QRect& box, F&& f) {
  std::size_t at = 0;
  for (const QRect& r : rects) {
    const QRect part = r & box;
    if (!part.isEmpty()) f(part, at + std::size_t(part.top() - r.top()) * std::size_t(r.width()) + std::size_t(part.left() - r.left()), std::size_t(r.width()));
    at += std::size_t(r.width()) * std::size_t(r.height());
  }
}

bool memo_matches(const DirectTarget& t, const Memo& memo, const QRect& box) {
  bool same = true;
  for_each_part(memo.open, box, [&](const QRect& part, std::size_t first, std::size_t stride) {
    for (int y = part.top(); same && y <= part.bottom(); ++y)
      same = std::memcmp(row_of(t, part.left(), y), &memo.before[first + std::size_t(y - part.top()) * stride],
                         std::size_t(part.width()) * 4) == 0;
  });
  return same;
}

void put_pixels(const DirectTarget& t, const std::vector<QRect>& rects, const std::vector<std::uint32_t>& pixels, const QRect& box) {
  for_each_part(rects, box, [&](const QRect& part, std::size_t first, std::size_t stride) {
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(row_of(t, part.left(), y), &pixels[first + std::size_t(y - part.top()) * stride], std::size_t(part.width()) * 4);
  });
}

void fill_inside(const DirectTarget& t, const Steps& steps, const QRect& box) {
  for (const QRect& part : steps.inside & box)
    for (int y = part.top(); y <= part.bottom(); ++y) fill_pixel_run(row_of(t, part.left(), y), part.width(), steps.colour);
}

// Drops the least recently painted cards until the others fit.
void evict_locked(const CardKey& keep) {
  while (g_cards.size() > kMaxCards || g_cards_bytes > kBudgetBytes) {
    auto oldest = g_cards.end();
    for (auto it = g_cards.begin(); it != g_cards.end(); ++it)
      if (!(it->first == keep) && (oldest == g_cards.end() || it->second.used < oldest->second.used)) oldest = it;
    if (oldest == g_cards.end()) return;
    g_cards_bytes -= oldest->second.bytes;
    g_cards.erase(oldest);
  }
}

bool handled_target(QPainter& p) {
  // The same targets and states as the painter's own drawing.
  const auto target = direct_target(p);
  if (!target) return false;
  const QPaintDevice* device = p.paintEngine()->paintDevice();
  return static_cast<const QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool paint_kept_card(QPainter& p, const op::Quad& q) {
  // A plain rectangle is filled quickly as it is.
  if (q.background.kind == Background::Kind::Gradient || (q.shadow.color.a <= 0 && q.border.radius.is_zero()))
    return false;
  const QTransform t = p.transform();
  if (t.type() > QTransform::TxScale || !(t.m11() > 0) || !(t.m22() > 0)) return false;
  if (!(q.bounds.width * t.m11() >= kMinDeviceSide && q.bounds.height * t.m22() >= kMinDeviceSide)) return false;
  if (!handled_target(p) || p.deviceTransform() != t) return false;
  const CardKey key = card_key(q, t);
  std::shared_ptr<const Steps> steps;
  std::shared_ptr<const Memo> memo;
  {
    std::lock_guard lock(g_cards_mutex);
    auto it = g_cards.find(key);
    if (it == g_cards.end()) {
      // Seen once: a card that moves (an animation) is never kept.
      g_cards.emplace(key, KeptCard{nullptr, nullptr, 0, ++g_cards_clock});
      evict_locked(key);
      return false;
    }
    it->second.used = ++g_cards_clock;
    steps = it->second.steps;
    memo = it->second.memo;
  }
  if (!steps) {
    std::size_t bytes = 0;
    steps = build_card(t, q, bytes);
    if (!steps) return false;
    std::lock_guard lock(g_cards_mutex);
    KeptCard& slot = g_cards[key];
    g_cards_bytes -= slot.bytes;
    slot = KeptCard{steps, nullptr, bytes, ++g_cards_clock};
    g_cards_bytes += bytes;
    evict_locked(key);
  }
  g_kept_cards.fetch_add(1, std::memory_order_relaxed);
  const std::optional<DirectTarget> target = direct_target(p);
  if (!steps->opaque || !target) {
    paint_steps(p, *steps);
    return true;
  }
  const QRect box = box_of(*target);
  if (memo && memo->box.contains(box) && memo_matches(*target, *memo, box)) {
    fill_inside(*target, *steps, box);
    put_pixels(*target, memo->open, memo->after_open, box);
    put_pixels(*target, memo->closed, memo->after_closed, box);
    return true;
  }
  auto fresh = std::make_shared<Memo>();
  fresh->box = box;
  fresh->open = rects_within(steps->open, box);
  fresh->closed = rects_within(steps->closed, box);
  fresh->before = read_pixels(*target, fresh->open);
  paint_steps(p, *steps);
  fresh->after_open = read_pixels(*target, fresh->open);
  fresh->after_closed = read_pixels(*target, fresh->closed);
  const std::size_t memo_bytes = 4 * (fresh->before.size() + fresh->after_open.size() + fresh->after_closed.size());
  std::lock_guard lock(g_cards_mutex);
  auto it = g_cards.find(key);
  if (it != g_cards.end() && it->second.steps == steps) {
    const std::size_t old_bytes = it->second.memo ? 4 * (it->second.memo->before.size() + it->second.memo->after_open.size() + it->second.memo->after_closed.size()) : 0;
    g_cards_bytes = g_cards_bytes - old_bytes + memo_bytes;
    it->second.bytes = it->second.bytes - old_bytes + memo_bytes;
    it->second.memo = std::move(fresh);
    evict_locked(key);
  }
  return true;
}


std::atomic<std::uint64_t> g_kept_strokes{0};

namespace {

// A frame round a face is a handful of commands; long paths (a map's
// roads) are neither repeated alike nor worth a key.
constexpr std::size_t kMaxStrokeCommands = 64;
constexpr std::size_t kMaxStrokes = 512;
constexpr std::size_t kStrokeBudgetBytes = std::size_t(8) << 20;
constexpr qint64 kMaxStrokeArea = qint64(2048) * 2048;

// Everything that decides a stroke's pixels: its path, its pen and the
// transform.
struct StrokeKey {
  std::vector<double> v;
  bool operator==(const StrokeKey&) const = default;
};
struct StrokeKeyHash {
  std::size_t operator()(const StrokeKey& k) const {
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(k.v.data());
    for (std::size_t i = 0; i < k.v.size() * sizeof(double); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return std::size_t(h);
  }
};

// The key, and the logical box holding every point and curve of the path.
StrokeKey stroke_key(const op::StrokePath& s, const QTransform& t, std::optional<QRectF>& box) {
  const Stroke& k = s.stroke;
  StrokeKey key{{t.m11(), t.m22(), t.dx(), t.dy(), k.color.r, k.color.g, k.color.b, k.color.a, k.width, double(int(k.cap)),
                 double(int(k.join))}};
  double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;
  auto hold = [&](double x, double y, double r = 0) {
    key.v.insert(key.v.end(), {x, y});
    x0 = std::min(x0, x - r), y0 = std::min(y0, y - r), x1 = std::max(x1, x + r), y1 = std::max(y1, y + r);
  };
  auto hold_rect = [&](const Rect& r) {
    hold(r.x, r.y);
    hold(r.right(), r.bottom());
  };
  for (const Path::Command& c : s.path.commands()) {
    key.v.push_back(double(c.index()));
    std::visit(
        [&](const auto& cmd) {
          using T = std::decay_t<decltype(cmd)>;
          if constexpr (std::is_same_v<T, Path::MoveTo> || std::is_same_v<T, Path::LineTo>) {
            hold(cmd.p.x, cmd.p.y);
          } else if constexpr (std::is_same_v<T, Path::QuadTo>) {
            hold(cmd.c.x, cmd.c.y);
            hold(cmd.p.x, cmd.p.y);
          } else if constexpr (std::is_same_v<T, Path::CubicTo>) {
            hold(cmd.c1.x, cmd.c1.y);
            hold(cmd.c2.x, cmd.c2.y);
            hold(cmd.p.x, cmd.p.y);
          } else if constexpr (std::is_same_v<T, Path::Arc>) {
            hold(cmd.center.x, cmd.center.y, cmd.radius);
            key.v.insert(key.v.end(), {cmd.radius, cmd.start, cmd.end});
          } else if constexpr (std::is_same_v<T, Path::Circle>) {
            hold(cmd.center.x, cmd.center.y, cmd.radius);
            key.v.push_back(cmd.radius);
          } else if constexpr (std::is_same_v<T, Path::RectangleCmd>) {
            hold_rect(cmd.r);
          } else if constexpr (std::is_same_v<T, Path::RoundedRect>) {
            hold_rect(cmd.r);
            key.v.insert(key.v.end(), {cmd.radius.top_left, cmd.radius.top_right, cmd.radius.bottom_right,
                                       cmd.radius.bottom_left});
          }
        },
        c);
  }
  if (x1 >= x0 && y1 >= y0) box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
  return key;
}

// The pixels a stroke painted alone left, row by row: each run of pixels
// it touched, stored where it covered them whole with an opaque colour,
// blended otherwise.
struct StrokeRun {
  int x, y, length;
  std::uint32_t first;  // into `pixels`
};
struct StrokeSpans {
  QRect area;  // the device pixels it was painted alone on
  std::vector<StrokeRun> runs;
  std::vector<std::uint32_t> pixels;
};

// A stroke seen once has no spans yet; one that cannot be kept has `never`.
struct KeptStroke {
  std::shared_ptr<const StrokeSpans> spans;
  bool never = false;
  std::uint64_t used = 0;
  std::size_t bytes = 0;
};

std::mutex g_strokes_mutex;
std::unordered_map<StrokeKey, KeptStroke, StrokeKeyHash> g_strokes;
std::size_t g_strokes_bytes = 0;
std::uint64_t g_strokes_clock = 0;

// Null where the stroke reaches the edge of the area it was painted on
// (a miter longer than allowed for) or paints nothing.
std::shared_ptr<const StrokeSpans> build_stroke(const QTransform& t, const QRect& area,
                                                const std::function<void(QPainter&)>& paint_alone) {
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter q(&image);
    q.setRenderHint(QPainter::Antialiasing);
    q.setTransform(QTransform(t.m11(), 0, 0, t.m22(), t.dx() - area.x(), t.dy() - area.y()));
    paint_alone(q);
  }
  auto spans = std::make_shared<StrokeSpans>();
  spans->area = area;
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    if ((y == 0 || y == h - 1) && std::any_of(row, row + w, [](std::uint32_t px) { return px != 0; })) return nullptr;
    if (row[0] != 0 || row[w - 1] != 0) return nullptr;
    for (int x = 0; x < w;) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < w && row[end] != 0) ++end;
      spans->runs.push_back({area.x() + x, area.y() + y, end - x, std::uint32_t(spans->pixels.size())});
      spans->pixels.insert(spans->pixels.end(), row + x, row + end);
      x = end;
    }
  }
  if (spans->runs.empty()) return nullptr;
  return spans;
}

void put_stroke(const DirectTarget& t, const StrokeSpans& spans) {
  for (const StrokeRun& run : spans.runs) {
    if (run.y < t.y0 || run.y >= t.y1) continue;
    const int from = std::max(run.x, t.x0), to = std::min(run.x + run.length, t.x1);
    const std::uint32_t* s = &spans.pixels[run.first + std::size_t(from - run.x)];
    std::uint32_t* d = row_of(t, from, run.y);
    for (int i = 0; i < to - from; ++i) {
      const std::uint32_t a = s[i] >> 24;
      d[i] = a == 255 ? s[i] : s[i] + premul_byte_mul(d[i], 255 - a);
    }
  }
}

void evict_strokes_locked(const StrokeKey& keep) {
  while (g_strokes.size() > kMaxStrokes || g_strokes_bytes > kStrokeBudgetBytes) {
    auto oldest = g_strokes.end();
    for (auto it = g_strokes.begin(); it != g_strokes.end(); ++it)
      if (!(it->first == keep) && (oldest == g_strokes.end() || it->second.used < oldest->second.used)) oldest = it;
    if (oldest == g_strokes.end()) return;
    g_strokes_bytes -= oldest->second.bytes;
    g_strokes.erase(oldest);
  }
}

}  // namespace

bool paint_kept_stroke(QPainter& p, const op::StrokePath& s, const std::function<void(QPainter&)>& paint_alone) {
  const Stroke& stroke = s.stroke;
  if (!stroke.dash.empty() || stroke.color.a <= 0 || s.path.commands().empty() ||
      s.path.commands().size() > kMaxStrokeCommands)
    return false;
  const QTransform t = p.transform();
  if (t.type() > QTransform::TxScale || !(t.m11() > 0) || t.m11() != t.m22()) return false;
  // At most a device pixel wide, Qt draws it with its line stroker, which
  // may blend a pixel twice where segments meet.
  if (!(stroke.width * t.m11() > 1.01)) return false;
  if (p.deviceTransform() != t) return false;
  const std::optional<DirectTarget> target = direct_target(p);
  if (!target || static_cast<const QImage*>(p.paintEngine()->paintDevice())->format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  std::optional<QRectF> logical;
  const StrokeKey key = stroke_key(s, t, logical);
  if (!logical) return false;
  std::shared_ptr<const StrokeSpans> spans;
  {
    std::lock_guard lock(g_strokes_mutex);
    auto it = g_strokes.find(key);
    if (it == g_strokes.end()) {
      // Seen once: a box being dragged is never kept.
      g_strokes.emplace(key, KeptStroke{nullptr, false, ++g_strokes_clock, 0});
      evict_strokes_locked(key);
      return false;
    }
    if (it->second.never) return false;
    it->second.used = ++g_strokes_clock;
    spans = it->second.spans;
  }
  // Qt's stroker leaves out or straightens what lies beyond the pixels
  // that may change, which can move the edges of what lies within: only a
  // stroke wholly inside them is kept, painted alone wholly inside an image
  // of its own.
  const QRect box = box_of(*target);
  if (spans && !box.contains(spans->area)) return false;
  if (!spans) {
    // Room for the pen, its miters and its caps, and a clear ring round it.
    const double margin = std::ceil(stroke.width * t.m11() * 2) + 3;
    const QRectF device = t.mapRect(*logical).adjusted(-margin, -margin, margin, margin);
    if (!(std::isfinite(device.left()) && std::isfinite(device.right()) && std::isfinite(device.top()) &&
          std::isfinite(device.bottom()) && std::abs(device.left()) < 1e6 && std::abs(device.top()) < 1e6))
      return false;
    const QRect area = device.toAlignedRect();
    if (!box.contains(area)) return false;
    const bool fits = qint64(area.width()) * area.height() <= kMaxStrokeArea;
    spans = fits ? build_stroke(t, area, paint_alone) : nullptr;
    std::lock_guard lock(g_strokes_mutex);
    KeptStroke& slot = g_strokes[key];
    g_strokes_bytes -= slot.bytes;
    slot.used = ++g_strokes_clock;
    slot.never = !spans;
    slot.spans = spans;
    slot.bytes = spans ? spans->pixels.size() * 4 + spans->runs.size() * sizeof(StrokeRun) : 0;
    g_strokes_bytes += slot.bytes;
    evict_strokes_locked(key);
    if (!spans) return false;
  }
  put_stroke(*target, *spans);
  g_kept_strokes.fetch_add(1, std::memory_order_relaxed);
  return true;
}
}  // namespace tk::qt

namespace tk {

std::uint64_t painted_kept_cards() { return qt::g_kept_cards.load(std::memory_order_relaxed); }
std::uint64_t painted_kept_strokes() { return qt::g_kept_strokes.load(std::memory_order_relaxed); }
std::uint64_t painted_opaque_images() { return qt::g_opaque_images.load(std::memory_order_relaxed); }

}  // namespace tk

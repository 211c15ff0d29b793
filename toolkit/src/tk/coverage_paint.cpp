// The painter's own polygon fills and wide segments
// (internal/coverage_paint.hpp): a scanline rasteriser that sums, per
// pixel of the box it draws in, the signed area each edge leaves to its
// right within the pixel's row; a running sum along the row is then the
// area wound round in each pixel, turned into the pixel's coverage by the
// fill rule and blended in one opaque colour as Qt's solid spans blend.
#include "tk/coverage_paint.hpp"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "internal/coverage_paint.hpp"
#include "internal/direct_paint.hpp"

namespace tk::qt {

namespace {

std::atomic<std::uint64_t> g_own_coverage{0};

// An opaque colour laid over a pixel at coverage `a` of 255.
inline void coverage_put(std::uint32_t& d, std::uint32_t color, std::uint32_t a) {
  if (a == 0) return;
  if (a >= 255) d = color;
  else d = premul_byte_mul(color, a) + premul_byte_mul(d, 255 - a);
}

// How a pixel's wound area becomes its coverage of 255: Qt's fills count
// it in 256ths (full from 255/256 on), its wide segments in 255ths, both
// rounded down. The small allowance keeps a whole pixel whole through the
// sums' rounding.
enum class CoverageRule { NonZero, EvenOdd, Segment };

template <CoverageRule kRule>
inline std::uint32_t coverage_of(float wound) {
  float v = std::abs(wound);
  if constexpr (kRule == CoverageRule::EvenOdd) {
    v = std::fmod(v, 2.0f);
    if (v > 1) v = 2 - v;
  }
  if constexpr (kRule == CoverageRule::Segment) return std::uint32_t(std::min(v * 255.0f + 0.01f, 255.0f));
  else return std::uint32_t(std::min(v * 256.0f + 0.01f, 255.0f));
}

// One edge in device pixels, top to bottom; `dir` +1 when it runs down.
struct CoverageEdge {
  double ax, ay, bx, by;
  double dir;
};

CoverageEdge coverage_edge(double ax, double ay, double bx, double by) {
  if (ay <= by) return {ax, ay, bx, by, 1};
  return {bx, by, ax, ay, -1};
}

// The area left of x = t inside [0, 1] of the unit-wide ramp starting at
// 0: the running coverage a column gets from a piece of edge.
inline double coverage_ramp(double u) { return u <= 0 ? 0 : u >= 1 ? u - 0.5 : 0.5 * u * u; }

// Adds a piece of edge within one row of `w` cells, from x = xa to xb, `d`
// the signed height it spans: cell c gains d times the share F(c) of the piece
// left of its right side, less what the cells before it gained. [lo, hi] are
// the cells it touched; false when none. Both sweeps add through this one
// function so that they give the same bytes.
inline bool add_coverage_piece(float* row, int w, double xa, double xb, float d, int& lo, int& hi) {
  const double xl = std::min(xa, xb), xr = std::max(xa, xb);
  if (xl >= w) return false;
  if (xr <= 0) {
    row[0] += d;
    lo = hi = 0;
    return true;
  }
  if (xl >= 0 && xr <= std::floor(xl) + 1) {
    // Within one cell: F is 1 less the piece's mean distance into it.
    const int c = int(xl);
    const float f = float(c + 1 - 0.5 * (xl + xr));
    row[c] += d * f;
    lo = c;
    if (c + 1 < w) {
      row[c + 1] += d * (1 - f);
      hi = c + 1;
    } else {
      hi = c;
    }
    return true;
  }
  // Across cells: x runs evenly over [xl, xr] as the piece goes down.
  const int first = xl <= 0 ? 0 : int(xl);
  const int last = int(std::min(std::floor(xr), double(w - 1)));
  const double inv = 1 / (xr - xl);
  double prev = 0;
  for (int c = first; c <= last; ++c) {
    const double f = (coverage_ramp(c + 1 - xl) - coverage_ramp(c + 1 - xr)) * inv;
    row[c] += d * float(f - prev);
    prev = f;
  }
  lo = first;
  if (last + 1 < w) {
    row[last + 1] += d * float(1 - prev);
    hi = last + 1;
  } else {
    hi = last;
  }
  return true;
}

// The signed areas of a band of rows of the box [x0, x0 + w): per cell,
// the change in wound area from the cell before. Cells left of the box are
// summed into its first column; cells right of it are dropped.
class CoverageCells {
 public:
  // Rows [y0, y0 + rows) of columns [x0, x0 + w); every cell starts at 0.
  void begin(int x0, int y0, int w, int rows) {
    x0_ = x0, y0_ = y0, w_ = w, rows_ = rows;
    const std::size_t cells = std::size_t(w) * std::size_t(rows);
    if (acc_.size() < cells) acc_.resize(cells, 0.0f);
    lo_.assign(std::size_t(rows), INT_MAX);
    hi_.assign(std::size_t(rows), -1);
  }

  void edge(const CoverageEdge& e) {
    if (e.ay == e.by) return;
    const double ax = e.ax - x0_, ay = e.ay - y0_, bx = e.bx - x0_, by = e.by - y0_;
    const double top = std::max(ay, 0.0), bottom = std::min(by, double(rows_));
    if (!(top < bottom)) return;
    const double dxdy = (bx - ax) / (by - ay);
    double y = top, x = ax + (top - ay) * dxdy;
    for (int r = int(top), end = int(std::ceil(bottom)); r < end; ++r) {
      const double y_next = std::min(double(r + 1), bottom);
      const double x_next = y_next == by ? bx : ax + (y_next - ay) * dxdy;
      piece(r, x, x_next, float(e.dir * (y_next - y)));
      x = x_next, y = y_next;
    }
  }

  // Every touched cell's running sum, as coverage laid over the image;
  // each cell is left at 0 again.
  template <CoverageRule kRule>
  void sweep(std::uint32_t* bits, std::ptrdiff_t stride, std::uint32_t color) {
    for (int r = 0; r < rows_; ++r) {
      int& lo = lo_[std::size_t(r)];
      int& hi = hi_[std::size_t(r)];
      if (hi < lo) continue;
      float* row = acc_.data() + std::size_t(r) * std::size_t(w_);
      std::uint32_t* px = bits + std::ptrdiff_t(y0_ + r) * stride + x0_;
      float wound = 0;
      for (int c = lo; c <= hi; ++c) {
        wound += row[c];
        row[c] = 0;
        coverage_put(px[c], color, coverage_of<kRule>(wound));
      }
      // Past the last touched cell the sum stays: the shape reaches past
      // the box's right side.
      if (hi + 1 < w_) {
        const std::uint32_t a = coverage_of<kRule>(wound);
        if (a >= 255) std::fill(px + hi + 1, px + w_, color);
        else if (a > 0)
          for (int c = hi + 1; c < w_; ++c) coverage_put(px[c], color, a);
      }
      lo = INT_MAX, hi = -1;
    }
  }

 private:
  // A piece of edge within row r from x = xa to xb (box columns), `d` the
  // signed height it spans.
  void piece(int r, double xa, double xb, float d) {
    int lo = 0, hi = 0;
    if (!add_coverage_piece(acc_.data() + std::size_t(r) * std::size_t(w_), w_, xa, xb, d, lo, hi)) return;
    lo_[std::size_t(r)] = std::min(lo_[std::size_t(r)], lo);
    hi_[std::size_t(r)] = std::max(hi_[std::size_t(r)], hi);
  }

  int x0_ = 0, y0_ = 0, w_ = 0, rows_ = 0;
  std::vector<float> acc_;
  std::vector<int> lo_, hi_;
};

// At most this many cells at once; taller boxes go band by band.
constexpr std::size_t kCoverageBandCells = std::size_t(1) << 18;

// Rasterises `edges` (device pixels, any order; they are sorted) over the
// device box [x0, x1) x [y0, y1) and lays the result over the image.
template <CoverageRule kRule>
void coverage_draw(std::vector<CoverageEdge>& edges, int x0, int y0, int x1, int y1, std::uint32_t* bits,
                   std::ptrdiff_t stride, std::uint32_t color) {
  thread_local CoverageCells cells;
  const int w = x1 - x0;
  const int band = int(std::clamp<std::size_t>(kCoverageBandCells / std::size_t(w), 1, std::size_t(y1 - y0)));
  if (band >= y1 - y0) {
    cells.begin(x0, y0, w, y1 - y0);
    for (const CoverageEdge& e : edges) cells.edge(e);
    cells.sweep<kRule>(bits, stride, color);
    return;
  }
  std::sort(edges.begin(), edges.end(), [](const CoverageEdge& a, const CoverageEdge& b) { return a.ay < b.ay; });
  std::vector<const CoverageEdge*> active;
  std::size_t next = 0;
  for (int top = y0; top < y1; top += band) {
    const int rows = std::min(band, y1 - top);
    const double bottom = top + rows;
    while (next < edges.size() && edges[next].ay < bottom) active.push_back(&edges[next++]);
    cells.begin(x0, top, w, rows);
    for (const CoverageEdge* e : active) cells.edge(*e);
    cells.sweep<kRule>(bits, stride, color);
    std::erase_if(active, [bottom](const CoverageEdge* e) { return e->by <= bottom; });
  }
}

// One segment's quad (at most four edges, convex) row by row: per row only
// the cells its edges cross are summed, as `CoverageCells` sums them (the
// same arithmetic in the same order, so the same bytes), and the run between
// its two sides, where the sum does not change, is filled straight.
class CoverageQuadRows {
 public:
  void draw(const CoverageEdge* edges, int n, int x0, int y0, int x1, int y1, std::uint32_t* bits,
            std::ptrdiff_t stride, std::uint32_t color) {
    w_ = x1 - x0;
    if (row_.size() < std::size_t(w_)) row_.resize(std::size_t(w_), 0.0f);
    const int rows = y1 - y0;
    Side sides[4];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const CoverageEdge& e = edges[i];
      if (e.ay == e.by) continue;
      Side& s = sides[m];
      s.ax = e.ax - x0, s.ay = e.ay - y0, s.bx = e.bx - x0, s.by = e.by - y0;
      s.top = std::max(s.ay, 0.0), s.bottom = std::min(s.by, double(rows));
      if (!(s.top < s.bottom)) continue;
      s.dxdy = (s.bx - s.ax) / (s.by - s.ay);
      s.dir = e.dir;
      s.first = int(s.top), s.end = int(std::ceil(s.bottom));
      ++m;
    }
    float* row = row_.data();
    for (int r = 0; r < rows; ++r) {
      int lo[4], hi[4], k = 0;
      for (int i = 0; i < m; ++i) {
        const Side& s = sides[i];
        if (r < s.first || r >= s.end) continue;
        const double y = r == s.first ? s.top : double(r);
        const double x = s.ax + (y - s.ay) * s.dxdy;
        const double y_next = std::min(double(r + 1), s.bottom);
        const double x_next = y_next == s.by ? s.bx : s.ax + (y_next - s.ay) * s.dxdy;
        if (piece(row, x, x_next, float(s.dir * (y_next - y)), lo[k], hi[k])) ++k;
      }
      if (k == 0) continue;
      // The touched runs left to right, overlapping ones joined.
      for (int i = 1; i < k; ++i)
        for (int j = i; j > 0 && lo[j] < lo[j - 1]; --j) std::swap(lo[j], lo[j - 1]), std::swap(hi[j], hi[j - 1]);
      std::uint32_t* px = bits + std::ptrdiff_t(y0 + r) * stride + x0;
      float wound = 0;
      int c = lo[0];
      for (int i = 0; i < k; ++i) {
        if (hi[i] < c) continue;
        const int from = std::max(lo[i], c);
        if (from > c) span(px, c, from, color, coverage_of<CoverageRule::Segment>(wound));
        for (c = from; c <= hi[i]; ++c) {
          wound += row[c];
          row[c] = 0;
          coverage_put(px[c], color, coverage_of<CoverageRule::Segment>(wound));
        }
      }
      if (c < w_) span(px, c, w_, color, coverage_of<CoverageRule::Segment>(wound));
    }
  }

 private:
  struct Side {
    double ax, ay, bx, by, top, bottom, dxdy, dir;
    int first, end;
  };

  static void span(std::uint32_t* px, int from, int to, std::uint32_t color, std::uint32_t a) {
    if (a >= 255) std::fill(px + from, px + to, color);
    else if (a > 0)
      for (int c = from; c < to; ++c) coverage_put(px[c], color, a);
  }

  bool piece(float* row, double xa, double xb, float d, int& lo, int& hi) const {
    return add_coverage_piece(row, w_, xa, xb, d, lo, hi);
  }

  int w_ = 0;
  std::vector<float> row_;
};

// Whether single segments go row by row (off: through `coverage_draw`, the
// general sweep, which the row-by-row path must match byte for byte).
std::atomic<bool> g_quad_rows{true};

// The device box of the edges' points within the target's pixels; false
// when empty.
bool coverage_box(const std::vector<CoverageEdge>& edges, const DirectTarget& t, int& x0, int& y0, int& x1, int& y1) {
  double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
  for (const CoverageEdge& e : edges) {
    lx = std::min({lx, e.ax, e.bx}), hx = std::max({hx, e.ax, e.bx});
    ly = std::min(ly, e.ay), hy = std::max(hy, e.by);
  }
  if (!(lx <= hx)) return false;
  x0 = int(std::max(double(t.x0), std::floor(lx)));
  x1 = int(std::min(double(t.x1), std::ceil(hx)));
  y0 = int(std::max(double(t.y0), std::floor(ly)));
  y1 = int(std::min(double(t.y1), std::ceil(hy)));
  return x0 < x1 && y0 < y1;
}

// Qt puts a wide segment's corners on the 1/64-pixel grid below them
// (unless it runs along an axis).
inline double coverage_snap(double v) { return std::floor(v * 64) / 64; }

}  // namespace

bool fill_own_polygons(QPainter& p, const Path& path, QColor color, FillRule rule) {
  if (color.alpha() != 255) return false;
  const auto& cmds = path.commands();
  if (cmds.empty() || !std::holds_alternative<Path::MoveTo>(cmds.front())) return false;
  for (const Path::Command& c : cmds)
    if (!std::holds_alternative<Path::MoveTo>(c) && !std::holds_alternative<Path::LineTo>(c) &&
        !std::holds_alternative<Path::Close>(c))
      return false;
  const auto target = direct_target(p);
  if (!target) return false;
  const DirectTarget& t = *target;
  thread_local std::vector<CoverageEdge> edges;
  edges.clear();
  const double s = t.scale;
  double start_x = 0, start_y = 0, at_x = 0, at_y = 0;
  bool finite = true;
  // Every sub-path is filled closed.
  const auto close = [&] {
    if (at_x != start_x || at_y != start_y) edges.push_back(coverage_edge(at_x, at_y, start_x, start_y));
    at_x = start_x, at_y = start_y;
  };
  for (const Path::Command& c : cmds) {
    if (const auto* m = std::get_if<Path::MoveTo>(&c)) {
      close();
      start_x = at_x = m->p.x * s + t.dx;
      start_y = at_y = m->p.y * s + t.dy;
      finite = finite && std::isfinite(at_x) && std::isfinite(at_y);
    } else if (const auto* l = std::get_if<Path::LineTo>(&c)) {
      const double x = l->p.x * s + t.dx, y = l->p.y * s + t.dy;
      finite = finite && std::isfinite(x) && std::isfinite(y);
      if (y != at_y) edges.push_back(coverage_edge(at_x, at_y, x, y));
      at_x = x, at_y = y;
    } else {
      close();
    }
  }
  close();
  if (!finite) return false;
  int x0, y0, x1, y1;
  if (coverage_box(edges, t, x0, y0, x1, y1)) {
    const std::uint32_t ink = color.rgba();
    if (rule == FillRule::EvenOdd) coverage_draw<CoverageRule::EvenOdd>(edges, x0, y0, x1, y1, t.bits, t.stride, ink);
    else coverage_draw<CoverageRule::NonZero>(edges, x0, y0, x1, y1, t.bits, t.stride, ink);
  }
  g_own_coverage.fetch_add(1, std::memory_order_relaxed);
  return true;
}

namespace {

// One segment made ready: its quad's edges and device box.
struct CoverageQuad {
  CoverageEdge edges[4];
  int n = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The quad a pen `half` wide makes of segment `l` within the target's
// rows; false when it leaves no pixel there.
bool coverage_quad_of(const DirectTarget& t, const QLineF& l, double half, bool square_cap, CoverageQuad& out) {
  const double s = t.scale;
  double ax = l.x1() * s + t.dx, ay = l.y1() * s + t.dy, bx = l.x2() * s + t.dx, by = l.y2() * s + t.dy;
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return false;
  // Far from the band: nothing to draw.
  if (std::max(ay, by) + 2 * half < t.y0 || std::min(ay, by) - 2 * half > t.y1) return false;
  double q[4][2];
  double skip_row = -INFINITY;  // the first row drawn
  if (ax == bx && ay == by) {
    // A point: a square of the pen's width when the ends are square.
    if (!square_cap) return false;
    q[0][0] = ax - half, q[0][1] = ay - half, q[1][0] = ax + half, q[1][1] = ay - half;
    q[2][0] = ax + half, q[2][1] = ay + half, q[3][0] = ax - half, q[3][1] = ay + half;
  } else {
    const double len = std::hypot(bx - ax, by - ay);
    const double ux = (bx - ax) / len * half, uy = (by - ay) / len * half;
    if (square_cap) ax -= ux, ay -= uy, bx += ux, by += uy;
    q[0][0] = ax - uy, q[0][1] = ay + ux, q[1][0] = bx - uy, q[1][1] = by + ux;
    q[2][0] = bx + uy, q[2][1] = by - ux, q[3][0] = ax + uy, q[3][1] = ay - ux;
    if (std::abs(bx - ax) * 64 >= 1 && std::abs(by - ay) * 64 >= 1) {
      for (auto& c : q) c[0] = coverage_snap(c[0]), c[1] = coverage_snap(c[1]);
      // Qt leaves out the first row of a slanted segment whose top side
      // came out level on that grid (a nearly upright segment's end).
      double top = q[0][1];
      int at_top = 0;
      for (const auto& c : q) top = std::min(top, c[1]);
      for (const auto& c : q) at_top += c[1] == top;
      skip_row = at_top > 1 ? std::floor(top) + 1 : -INFINITY;
    }
  }
  out.n = 0;
  double lx = INFINITY, ly = INFINITY, hx = -INFINITY, hy = -INFINITY;
  for (int k = 0; k < 4; ++k) {
    const double* a = q[k];
    const double* b = q[(k + 1) % 4];
    if (a[1] == b[1]) continue;
    const CoverageEdge& e = out.edges[out.n++] = coverage_edge(a[0], a[1], b[0], b[1]);
    lx = std::min({lx, e.ax, e.bx}), hx = std::max({hx, e.ax, e.bx});
    ly = std::min(ly, e.ay), hy = std::max(hy, e.by);
  }
  if (!(lx <= hx)) return false;
  out.x0 = int(std::max(double(t.x0), std::floor(lx)));
  out.x1 = int(std::min(double(t.x1), std::ceil(hx)));
  out.y0 = int(std::max({double(t.y0), std::floor(ly), skip_row}));
  out.y1 = int(std::min(double(t.y1), std::ceil(hy)));
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// Asks for the quad's pixels ahead of drawing them: most of a coast's
// segments reach rows the one before did not.
inline void coverage_prefetch(const DirectTarget& t, const CoverageQuad& q) {
  for (int y = q.y0; y < q.y1; ++y) {
    const std::uint32_t* row = t.bits + std::ptrdiff_t(y) * t.stride;
    for (int x = q.x0; x < q.x1; x += 16) __builtin_prefetch(row + x, 1);
    __builtin_prefetch(row + q.x1 - 1, 1);
  }
}

// The segments' pixels in the target's rows (its y0, y1 a band of them),
// each segment a quad blended on its own. `half` is half the pen's width
// in device pixels.
void stroke_segments_in(const DirectTarget& t, std::span<const QLineF> lines, double half, bool square_cap,
                        std::uint32_t ink) {
  thread_local CoverageQuadRows rows;
  thread_local std::vector<CoverageEdge> edges;
  const bool by_rows = g_quad_rows.load(std::memory_order_relaxed);
  // One segment made ready ahead of the one drawn.
  CoverageQuad ready[2];
  std::size_t next = 0;
  const auto prepare = [&](CoverageQuad& q) {
    while (next < lines.size())
      if (coverage_quad_of(t, lines[next++], half, square_cap, q)) {
        coverage_prefetch(t, q);
        return true;
      }
    return false;
  };
  int at = 0;
  bool have = prepare(ready[0]);
  while (have) {
    const CoverageQuad& q = ready[at];
    have = prepare(ready[at ^ 1]);
    if (by_rows) {
      rows.draw(q.edges, q.n, q.x0, q.y0, q.x1, q.y1, t.bits, t.stride, ink);
    } else {
      edges.assign(q.edges, q.edges + q.n);
      coverage_draw<CoverageRule::Segment>(edges, q.x0, q.y0, q.x1, q.y1, t.bits, t.stride, ink);
    }
    at ^= 1;
  }
}

// A batch this large is drawn in two bands of rows at once, the lower on
// another thread of the pool: no pixel is in both, and within each the
// segments are blended in the same order, so the picture is the same.
constexpr std::size_t kCoverageSplitSegments = 512;
constexpr int kCoverageSplitRows = 128;

}  // namespace

bool stroke_own_segments(QPainter& p, std::span<const QLineF> lines, QColor color, qreal width, bool square_cap) {
  if (color.alpha() != 255 || !(width > 0)) return false;
  const auto target = direct_target(p);
  if (!target) return false;
  const DirectTarget& t = *target;
  const double s = t.scale, half = 0.5 * width * s;
  // Qt's hairline stroker draws pens up to a device pixel wide.
  if (!(half > 0.5) || !std::isfinite(half)) return false;
  // Qt sizes a point's square by the pen's device width in logical units:
  // a scaled painter's points are left to it.
  if (square_cap && s != 1)
    for (const QLineF& l : lines)
      if (l.p1() == l.p2()) return false;
  const std::uint32_t ink = color.rgba();
  QThreadPool* pool = lines.size() >= kCoverageSplitSegments && t.y1 - t.y0 >= kCoverageSplitRows
                          ? QThreadPool::globalInstance()
                          : nullptr;
  if (pool) {
    // Split where half the segments lie above.
    std::vector<double> mids;
    mids.reserve(lines.size());
    for (const QLineF& l : lines) mids.push_back((l.y1() + l.y2()) * 0.5 * s + t.dy);
    std::nth_element(mids.begin(), mids.begin() + std::ptrdiff_t(mids.size() / 2), mids.end());
    const double mid = mids[mids.size() / 2];
    const int split = std::isfinite(mid) ? int(std::clamp(std::floor(mid), double(t.y0 + 1), double(t.y1 - 1))) : t.y0 + 1;
    DirectTarget upper = t, lower = t;
    upper.y1 = split;
    lower.y0 = split;
    QSemaphore done;
    if (pool->tryStart([&] {
          stroke_segments_in(lower, lines, half, square_cap, ink);
          done.release();
        })) {
      stroke_segments_in(upper, lines, half, square_cap, ink);
      done.acquire();
    } else {
      stroke_segments_in(t, lines, half, square_cap, ink);
    }
  } else {
    stroke_segments_in(t, lines, half, square_cap, ink);
  }
  g_own_coverage.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace tk::qt

namespace tk {

std::uint64_t painted_own_coverage() { return qt::g_own_coverage.load(std::memory_order_relaxed); }

bool set_own_segments_by_rows(bool on) { return qt::g_quad_rows.exchange(on); }

}  // namespace tk

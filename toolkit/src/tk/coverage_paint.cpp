// The painter's own polygon fills and wide segments
// (internal/coverage_paint.hpp): a scanline rasteriser that sums, per
// pixel of the box it draws in, the signed area each edge leaves to its
// right within the pixel's row; a running sum along the row is then the
// area wound round in each pixel, turned into the pixel's coverage by the
// fill rule and blended in one opaque colour as Qt's solid spans blend.
#include "tk/coverage_paint.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "internal/coverage_paint.hpp"
#include "internal/direct_paint.hpp"
#include "internal/pool_halves.hpp"

namespace tk::qt {

namespace {

std::atomic<std::uint64_t> g_own_coverage{0};
std::atomic<std::uint64_t> g_own_rectangles{0};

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

// floor and ceil of a value well inside the int range, without the
// library's handling of the rest (which costs several times as much).
inline int floor_int(double v) {
  const int i = int(v);
  return i - (v < double(i));
}
inline int ceil_int(double v) {
  const int i = int(v);
  return i + (v > double(i));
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
// summed into its first column; cells right of it are dropped. Each row
// keeps the runs of cells its edges touched: between them the wound area
// does not change, so the sweep fills those stretches straight, and a
// shape as large as the canvas costs its outline, not its area.
class CoverageCells {
 public:
  // Rows [y0, y0 + rows) of columns [x0, x0 + w); every cell starts at 0.
  void begin(int x0, int y0, int w, int rows) {
    x0_ = x0, y0_ = y0, w_ = w, rows_ = rows;
    const std::size_t cells = std::size_t(w) * std::size_t(rows);
    if (acc_.size() < cells) acc_.resize(cells, 0.0f);
    if (runs_.size() < std::size_t(rows)) runs_.resize(std::size_t(rows));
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
      std::vector<Run>& runs = runs_[std::size_t(r)];
      if (runs.empty()) continue;
      // Left to right (the edges add them in any order).
      for (std::size_t i = 1; i < runs.size(); ++i)
        for (std::size_t j = i; j > 0 && runs[j].lo < runs[j - 1].lo; --j) std::swap(runs[j], runs[j - 1]);
      float* row = acc_.data() + std::size_t(r) * std::size_t(w_);
      std::uint32_t* px = bits + std::ptrdiff_t(y0_ + r) * stride + x0_;
      float wound = 0;
      int c = runs.front().lo;
      for (const Run& run : runs) {
        if (run.hi < c) continue;
        if (run.lo > c) span<kRule>(px, c, run.lo, color, wound);
        for (c = std::max(run.lo, c); c <= run.hi; ++c) {
          wound += row[c];
          row[c] = 0;
          coverage_put(px[c], color, coverage_of<kRule>(wound));
        }
      }
      // Past the last touched cell the sum stays: the shape reaches past
      // the box's right side.
      if (c < w_) span<kRule>(px, c, w_, color, wound);
      runs.clear();
    }
  }

 private:
  struct Run {
    int lo, hi;
  };

  // Cells [from, to) of a row, all wound as much.
  template <CoverageRule kRule>
  static void span(std::uint32_t* px, int from, int to, std::uint32_t color, float wound) {
    const std::uint32_t a = coverage_of<kRule>(wound);
    if (a >= 255) fill_pixel_run(px + from, to - from, color);
    else if (a > 0)
      for (int c = from; c < to; ++c) coverage_put(px[c], color, a);
  }

  // A piece of edge within row r from x = xa to xb (box columns), `d` the
  // signed height it spans.
  void piece(int r, double xa, double xb, float d) {
    int lo = 0, hi = 0;
    if (!add_coverage_piece(acc_.data() + std::size_t(r) * std::size_t(w_), w_, xa, xb, d, lo, hi)) return;
    std::vector<Run>& runs = runs_[std::size_t(r)];
    // A piece next to the row's last one (the ring's next edge) joins it.
    if (!runs.empty() && lo <= runs.back().hi + 1 && hi >= runs.back().lo - 1) {
      runs.back().lo = std::min(runs.back().lo, lo);
      runs.back().hi = std::max(runs.back().hi, hi);
    } else {
      runs.push_back({lo, hi});
    }
  }

  int x0_ = 0, y0_ = 0, w_ = 0, rows_ = 0;
  std::vector<float> acc_;
  std::vector<std::vector<Run>> runs_;
};

// At most this many cells at once; taller boxes go band by band.
constexpr std::size_t kCoverageBandCells = std::size_t(1) << 18;

// Each painting thread's cells (up to a band's worth, kept between fills).
CoverageCells& coverage_cells() {
  thread_local CoverageCells cells;
  return cells;
}

// Rasterises `edges` (device pixels, sorted by their tops) over the
// device box [x0, x1) x [y0, y1) and lays the result over the image.
template <CoverageRule kRule>
void coverage_draw_sorted(const std::vector<CoverageEdge>& edges, int x0, int y0, int x1, int y1, std::uint32_t* bits,
                          std::ptrdiff_t stride, std::uint32_t color) {
  CoverageCells& cells = coverage_cells();
  thread_local std::vector<const CoverageEdge*> active;
  const int w = x1 - x0;
  const int band = int(std::clamp<std::size_t>(kCoverageBandCells / std::size_t(w), 1, std::size_t(y1 - y0)));
  active.clear();
  std::size_t next = 0;
  // Edges wholly above the box add nothing.
  while (next < edges.size() && edges[next].by <= y0) ++next;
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

// A fill this large is drawn in two bands of rows at once, the lower on
// another thread of the pool: rows are rasterised apart, so the picture
// is the same.
constexpr std::size_t kCoverageSplitEdges = 512;
constexpr int kCoverageSplitFillRows = 128;

// Rasterises `edges` (device pixels, any order; they are sorted) over the
// device box [x0, x1) x [y0, y1) and lays the result over the image.
template <CoverageRule kRule>
void coverage_draw(std::vector<CoverageEdge>& edges, int x0, int y0, int x1, int y1, std::uint32_t* bits,
                   std::ptrdiff_t stride, std::uint32_t color) {
  const std::size_t w = std::size_t(x1 - x0), h = std::size_t(y1 - y0);
  if (w * h <= kCoverageBandCells) {
    // One band: the edges in their own order.
    CoverageCells& cells = coverage_cells();
    cells.begin(x0, y0, int(w), int(h));
    for (const CoverageEdge& e : edges) cells.edge(e);
    cells.sweep<kRule>(bits, stride, color);
    return;
  }
  // Band by band, each row's pieces added in the order of the edges' tops
  // (whatever the bands).
  std::sort(edges.begin(), edges.end(), [](const CoverageEdge& a, const CoverageEdge& b) { return a.ay < b.ay; });
  if (edges.size() >= kCoverageSplitEdges && y1 - y0 >= kCoverageSplitFillRows) {
    // Split where half the edges lie above.
    const CoverageEdge& mid = edges[edges.size() / 2];
    const int split = int(std::clamp(std::floor(0.5 * (mid.ay + mid.by)), double(y0 + 1), double(y1 - 1)));
    if (run_halves_on_pool([&] { coverage_draw_sorted<kRule>(edges, x0, split, x1, y1, bits, stride, color); },
                           [&] { coverage_draw_sorted<kRule>(edges, x0, y0, x1, split, bits, stride, color); }))
      return;
  }
  coverage_draw_sorted<kRule>(edges, x0, y0, x1, y1, bits, stride, color);
}

// One segment's quad row by row from its two sides: the edges running down
// the outline make one side of the convex quad, those running up the
// other. In a row each side leaves in every cell the area left of it, and
// a cell's coverage is the difference of its two sides' areas: only the
// cells a side crosses are worked out (the same areas the general sweep
// sums, within its rounding), and the run between the sides is filled
// straight.
class CoverageQuadSides {
 public:
  // The ink at each coverage, for a batch in one colour.
  void set_color(std::uint32_t color) {
    if (inked_[255] == color && color != 0) return;
    for (std::uint32_t a = 0; a < 256; ++a) inked_[a] = premul_byte_mul(color, a);
  }

  // False, having drawn nothing, when the edges do not make two such
  // sides or a side runs so flat that a row holds too many of its cells.
  bool draw(const CoverageEdge* edges, int n, int x0, int y0, int x1, int y1, std::uint32_t* bits,
            std::ptrdiff_t stride) {
    Side a, b;
    for (int i = 0; i < n; ++i) {
      const CoverageEdge& e = edges[i];
      if (e.ay == e.by) continue;
      Side& s = e.dir > 0 ? a : b;
      if (s.n == 3) return false;
      s.e[s.n++] = Edge{e.ax, e.ay, e.bx, e.by, (e.bx - e.ax) / (e.by - e.ay)};
    }
    if (!a.ready() || !b.ready()) return false;
    if (a.e[0].ay != b.e[0].ay || a.e[a.n - 1].by != b.e[b.n - 1].by) return false;
    const double top = a.e[0].ay, bottom = a.e[a.n - 1].by;
    const int r0 = std::max(y0, floor_int(top)), r1 = std::min(y1, ceil_int(bottom));
    for (int r = r0; r < r1; ++r) {
      const double ya = std::max(double(r), top), yb = std::min(double(r + 1), bottom);
      if (!(ya < yb)) continue;
      std::uint32_t* px = bits + std::ptrdiff_t(r) * stride;
      // Most rows: each side crosses the whole row along one edge, the
      // sides apart.
      if (ya == double(r) && yb == double(r + 1) && a.whole(r) && b.whole(r)) {
        const Cross ca = a.cross(r), cb = b.cross(r);
        const bool a_left = ca.f < cb.f || (ca.f == cb.f && ca.g <= cb.g);
        const Cross& l = a_left ? ca : cb;
        const Cross& rt = a_left ? cb : ca;
        if (l.g < rt.f) {
          for (int c = std::max(x0, l.f), end = std::min(x1, l.g + 1); c < end; ++c) put(px[c], 1.0f - l.area(c));
          for (int c = std::max(x0, l.g + 1), end = std::min(x1, rt.f); c < end; ++c) px[c] = inked_[255];
          for (int c = std::max(x0, rt.f), end = std::min(x1, rt.g + 1); c < end; ++c) put(px[c], rt.area(c));
          a.pass(r + 1);
          b.pass(r + 1);
          continue;
        }
      }
      const float h = float(yb - ya);
      // A row no side has a piece of (a sliver left by the rounding).
      const bool a_crosses = a.row(ya, yb), b_crosses = b.row(ya, yb);
      if (!a_crosses || !b_crosses) continue;
      const bool a_left = a.lo < b.lo || (a.lo == b.lo && a.hi <= b.hi);
      const Side& l = a_left ? a : b;
      const Side& rt = a_left ? b : a;
      if (l.hi < rt.lo) {
        // The left side's cells, the run between, the right side's cells.
        for (int c = std::max(x0, l.lo), end = std::min(x1, l.hi + 1); c < end; ++c) put(px[c], h - l.cell[c - l.lo]);
        const std::uint32_t between = coverage_of<CoverageRule::Segment>(h);
        for (int c = std::max(x0, l.hi + 1), end = std::min(x1, rt.lo); c < end; ++c) put(px[c], between);
        for (int c = std::max(x0, rt.lo), end = std::min(x1, rt.hi + 1); c < end; ++c) put(px[c], rt.cell[c - rt.lo]);
      } else {
        for (int c = std::max(x0, l.lo), end = std::min(x1, std::max(l.hi, rt.hi) + 1); c < end; ++c)
          put(px[c], rt.area(c, h) - l.area(c, h));
      }
    }
    return true;
  }

 private:
  // The most cells a side may cross in one row.
  static constexpr int kMaxCells = 256;

  struct Edge {
    double ax, ay, bx, by, dxdy;
  };

  // The area left of a piece of side crossing a row of height dy from x = u
  // to v (u <= v), in cell c of those it crosses, [f, g]: the mean over the
  // piece of the share of the cell left of it, times dy. Across cells, k is
  // dy / (v - u), and the share rises as the piece's integral ramp.
  static double piece_area(double u, double v, double dy, double k, int f, int g, int c) {
    if (f == g) return dy * (0.5 * (u + v) - f);
    if (c == f) {
      const double du = u - f;
      return k * ((v - f - 0.5) - 0.5 * du * du);
    }
    if (c == g) {
      const double dv = v - g;
      return k * 0.5 * dv * dv;
    }
    return k * (v - c - 0.5);
  }

  // A side crossing a whole row along one edge.
  struct Cross {
    double u, v, k;
    int f, g;
    float area(int c) const { return float(piece_area(u, v, 1, k, f, g, c)); }
  };

  struct Side {
    Edge e[3];
    int n = 0, at = 0;          // its edges top to bottom; the first not yet passed
    int lo = 0, hi = 0;         // the cells it crosses in the row
    float cell[kMaxCells + 4];  // their areas left of it

    // The edges joined top to bottom, none too flat, every x well inside
    // the int range.
    bool ready() {
      if (n == 0) return false;
      std::sort(e, e + n, [](const Edge& x, const Edge& y) { return x.ay < y.ay; });
      for (int i = 0; i < n; ++i) {
        if (i > 0 && (e[i].ay != e[i - 1].by || e[i].ax != e[i - 1].bx)) return false;
        if (!(std::abs(e[i].dxdy) < kMaxCells - 4) || !(std::abs(e[i].ax) < 1e9) || !(std::abs(e[i].bx) < 1e9))
          return false;
      }
      return true;
    }
    static double x_at(const Edge& s, double y) { return y == s.by ? s.bx : s.ax + (y - s.ay) * s.dxdy; }
    bool whole(int r) const { return at < n && e[at].ay <= double(r) && e[at].by >= double(r + 1); }
    Cross cross(int r) const {
      const Edge& s = e[at];
      double u = x_at(s, double(r)), v = x_at(s, double(r + 1));
      if (u > v) std::swap(u, v);
      Cross c{u, v, 0, floor_int(u), 0};
      c.g = std::max(c.f, ceil_int(v) - 1);
      if (c.g > c.f) c.k = 1 / (v - u);
      return c;
    }
    void pass(int y) {
      while (at < n && e[at].by <= double(y)) ++at;
    }
    // Cell c's area left of the side in a row of height h: all of it left
    // of the cells it crosses, none right of them.
    float area(int c, float h) const { return c < lo ? h : c > hi ? 0.0f : cell[c - lo]; }
    // Its cells in the row [ya, yb): one piece per edge it runs along
    // there. False when it has none.
    bool row(double ya, double yb) {
      struct Piece {
        double u, v, dy;
        int f, g;
      };
      Piece p[3];
      int m = 0;
      lo = INT_MAX, hi = INT_MIN;
      for (int k = at; k < n && e[k].ay < yb; ++k) {
        const double pa = std::max(ya, e[k].ay), pb = std::min(yb, e[k].by);
        if (!(pa < pb)) continue;
        double u = x_at(e[k], pa), v = x_at(e[k], pb);
        if (u > v) std::swap(u, v);
        Piece& q = p[m++];
        q = {u, v, pb - pa, floor_int(u), 0};
        q.g = std::max(q.f, ceil_int(v) - 1);
        lo = std::min(lo, q.f), hi = std::max(hi, q.g);
      }
      pass_to(yb);
      if (m == 0) return false;
      std::fill(cell, cell + (hi - lo + 1), 0.0f);
      for (int i = 0; i < m; ++i) {
        const Piece& q = p[i];
        const double k = q.g > q.f ? q.dy / (q.v - q.u) : 0;
        // Left of its cells a piece leaves all its height.
        for (int c = lo; c < q.f; ++c) cell[c - lo] += float(q.dy);
        for (int c = q.f; c <= q.g; ++c) cell[c - lo] += float(piece_area(q.u, q.v, q.dy, k, q.f, q.g, c));
      }
      return true;
    }
    void pass_to(double y) {
      while (at < n && e[at].by <= y) ++at;
    }
  };

  void put(std::uint32_t& d, float cov) const { put(d, coverage_of<CoverageRule::Segment>(cov)); }
  // Without branches: a pixel's coverage along a side is no pattern the
  // processor can guess, and at 0 and 255 the blend itself gives the
  // pixel and the ink (Qt's multiply by 255 keeps a value, by 0 clears it).
  void put(std::uint32_t& d, std::uint32_t a) const { d = inked_[a] + premul_byte_mul(d, 255 - a); }

  std::uint32_t inked_[256] = {};
};

// Whether single segments are drawn from their sides (off: through
// `coverage_draw`, the general sweep, which the sides must match within a
// level).
std::atomic<bool> g_quad_sides{true};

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
inline double coverage_snap(double v) { return std::abs(v) < 1e7 ? floor_int(v * 64) / 64.0 : std::floor(v * 64) / 64; }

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
  thread_local CoverageQuadSides sides;
  thread_local std::vector<CoverageEdge> edges;
  const bool by_sides = g_quad_sides.load(std::memory_order_relaxed);
  sides.set_color(ink);
  // Segments made ready (and their pixels asked for) a few ahead of the
  // one drawn: one ahead left most of a coast's new rows still on their
  // way when drawn.
  constexpr std::size_t kAhead = 4;
  CoverageQuad ready[kAhead];
  std::size_t next = 0;
  const auto prepare = [&](CoverageQuad& q) {
    while (next < lines.size())
      if (coverage_quad_of(t, lines[next++], half, square_cap, q)) {
        coverage_prefetch(t, q);
        return true;
      }
    return false;
  };
  std::size_t have = 0;
  while (have < kAhead && prepare(ready[have])) ++have;
  for (std::size_t at = 0; have > 0; at = (at + 1) % kAhead) {
    const CoverageQuad& q = ready[at];
    if (!by_sides || !sides.draw(q.edges, q.n, q.x0, q.y0, q.x1, q.y1, t.bits, t.stride)) {
      edges.assign(q.edges, q.edges + q.n);
      coverage_draw<CoverageRule::Segment>(edges, q.x0, q.y0, q.x1, q.y1, t.bits, t.stride, ink);
    }
    // Its slot takes the next segment.
    if (!prepare(ready[at])) --have;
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
  if (lines.size() >= kCoverageSplitSegments && t.y1 - t.y0 >= kCoverageSplitRows) {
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
    if (!run_halves_on_pool([&] { stroke_segments_in(lower, lines, half, square_cap, ink); },
                            [&] { stroke_segments_in(upper, lines, half, square_cap, ink); }))
      stroke_segments_in(t, lines, half, square_cap, ink);
  } else {
    stroke_segments_in(t, lines, half, square_cap, ink);
  }
  g_own_coverage.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// A rectangle on whole device pixels in an opaque colour covers each of its
// pixels fully, so Qt's fill sets them to the colour: the string store does
// that faster than Qt's row fill.
bool fill_own_rectangle(QPainter& p, const QRectF& r, QColor color) {
  if (color.alpha() != 255 || !(r.width() >= 0) || !(r.height() >= 0)) return false;
  const auto target = direct_target(p);
  if (!target) return false;
  const DirectTarget& t = *target;
  const double left = r.left() * t.scale + t.dx, top = r.top() * t.scale + t.dy;
  const double right = r.right() * t.scale + t.dx, bottom = r.bottom() * t.scale + t.dy;
  if (left != std::floor(left) || top != std::floor(top) || right != std::floor(right) ||
      bottom != std::floor(bottom) || std::abs(left) > 1e8 || std::abs(top) > 1e8 || std::abs(right) > 1e8 ||
      std::abs(bottom) > 1e8)
    return false;
  const int x0 = std::max(t.x0, int(left)), x1 = std::min(t.x1, int(right));
  const int y0 = std::max(t.y0, int(top)), y1 = std::min(t.y1, int(bottom));
  const std::uint32_t value = color.rgba();
  const auto rows = [&](int from, int to) {
    for (int y = from; y < to; ++y) fill_pixel_run(t.bits + std::ptrdiff_t(y) * t.stride + x0, x1 - x0, value);
  };
  g_own_rectangles.fetch_add(1, std::memory_order_relaxed);
  if (x0 >= x1 || y0 >= y1) return true;
  // A map's sea is eight megabytes written before anything else can be
  // drawn: its lower rows go to a pool thread.
  if (y1 - y0 >= 256 && std::int64_t(x1 - x0) * (y1 - y0) >= 512 * 512)
    rows_in_halves(y0, y1, rows);
  else
    rows(y0, y1);
  return true;
}

}  // namespace tk::qt

namespace tk {

std::uint64_t painted_own_coverage() { return qt::g_own_coverage.load(std::memory_order_relaxed); }
std::uint64_t painted_own_rectangles() { return qt::g_own_rectangles.load(std::memory_order_relaxed); }

bool set_own_segments_by_sides(bool on) { return qt::g_quad_sides.exchange(on); }

}  // namespace tk

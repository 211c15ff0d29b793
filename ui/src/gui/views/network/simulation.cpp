#include "gui/views/network/simulation.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gui/kit/panel.hpp"

namespace corvane::ui {
namespace {

struct NetVec {
  double x = 0, y = 0;
};

// Deep enough to part any two float positions the cap lets nodes reach;
// nodes that still share a cell there are summed one by one.
constexpr int kNetQuadMaxDepth = 24;
// Below this many groups of nodes a step stays on the calling thread.
constexpr std::size_t kNetParallelMin = 256;
// The nodes whose forces are worked out together.
constexpr std::size_t kNetGroup = 8;

// The direction that parts two coincident nodes: hashed from the node and
// the step, never zero, components within ±0.5.
NetVec net_jitter(std::uint64_t node, std::uint64_t step) {
  std::uint64_t z = node * 0x9e3779b97f4a7c15ULL ^ (step + 0x632be59bd9b4e019ULL) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  const double a = static_cast<double>(z & 0xffffffffULL) / 4294967296.0 - 0.5;
  const double b = static_cast<double>(z >> 32) / 4294967296.0 - 0.5;
  return {a == 0 ? 0.25 : a, b == 0 ? 0.25 : b};
}

bool net_finite(tk::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct NetPairSum {
  const std::vector<tk::Point>& pos;
  double strength;  // repel × α
  std::uint64_t step;

  void add(NetVec& f, std::uint32_t i, std::uint32_t j) const {
    double dx = double(pos[i].x) - double(pos[j].x);
    double dy = double(pos[i].y) - double(pos[j].y);
    double d2 = dx * dx + dy * dy;
    if (d2 == 0) {
      const NetVec j2 = net_jitter(i, step);
      dx = j2.x;
      dy = j2.y;
      d2 = dx * dx + dy * dy;
    }
    const double s = strength / std::max(d2, 1.0);
    f.x += dx * s;
    f.y += dy * s;
  }
};

// The threads of the steps: started at the first job that needs them and
// kept until the end, so a settle does not start new ones at every step.
// The calling thread does the first part of every job itself.
class NetWorkers {
 public:
  explicit NetWorkers(unsigned threads) : threads_(std::max(threads, 1u)) {}
  NetWorkers(const NetWorkers&) = delete;
  NetWorkers& operator=(const NetWorkers&) = delete;
  ~NetWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
  }

  unsigned threads() const { return threads_; }

  // Runs part(t) for every t in [0, parts), at most threads() of them.
  template <class Part>
  void run(std::size_t parts, const Part& part) {
    if (parts <= 1) {
      if (parts == 1) part(std::size_t{0});
      return;
    }
    if (workers_.empty())
      for (unsigned w = 1; w < threads_; ++w) workers_.emplace_back([this, w] { serve(w); });
    const std::function<void(std::size_t)> job = [&](std::size_t t) { part(t); };
    {
      const std::lock_guard lock(mutex_);
      job_ = &job;
      parts_ = parts;
      left_ = parts - 1;
      ++round_;
    }
    wake_.notify_all();
    part(std::size_t{0});
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return left_ == 0; });
  }

 private:
  void serve(std::size_t w) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      if (w >= parts_) continue;
      const std::function<void(std::size_t)>* job = job_;
      lock.unlock();
      (*job)(w);
      lock.lock();
      if (--left_ == 0) done_.notify_one();
    }
  }

  const unsigned threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t parts_ = 0, left_ = 0;
  std::uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

// Runs body(begin, end) over [0, n) in up to `threads` contiguous parts.
template <class Body>
void net_parallel(std::size_t n, NetWorkers& workers, const Body& body) {
  const std::size_t parts = n < kNetParallelMin ? 1 : std::clamp<std::size_t>(workers.threads(), 1, n);
  workers.run(parts, [&](std::size_t t) { body(n * t / parts, n * (t + 1) / parts); });
}

// Runs body(t) for every t in [0, count), each thread taking the next task
// when it is done with one.
template <class Body>
void net_parallel_tasks(std::size_t count, NetWorkers& workers, const Body& body) {
  std::atomic<std::size_t> next{0};
  workers.run(std::min<std::size_t>(workers.threads(), count), [&](std::size_t) {
    for (std::size_t t = next++; t < count; t = next++) body(t);
  });
}

// A node as the tree holds it: its position beside its index. The tree's
// nodes lie in the order a walk meets its leaves.
struct NetQuadItem {
  float x = 0, y = 0;
  std::uint32_t node = 0;
};

// Cells lie in one array in the order a walk meets them (depth first, the
// quadrants in order), each followed by its subtree: a walk that opens a
// cell moves on to the next one, one that takes it whole skips to its
// `link`. A leaf of one node (most leaves) holds the node itself, so a walk
// reads nothing else for it: its mass centre is the node's position, and
// −0 read as +0 only changes the sign of a zero that is then added to a
// sum that is never −0. 48 bytes, so more of the tree stays in the caches.
constexpr std::uint32_t kNetLeaf = 0x80000000u;
struct NetQuadCell {
  double cx = 0, cy = 0;  // mass centre
  double x0 = 0, y0 = 0, size = 0;
  std::uint32_t count = 0;  // the nodes below, with kNetLeaf on a leaf
  // A cell with children: the cell after its subtree. A leaf of one node:
  // the node; of more: where its nodes start in NetQuadTree::items.
  std::uint32_t link = 0;
  bool leaf() const { return (count & kNetLeaf) != 0; }
  std::uint32_t nodes() const { return count & ~kNetLeaf; }
};
static_assert(sizeof(NetQuadCell) == 48);

// Built from the nodes in index order and split stably, so every cell holds
// its nodes in index order and sums its mass centre in that order: the same
// positions give the same tree, bit for bit. The leaves' nodes lie in
// `items` in walk order, which is also the order the forces are worked out
// in: neighbours in space follow each other, and so do their walks.
//
// A large tree is built on several threads: its top is split on one thread
// down to cells of at most `grain` nodes, each of those cells' subtrees is
// built on its own, and the pieces are then put in walk order. A tree kept
// from step to step keeps its memory.
class NetQuadTree {
 public:
  void rebuild(const std::vector<tk::Point>& pos, NetWorkers& workers) {
    items.clear();
    cells.clear();
    deferred_.clear();
    double sx = 0, sy = 0;
    for (std::uint32_t i = 0; i < pos.size(); ++i)
      if (net_finite(pos[i])) {
        items.push_back({pos[i].x, pos[i].y, i});
        sx += pos[i].x;
        sy += pos[i].y;
      }
    if (items.empty()) return;
    double lx = items[0].x, hx = lx, ly = items[0].y, hy = ly;
    for (const NetQuadItem& it : items) {
      lx = std::min(lx, double(it.x));
      hx = std::max(hx, double(it.x));
      ly = std::min(ly, double(it.y));
      hy = std::max(hy, double(it.y));
    }
    const double size = std::max({hx - lx, hy - ly, 1.0}) * (1 + 1e-9) + 1e-6;
    scratch_.resize(items.size());
    const auto n = static_cast<std::uint32_t>(items.size());
    const unsigned threads = workers.threads();
    const bool split = threads > 1 && n >= kNetParallelMin * kNetGroup;
    // Few enough pieces that the top stays shallow, enough to share out.
    const std::uint32_t grain = split ? std::max<std::uint32_t>(n / (4 * threads), 512) : 0;
    Span root{0, n, lx, ly, size, sx, sy, 0, false, {0, 0, 0, 0}};
    const double mx = lx + size / 2, my = ly + size / 2;
    for (const NetQuadItem& it : items) ++root.quads[(it.x >= mx ? 1 : 0) + (it.y >= my ? 2 : 0)];
    // The top goes to its own array, so that `cells` keeps its memory.
    top_.clear();
    build(grain ? top_ : cells, root, grain);
    if (deferred_.empty()) {
      if (grain) cells.swap(top_);
      return;
    }
    parts_.resize(deferred_.size());
    net_parallel_tasks(deferred_.size(), workers, [&](std::size_t t) {
      parts_[t].clear();
      build(parts_[t], deferred_[t].span, 0);
    });
    // The top's cells and the subtrees, in walk order; `place[k]` is where
    // top cell k (or the subtree standing in its place) now starts.
    const std::size_t top = top_.size();
    place_.assign(top + 1, 0);
    std::size_t d = 0;
    for (std::size_t k = 0; k < top; ++k) {
      const bool stands_in = d < deferred_.size() && deferred_[d].slot == k;
      place_[k + 1] = place_[k] + (stands_in ? parts_[d].size() : 1);
      d += stands_in;
    }
    cells.resize(place_[top]);
    d = 0;
    for (std::size_t k = 0; k < top; ++k) {
      if (d < deferred_.size() && deferred_[d].slot == k) {
        ++d;
        continue;
      }
      NetQuadCell& c = cells[place_[k]];
      c = top_[k];
      if (!c.leaf()) c.link = static_cast<std::uint32_t>(place_[c.link]);
    }
    net_parallel_tasks(deferred_.size(), workers, [&](std::size_t t) {
      const std::size_t at = place_[deferred_[t].slot];
      NetQuadCell* to = cells.data() + at;
      for (const NetQuadCell& c : parts_[t]) {
        *to = c;
        if (!c.leaf()) to->link += static_cast<std::uint32_t>(at);
        ++to;
      }
    });
  }

  std::vector<NetQuadCell> cells;
  std::vector<NetQuadItem> items;

 private:
  // A cell to build: its nodes, in items[b, e) or, when `in_scratch`, in
  // the same places of scratch_; its square; the sums of its nodes'
  // positions, added in index order; how many of them lie in each quadrant.
  struct Span {
    std::uint32_t b = 0, e = 0;
    double x0 = 0, y0 = 0, size = 0, sx = 0, sy = 0;
    int depth = 0;
    bool in_scratch = false;
    std::uint32_t quads[4] = {0, 0, 0, 0};
  };
  struct Deferred {
    Span span;
    std::size_t slot = 0;  // where its subtree goes among the top's cells
  };

  // A new cell for the span: its square, its count and its centre of mass.
  static NetQuadCell& place_cell(std::vector<NetQuadCell>& out, const Span& s) {
    NetQuadCell& c = out.emplace_back();
    c.x0 = s.x0;
    c.y0 = s.y0;
    c.size = s.size;
    c.count = s.e - s.b;
    c.cx = s.sx / c.count;
    c.cy = s.sy / c.count;
    return c;
  }

  void add_leaf(std::vector<NetQuadCell>& out, const Span& s) {
    if (s.in_scratch) std::copy(scratch_.begin() + s.b, scratch_.begin() + s.e, items.begin() + s.b);
    NetQuadCell& c = place_cell(out, s);
    c.link = s.e - s.b == 1 ? items[s.b].node : s.b;
    c.count |= kNetLeaf;
  }

  // Appends the cell and its subtree to `out`, its `link` counted in `out`;
  // with a grain, a cell of at most that many nodes to be split later is
  // left as a stand-in and noted. One pass over a cell's nodes places them
  // in their quadrants (from one buffer into the other, each leaf's nodes
  // ending in `items`) and works out what its children's passes need.
  void build(std::vector<NetQuadCell>& out, const Span& s, std::uint32_t grain) {
    if (s.e - s.b <= 1 || s.depth >= kNetQuadMaxDepth) return add_leaf(out, s);
    const std::size_t id = out.size();
    place_cell(out, s);
    if (s.e - s.b <= grain) {
      deferred_.push_back({s, id});
      return;
    }
    const double half = s.size / 2, mx = s.x0 + half, my = s.y0 + half;
    Span child[4];
    std::uint32_t fill[4];
    double cmx[4], cmy[4];
    for (std::uint32_t q = 0, at = s.b; q < 4; ++q) {
      Span& k = child[q];
      k.b = at;
      k.e = at += s.quads[q];
      k.x0 = q & 1 ? mx : s.x0;
      k.y0 = q & 2 ? my : s.y0;
      k.size = half;
      k.depth = s.depth + 1;
      k.in_scratch = !s.in_scratch;
      fill[q] = k.b;
      cmx[q] = k.x0 + half / 2;
      cmy[q] = k.y0 + half / 2;
    }
    const NetQuadItem* from = (s.in_scratch ? scratch_ : items).data();
    NetQuadItem* to = (s.in_scratch ? items : scratch_).data();
    // Each quadrant's sums are added in the order its nodes are placed:
    // index order, as a pass over the quadrant would add them.
    for (std::uint32_t k = s.b; k < s.e; ++k) {
      const NetQuadItem& it = from[k];
      const int q = (it.x >= mx ? 1 : 0) + (it.y >= my ? 2 : 0);
      to[fill[q]++] = it;
      Span& kid = child[q];
      kid.sx += it.x;
      kid.sy += it.y;
      ++kid.quads[(it.x >= cmx[q] ? 1 : 0) + (it.y >= cmy[q] ? 2 : 0)];
    }
    // Most children are leaves of one node: written here, not by a call.
    for (const Span& kid : child)
      if (kid.e - kid.b == 1 || (kid.e > kid.b && kid.depth >= kNetQuadMaxDepth))
        add_leaf(out, kid);
      else if (kid.e > kid.b)
        build(out, kid, grain);
    out[id].link = static_cast<std::uint32_t>(out.size());
  }

  std::vector<NetQuadItem> scratch_;
  std::vector<Deferred> deferred_;
  std::vector<std::vector<NetQuadCell>> parts_;
  std::vector<NetQuadCell> top_;
  std::vector<std::size_t> place_;
};

// The forces on a group of up to kNetGroup nodes that follow each other in
// the tree's order, in one pass over the cells. Each node keeps its own
// sums and takes part only in the cells its own walk would reach (`skip`:
// the first cell it reaches again after taking a cell whole), so it adds
// the same terms in the same order as a walk of its own; the group only
// shares the reading of the cells, and the choices of close nodes mostly
// agree.
void net_group_force_plain(const NetQuadTree& tree, const NetPairSum& sum, std::size_t first, std::size_t count,
                     double theta2, std::vector<NetVec>& out) {
  constexpr std::uint32_t kNever = 0xffffffffu;
  double px[kNetGroup], py[kNetGroup], fx[kNetGroup], fy[kNetGroup];
  std::uint32_t node[kNetGroup], skip[kNetGroup];
  for (std::size_t g = 0; g < kNetGroup; ++g) {
    const NetQuadItem& it = tree.items[first + std::min(g, count - 1)];
    px[g] = it.x;
    py[g] = it.y;
    node[g] = it.node;
    fx[g] = fy[g] = 0;
    skip[g] = g < count ? 0 : kNever;
  }
  const double strength = sum.strength;
  const NetQuadCell* cells = tree.cells.data();
  const NetQuadItem* items = tree.items.data();
  const auto end = static_cast<std::uint32_t>(tree.cells.size());
  std::uint32_t id = 0;
  while (id < end) {
    const NetQuadCell& c = cells[id];
    if (c.leaf()) {
      const bool lone = c.nodes() == 1;
      for (std::uint32_t k = 0; k < c.nodes(); ++k) {
        const NetQuadItem& it = items[lone ? 0 : c.link + k];
        const double ix = lone ? c.cx : double(it.x), iy = lone ? c.cy : double(it.y);
        const std::uint32_t inode = lone ? c.link : it.node;
        for (std::size_t g = 0; g < kNetGroup; ++g) {
          if (skip[g] > id || node[g] == inode) continue;
          double dx = px[g] - ix;
          double dy = py[g] - iy;
          double d2 = dx * dx + dy * dy;
          if (d2 == 0) [[unlikely]] {
            const NetVec j2 = net_jitter(node[g], sum.step);
            dx = j2.x;
            dy = j2.y;
            d2 = dx * dx + dy * dy;
          }
          const double s = strength / std::max(d2, 1.0);
          fx[g] += dx * s;
          fy[g] += dy * s;
        }
      }
    } else {
      const double size2 = c.size * c.size, x1 = c.x0 + c.size, y1 = c.y0 + c.size;
      const double strength_n = strength * c.count;
      for (std::size_t g = 0; g < kNetGroup; ++g) {
        const double dx = px[g] - c.cx, dy = py[g] - c.cy;
        const double d2 = dx * dx + dy * dy;
        const bool take = skip[g] <= id && size2 < theta2 * d2 &&
                          !(px[g] >= c.x0 && px[g] < x1 && py[g] >= c.y0 && py[g] < y1);
        if (take) {
          const double s = strength_n / std::max(d2, 1.0);
          fx[g] += dx * s;
          fy[g] += dy * s;
          skip[g] = c.link;
        }
      }
    }
    std::uint32_t next = kNever;
    for (std::size_t g = 0; g < kNetGroup; ++g) next = std::min(next, std::max(skip[g], id + 1));
    id = next;
  }
  for (std::size_t g = 0; g < count; ++g) out[node[g]] = {fx[g], fy[g]};
}

#if defined(__GNUC__) && defined(__x86_64__)
#define NET_GROUP_FORCE_AVX 1
// The same pass four nodes to an instruction, on processors that have the
// wider registers; the same operations one by one, so the same bits.
__attribute__((target("avx"))) void net_group_force_avx(const NetQuadTree& tree, const NetPairSum& sum, std::size_t first, std::size_t count,
                     double theta2, std::vector<NetVec>& out) {
  constexpr std::size_t kPairs = kNetGroup / 4;
  constexpr double kNever = 4294967296.0;
  alignas(32) double lane_x[kNetGroup], lane_y[kNetGroup], lane_node[kNetGroup], lane_skip[kNetGroup];
  std::uint32_t node[kNetGroup];
  for (std::size_t g = 0; g < kNetGroup; ++g) {
    const NetQuadItem& it = tree.items[first + std::min(g, count - 1)];
    lane_x[g] = it.x;
    lane_y[g] = it.y;
    node[g] = it.node;
    lane_node[g] = it.node;
    lane_skip[g] = g < count ? 0 : kNever;
  }
  __m256d px[kPairs], py[kPairs], pnode[kPairs], skip[kPairs], fx[kPairs], fy[kPairs];
  for (std::size_t p = 0; p < kPairs; ++p) {
    px[p] = _mm256_load_pd(lane_x + 4 * p);
    py[p] = _mm256_load_pd(lane_y + 4 * p);
    pnode[p] = _mm256_load_pd(lane_node + 4 * p);
    skip[p] = _mm256_load_pd(lane_skip + 4 * p);
    fx[p] = fy[p] = _mm256_setzero_pd();
  }
  const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd(), strength = _mm256_set1_pd(sum.strength);
  const __m256d theta2v = _mm256_set1_pd(theta2);
  const NetQuadCell* cells = tree.cells.data();
  const NetQuadItem* items = tree.items.data();
  const auto end = static_cast<std::uint32_t>(tree.cells.size());
  std::uint32_t id = 0;
  while (id < end) {
    const NetQuadCell& c = cells[id];
    const __m256d at = _mm256_set1_pd(double(id));
    if (c.leaf()) {
      // Every node of the group that takes part, pushed from each node of
      // the leaf; a lone node is read from the cell itself.
      const bool lone = c.nodes() == 1;
      for (std::uint32_t k = 0; k < c.nodes(); ++k) {
        const NetQuadItem& it = items[lone ? 0 : c.link + k];
        const __m256d ix = _mm256_set1_pd(lone ? c.cx : double(it.x)), iy = _mm256_set1_pd(lone ? c.cy : double(it.y));
        const __m256d inode = _mm256_set1_pd(double(lone ? c.link : it.node));
        for (std::size_t p = 0; p < kPairs; ++p) {
          const __m256d on = _mm256_andnot_pd(_mm256_cmp_pd(pnode[p], inode, _CMP_EQ_OQ), _mm256_cmp_pd(skip[p], at, _CMP_LE_OQ));
          __m256d dx = _mm256_sub_pd(px[p], ix), dy = _mm256_sub_pd(py[p], iy);
          __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
          if (const int same = _mm256_movemask_pd(_mm256_and_pd(on, _mm256_cmp_pd(d2, zero, _CMP_EQ_OQ)))) [[unlikely]] {
            alignas(32) double jx[4], jy[4];
            _mm256_store_pd(jx, dx);
            _mm256_store_pd(jy, dy);
            for (int l = 0; l < 4; ++l)
              if (same >> l & 1) {
                const NetVec j = net_jitter(node[4 * p + l], sum.step);
                jx[l] = j.x;
                jy[l] = j.y;
              }
            dx = _mm256_load_pd(jx);
            dy = _mm256_load_pd(jy);
            d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
          }
          const __m256d s = _mm256_div_pd(strength, _mm256_max_pd(one, d2));
          fx[p] = _mm256_add_pd(fx[p], _mm256_and_pd(on, _mm256_mul_pd(dx, s)));
          fy[p] = _mm256_add_pd(fy[p], _mm256_and_pd(on, _mm256_mul_pd(dy, s)));
        }
      }
      // A leaf changes no node's part in the walk, and some node took part.
      ++id;
      continue;
    }
    {
      const __m256d cx = _mm256_set1_pd(c.cx), cy = _mm256_set1_pd(c.cy);
      const __m256d x0 = _mm256_set1_pd(c.x0), y0 = _mm256_set1_pd(c.y0);
      const __m256d x1 = _mm256_set1_pd(c.x0 + c.size), y1 = _mm256_set1_pd(c.y0 + c.size);
      const __m256d size2 = _mm256_set1_pd(c.size * c.size);
      __m256d dx[kPairs], dy[kPairs], d2[kPairs], take[kPairs];
      int any = 0, stay = 0;
      for (std::size_t p = 0; p < kPairs; ++p) {
        dx[p] = _mm256_sub_pd(px[p], cx);
        dy[p] = _mm256_sub_pd(py[p], cy);
        d2[p] = _mm256_add_pd(_mm256_mul_pd(dx[p], dx[p]), _mm256_mul_pd(dy[p], dy[p]));
        const __m256d inside = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px[p], x0, _CMP_GE_OQ), _mm256_cmp_pd(px[p], x1, _CMP_LT_OQ)),
                                          _mm256_and_pd(_mm256_cmp_pd(py[p], y0, _CMP_GE_OQ), _mm256_cmp_pd(py[p], y1, _CMP_LT_OQ)));
        const __m256d on = _mm256_cmp_pd(skip[p], at, _CMP_LE_OQ);
        const __m256d far = _mm256_andnot_pd(inside, _mm256_cmp_pd(size2, _mm256_mul_pd(theta2v, d2[p]), _CMP_LT_OQ));
        take[p] = _mm256_and_pd(on, far);
        any |= _mm256_movemask_pd(take[p]);
        stay |= _mm256_movemask_pd(_mm256_andnot_pd(far, on));
      }
      if (any) {
        const __m256d strength_n = _mm256_set1_pd(sum.strength * c.count);
        const __m256d next = _mm256_set1_pd(double(c.link));
        for (std::size_t p = 0; p < kPairs; ++p) {
          const __m256d s = _mm256_div_pd(strength_n, _mm256_max_pd(one, d2[p]));
          fx[p] = _mm256_add_pd(fx[p], _mm256_and_pd(take[p], _mm256_mul_pd(dx[p], s)));
          fy[p] = _mm256_add_pd(fy[p], _mm256_and_pd(take[p], _mm256_mul_pd(dy[p], s)));
          skip[p] = _mm256_or_pd(_mm256_and_pd(take[p], next), _mm256_andnot_pd(take[p], skip[p]));
        }
      }
      // A branch rather than the arithmetic below, so the processor can
      // run ahead into the next cell: most cells are opened by someone.
      if (stay) {
        ++id;
        continue;
      }
    }
    __m256d soonest4 = skip[0];
    for (std::size_t p = 1; p < kPairs; ++p) soonest4 = _mm256_min_pd(soonest4, skip[p]);
    __m128d soonest = _mm_min_pd(_mm256_castpd256_pd128(soonest4), _mm256_extractf128_pd(soonest4, 1));
    soonest = _mm_min_sd(soonest, _mm_unpackhi_pd(soonest, soonest));
    id = static_cast<std::uint32_t>(_mm_cvtsd_f64(soonest));
  }
  alignas(32) double sx[kNetGroup], sy[kNetGroup];
  for (std::size_t p = 0; p < kPairs; ++p) {
    _mm256_store_pd(sx + 4 * p, fx[p]);
    _mm256_store_pd(sy + 4 * p, fy[p]);
  }
  for (std::size_t g = 0; g < count; ++g) out[node[g]] = {sx[g], sy[g]};
}
#endif

void net_group_force(const NetQuadTree& tree, const NetPairSum& sum, std::size_t first, std::size_t count,
                     double theta2, std::vector<NetVec>& out) {
#if defined(NET_GROUP_FORCE_AVX)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) return net_group_force_avx(tree, sum, first, count, theta2, out);
#endif
  net_group_force_plain(tree, sum, first, count, theta2, out);
}

// What a step works in; a settle keeps it from step to step.
struct NetStepBuffers {
  explicit NetStepBuffers(unsigned threads) : workers(threads) {}
  NetWorkers workers;
  NetQuadTree tree;
  std::vector<NetVec> forces;
};

// The repulsion on every node, into `buffers.forces`.
void net_repulsion(const NetworkSim& sim, float theta, bool reference, NetStepBuffers& buffers) {
  const std::size_t n = sim.positions.size();
  std::vector<NetVec>& out = buffers.forces;
  out.assign(n, {});
  const GraphForcesConfig forces = network_effective_forces(sim.forces);
  const NetPairSum sum{sim.positions, double(forces.repel) * double(sim.alpha), sim.steps};
  if (reference) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!net_finite(sim.positions[i])) continue;
      for (std::uint32_t j = 0; j < n; ++j)
        if (j != i && net_finite(sim.positions[j])) sum.add(out[i], i, j);
    }
    return;
  }
  NetQuadTree& tree = buffers.tree;
  tree.rebuild(sim.positions, buffers.workers);
  const double theta2 = double(theta) * double(theta);
  // In the tree's order, each part a patch of the plane whose walks share
  // their cells; what a node feels does not depend on when it is worked out.
  const std::size_t groups = (tree.items.size() + kNetGroup - 1) / kNetGroup;
  net_parallel(groups, buffers.workers, [&](std::size_t b, std::size_t e) {
    for (std::size_t g = b; g < e; ++g) {
      const std::size_t first = g * kNetGroup;
      net_group_force(tree, sum, first, std::min(kNetGroup, tree.items.size() - first), theta2, out);
    }
  });
}

bool net_step(NetworkSim& sim, bool reference, NetStepBuffers& buffers) {
  if (sim.at_rest()) return false;
  const std::size_t n = sim.positions.size();
  sim.velocities.resize(n);
  sim.pinned.resize(n, 0);
  const GraphForcesConfig forces = network_effective_forces(sim.forces);
  const double alpha = sim.alpha;
  net_repulsion(sim, kNetworkTheta, reference, buffers);
  std::vector<NetVec>& dv = buffers.forces;
  const double center = double(forces.center) * alpha;
  for (std::size_t i = 0; i < n; ++i) {
    dv[i].x -= double(sim.positions[i].x) * center;
    dv[i].y -= double(sim.positions[i].y) * center;
  }
  const double link = double(forces.link) * alpha, link_dist = forces.link_dist;
  for (const auto& [s, t] : sim.edges) {
    if (s >= n || t >= n || s == t) continue;
    const double dx = double(sim.positions[t].x) - double(sim.positions[s].x);
    const double dy = double(sim.positions[t].y) - double(sim.positions[s].y);
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0) || !std::isfinite(len)) continue;
    const double k = (len - link_dist) / len * link * 0.5;
    dv[s].x += dx * k;
    dv[s].y += dy * k;
    dv[t].x -= dx * k;
    dv[t].y -= dy * k;
  }
  for (std::size_t i = 0; i < n; ++i) {
    tk::Vector& v = sim.velocities[i];
    if (sim.pinned[i]) {
      v = {};
      continue;
    }
    double vx = (double(v.x) + dv[i].x) * double(kNetworkDamping);
    double vy = (double(v.y) + dv[i].y) * double(kNetworkDamping);
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (speed > kNetworkMaxSpeed) {
      vx = vx / speed * kNetworkMaxSpeed;
      vy = vy / speed * kNetworkMaxSpeed;
    }
    v = {static_cast<float>(vx), static_cast<float>(vy)};
    sim.positions[i] = {sim.positions[i].x + v.x, sim.positions[i].y + v.y};
  }
  sim.alpha -= kNetworkCooling * sim.alpha;
  ++sim.steps;
  return true;
}

std::vector<tk::Vector> net_to_float(const std::vector<NetVec>& v) {
  std::vector<tk::Vector> out;
  out.reserve(v.size());
  for (const NetVec& f : v) out.push_back({static_cast<float>(f.x), static_cast<float>(f.y)});
  return out;
}

}  // namespace

GraphForcesConfig network_effective_forces(const GraphForcesConfig& forces) {
  const GraphForcesConfig defaults;
  // A value not a number falls back; a finite one (settings edited by hand)
  // is held to the range its slider offers, so no force flings the network
  // off the canvas.
  auto pick = [](float v, float d, GraphForceKind kind) {
    const ForceRange range = graph_force_range(kind);
    return std::clamp(std::isfinite(v) ? v : d, range.min, range.max);
  };
  return {pick(forces.center, defaults.center, GraphForceKind::Center),
          pick(forces.repel, defaults.repel, GraphForceKind::Repel),
          pick(forces.link, defaults.link, GraphForceKind::Link),
          pick(forces.link_dist, defaults.link_dist, GraphForceKind::LinkDist)};
}

NetworkSim network_initial_positions(std::size_t n, std::vector<std::pair<std::uint32_t, std::uint32_t>> edges,
                                     const GraphForcesConfig& forces) {
  NetworkSim sim;
  sim.forces = forces;
  sim.edges = std::move(edges);
  sim.positions.reserve(n);
  const double radius = 40.0 * std::sqrt(double(std::max<std::size_t>(n, 1))) + 60.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = double(i) / double(n) * 2 * std::numbers::pi;
    sim.positions.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))});
  }
  sim.velocities.assign(n, {});
  sim.pinned.assign(n, 0);
  return sim;
}

NetworkLayout network_layout(NetworkGraph graph, const GraphForcesConfig& forces) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  edges.reserve(graph.edges.size());
  for (const NetworkEdge& e : graph.edges) edges.emplace_back(e.source, e.target);
  NetworkSim sim = network_initial_positions(graph.nodes.size(), std::move(edges), forces);
  return {std::move(graph), std::move(sim)};
}

bool network_sim_step(NetworkSim& sim, unsigned threads) {
  NetStepBuffers buffers(threads);
  return net_step(sim, false, buffers);
}
bool network_sim_step_reference(NetworkSim& sim) {
  NetStepBuffers buffers(1);
  return net_step(sim, true, buffers);
}

std::vector<tk::Vector> network_repulsion(const NetworkSim& sim, float theta, unsigned threads) {
  NetStepBuffers buffers(threads);
  net_repulsion(sim, theta, false, buffers);
  return net_to_float(buffers.forces);
}
std::vector<tk::Vector> network_repulsion_reference(const NetworkSim& sim) {
  NetStepBuffers buffers(1);
  net_repulsion(sim, 0, true, buffers);
  return net_to_float(buffers.forces);
}

std::size_t settle_network(NetworkSim& sim, unsigned threads, std::size_t max_steps) {
  NetStepBuffers buffers(threads);
  std::size_t steps = 0;
  while (steps < max_steps && net_step(sim, false, buffers)) ++steps;
  return steps;
}

void drag_network_node(NetworkSim& sim, std::size_t node, float x, float y) {
  if (node >= sim.positions.size() || !std::isfinite(x) || !std::isfinite(y)) return;
  sim.positions[node] = {x, y};
  if (node < sim.velocities.size()) sim.velocities[node] = {};
}

unsigned network_step_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores - 1 : 1;
}

}  // namespace corvane::ui

/*
 * Times canvas frames the way a window makes them: a factory supplies a program, a full-size
 * canvas wraps it, and the loop rebuilds the interface, draws into an empty list and paints a
 * surface. Two programs feed that loop, one of circles and one of bent lines. Both read points
 * owned by the function that started the loop, and the points come from a formula, so every run
 * draws the same picture.
 */
#pragma once
// The reference frames of a canvas at 1280×800 that other benchmarks
// compare with: 5,000 outlined pins, and 5,000 two-segment lines of 100 px
// (width 1.4, alpha 0.55). Rebuild, draw and paint, as a window frame does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "tk/canvas.hpp"
#include "tk/render.hpp"
#include "tk/widgets.hpp"

namespace tk_bench {

inline constexpr tk::Size kWindow{1280, 800};

class PinsProgram : public tk::canvas::Program {
 public:
  // Both pointers are borrowed and must outlive the program. With a null `cache`, draw builds its
  // geometry anew on each call.
  PinsProgram(const std::vector<tk::Point>* pins, tk::canvas::Cache* cache) : pins_(pins), cache_(cache) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme& theme, tk::Rect bounds, tk::Cursor) const override {
    auto paint = [&](tk::canvas::Frame& f) {
      for (const auto& pt : *pins_) {
        tk::Path p = tk::Path::make_circle(pt, 4);
        f.fill(p, theme.palette().primary);
        f.stroke(p, tk::Stroke{}.with_color(theme.palette().text).with_width(1));
      }
    };
    if (cache_) return {cache_->draw(bounds.size(), paint)};
    tk::canvas::Frame f(bounds.size());
    paint(f);
    return {f.into_geometry()};
  }

 private:
  const std::vector<tk::Point>* pins_;
  tk::canvas::Cache* cache_;
};

inline std::vector<tk::Point> reference_pins() {
  std::vector<tk::Point> pins;
  // The wrap keeps x in 5 to 1275 and y in 5 to 795, so a circle of radius 4 stays inside the
  // window. For i = 14, 1362.34 wraps to 92.34 and x becomes 97.34.
  for (int i = 0; i < 5000; ++i)
    pins.push_back({float(std::fmod(i * 97.31, 1270.0)) + 5, float(std::fmod(i * 53.17, 790.0)) + 5});
  return pins;
}

// Draws a canvas program as a frame of the window: rebuild, draw, paint.
inline void canvas_frames(benchmark::State& state, const std::function<std::shared_ptr<const tk::canvas::Program>()>& make) {
  tk::UserInterface ui(kWindow);
  tk::Surface surface(kWindow);
  tk::Theme theme = tk::Theme::light();
  for (auto _ : state) {
    // make() runs inside the timed loop, so the cost of a new program counts in each frame.
    ui.rebuild(tk::element(tk::canvas::Canvas(make()).width(tk::fill()).height(tk::fill())));
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
  }
}

inline void canvas_pins_frame(benchmark::State& state, bool cached) {
  auto pins = reference_pins();
  // Lives outside the programs, which are replaced every frame; a cache held by a program would
  // start empty each time.
  tk::canvas::Cache cache;
  canvas_frames(state, [&] { return std::make_shared<PinsProgram>(&pins, cached ? &cache : nullptr); });
}

class LinesProgram : public tk::canvas::Program {
 public:
  explicit LinesProgram(const std::vector<tk::Point>* starts) : starts_(starts) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect bounds, tk::Cursor) const override {
    tk::canvas::Frame f(bounds.size());
    for (const auto& p : *starts_) {
      tk::Path path;
      path.move_to(p).line_to({p.x + 50, p.y}).line_to({p.x + 50, p.y + 50});
      f.stroke(path, tk::Stroke{}.with_color({0.30f, 0.45f, 0.70f, 0.55f}).with_width(1.4f));
    }
    return {f.into_geometry()};
  }

 private:
  const std::vector<tk::Point>* starts_;
};

// 5,000 lines of two 50-px segments: 500,000 px in all.
inline void canvas_lines_frame(benchmark::State& state) {
  std::vector<tk::Point> starts;
  // The smaller wraps leave room for the 50 px legs: x starts below 1225, so a line ends below
  // 1275.
  for (int i = 0; i < 5000; ++i)
    starts.push_back({float(std::fmod(i * 97.31, 1220.0)) + 5, float(std::fmod(i * 53.17, 740.0)) + 5});
  canvas_frames(state, [&] { return std::make_shared<LinesProgram>(&starts); });
  // A fixed figure, not a measured one: change it together with the line count or the leg length.
  state.counters["length_px"] = 500000;
}

}  // namespace tk_bench

// The map's geometry and layout on the 50,000-person synthetic vault, beside
// the vault's load, and the portrait beside its picture's decode. Goals, on
// 2 cores (taskset -c 0,1):
// - BM_BuildMapGeometry (the whole vault) <= 0.3 x BM_ReadFamilyTree (both
//   also give the CPU time of all the process's threads, which a loaded
//   machine does not inflate as it does the wall time);
// - BM_MapLayoutLastYear and BM_MapLayoutMidPeriod <= 0.04 x BM_ReadFamilyTree
//   (the synthetic family goes on past today, whose year the map ends in:
//   BM_MapLayoutEveryEvent lays out at the vault's last year, every event);
// - BM_MapLayoutLargestLineage (life story on) <= 0.04 x BM_ReadFamilyTree;
// - BM_BuildPortrait (4,000 x 3,000) <= 1 x BM_DecodePicture;
// - the map canvas at 1280 x 800 over the whole-period layout, update +
//   draw + paint, beside the toolkit's reference frames of this run:
//   BM_MapPanFrame (about 5,000 events in view, no clusters, trails and
//   marriages off, crowd labels at most 100) <= 8 x BM_CanvasPinsFrame; its
//   BM_MapHoverFrame (the overlay cached) <= 1.5 x BM_CanvasPinsFrame;
//   BM_MapAllPlacesFrame (the whole world, automatic clusters) <= 3 x
//   BM_CanvasPinsFrame (BM_MapAllPlacesDragFrame: dragged, so that new
//   tiles of the kept layers are painted); BM_MapTrailsFrame (the pan frame
//   with trails on: about 10,000 of the 14,160 trails cross the view) <= 8 x
//   BM_CanvasPinsFrame, and <= 1.5 x BM_CanvasLinesFrame for the same length
//   of line (counter length_px). Measured on cores 2,3, medians (min-max)
//   of 5 runs alternated with the build before, each run the median of
//   --benchmark_repetitions=5: first 538 ms (447-843) -> 32.6 ms
//   (29.0-40.2), 194x -> 14.5x BM_CanvasPinsFrame; then 57.9 ms (42.3-65.9)
//   -> 26.1 ms (25.3-27.9), 11.2x (7.1-15.5) -> 5.3x (4.4-6.8)
//   BM_CanvasPinsFrame of the same run, 2.1x -> 1.3x BM_MapPanFrame, 0.37x
//   BM_CanvasLinesFrame. BM_CanvasPinsFrame was 5.2 ms (3.7-6.0) in those
//   runs against about 2.3 ms in the first: at that the frame would be
//   about 11x. A frame that needs a new picture of the trails paints only
//   the view and a rim round it (BM_MapTrailsPicture, 1,296 x 816 pixels:
//   about 140 ms, against about 300 ms for view and margin before; then
//   about 60 ms, the alpha alone blended for trails of one alpha), the
//   margin on a side once a pan reaches into it. BM_MapPanFrame went 27.9
//   ms (21.5-29.6) -> 20.0 ms (19.1-20.8), 4.9x -> 3.9x, in the same runs.
// - BM_MapTrailsDragFrame (a hand's drag, 4 to 8 pixels a frame, trails
//   on) p95_ms <= 3 x BM_MapPinsDragFrame p95_ms of the same run. Measured
//   on cores 0,1, 400 frames each, 5 runs with other sessions' builds on
//   the machine: before, 312 ms against 23.4 ms (13x; a frame that passed
//   the picture's margin painted a whole margin or a new picture, and a pin
//   passing under the held pointer lit its trail and painted the picture
//   afresh); after, 20.5 / 21.2, 31.3 / 37.5, 40.4 / 34.3, 64.3 / 64.1 and
//   61.2 / 44.3 ms: 0.84x to 1.38x. The worst frame is the first, which
//   builds the kept trails and paints the first picture.
// - BM_MapPlaceGroupsOnePlace: the place groups of N events of N persons at
//   one place (a vault whose births all lie in one town) grow linearly in N
//   (the fitted complexity is O(N) or O(N log N) for the month sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "benchmark_main.hpp"
#include "canvas_frames.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/strokes.hpp"
#include "gui/views/map/render/trail_raster.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/places.hpp"
#include "gui/views/map/portrait.hpp"
#include "load/vault_load.hpp"
#include "model/family_walks.hpp"
#include "model/year_span.hpp"
#include "places/gazetteer.hpp"
#include "places/pack.hpp"
#include "synthetic_vault.hpp"
#include "tk/image_decode.hpp"
#include "tk/platform.hpp"

namespace {

using namespace corvane;
using namespace corvane::ui;

const Gazetteer& bench_places() {
  static const Gazetteer places = load_place_index(bench::bench_vault(bench::kBenchPersons));
  return places;
}

MapGeometry geometry_for(const MapSelection& selection) {
  MapGeometryInput input;
  input.tree = &bench::bench_tree(bench::kBenchPersons);
  input.places = &bench_places();
  input.admin_names = &builtin_admin_names();
  return build_map_geometry(input, selection);
}

const MapGeometry& whole_geometry() {
  static const MapGeometry g = geometry_for({});
  return g;
}

// The lineage of the person with the most descendants, as the life story
// takes it.
const MapGeometry& lineage_geometry() {
  static const MapGeometry g = [] {
    const FamilyTree& tree = bench::bench_tree(bench::kBenchPersons);
    std::string best;
    std::size_t most = 0;
    std::map<std::string, std::string> best_lineage;
    for (const auto& [id, person] : tree.persons) {
      if (!person.families_as_child.empty() || person.families_as_spouse.empty()) continue;
      std::vector<RelativeEntry> entries = reachable_relatives(tree, id, false, true);
      if (entries.size() > most || (entries.size() == most && id < best)) {
        most = entries.size();
        best = id;
        best_lineage.clear();
        for (const RelativeEntry& e : entries)
          if (e.linked_to && e.id != id) best_lineage.emplace(e.id, *e.linked_to);
      }
    }
    MapSelection s;
    s.lineage = std::move(best_lineage);
    s.lineage_root = best;
    return geometry_for(s);
  }();
  return g;
}

void BM_ReadFamilyTree(benchmark::State& state) {
  const std::filesystem::path vault = bench::bench_vault(bench::kBenchPersons);
  for (auto _ : state) {
    auto loaded = read_family_tree(vault);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_ReadFamilyTree)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_BuildMapGeometry(benchmark::State& state) {
  bench_places();
  bench::bench_tree(bench::kBenchPersons);
  std::size_t cells = 0;
  std::size_t draws = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    MapGeometry g = geometry_for({});
    cells = g.occupancy.size();
    draws = g.draws.size();
    events = 0;
    for (const PersonDraw& d : g.draws) events += d.events.size();
    benchmark::DoNotOptimize(g);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_BuildMapGeometry)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void run_layout(benchmark::State& state, const MapGeometry& g, std::int32_t year, bool life_story) {
  MapLayoutRequest r;
  r.year = year;
  r.month = 12;
  r.life_story = life_story;
  std::size_t shown = 0;
  for (auto _ : state) {
    MapLayout layout = compute_map_layout(g, r);
    shown = layout.events.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["events"] = static_cast<double>(shown);
}

void BM_MapPlaceGroupsOnePlace(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<LaidOutEvent> events(n);
  for (std::size_t i = 0; i < n; ++i) {
    events[i].place = MapPlaceKey{MapPlaceKey::Form::Note, "L75"};
    events[i].person_id = fmt::format("@I{}@", i + 1);
    events[i].place_label = "Myślenice";
    events[i].year = 1700 + static_cast<std::int32_t>(i % 300);
    events[i].month = static_cast<std::uint8_t>(i % 13);
  }
  std::size_t persons = 0;
  for (auto _ : state) {
    std::vector<MapPlaceGroup> groups = map_place_groups(events, [](std::size_t) { return true; });
    persons = groups.front().persons.size();
    benchmark::DoNotOptimize(groups);
  }
  state.counters["persons"] = static_cast<double>(persons);
  state.SetComplexityN(static_cast<std::int64_t>(n));
}
BENCHMARK(BM_MapPlaceGroupsOnePlace)->RangeMultiplier(4)->Range(3125, 50000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_MapLayoutLastYear(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, g.max_year, false);
}
BENCHMARK(BM_MapLayoutLastYear)->Unit(benchmark::kMillisecond);

void BM_MapLayoutMidPeriod(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, g.min_year + (g.max_year - g.min_year) / 2, false);
}
BENCHMARK(BM_MapLayoutMidPeriod)->Unit(benchmark::kMillisecond);

void BM_MapLayoutEveryEvent(benchmark::State& state) {
  const MapGeometry& g = whole_geometry();
  run_layout(state, g, vault_year_span(bench::bench_tree(bench::kBenchPersons))->second, false);
}
BENCHMARK(BM_MapLayoutEveryEvent)->Unit(benchmark::kMillisecond);

void BM_MapLayoutLargestLineage(benchmark::State& state) {
  const MapGeometry& g = lineage_geometry();
  state.counters["members"] = static_cast<double>(g.selection.lineage->size());
  run_layout(state, g, g.min_year + (g.max_year - g.min_year) / 2, true);
}
BENCHMARK(BM_MapLayoutLargestLineage)->Unit(benchmark::kMillisecond);

// A 4,000 x 3,000 photograph-like picture: a gradient background and a
// round subject, written once as JPEG.
const std::filesystem::path& bench_picture() {
  static const std::filesystem::path path = [] {
    tk::DecodedRgba image{4000, 3000, std::vector<std::uint8_t>(std::size_t(4000) * 3000 * 4)};
    for (std::uint32_t y = 0; y < image.height; ++y)
      for (std::uint32_t x = 0; x < image.width; ++x) {
        std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 4];
        const double dx = x - 2000.0, dy = y - 1400.0;
        const bool subject = dx * dx + dy * dy < 900.0 * 900.0;
        p[0] = subject ? 90 : static_cast<std::uint8_t>(180 + x % 40);
        p[1] = subject ? 60 : static_cast<std::uint8_t>(190 + y % 30);
        p[2] = subject ? 40 : 220;
        p[3] = 255;
      }
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "corvane-map-bench-picture.jpg";
    tk::write_rgba_image(image, out, "jpg");
    return out;
  }();
  return path;
}

void BM_DecodePicture(benchmark::State& state) {
  const std::filesystem::path& path = bench_picture();
  for (auto _ : state) {
    auto decoded = tk::decode_image_rgba(path);
    if (!decoded) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_BuildPortrait(benchmark::State& state) {
  auto decoded = tk::decode_image_rgba(bench_picture());
  if (!decoded) {
    state.SkipWithError("decode failed");
    return;
  }
  const RgbaImage picture{decoded->width, decoded->height, std::move(decoded->pixels)};
  for (auto _ : state) {
    auto portrait = build_portrait(picture);
    benchmark::DoNotOptimize(portrait);
  }
}
BENCHMARK(BM_BuildPortrait)->Unit(benchmark::kMillisecond);

// The offscreen platform that text and painting need, once.
void map_bench_platform() {
  static const bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::init_platform(true);
    return true;
  }();
  (void)ready;
}

void BM_CanvasPinsFrame(benchmark::State& state) {
  map_bench_platform();
  tk_bench::canvas_pins_frame(state, false);
}
BENCHMARK(BM_CanvasPinsFrame)->Unit(benchmark::kMillisecond);
void BM_CanvasLinesFrame(benchmark::State& state) {
  map_bench_platform();
  tk_bench::canvas_lines_frame(state);
}
BENCHMARK(BM_CanvasLinesFrame)->Unit(benchmark::kMillisecond);

const MapLayout& whole_period_layout() {
  static const MapLayout layout = [] {
    MapLayoutRequest r;
    r.year = vault_year_span(bench::bench_tree(bench::kBenchPersons))->second;
    r.month = 12;
    return compute_map_layout(whole_geometry(), r);
  }();
  return layout;
}

// The canvas over the whole-period layout; `dense` centres it where about
// 5,000 events are in view.
MapCanvas bench_canvas(bool dense) {
  MapCanvas c;
  c.layout = std::shared_ptr<const MapLayout>(&whole_period_layout(), [](const MapLayout*) {});
  c.min_zoom = map_cover_zoom(tk_bench::kWindow);
  c.zoom = c.min_zoom;
  if (!dense) return c;
  const auto& events = whole_period_layout().events;
  double sx = 0, sy = 0;
  for (const LaidOutEvent& e : events) sx += e.x, sy += e.y;
  const float cx = static_cast<float>(sx / static_cast<double>(events.size()));
  const float cy = static_cast<float>(sy / static_cast<double>(events.size()));
  for (float z = c.min_zoom; z < kMapMaxZoom; z *= 1.05f) {
    c.zoom = z;
    c.pan = clamp_map_pan({(1000 - cx) * z, (500 - cy) * z}, z, tk_bench::kWindow, {2000, 1000});
    const tk::Rect v = visible_world_rect(c, tk_bench::kWindow);
    std::size_t n = 0;
    for (const LaidOutEvent& e : events) n += v.contains({e.x, e.y});
    if (n <= 5000) break;
  }
  return c;
}

std::size_t bench_events_in_view(const MapCanvas& c) {
  const tk::Rect v = visible_world_rect(c, tk_bench::kWindow);
  std::size_t n = 0;
  for (const LaidOutEvent& e : c.layout->events) n += v.contains({e.x, e.y});
  return n;
}

// Frames of the map canvas: the pointer's event, then rebuild, draw, paint.
// A pan moves one pixel and back; a drag (`drag` pixels a frame) runs to
// the edge the world allows and back, uncovering new tiles of the kept
// layers as it goes; a hand's drag (`hand`) holds the button and moves the
// pointer 4 to 8 pixels a frame, the map following its pan messages.
// A camera moving on its own (`resting`: a flight, the film) moves the pan
// 4 to 8 pixels a frame the same way while the pointer rests on the dense
// part, each frame asked for by the window's redraw, as it paints.
// Counters p50_ms, p95_ms and worst_ms: the frames' own wall times.
void map_frames(benchmark::State& state, MapCanvas canvas, bool pan, float drag = 0, bool hand = false,
                bool resting = false) {
  map_bench_platform();
  tk::UserInterface ui(tk_bench::kWindow);
  tk::Surface surface(tk_bench::kWindow);
  const tk::Theme theme = tk::Theme::light();
  int step = 0;
  // A hand goes back and forth over the dense part, 50 frames each way.
  tk::Point grip{tk_bench::kWindow.width / 2, tk_bench::kWindow.height / 2};
  std::vector<double> frame_ms;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    ++step;
    if (resting) {
      // The camera's own move, as far a frame as a hand's drag.
      if (step % 50 == 0) drag = -drag;
      canvas.pan.x += std::copysign(static_cast<float>(4 + step % 5), drag);
    } else if (drag != 0 && !hand) {
      const tk::Vector next =
          clamp_map_pan({canvas.pan.x + drag, canvas.pan.y}, canvas.zoom, tk_bench::kWindow, {2000, 1000});
      if (next.x == canvas.pan.x) drag = -drag;
      canvas.pan = next;
    } else if (pan) {
      canvas.pan.x += (step % 2 ? 1.0f : -1.0f);
    }
    ui.rebuild(tk::element(tk::canvas::Canvas(map_canvas_program(canvas)).width(tk::fill()).height(tk::fill())));
    if (resting) {
      if (step == 1) ui.dispatch(tk::event::CursorMoved{grip});
      for (const tk::Message& m : ui.dispatch(tk::event::RedrawRequested{tk::Clock::now()}).messages)
        if (const Message* mine = message_of(m))
          if (const auto* stage = mine->get_if<m::MapStage>()) canvas.stage = *stage->v0;
    } else if (hand) {
      // The button held from the first frame on, the pointer moved by the
      // step: the canvas's own pan message moves the map, as in the window.
      if (step == 1) {
        ui.dispatch(tk::event::CursorMoved{grip});
        ui.dispatch(tk::event::ButtonPressed{tk::MouseButton::Left});
      }
      if (step % 50 == 0) drag = -drag;
      grip.x += std::copysign(static_cast<float>(4 + step % 5), drag);
      for (const tk::Message& m : ui.dispatch(tk::event::CursorMoved{grip}).messages)
        if (const Message* mine = message_of(m))
          if (const auto* p = mine->get_if<m::CanvasPan>()) canvas.pan = p->v0;
    } else {
      // A pointer move over empty sea in a corner: the hover upkeep runs.
      ui.dispatch(tk::event::CursorMoved{{3.0f + static_cast<float>(step % 2), 3.0f}});
    }
    tk::DrawList list;
    ui.draw(list, theme);
    surface.paint(list, theme.palette().background);
    frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  if (!frame_ms.empty()) {
    // The first frame fills the kept layers (the trails' first picture):
    // the worst of the others, the frames of a move under way.
    if (frame_ms.size() > 1) state.counters["worst_later_ms"] = *std::max_element(frame_ms.begin() + 1, frame_ms.end());
    std::sort(frame_ms.begin(), frame_ms.end());
    const auto at = [&](double q) {
      return frame_ms[static_cast<std::size_t>(q * static_cast<double>(frame_ms.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["worst_ms"] = frame_ms.back();
  }
  state.counters["in_view"] = static_cast<double>(bench_events_in_view(canvas));
  state.counters["events"] = static_cast<double>(canvas.layout->events.size());
}

MapCanvas bench_pan_canvas() {
  MapCanvas c = bench_canvas(true);
  c.cluster_threshold = 1'000'000;
  c.routes = false;
  c.marriages = false;
  c.crowd_labels = true;
  c.label_count = 100;
  // As the window fills it: a screen of one device pixel per pixel.
  c.pixel_scale = 1;
  return c;
}

void BM_MapPanFrame(benchmark::State& state) { map_frames(state, bench_pan_canvas(), true); }
BENCHMARK(BM_MapPanFrame)->Unit(benchmark::kMillisecond);

void BM_MapHoverFrame(benchmark::State& state) { map_frames(state, bench_pan_canvas(), false); }
BENCHMARK(BM_MapHoverFrame)->Unit(benchmark::kMillisecond);

void BM_MapAllPlacesFrame(benchmark::State& state) { map_frames(state, bench_canvas(false), true); }
BENCHMARK(BM_MapAllPlacesFrame)->Unit(benchmark::kMillisecond);
// The same, dragged 24 pixels a frame: the tiles a drag uncovers are painted.
void BM_MapAllPlacesDragFrame(benchmark::State& state) { map_frames(state, bench_canvas(false), true, 24); }
BENCHMARK(BM_MapAllPlacesDragFrame)->Unit(benchmark::kMillisecond);

void BM_MapTrailsFrame(benchmark::State& state) {
  MapCanvas c = bench_pan_canvas();
  c.routes = true;
  map_frames(state, c, true);
  // The length of the trails the painter draws (those whose box meets the view).
  const tk::Rect v = visible_world_rect(c, tk_bench::kWindow);
  const float m = 9.5f / c.zoom;
  const tk::Rect grown(v.x - m, v.y - m, v.width + 2 * m, v.height + 2 * m);
  double length = 0;
  std::size_t drawn = 0;
  for (const PersonLine& line : c.layout->person_lines) {
    if (line.points.size() < 2) continue;
    std::vector<tk::Point> pts;
    for (const auto& [x, y] : line.points) pts.push_back({x, y});
    if (!wrapped_bbox(map_wrap_period(), pts).intersects(grown)) continue;
    ++drawn;
    for (std::size_t i = 1; i < pts.size(); ++i)
      length += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y) * c.zoom;
  }
  state.counters["length_px"] = length;
  state.counters["trails"] = static_cast<double>(drawn);
}
BENCHMARK(BM_MapTrailsFrame)->Unit(benchmark::kMillisecond);

// A drag as a hand drags the map, 4 to 8 pixels a frame, over the pan
// view: with the trails on (BM_MapTrailsDragFrame), the frames that pass
// the kept picture's margin paint the strip they uncover; beside it the
// same drag with the pins alone (BM_MapPinsDragFrame). Goal: the trails
// frame's p95_ms at most 3 x the pins frame's p95_ms of the same run.
void BM_MapTrailsDragFrame(benchmark::State& state) {
  MapCanvas c = bench_pan_canvas();
  c.routes = true;
  map_frames(state, c, true, 6, true);
}
BENCHMARK(BM_MapTrailsDragFrame)->Unit(benchmark::kMillisecond)->Iterations(400);
void BM_MapPinsDragFrame(benchmark::State& state) { map_frames(state, bench_pan_canvas(), true, 6, true); }
BENCHMARK(BM_MapPinsDragFrame)->Unit(benchmark::kMillisecond)->Iterations(400);

// The camera moving on its own under a pointer at rest over the dense part
// (a flight to a place, the film's camera): the pins pass under it. With
// the trails on (BM_MapTrailsCameraMoveFrame) and the pins alone
// (BM_MapPinsCameraMoveFrame); argument 1 as the map screen fills the
// canvas while its camera flies (camera_moving), 0 without it, which is
// how every camera move was drawn before hover knew of them. Goal: no
// frame of the trails' move over 3 x the pins frame's p95_ms of the same
// run (its worst_later_ms against that: the first frame paints the
// trails' first picture, which a camera moving over trails already shown
// does not). Measured on cores 0,1, 3 alternated runs of each argument,
// other sessions busy: argument 0, p95 246-328 ms and worst 359-426 ms
// (a pin under the resting pointer lit its trail and painted the picture
// afresh); argument 1, p95 31-38 ms and worst_later 57-72 ms, against the
// pins' p95 of 26-28 ms (3 x: 79-84 ms).
void BM_MapTrailsCameraMoveFrame(benchmark::State& state) {
  MapCanvas c = bench_pan_canvas();
  c.routes = true;
  c.camera_moving = state.range(0) != 0;
  map_frames(state, c, true, 6, false, true);
}
BENCHMARK(BM_MapTrailsCameraMoveFrame)->Unit(benchmark::kMillisecond)->Iterations(400)->Arg(0)->Arg(1);
void BM_MapPinsCameraMoveFrame(benchmark::State& state) {
  MapCanvas c = bench_pan_canvas();
  c.camera_moving = state.range(0) != 0;
  map_frames(state, c, true, 6, false, true);
}
BENCHMARK(BM_MapPinsCameraMoveFrame)->Unit(benchmark::kMillisecond)->Iterations(400)->Arg(0)->Arg(1);

// The first frame with the trails on, after a few of the pins alone over
// the pan view: the kept trails are built and their first picture painted
// (manual time: that frame alone, a fresh canvas each iteration). Goal:
// within 3 x the worst later frame of the pins alone (worst_later_ms of
// BM_MapPinsDragFrame and BM_MapPinsCameraMoveFrame/1) of the same run.
// Measured on cores 0,1: 215-270 ms (BM_MapTrailsPicture alone, the
// picture of the view, 134 ms) against the pins' worst later frames of
// 37-69 ms: not within 3 x. Then the picture blended the alpha byte alone
// where every trail has one alpha, and walked each piece in fixed point:
// 6 runs alternated with the build before, on a machine other sessions
// kept busy (wall times up to twice the CPU times): before, first frame
// 187-325 ms (worst 207-412), BM_MapTrailsPicture 129-287 ms (CPU
// 123-148); after, first frame 115-179 ms (worst 120-235), the picture
// 62-113 ms (CPU 53-64), against the pins' worst later frames of 47-102
// ms of the same runs (3 x: 141-306 ms): within it in every run but one,
// whose pins ran unusually fast (143 ms against 3 x 47 = 142 ms). Of the
// first frame, after: the picture about 60 ms, the kept trails about 4,
// the image about 5, the rest the pins' own frame.
void BM_MapTrailsFirstFrame(benchmark::State& state) {
  map_bench_platform();
  const tk::Theme theme = tk::Theme::light();
  std::vector<double> frame_ms;
  for (auto _ : state) {
    MapCanvas c = bench_pan_canvas();
    c.routes = false;
    tk::UserInterface ui(tk_bench::kWindow);
    tk::Surface surface(tk_bench::kWindow);
    const auto frame = [&] {
      ui.rebuild(tk::element(tk::canvas::Canvas(map_canvas_program(c)).width(tk::fill()).height(tk::fill())));
      for (const tk::Message& m : ui.dispatch(tk::event::RedrawRequested{tk::Clock::now()}).messages)
        if (const Message* mine = message_of(m))
          if (const auto* stage = mine->get_if<m::MapStage>()) c.stage = *stage->v0;
      tk::DrawList list;
      ui.draw(list, theme);
      surface.paint(list, theme.palette().background);
    };
    for (int i = 0; i < 3; ++i) frame();
    c.routes = true;
    const auto started = std::chrono::steady_clock::now();
    frame();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(took);
    frame_ms.push_back(took * 1000);
  }
  if (!frame_ms.empty()) state.counters["worst_ms"] = *std::max_element(frame_ms.begin(), frame_ms.end());
}
BENCHMARK(BM_MapTrailsFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The trails' picture of the pan view, painted afresh as a frame paints a
// new one: the view and its rim, the margin left for later.
void BM_MapTrailsPicture(benchmark::State& state) {
  map_bench_platform();
  MapCanvas c = bench_pan_canvas();
  c.routes = true;
  const MapCanvasState canvas_state;
  const tk::Theme theme = tk::Theme::light();
  const MapPaintContext ctx =
      map_paint_context(c, canvas_state, theme, tk::Rect(0, 0, tk_bench::kWindow.width, tk_bench::kWindow.height), {});
  const std::shared_ptr<const KeptTrails> kept = kept_trails(c);
  constexpr double kMargin = 96;
  const TrailRasterArea area{std::floor(-ctx.origin.x) - kMargin, std::floor(-ctx.origin.y) - kMargin,
                             static_cast<int>(tk_bench::kWindow.width + 2 * kMargin),
                             static_cast<int>(tk_bench::kWindow.height + 2 * kMargin)};
  const std::vector<TrailInk> inks = person_line_inks(ctx, *kept, area);
  // What a frame that needs a new picture paints: the view and a rim of 8.
  const TrailRasterWindow view{static_cast<int>(kMargin) - 8, static_cast<int>(kMargin) - 8,
                               area.width - static_cast<int>(kMargin) + 8, area.height - static_cast<int>(kMargin) + 8};
  std::vector<std::uint8_t> rgba;
  for (auto _ : state) {
    rgba.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4, 0);
    raster_trails_into(*kept, inks, area, view, kPersonLineWidth, kPersonLineColor, rgba);
    benchmark::DoNotOptimize(rgba);
  }
  state.counters["trails"] = static_cast<double>(inks.size());
  state.counters["in_view_px"] = visible_trail_length(ctx, *kept, inks);
}
BENCHMARK(BM_MapTrailsPicture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return corvane::bench::run_benchmarks(argc, argv); }

namespace corvane::bench {
// The life-story geometry the film benchmarks plan on (film_bench.cpp).
const ui::MapGeometry& largest_lineage_geometry() { return lineage_geometry(); }
// The whole vault's geometry the map screen benchmarks lay out (map_screen_bench.cpp).
const ui::MapGeometry& whole_map_geometry() { return whole_geometry(); }
}  // namespace corvane::bench

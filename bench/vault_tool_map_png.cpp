// corvane-vault-tool map-png <vault> <out.png> [map-layout's options] [--size WxH]
//   [--centre LAT,LON] [--zoom Z] [--dark] [--places-only] [--highlight ID]:
// the map canvas drawn offscreen for the layout map-layout prints. The zoom
// never goes below the one at which the world covers the canvas, and the
// centre moves as far as needed for the world to keep covering it.
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "gui/views/map/render.hpp"
#include "gui/views/tree/layout.hpp"
#include "tk/render.hpp"
#include "vault_tool_map_options.hpp"
#include "vault_tool_numbers.hpp"

namespace corvane::bench {

namespace {

int map_png_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool map-png <vault> <out.png> [map-layout options] [--size WxH] "
             "[--centre LAT,LON] [--zoom Z] [--dark] [--places-only] [--highlight ID]\n");
  return 2;
}

std::optional<double> map_png_number(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value == value)) return std::nullopt;
  return value;
}

// "A,B" or "AxB" as two numbers.
std::optional<std::pair<double, double>> map_png_pair(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const auto a = map_png_number(text.substr(0, at));
  const auto b = map_png_number(text.substr(at + 1));
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace

int map_png_command(int argc, char** argv) {
  // argv: program, "map-png", vault, out, options...
  if (argc < 4) return map_png_usage();
  const std::filesystem::path vault = argv[2];
  const std::filesystem::path out = argv[3];
  MapToolArgs args;
  tk::Size size{1280, 800};
  std::optional<std::pair<double, double>> centre;
  std::optional<double> zoom;
  bool dark = false, places_only = false;
  std::optional<std::string> highlight;
  bool bad = false;
  const bool parsed = parse_map_tool_args(argc, argv, 4, args, [&](int i) -> int {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--dark") return dark = true, 1;
    if (arg == "--places-only") return places_only = true, 1;
    if (!has_value) return 0;
    const std::string_view value = argv[i + 1];
    if (arg == "--size") {
      const auto wh = map_png_pair(value, 'x');
      if (!wh || wh->first < 1 || wh->second < 1 || wh->first > 8192 || wh->second > 8192) bad = true;
      else size = {static_cast<float>(wh->first), static_cast<float>(wh->second)};
      return 2;
    }
    if (arg == "--centre") {
      centre = map_png_pair(value, ',');
      if (!centre) bad = true;
      return 2;
    }
    if (arg == "--zoom") {
      zoom = map_png_number(value);
      if (!zoom || *zoom <= 0) bad = true;
      return 2;
    }
    if (arg == "--highlight") return highlight = std::string(value), 2;
    return 0;
  });
  if (!parsed || bad) return map_png_usage();
  auto built = map_tool_layout(vault, args);
  if (!built) return 1;

  ui::MapCanvas canvas;
  auto layout = std::make_shared<ui::MapLayout>(std::move(built->layout));
  if (layout->world_w <= 0 || layout->world_h <= 0) layout->world_w = 2000, layout->world_h = 1000;
  canvas.layout = layout;
  canvas.places_only = places_only;
  canvas.min_zoom = ui::map_cover_zoom(size);
  canvas.zoom = std::clamp(zoom ? static_cast<float>(*zoom) : canvas.min_zoom, canvas.min_zoom, ui::kMapMaxZoom);
  if (centre) {
    // The pan that puts the centre's world point at the canvas's centre.
    const float cx = static_cast<float>((centre->second + 180) / 360 * 2000);
    const float cy = static_cast<float>((90 - centre->first) / 180 * 1000);
    canvas.pan = {(layout->world_w / 2 - cx) * canvas.zoom, (layout->world_h / 2 - cy) * canvas.zoom};
  }
  canvas.pan = ui::clamp_map_pan(canvas.pan, canvas.zoom, size, {layout->world_w, layout->world_h});
  ui::MapCanvasState state;
  if (highlight) state.highlighted = *highlight;
  ui::start_offscreen_tree_platform();  // the base layer writes city names
  const tk::Theme theme = dark ? tk::Theme::dark() : tk::Theme::light();
  tk::DrawList list;
  for (const tk::Geometry& g : ui::draw_map_layers(canvas, state, theme, size))
    list.push(tk::op::DrawGeometry{g, {}, tk::Rect(0, 0, size.width, size.height)});
  if (!tk::save_png(tk::render_list(list, size, theme.palette().background), out)) {
    fmt::print(stderr, "error: cannot write {}\n", out.string());
    return 1;
  }
  return 0;
}

}  // namespace corvane::bench

// corvane-vault-tool map-png <vault> <out.png> [map-layout's options] [--size WxH]
//   [--centre LAT,LON] [--zoom Z] [--dark] [--places-only] [--group]
//   [--clusters on|off|auto] [--crowd-labels] [--highlight ID] [--hover X,Y]
//   [--labels-json FILE] [--base LIST]:
// the map canvas drawn offscreen for the layout map-layout prints, the
// pointer resting at --hover as a person's would (a fan opens over a place
// group). The zoom never goes below the one at which the world covers the
// canvas, and the centre moves as far as needed for the world to keep
// covering it. --labels-json writes the person labels placed, with their boxes.
// --base names the base layers drawn besides the country names (rivers,
// urban, provinces, cities, or none; default rivers and cities, as the
// window's map starts).
#include <algorithm>
#include <cstdlib>
#include <any>
#include <limits>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "gui/views/map/clustering.hpp"
#include "gui/views/map/density.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/fan.hpp"
#include "assets.hpp"
#include "files.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "tk/platform.hpp"
#include "tk/text.hpp"
#include "tk/render.hpp"
#include "vault_tool_map_options.hpp"
#include "vault_tool_numbers.hpp"

namespace corvane::bench {

namespace {

int map_png_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool map-png <vault> <out.png> [map-layout options] [--size WxH] "
             "[--centre LAT,LON] [--zoom Z] [--dark] [--places-only] [--group] [--clusters on|off|auto] "
             "[--crowd-labels] [--highlight ID] [--hover X,Y] [--labels-json FILE] [--base LIST]\n"
             "  --base: rivers,urban,provinces,cities or none; default rivers,cities, as the window's map starts\n");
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

// The offscreen platform and the window's own fonts, so that labels measure
// and draw the same everywhere.
bool map_png_fonts() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  tk::init_platform(true);
  for (const char* path : {"fonts/Inter-Regular.otf", "fonts/Inter-SemiBold.otf", "fonts/Inter-Bold.otf"}) {
    const auto bytes = assets::embedded_asset(path);
    if (!bytes || !tk::register_font({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()})) return false;
  }
  if (!ui::install_glyph_fallback_fonts()) return false;
  tk::set_default_font_family("Inter");
  return true;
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
  bool dark = false, places_only = false, group = false, crowd_labels = false;
  std::string clusters = "auto";
  std::optional<std::string> highlight;
  std::optional<std::pair<double, double>> hover;
  std::optional<std::filesystem::path> labels_json;
  // As the window's map starts: rivers and cities, no provinces or built-up areas.
  bool base_rivers = true, base_urban = false, base_provinces = false, base_cities = true;
  bool bad = false;
  std::string wrong;  // a word of a list that is not known, with the known ones
  const bool parsed = parse_map_tool_args(argc, argv, 4, args, [&](int i) -> int {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--dark") return dark = true, 1;
    if (arg == "--places-only") return places_only = true, 1;
    if (arg == "--group") return group = true, 1;
    if (arg == "--crowd-labels") return crowd_labels = true, 1;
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
    if (arg == "--clusters") {
      clusters = std::string(value);
      if (clusters != "on" && clusters != "off" && clusters != "auto") bad = true;
      return 2;
    }
    if (arg == "--hover") {
      hover = map_png_pair(value, ',');
      if (!hover) bad = true;
      return 2;
    }
    if (arg == "--labels-json") return labels_json = std::filesystem::path(value), 2;
    if (arg == "--base") {
      base_rivers = base_urban = base_provinces = base_cities = false;
      for (std::string_view rest = value; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        const std::string_view word = rest.substr(0, comma);
        if (word == "rivers") base_rivers = true;
        else if (word == "urban") base_urban = true;
        else if (word == "provinces") base_provinces = true;
        else if (word == "cities") base_cities = true;
        else if (word != "none" && wrong.empty())
          wrong = fmt::format("unknown base layer '{}'; known: rivers, urban, provinces, cities, none", word);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
      bad |= !wrong.empty();
      return 2;
    }
    return 0;
  });
  if (!wrong.empty()) fmt::print(stderr, "error: {}\n", wrong);
  if (!parsed || bad) return map_png_usage();
  auto built = map_tool_layout(vault, args);
  if (!built) return 1;
  if (!map_png_fonts()) {
    fmt::print(stderr, "error: cannot load the fonts\n");
    return 1;
  }

  ui::MapCanvas canvas;
  auto layout = std::make_shared<ui::MapLayout>(std::move(built->layout));
  if (layout->world_w <= 0 || layout->world_h <= 0) layout->world_w = 2000, layout->world_h = 1000;
  canvas.layout = layout;
  canvas.places_only = places_only;
  canvas.place_grouping = group;
  canvas.crowd_labels = crowd_labels;
  canvas.forced_clusters = clusters == "on";
  if (clusters == "off") canvas.cluster_threshold = std::numeric_limits<std::uint64_t>::max();
  canvas.pinned = highlight;
  canvas.rivers = base_rivers;
  canvas.urban = base_urban;
  canvas.provinces = base_provinces;
  canvas.cities = base_cities;
  canvas.min_zoom = ui::map_cover_zoom(size);
  canvas.zoom = std::clamp(zoom ? static_cast<float>(*zoom) : canvas.min_zoom, canvas.min_zoom, ui::kMapMaxZoom);
  if (centre) {
    // The pan that puts the centre's world point at the canvas's centre.
    const float cx = static_cast<float>((centre->second + 180) / 360 * 2000);
    const float cy = static_cast<float>((90 - centre->first) / 180 * 1000);
    canvas.pan = {(layout->world_w / 2 - cx) * canvas.zoom, (layout->world_h / 2 - cy) * canvas.zoom};
  }
  canvas.pan = ui::clamp_map_pan(canvas.pan, canvas.zoom, size, {layout->world_w, layout->world_h});
  const tk::Theme theme = dark ? tk::Theme::dark() : tk::Theme::light();
  const tk::Rect bounds(0, 0, size.width, size.height);
  // The program as the window drives it: the pointer's move sets the hover.
  const auto program = ui::map_canvas_program(canvas);
  std::any state = program->create_state();
  tk::Cursor cursor;
  if (hover) {
    cursor = tk::Cursor::at(tk::Point{static_cast<float>(hover->first), static_cast<float>(hover->second)});
    program->update(state, tk::event::CursorMoved{cursor.position().value()}, bounds, cursor);
  }
  const auto& held = std::any_cast<const ui::MapCanvasState&>(state);
  if (labels_json) {
    tk::canvas::Frame scratch(size);
    const ui::MapPaintContext ctx = ui::map_paint_context(canvas, held, theme, bounds, cursor);
    nlohmann::ordered_json labels = nlohmann::ordered_json::array();
    if (!canvas.places_only && !ui::clusters_shown(canvas, size) && canvas.layout)
      for (const ui::PlacedLabel& l : ui::place_person_labels(scratch, ctx))
        labels.push_back({{"text", l.text},
                          {"anchor", {l.anchor.x + ctx.origin.x, l.anchor.y + ctx.origin.y}},
                          {"box", {l.corner.x + ctx.origin.x, l.corner.y + ctx.origin.y, l.size.width, l.size.height}}});
    const std::string json = labels.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    if (!write_file_atomically(*labels_json, json)) {
      fmt::print(stderr, "error: cannot write {}\n", labels_json->string());
      return 1;
    }
  }
  tk::DrawList list;
  for (const tk::Geometry& g : program->draw(state, theme, bounds, cursor))
    list.push(tk::op::DrawGeometry{g, {}, tk::Rect(0, 0, size.width, size.height)});
  // The open fan, as the pins canvas above the map draws it.
  tk::canvas::Frame fan(size);
  ui::draw_open_fan(fan, canvas, held.hover_target, size.width, size.height);
  list.push(tk::op::DrawGeometry{fan.into_geometry(), {}, bounds});
  if (!tk::save_png(tk::render_list(list, size, theme.palette().background), out)) {
    fmt::print(stderr, "error: cannot write {}\n", out.string());
    return 1;
  }
  return 0;
}

}  // namespace corvane::bench

// corvane-vault-tool map-svg <vault> <out.svg> [map-layout's options] [--points places|people]
//   [--keep-living] [--look LIST] [--layers LIST]: the SVG document the
// window's map export writes, at the options' moment. --look names the
// look switches that are on (waterlines, lakes, graticule, names; default
// the settings' defaults), --layers the layers that are on (trails, places,
// provinces, countries, historical, annotations; default all); "none"
// switches them all off. Living
// persons become placeholders unless --keep-living.
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "gui/views/map/svg/map_svg_export.hpp"
#include "gui/views/tree/layout.hpp"
#include "load/vault_load.hpp"
#include "model/privacy.hpp"
#include "places/overlay.hpp"
#include "vault_tool_map_options.hpp"

namespace corvane::bench {

namespace {

int map_svg_usage() {
  fmt::print(stderr,
             "usage: corvane-vault-tool map-svg <vault> <out.svg> [map-layout options] [--points places|people] "
             "[--keep-living] [--look LIST] [--layers LIST]\n");
  return 2;
}

// Sets the named switches on and every other of `names` off; on a word it
// does not know, says which, with the words it knows ("unknown look
// 'rivers'; known: …"), and gives false.
bool map_svg_switches(std::string_view what, std::string_view list,
                      std::initializer_list<std::pair<std::string_view, bool*>> names) {
  for (auto& [name, flag] : names) *flag = false;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    bool known = word.empty() || word == "none";
    for (auto& [name, flag] : names)
      if (word == name) *flag = known = true;
    if (!known) {
      std::string all;
      for (auto& [name, flag] : names) all += fmt::format("{}, ", name);
      fmt::print(stderr, "error: unknown {} '{}'; known: {}none\n", what, word, all);
      return false;
    }
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return true;
}

}  // namespace

int map_svg_command(int argc, char** argv) {
  // argv: program, "map-svg", vault, out, options...
  if (argc < 4) return map_svg_usage();
  const std::filesystem::path vault = argv[2];
  ui::MapSvgExportInputs in;
  in.destination = argv[3];
  MapToolArgs args;
  bool keep_living = false, bad = false;
  std::optional<bool> points_at_places;
  ui::MapSvgView& v = in.view;
  const bool parsed = parse_map_tool_args(argc, argv, 4, args, [&](int i) -> int {
    const std::string_view arg = argv[i];
    if (arg == "--keep-living") return keep_living = true, 1;
    if (i + 1 >= argc) return 0;
    const std::string_view value = argv[i + 1];
    if (arg == "--points") {
      if (value == "places") points_at_places = true;
      else if (value == "people") points_at_places = false;
      else fmt::print(stderr, "error: unknown points '{}'; known: places, people\n", value), bad = true;
      return 2;
    }
    if (arg == "--look") {
      bad |= !map_svg_switches("look", value, {{"waterlines", &v.look.waterlines}, {"lakes", &v.look.lakes},
                                       {"graticule", &v.look.graticule}, {"names", &v.look.names}});
      return 2;
    }
    if (arg == "--layers") {
      bad |= !map_svg_switches("layer", value, {{"trails", &v.trails}, {"places", &v.places}, {"provinces", &v.provinces},
                                       {"countries", &v.countries}, {"historical", &v.historical_names},
                                       {"annotations", &v.annotations}});
      return 2;
    }
    return 0;
  });
  if (!parsed || bad) return map_svg_usage();
  // The moment as map-layout takes it: December of the last year unless told.
  auto laid = map_tool_layout(vault, args);
  if (!laid) return 1;
  in.family = std::shared_ptr<const FamilyTree>(std::move(laid->tree));
  in.places = std::make_shared<const Gazetteer>(load_place_index(vault));
  in.selection = args.selection;
  in.request = args.request;
  if (points_at_places) in.request.points_at_places = *points_at_places;
  in.reference_year = keep_living ? std::nullopt : privacy_reference_year(true);
  // A drawing whose file does not read is not left out of the map without
  // a word: the export fails and says why, and the file stays as it is.
  MapOverlayFile drawn = read_map_overlay_file(vault);
  if (drawn.state == MapOverlayFile::State::Unreadable) {
    fmt::print(stderr, "error: map.geojson could not be read: {}\n", drawn.problem);
    return 1;
  }
  set_current_map_overlay(drawn.state == MapOverlayFile::State::Read ? std::optional<MapOverlay>(std::move(drawn.features))
                                                                     : std::nullopt);
  ui::publish_overlay_store();
  in.basemap = ui::map_view_basemap();
  ui::start_offscreen_tree_platform();  // the names are measured
  const ui::ExportOutcome outcome = ui::run_map_svg_export(std::move(in));
  if (!outcome.result) {
    fmt::print(stderr, "error: {}\n", outcome.result.error());
    return 1;
  }
  return 0;
}

}  // namespace corvane::bench

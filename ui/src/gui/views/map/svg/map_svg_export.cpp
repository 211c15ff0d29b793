/*
 * Builds the map anew from the tree's privacy view, renders it to SVG text and passes that text to
 * the atomic write, with refusals and write errors returned as the unexpected side of the outcome.
 */
#include "gui/views/map/svg/map_svg_export.hpp"

#include "files.hpp"
#include "i18n/locale.hpp"
#include "model/privacy.hpp"

namespace corvane::ui {

std::string map_svg_export_document(const MapSvgExportInputs& in) {
  SharedTree view = build_privacy_view(in.family, in.reference_year);
  static const Gazetteer kNoPlaces;
  MapGeometryInput input;
  input.tree = view.get();
  input.places = in.places ? in.places.get() : &kNoPlaces;
  MapLayout layout;
  {
    // The geometry lives only in this block, so it is freed before the document text is built.
    const MapGeometry geometry = build_map_geometry(input, in.selection);
    MapLayoutRequest request = in.request;
    request.life_story = false;
    layout = compute_map_layout(geometry, request);
  }
  if (layout.world_w <= 0 || layout.world_h <= 0) layout.world_w = kWorldW, layout.world_h = kWorldH;
  return render_map_svg(in.basemap, layout, in.view, in.request.year, in.request.points_at_places);
}

ExportOutcome run_map_svg_export(MapSvgExportInputs in) {
  auto failed = [](std::string why) { return ExportOutcome{std::unexpected(std::move(why))}; };
  if (in.vault_root && export_target_inside_vault(*in.vault_root, in.destination))
    return failed(lookup_text("status.export_inside_vault"));
  // A null family becomes an empty tree, so the layout and rendering below have a tree to work
  // from.
  if (!in.family) in.family = std::make_shared<const FamilyTree>();
  const std::string document = map_svg_export_document(in);
  if (Status written = write_file_atomically(in.destination, document); !written)
    return failed(written.error().message);
  return ExportOutcome{path_display_text(in.destination)};
}

}  // namespace corvane::ui

#pragma once
// The map's geometry job, off the GUI thread: the geometry of the tab's
// selection, then, when the tab asks for one, the round portrait of its
// person. A portrait that cannot be made never costs the geometry.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/portrait_outcome.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/portrait.hpp"

namespace corvane::ui {

struct PortraitRequest {
  std::filesystem::path vault;
  std::vector<std::string> media;  // the person's media entries, as written
};

struct MapGeometryJobInput {
  std::shared_ptr<const FamilyTree> tree;
  std::shared_ptr<const Gazetteer> places;
  std::uint64_t places_rev = 0;
  MapSelection selection;
  std::optional<PortraitRequest> portrait;
};

struct MapGeometryJobOutput {
  std::shared_ptr<const MapGeometry> geometry;
  PortraitOutcome portrait;
};

// The portrait of the first picture among the media that lies inside the
// vault (no link on the way); none when there is none or it cannot be
// decoded. Nothing is logged.
PortraitOutcome map_portrait_outcome(const PortraitRequest& request);
// The same with the pixel buffers, for the tool's files.
std::optional<PortraitPixels> map_portrait_pixels(const PortraitRequest& request);

MapGeometryJobOutput run_map_geometry_job(const MapGeometryJobInput& input);

}  // namespace corvane::ui

#pragma once
// What the vault tool's map commands share: map-layout's options and the
// layout they build from a vault (map-layout prints it, map-png draws it).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"
#include "model/records.hpp"

namespace corvane::bench {

struct MapToolArgs {
  ui::MapSelection selection;
  ui::MapLayoutRequest request;
  std::optional<std::int32_t> year;
  std::optional<std::uint8_t> month;
  std::optional<std::string> root;
};

// Reads map-layout's options from argv[first] on. An option it does not
// know goes to `extra` with its index, which returns how many arguments it
// took (0: unknown). False on a bad or unknown option.
bool parse_map_tool_args(int argc, char** argv, int first, MapToolArgs& args,
                         const std::function<int(int)>& extra);

struct MapToolLayout {
  std::unique_ptr<FamilyTree> tree;
  ui::MapGeometry geometry;
  ui::MapLayout layout;
};

// Loads the vault and lays the map out at the options' moment (December of
// the geometry's last year unless told); none, with the reason on stderr,
// when the vault does not load or the root is unknown.
std::optional<MapToolLayout> map_tool_layout(const std::filesystem::path& vault, MapToolArgs& args);

}  // namespace corvane::bench

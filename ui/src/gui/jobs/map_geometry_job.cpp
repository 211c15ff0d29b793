/*
 * Turns a job's input into finished values without reaching for any window state. A portrait
 * request is resolved to one media entry, then to a path, then to decoded RGBA pixels, and a miss
 * at any of these steps ends as an empty result.
 */
#include "gui/jobs/map_geometry_job.hpp"

#include "files.hpp"
#include "tk/image_decode.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

namespace {

std::optional<RgbaImage> decoded_portrait_picture(const PortraitRequest& request) {
  const std::optional<std::string> entry = resolve_portrait_image(request.vault, request.media);
  if (!entry) return std::nullopt;
  // The entry is relative to the vault, so it is joined to the root before decoding. When this or
  // the decoding fails, no other media entry is tried.
  const std::optional<std::filesystem::path> path = join_vault_relative_path(request.vault, *entry);
  if (!path) return std::nullopt;
  std::optional<tk::DecodedRgba> decoded = tk::decode_image_rgba(*path);
  if (!decoded) return std::nullopt;
  return RgbaImage{decoded->width, decoded->height, std::move(decoded->pixels)};
}

}  // namespace

std::optional<PortraitPixels> map_portrait_pixels(const PortraitRequest& request) {
  const std::optional<RgbaImage> picture = decoded_portrait_picture(request);
  if (!picture) return std::nullopt;
  return build_portrait_pixels(*picture);
}

PortraitOutcome map_portrait_outcome(const PortraitRequest& request) {
  const std::optional<RgbaImage> picture = decoded_portrait_picture(request);
  if (!picture) return PortraitOutcome::none();
  std::optional<Portrait> portrait = build_portrait(*picture);
  if (!portrait) return PortraitOutcome::none();
  return PortraitOutcome::made(std::make_shared<const Portrait>(std::move(*portrait)));
}

MapGeometryJobOutput run_map_geometry_job(const MapGeometryJobInput& input) {
  MapGeometryInput geometry_input;
  // These are borrowed pointers: the shared pointers in `input` keep the tree and places alive
  // until the geometry is built.
  geometry_input.tree = input.tree.get();
  geometry_input.places = input.places.get();
  geometry_input.places_rev = input.places_rev;
  MapGeometryJobOutput out;
  out.geometry = std::make_shared<const MapGeometry>(build_map_geometry(geometry_input, input.selection));
  // Without a request the portrait keeps its default value.
  if (input.portrait) out.portrait = map_portrait_outcome(*input.portrait);
  return out;
}

}  // namespace corvane::ui

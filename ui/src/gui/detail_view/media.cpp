#include "gui/detail_view/media.hpp"

#include <chrono>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "files.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

// One handle per picture file (and its change time), so that the painter's
// cache, keyed by the handle, decodes a thumbnail once and not every frame.
// Bounded: emptied when it holds more than this many files.
constexpr std::size_t kThumbnailHandleLimit = 1024;

struct ThumbnailHandleCache {
  std::mutex lock;
  std::unordered_map<std::string, std::pair<fs::file_time_type, tk::ImageHandle>> handles;
};

ThumbnailHandleCache& thumbnail_handles() {
  static ThumbnailHandleCache cache;
  return cache;
}


// The part after the last "/" or "\".
std::string_view media_file_name(std::string_view entry) {
  const std::size_t cut = entry.find_last_of("/\\");
  return cut == std::string_view::npos ? entry : entry.substr(cut + 1);
}

std::optional<std::string> first_vault_portrait(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                                                std::span<const std::string> media) {
  for (const std::string& entry : media)
    if (path_extension_in(entry, IMAGE_EXTENSIONS) && vault_media_file(vault_root, real_root, entry))
      return entry;
  return std::nullopt;
}

}  // namespace

tk::ImageHandle thumbnail_handle(const std::filesystem::path& path) {
  std::error_code ec;
  const fs::file_time_type changed = fs::last_write_time(path, ec);
  ThumbnailHandleCache& cache = thumbnail_handles();
  std::lock_guard guard(cache.lock);
  const std::string key = path.string();
  auto it = cache.handles.find(key);
  if (it != cache.handles.end() && it->second.first == changed) return it->second.second;
  if (cache.handles.size() >= kThumbnailHandleLimit) cache.handles.clear();
  tk::ImageHandle handle = tk::ImageHandle::from_path(path);
  cache.handles.insert_or_assign(key, std::pair{changed, handle});
  return handle;
}

std::optional<fs::path> vault_real_root(const fs::path& vault_root) {
  std::error_code ec;
  fs::path real = fs::canonical(vault_root, ec);
  if (ec) return std::nullopt;
  return real;
}

std::optional<fs::path> vault_media_file(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                                         std::string_view entry) {
  if (!real_root) return std::nullopt;
  // No link anywhere on the way, even one that stays inside the vault.
  return vault_regular_file_without_links(vault_root, entry);
}

std::optional<std::string> vault_portrait_entry(const fs::path& vault_root, std::span<const std::string> media) {
  if (media.empty()) return std::nullopt;
  return first_vault_portrait(vault_root, vault_real_root(vault_root), media);
}

std::string media_tile_id(std::string_view entry) { return "media-tile:" + std::string(entry); }

tk::Element media_tile(const fs::path& vault_root, std::string_view entry, float size) {
  std::optional<fs::path> joined = join_vault_relative_path(vault_root, entry);
  if (!joined || !path_extension_in(entry, MEDIA_EXTENSIONS))
    return tk::element(sized_text(std::string(entry), 12));
  if (path_extension_in(entry, IMAGE_EXTENSIONS)) {
    tk::Image picture = tk::image(thumbnail_handle(*joined)).width(tk::fixed(size));
    return tk::element(tk::mouse_area(tk::container(std::move(picture)).id(media_tile_id(entry)))
                           .on_press(msg(m::PreviewImage{*joined}))
                           .interaction(tk::Interaction::Pointer));
  }
  return tk::element(tk::button(sized_text(std::string(media_file_name(entry)), 12))
                         .padding(tk::Padding(3, 8))
                         .style(pill_button_style)
                         .on_press(msg(m::OpenMedia{std::string(entry)})));
}

std::optional<tk::Element> media_tiles_row(std::span<const std::string> media, const fs::path& vault_root,
                                           float size) {
  if (media.empty()) return std::nullopt;
  const std::optional<fs::path> real_root = vault_real_root(vault_root);
  std::vector<tk::Element> tiles;
  for (const std::string& entry : media)
    if (vault_media_file(vault_root, real_root, entry)) tiles.push_back(media_tile(vault_root, entry, size));
  if (tiles.empty()) return std::nullopt;
  return tk::element(tk::row(std::move(tiles)).spacing(4));
}

std::optional<tk::Element> person_media_strip(std::span<const std::string> media, const fs::path& vault_root,
                                              bool skip_portrait) {
  if (media.empty()) return std::nullopt;
  const std::optional<fs::path> real_root = vault_real_root(vault_root);
  const std::optional<std::string> portrait = first_vault_portrait(vault_root, real_root, media);
  std::vector<tk::Element> others;
  for (const std::string& entry : media) {
    if (portrait && entry == *portrait) continue;
    if (vault_media_file(vault_root, real_root, entry)) others.push_back(media_tile(vault_root, entry, 56));
  }
  const bool empty_row = others.empty();
  tk::Row row = tk::row(std::move(others)).spacing(4);
  if (skip_portrait || !portrait) {
    if (empty_row) return std::nullopt;
    return tk::element(std::move(row));
  }
  return tk::element(tk::column({media_tile(vault_root, *portrait, 150), tk::element(std::move(row))}).spacing(4));
}

}  // namespace corvane::ui

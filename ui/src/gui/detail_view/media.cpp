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

tk::ImageHandle thumbnail_handle(const fs::path& path) {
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

// The part after the last "/" or "\".
std::string_view media_file_name(std::string_view entry) {
  const std::size_t cut = entry.find_last_of("/\\");
  return cut == std::string_view::npos ? entry : entry.substr(cut + 1);
}

bool path_inside(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return i != inner.end();
}

std::optional<std::string> first_vault_portrait(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                                                std::span<const std::string> media, VaultFolderMemo& memo) {
  for (const std::string& entry : media)
    if (path_extension_in(entry, IMAGE_EXTENSIONS) && vault_media_file(vault_root, real_root, entry, memo))
      return entry;
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> vault_real_root(const fs::path& vault_root) {
  std::error_code ec;
  fs::path real = fs::canonical(vault_root, ec);
  if (ec) return std::nullopt;
  return real;
}

std::optional<fs::path> vault_media_file(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                                         std::string_view entry) {
  VaultFolderMemo memo;
  return vault_media_file(vault_root, real_root, entry, memo);
}

std::optional<fs::path> vault_media_file(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                                         std::string_view entry, VaultFolderMemo& memo) {
  if (!real_root) return std::nullopt;
  std::optional<fs::path> joined = join_vault_relative_path(vault_root, entry);
  if (!joined) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(*joined, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  // The file itself is no link, so its real path is its folder's real path
  // and its name; a folder on the way may still be a link leading out of
  // the vault. Entries of one strip mostly share a folder: it is resolved
  // once per strip.
  const std::string folder = joined->parent_path().string();
  auto known = memo.inside.find(folder);
  if (known == memo.inside.end()) {
    const fs::path real = fs::canonical(joined->parent_path(), ec);
    const bool inside = !ec && (real == *real_root || path_inside(real, *real_root));
    known = memo.inside.emplace(folder, inside).first;
  }
  if (!known->second) return std::nullopt;
  return joined;
}

std::optional<std::string> vault_portrait_entry(const fs::path& vault_root, std::span<const std::string> media) {
  if (media.empty()) return std::nullopt;
  VaultFolderMemo memo;
  return first_vault_portrait(vault_root, vault_real_root(vault_root), media, memo);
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
  VaultFolderMemo memo;
  std::vector<tk::Element> tiles;
  for (const std::string& entry : media)
    if (vault_media_file(vault_root, real_root, entry, memo)) tiles.push_back(media_tile(vault_root, entry, size));
  if (tiles.empty()) return std::nullopt;
  return tk::element(tk::row(std::move(tiles)).spacing(4));
}

std::optional<tk::Element> person_media_strip(std::span<const std::string> media, const fs::path& vault_root,
                                              bool skip_portrait) {
  if (media.empty()) return std::nullopt;
  const std::optional<fs::path> real_root = vault_real_root(vault_root);
  VaultFolderMemo memo;
  const std::optional<std::string> portrait = first_vault_portrait(vault_root, real_root, media, memo);
  std::vector<tk::Element> others;
  for (const std::string& entry : media) {
    if (portrait && entry == *portrait) continue;
    if (vault_media_file(vault_root, real_root, entry, memo)) others.push_back(media_tile(vault_root, entry, 56));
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

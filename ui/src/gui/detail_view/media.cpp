#include "gui/detail_view/media.hpp"

#include <algorithm>
#include <atomic>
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

// What the disk said about one list of entries, and the change time of
// every folder on the way to them (the vault folder included) when it was
// asked. Adding, removing, renaming or replacing a file by a link changes
// the time of the folder holding it, so while every folder keeps its time
// (and the vault still resolves to the same real folder) the answer holds
// and no entry is looked at again. Bounded: emptied when it holds more than
// this many lists.
constexpr std::size_t kKeptPresenceLimit = 512;

// A folder's time has the clock's coarse tick: a file added in the same
// tick as the look leaves the time as it was. An answer read while a folder
// on the way changed this recently is not kept, and is asked again.
constexpr std::chrono::seconds kRecentFolderChange{2};

struct KeptPresence {
  std::optional<fs::path> real_root;
  std::vector<std::pair<fs::path, fs::file_time_type>> folders;
  std::vector<std::optional<fs::path>> files;
  bool settled = false;  // no folder changed just before the look
};

struct KeptPresenceCache {
  std::mutex lock;
  std::unordered_map<std::string, KeptPresence> lists;
  std::atomic<std::uint64_t> entries_checked{0};
};

KeptPresenceCache& kept_presence() {
  static KeptPresenceCache cache;
  return cache;
}

fs::file_time_type folder_change_time(const fs::path& folder) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(folder, ec);
  return ec ? fs::file_time_type::min() : t;
}

std::string kept_presence_key(const fs::path& vault_root, std::span<const std::string> media) {
  std::string key = vault_root.string();
  for (const std::string& entry : media) {
    key += '\0';
    key += std::to_string(entry.size());
    key += ':';
    key += entry;
  }
  return key;
}

bool kept_presence_holds(const KeptPresence& kept, const std::optional<fs::path>& real_root) {
  if (kept.real_root != real_root) return false;
  return std::ranges::all_of(kept.folders, [](const auto& f) { return folder_change_time(f.first) == f.second; });
}

KeptPresence look_at_disk(const fs::path& vault_root, const std::optional<fs::path>& real_root,
                          std::span<const std::string> media) {
  KeptPresence kept;
  kept.real_root = real_root;
  // The folder times are read before the files, so that a change made
  // while the files are looked at shows as a changed time next frame.
  std::vector<fs::path> folders{vault_root};
  for (const std::string& entry : media) {
    const std::optional<fs::path> joined = join_vault_relative_path(vault_root, entry);
    if (!joined) continue;
    for (fs::path dir = joined->parent_path(); dir.native().size() > vault_root.native().size();
         dir = dir.parent_path()) {
      if (std::ranges::find(folders, dir) == folders.end()) folders.push_back(dir);
      if (dir == dir.parent_path()) break;
    }
  }
  for (fs::path& dir : folders) {
    const fs::file_time_type t = folder_change_time(dir);
    kept.folders.emplace_back(std::move(dir), t);
  }
  const fs::file_time_type recent = fs::file_time_type::clock::now() - kRecentFolderChange;
  kept.settled = std::ranges::none_of(kept.folders, [&](const auto& f) { return f.second >= recent; });
  kept.files.reserve(media.size());
  for (const std::string& entry : media) kept.files.push_back(vault_media_file(vault_root, real_root, entry));
  kept_presence().entries_checked.fetch_add(media.size(), std::memory_order_relaxed);
  return kept;
}

// The joined path of each entry that names a file in the vault (by
// vault_media_file), from what was kept while no folder on the way changed.
std::vector<std::optional<fs::path>> kept_vault_media_files(const fs::path& vault_root,
                                                            const std::optional<fs::path>& real_root,
                                                            std::span<const std::string> media) {
  KeptPresenceCache& cache = kept_presence();
  const std::string key = kept_presence_key(vault_root, media);
  {
    std::lock_guard guard(cache.lock);
    auto it = cache.lists.find(key);
    if (it != cache.lists.end() && kept_presence_holds(it->second, real_root)) return it->second.files;
  }
  KeptPresence fresh = look_at_disk(vault_root, real_root, media);
  std::vector<std::optional<fs::path>> files = fresh.files;
  if (!fresh.settled) return files;
  std::lock_guard guard(cache.lock);
  if (cache.lists.size() >= kKeptPresenceLimit) cache.lists.clear();
  cache.lists.insert_or_assign(key, std::move(fresh));
  return files;
}

std::optional<std::string> first_vault_portrait(std::span<const std::string> media,
                                                std::span<const std::optional<fs::path>> files) {
  for (std::size_t i = 0; i < media.size(); ++i)
    if (files[i] && path_extension_in(media[i], IMAGE_EXTENSIONS)) return media[i];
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
  return first_vault_portrait(media, kept_vault_media_files(vault_root, vault_real_root(vault_root), media));
}

std::uint64_t media_entries_checked_on_disk() {
  return kept_presence().entries_checked.load(std::memory_order_relaxed);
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
  const std::vector<std::optional<fs::path>> files =
      kept_vault_media_files(vault_root, vault_real_root(vault_root), media);
  std::vector<tk::Element> tiles;
  for (std::size_t i = 0; i < media.size(); ++i)
    if (files[i]) tiles.push_back(media_tile(vault_root, media[i], size));
  if (tiles.empty()) return std::nullopt;
  return tk::element(tk::row(std::move(tiles)).spacing(4));
}

std::optional<tk::Element> person_media_strip(std::span<const std::string> media, const fs::path& vault_root,
                                              bool skip_portrait) {
  if (media.empty()) return std::nullopt;
  const std::vector<std::optional<fs::path>> files =
      kept_vault_media_files(vault_root, vault_real_root(vault_root), media);
  const std::optional<std::string> portrait = first_vault_portrait(media, files);
  std::vector<tk::Element> others;
  for (std::size_t i = 0; i < media.size(); ++i) {
    if (portrait && media[i] == *portrait) continue;
    if (files[i]) others.push_back(media_tile(vault_root, media[i], 56));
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

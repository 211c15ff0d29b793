#pragma once
// The vault's flat "Media" folder: safe stored names, numbering of taken
// names, reuse of identical files, and the media kinds by extension.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"

namespace corvane {

inline constexpr std::array<std::string_view, 15> MEDIA_EXTENSIONS = {
    "jpg", "jpeg", "png", "gif", "webp", "bmp", "tif", "tiff", "heic", "pdf", "mp3", "m4a", "wav", "mp4", "mov"};
inline constexpr std::array<std::string_view, 9> IMAGE_EXTENSIONS = {"jpg",  "jpeg", "png", "gif", "webp",
                                                                    "bmp",  "tif",  "tiff", "heic"};

struct StoredMedia {
  std::string name;      // "Media/<file name>"
  bool written = false;  // false: a file with the same bytes was reused
  bool operator==(const StoredMedia&) const = default;
};

using MediaWriter = std::function<Status(const std::filesystem::path& target)>;

// Stores the file at `source` under Media/ with a name made from
// `file_name`, numbered ("_2", "_3", ...) while the name is taken by
// something else, or reuses a file there with exactly the same bytes
// (compared a piece at a time, never read whole). `write` creates the
// target from the source (it must never leave a partial file under that
// name).
Result<StoredMedia> store_media_file(const std::filesystem::path& vault, std::string_view file_name,
                                     const std::filesystem::path& source, const MediaWriter& write);

// Copies a file on disk into the vault's Media folder.
Result<StoredMedia> media_target_file_name(const std::filesystem::path& vault, const std::filesystem::path& source);

// A file name's sanitised stem ("media" when empty) and extension.
std::pair<std::string, std::optional<std::string>> split_media_file_name(std::string_view file_name);

// Letters, digits and "-" stay; every other character becomes "_".
std::string sanitize_media_name(std::string_view text);

// Whether the extension of the path's last component is one of `list`
// (ASCII letter case ignored).
bool path_extension_in(std::string_view path, std::span<const std::string_view> list);

// `relative` joined under the vault when it names a regular file there
// and no component on the way (the file included) is a link; none
// otherwise. Paths from notes never lead out of the vault through a link.
std::optional<std::filesystem::path> vault_regular_file_without_links(const std::filesystem::path& vault,
                                                                       std::string_view relative);

// The first link that names an existing picture inside the vault (by the
// rule above).
std::optional<std::string> resolve_portrait_image(const std::filesystem::path& vault,
                                                  const std::vector<std::string>& links);

}  // namespace corvane

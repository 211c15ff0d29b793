#pragma once
// The media of a person or a source as small strips: pictures as
// thumbnails that open the preview, PDF, audio and video files as buttons
// that open the file, anything else as its text. Only entries that name a
// file inside the vault are shown in the strips: an entry whose real path
// (symbolic links in any component followed) lies outside the vault folder
// counts as missing, so a link such as media -> /home/… shows nothing from
// elsewhere.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tk/element.hpp"
#include "tk/image.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

using corvane::IMAGE_EXTENSIONS;
using corvane::MEDIA_EXTENSIONS;

// The vault folder with every symbolic link resolved, read once per strip;
// none when it cannot be resolved (then no entry names a file in it).
std::optional<std::filesystem::path> vault_real_root(const std::filesystem::path& vault_root);

// The joined path when `entry` is a plain relative path naming a regular
// file of the vault with no link on the way (the file included,
// vault_regular_file_without_links); none otherwise, and always none when
// the vault's real path could not be resolved (`real_root`).
std::optional<std::filesystem::path> vault_media_file(const std::filesystem::path& vault_root,
                                                      const std::optional<std::filesystem::path>& real_root,
                                                      std::string_view entry);

// The first entry with a picture's extension that names a file in the vault
// (the entry as written); none when there is none.
std::optional<std::string> vault_portrait_entry(const std::filesystem::path& vault_root,
                                                std::span<const std::string> media);

// How many media entries the strips have looked at on disk so far. The
// strips keep what the disk said for a list of entries while no folder on
// the way to them changes (its change time), so a frame with nothing
// changed looks at none.
std::uint64_t media_entries_checked_on_disk();

// A thumbnail `size` wide sending PreviewImage with the joined path, a
// button with the file name sending OpenMedia with the entry, or the entry
// as text (size 12) when it is refused or of another kind.
tk::Element media_tile(const std::filesystem::path& vault_root, std::string_view entry, float size);

// The tiles of the entries that name a file in the vault, 4 apart; none
// when there is no such entry.
std::optional<tk::Element> media_tiles_row(std::span<const std::string> media, const std::filesystem::path& vault_root,
                                           float size);

// The portrait at 150 over a row of the other files at 56 (every copy of the
// portrait left out); without the portrait when `skip_portrait` is set or
// there is none, and then nothing when the row is empty.
std::optional<tk::Element> person_media_strip(std::span<const std::string> media,
                                              const std::filesystem::path& vault_root, bool skip_portrait);

// One image handle per picture file and modification time, so that the
// painter decodes a thumbnail once and not every frame.
tk::ImageHandle thumbnail_handle(const std::filesystem::path& path);

// The widget id of an image tile of `entry` (tests find the tile by it).
std::string media_tile_id(std::string_view entry);

}  // namespace corvane::ui

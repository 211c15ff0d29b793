#pragma once
// The .gedz bundle: one zip archive holding the GEDCOM text of a family
// graph ("<program>.ged", deflated) followed by copies of the media files
// its records name ("media/<name>", stored), whose FILE lines point at
// those copies.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exporter/export_context.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

// The size of the vault file that a stored media path names, when the
// bundle may pack it: a relative path that stays inside the vault folder
// (also after links are resolved), naming a regular file that is not
// itself a link, FIFO or device, of at most the bundle reader's cap on one
// entry. Nothing for anything else; never opens the file.
std::optional<std::uint64_t> packable_media_size(const std::filesystem::path& vault, std::string_view stored);

// Stored media path -> entry name ("media/photo.jpg", "media/Photo_2.JPG")
// for every packable path on an exported person, a source or a family, in
// byte order of the stored paths. Names are unique without regard to case.
std::map<std::string, std::string> bundle_media_names(const FamilyTree& tree,
                                                      const std::optional<std::filesystem::path>& vault);

// Writes the bundle to `target`, streaming: each media file is opened only
// when it is packed, nothing is held whole in memory but the GEDCOM text.
// The target is an out-file (write_out_file_with): the archive is written
// beside a file or a link's target and renamed into place at the end, so on
// failure no file is left and an older file there keeps its content; a
// FIFO, a device or "-" gets the finished archive copied in. Errors: "<entry>: <why>" for an entry that cannot be added,
// "<stored path>: <system error>" for a media file that cannot be read,
// the zip writer's text alone when the archive cannot be finished.
Status export_gedz_bundle(const FamilyTree& tree, const ExportContext& context, const std::filesystem::path& target);

}  // namespace corvane

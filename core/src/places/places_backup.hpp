#pragma once
// The backup copy of the gazetteer, places.backup.json in the vault root.
#include <filesystem>
#include <optional>

#include "places/gazetteer.hpp"
#include "result.hpp"

namespace corvane {

// Writes the entries atomically (flushed); on failure, and for entries whose
// text would be more than kMaxGazetteerFileBytes, the previous backup stays
// as it was.
Status write_places_backup(const Gazetteer& gazetteer, const std::filesystem::path& vault_root);

// The backup's entries with their lookups rebuilt and `root` set; none when
// there is no readable backup. Place notes are not read. A file over
// kMaxGazetteerFileBytes is logged and set aside as places.backup.json.bad.
std::optional<Gazetteer> load_places_backup(const std::filesystem::path& vault_root);

}  // namespace corvane

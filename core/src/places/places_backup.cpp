/*
 * Saves the gazetteer as JSON in the vault root and loads it again. Both directions use the same
 * size limit, so a backup that gets written is not too large to be read back.
 */
#include "places/places_backup.hpp"

#include "files.hpp"
#include "places/gazetteer_json.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace {
constexpr const char* kBackupName = "places.backup.json";
}

Status write_places_backup(const Gazetteer& gazetteer, const std::filesystem::path& vault_root) {
  const std::filesystem::path path = vault_root / kBackupName;
  // The whole text is built first, so its size is known before the file is touched.
  const std::string text = write_gazetteer_json(gazetteer);
  // A backup its loader would refuse is no backup: the old one stays.
  if (auto fits = check_read_back_size(path, text.size(), kMaxGazetteerFileBytes); !fits) return fits;
  return write_file_atomically(path, text, false);
}

std::optional<Gazetteer> load_places_backup(const std::filesystem::path& vault_root) {
  auto bytes = read_capped_file_or_set_aside(vault_root / kBackupName, kMaxGazetteerFileBytes);
  if (!bytes) return std::nullopt;
  auto parsed = parse_gazetteer_json(*bytes);
  // A backup that does not parse gives the same answer as a missing one.
  if (!parsed) return std::nullopt;
  // Parsing alone does not make the entries searchable; their lookups are rebuilt here.
  parsed->reindex();
  parsed->root = vault_root;
  return std::move(*parsed);
}

}  // namespace corvane

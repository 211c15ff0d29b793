#include "places/places_backup.hpp"

#include "files.hpp"
#include "places/gazetteer_json.hpp"
#include "platform/file_ops.hpp"

namespace corvane {

namespace {
constexpr const char* kBackupName = "places.backup.json";
}

Status write_places_backup(const Gazetteer& gazetteer, const std::filesystem::path& vault_root) {
  return write_file_atomically(vault_root / kBackupName, write_gazetteer_json(gazetteer), false);
}

std::optional<Gazetteer> load_places_backup(const std::filesystem::path& vault_root) {
  auto bytes = platform::read_file_bytes(vault_root / kBackupName);
  if (!bytes) return std::nullopt;
  auto parsed = parse_gazetteer_json(*bytes);
  if (!parsed) return std::nullopt;
  parsed->reindex();
  parsed->root = vault_root;
  return std::move(*parsed);
}

}  // namespace corvane

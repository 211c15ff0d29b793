#pragma once
// Bringing a whole vault into the current note format: links by name in
// note bodies turned into links by id, every person, source and research
// note written again, and old note files whose record now lives in its own
// file deleted. Never fails as a whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

struct MigrationReport {
  std::vector<std::string> removed;
  std::vector<std::string> skipped;
  std::vector<std::pair<std::string, std::string>> errors;
  std::optional<std::string> safety_net;
  std::uint64_t records = 0;
  std::uint64_t place_ids_assigned = 0;
  std::uint64_t links_rewritten = 0;
  bool snapshot_taken = false;
  bool operator==(const MigrationReport&) const = default;
};

MigrationReport migrate_vault_notes(const std::filesystem::path& vault);

}  // namespace corvane

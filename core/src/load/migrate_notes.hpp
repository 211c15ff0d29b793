#pragma once
// Bringing a whole vault into the current note format: links by name in
// note bodies turned into links by id, every person, source and research
// note written again, and old note files whose record now lives in its own
// file deleted. Never fails as a whole. Place notes are the business of the
// places layer above this one: it hands its steps in (MigrationPlaceSteps).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

struct FamilyTree;

// Link name -> record id.
using LinkNameTable = std::unordered_map<std::string, std::string>;

// The place steps of the pass, called at their points in it.
class MigrationPlaceSteps {
 public:
  virtual ~MigrationPlaceSteps() = default;
  // After the vault is read: ids for place notes without one, place texts
  // of facts linked.
  virtual void prepare(const std::filesystem::path& vault, FamilyTree& tree, MigrationReport& report) = 0;
  // The kept places' names and ids, in id order.
  virtual std::vector<std::pair<std::string, std::string>> link_names() const = 0;
  // Links by name in the kept places' bodies; the number that matched.
  virtual std::uint64_t retarget_links(const LinkNameTable& names) = 0;
  // The vault-relative paths the place writes will write.
  virtual std::vector<std::string> expected_files() const = 0;
  // The file that now holds the record of the place note at `rel`, if any.
  virtual std::optional<std::string> superseding_file(std::string_view rel, std::string_view note) const = 0;
  // Writes the kept places; failures go to the report.
  virtual void write(const std::filesystem::path& vault, MigrationReport& report) = 0;
};

// Without place steps place notes are left as they are.
MigrationReport migrate_vault_notes(const std::filesystem::path& vault, MigrationPlaceSteps* places = nullptr);

}  // namespace corvane

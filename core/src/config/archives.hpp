#pragma once
// Managed vaults: the archives folder, vault ids and the known-vault list.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"

namespace corvane {

struct RegistryError {
  enum class Kind : std::uint8_t { NoDataDir, NotEmpty, PickedFolderHoldsRoot, Io };
  Kind kind = Kind::Io;
  std::filesystem::path folder;  // NotEmpty
  std::string io_message;        // Io: the system's own text

  static RegistryError no_data_dir() { return {Kind::NoDataDir, {}, {}}; }
  static RegistryError not_empty(std::filesystem::path f) { return {Kind::NotEmpty, std::move(f), {}}; }
  static RegistryError picked_folder_holds_root() { return {Kind::PickedFolderHoldsRoot, {}, {}}; }
  static RegistryError io(std::string message) { return {Kind::Io, {}, std::move(message)}; }

  // The text shown in status lines and logs.
  std::string text() const;
};

// <local data folder>/Corvane Archives/<display name>, or nothing when the
// system has no usable local data folder. Creates nothing.
std::optional<std::filesystem::path> default_archives_root();

// An id made of `name` (lower-case letters and digits, other runs as one
// "-", about 48 bytes at most, "archive" when nothing is left) that no
// entry of `entries` has; "-2", "-3", ... are appended when needed.
std::string unique_vault_slug(const std::vector<VaultEntry>& entries, std::string_view name);

// Claims the folder of a new managed vault under the archives folder by
// creating it (an existing folder, even an empty one, is passed over for the
// next free slug) and gives its entry; the caller adds it to the list.
std::expected<VaultEntry, RegistryError> new_archive_vault_path(const std::vector<VaultEntry>& entries,
                                                                std::string_view name);

// Moves the entry with `id` to the front; the others keep their order.
void promote_vault_entry(std::vector<VaultEntry>& entries, std::string_view id);

}  // namespace corvane
